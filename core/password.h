#pragma once

#include <QString>

#include <optional>

// Operator passwords are kept as salted Argon2id hashes of the password with
// its letter case folded (passwords compare without regard to case). An empty
// stored password stays empty and lets any password in. A stored value that
// is not a hash is a plain password from an older database.
namespace Password {

// The most characters a password box takes. Older databases hold passwords
// of up to six; a new database's Admin password has at least eight.
constexpr int kMaxCharacters = 32;

// What to store for a typed password: "" for an empty one, else its hash.
// Nothing when the hash could not be computed (out of memory, say): the
// caller must then store nothing, never an empty password.
std::optional<QString> toStored(const QString &plain);

// The text a failed toStored() is reported with.
extern const char *const kHashFailed;

bool isHash(const QString &stored);

// Every check costs one Argon2id verification, whatever is stored (a hash, a
// plain password of an older database, nothing), so the time a login takes
// tells nothing about the account.
bool verify(const QString &stored, const QString &typed);
// The check for an operator code that does not exist: as slow as verify(),
// always false.
void verifyUnknown(const QString &typed);

// True when the stored value should be replaced by a hash after a login.
bool needsRehash(const QString &stored);

// Argon2id verifications run so far in this process (diagnostics and tests).
int verifications();

// The cost of the hashes made from now on in this process: libsodium's
// smallest Argon2id cost (8 KiB, one pass) instead of 64 MiB and two passes,
// and the stand-in hash that logins without one are checked against made at
// that cost too. Only the tests call it, from their support library's
// start-up, so that a test run does not spend its time hashing; the program
// and the setup tool never do. A function, not an environment variable or a
// setting: only code inside the process can switch it, and only the test
// executables hold such code, whereas a variable left set on a clinic's
// machine would quietly weaken every password stored there. Verifying is
// unaffected: each stored hash carries its own parameters, so hashes of
// either cost verify at either setting.
// useTestCost(false) goes back to the production cost (for the test of it).
void useTestCost(bool on = true);

} // namespace Password
