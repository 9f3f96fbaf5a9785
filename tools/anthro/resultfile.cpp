#include "tools/anthro/resultfile.h"

#include "core/samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ResultFile {

namespace {
// Writes all of data to fd; false with errno set when a write fails.
bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

QString refusal(const QString &out, const QString &in, const QString &db)
{
    if (out.isEmpty()) {
        // The shell has opened the file already; a result appended to the
        // database or the input would spoil it.
        if (SameFile::descriptor(STDOUT_FILENO, db))
            return QStringLiteral("标准输出指向数据库 %1，结果不能写入数据库").arg(native(db));
        if (SameFile::descriptor(STDOUT_FILENO, in))
            return QStringLiteral("标准输出指向输入文件 %1，结果不能写入输入文件").arg(native(in));
        return QString();
    }
    if (SameFile::paths(out, db))
        return QStringLiteral("输出文件 %1 就是数据库 %2，结果不能写入数据库").arg(native(out), native(db));
    if (SameFile::paths(out, in))
        return QStringLiteral("输出文件 %1 就是输入文件 %2，结果不能写入输入文件")
            .arg(native(out), native(in));
    struct stat st;
    if (::stat(QFile::encodeName(out).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return QStringLiteral("输出 %1 已存在且不是普通文件，结果只能写入普通文件").arg(native(out));
    return QString();
}

bool write(const QString &out, const QByteArray &data, QString *error)
{
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = QStringLiteral("cannot write %1: %2").arg(out, file.errorString());
        return false;
    }
    // Straight to the temporary file, so that a failure keeps its errno.
    if (!writeAll(file.handle(), data) || ::fsync(file.handle()) != 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(out, cause(errno));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(out, file.errorString());
        return false;
    }
    return true;
}

bool writeStdout(const QByteArray &data, QString *error)
{
    if (!writeAll(STDOUT_FILENO, data)) {
        *error = QStringLiteral("writing the result failed: %1").arg(cause(errno));
        return false;
    }
    return true;
}

QString cause(int errnum)
{
    QString words;
    switch (errnum) {
    case ENOSPC:
        words = QStringLiteral("磁盘已满");
        break;
    case EDQUOT:
        words = QStringLiteral("磁盘配额已用完");
        break;
    case EFBIG:
        words = QStringLiteral("文件超过了允许的大小");
        break;
    case EROFS:
        words = QStringLiteral("磁盘是只读的");
        break;
    case EACCES:
    case EPERM:
        words = QStringLiteral("没有写入权限");
        break;
    case EIO:
        words = QStringLiteral("磁盘读写出错");
        break;
    default:
        return QString::fromLocal8Bit(std::strerror(errnum));
    }
    return QStringLiteral("%1（%2）").arg(words, QString::fromLocal8Bit(std::strerror(errnum)));
}

} // namespace ResultFile
