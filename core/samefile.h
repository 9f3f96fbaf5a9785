#pragma once

#include <QString>

// Whether two names, or an open descriptor and a name, are one file on the
// disk: the same device and inode, so any spelling of the path, a symbolic
// link and a hard link all count. A name that does not exist is never the
// same file as anything.
namespace SameFile {
bool paths(const QString &a, const QString &b);
bool descriptor(int fd, const QString &path);
} // namespace SameFile
