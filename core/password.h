#pragma once

#include <QString>

#include <optional>

// Operator passwords are kept as salted Argon2id hashes of the password with
// its letter case folded (passwords compare without regard to case). An empty
// stored password stays empty and lets any password in. A stored value that
// is not a hash is a plain password from an older database.
namespace Password {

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

} // namespace Password
