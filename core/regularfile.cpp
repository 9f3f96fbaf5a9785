/*
 * Opens the path once and then checks type and size on the descriptor, not on the name, so the
 * file examined is the one read even if the path is replaced meanwhile.
 */
#include "core/regularfile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RegularFile::read(const QString &path, QByteArray *data, QString *error, qint64 maxBytes)
{
    const QString name = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(
            QStringLiteral("无法打开 %1：%2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("%1 不是普通文件").arg(name));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return fail(QStringLiteral("%1 太大（%2 字节，最多 %3 字节）")
                        .arg(name)
                        .arg(qint64(st.st_size))
                        .arg(maxBytes));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile f;
    // On success f owns the descriptor and closes it; up to here each early return has to close it
    // itself.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(QStringLiteral("无法打开 %1：%2").arg(name, f.errorString()));
    }
    // As long as it was when looked at: read(n) makes room for n bytes first.
    *data = f.read(qint64(st.st_size));
    // *data is already assigned at this point and may be incomplete, so callers must go by the
    // result.
    if (f.error() != QFileDevice::NoError)
        return fail(QStringLiteral("无法读取 %1：%2").arg(name, f.errorString()));
    return true;
}
