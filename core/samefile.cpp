/*
 * Identifies files by what stat() and fstat() report, following symbolic links; a failed call
 * makes the answer false.
 */
#include "core/samefile.h"

#include <QFile>

#include <sys/stat.h>

namespace SameFile {

namespace {
bool statOf(const QString &path, struct stat *st)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), st) == 0;
}
} // namespace

bool paths(const QString &a, const QString &b)
{
    struct stat sa, sb;
    // Both numbers must match, since inode numbers are unique only within one device.
    return statOf(a, &sa) && statOf(b, &sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool descriptor(int fd, const QString &path)
{
    struct stat sf, sp;
    return ::fstat(fd, &sf) == 0 && statOf(path, &sp) && sf.st_dev == sp.st_dev && sf.st_ino == sp.st_ino;
}

} // namespace SameFile
