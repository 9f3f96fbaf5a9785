#pragma once

#include <QString>

// Operator passwords are kept as salted Argon2id hashes of the password with
// its letter case folded (passwords compare without regard to case). An empty
// stored password stays empty and lets any password in. A stored value that
// is not a hash is a plain password from an older database.
namespace Password {
QString hash(const QString &plain); // "" for an empty password
bool isHash(const QString &stored);
bool verify(const QString &stored, const QString &typed);
// True when the stored value should be replaced by a hash after a login.
bool needsRehash(const QString &stored);
} // namespace Password
