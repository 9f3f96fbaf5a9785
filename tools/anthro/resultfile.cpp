#include "tools/anthro/resultfile.h"

#include "core/samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ResultFile {

namespace {
// Writes all of data to fd; false with errno set when a write fails, or
// with *stopped once the stop flag is raised (a write that waits is cut short
// by the signal). *wrote is set once a byte is written.
bool writeAll(int fd, const char *p, qint64 left, const volatile std::sig_atomic_t *stop, bool *stopped,
              bool *wrote)
{
    while (left > 0) {
        // Also after a write the signal cut short part way.
        if (stop && *stop) {
            *stopped = true;
            return false;
        }
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        *wrote = true;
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

Writer::Writer(const QString &out, const volatile std::sig_atomic_t *stop) : m_out(out), m_stop(stop) {}

Writer::~Writer()
{
    cancel();
}

bool Writer::open()
{
    if (m_out.isEmpty()) {
        m_spool =
            std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/ziriru-anthro-XXXXXX"));
        if (!m_spool->open()) {
            m_error = QStringLiteral("cannot write a temporary file in %1: %2")
                          .arg(native(QDir::tempPath()), m_spool->errorString());
            m_spool.reset();
            return false;
        }
        // Nameless from now on: nothing is left behind, however the run ends.
        m_spool->setAutoRemove(false);
        ::unlink(QFile::encodeName(m_spool->fileName()).constData());
        return true;
    }
    m_file = std::make_unique<QSaveFile>(m_out);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_out, m_file->errorString());
        m_file.reset();
        return false;
    }
    return true;
}

bool Writer::write(const char *data, qsizetype size)
{
    // Straight to the file, so that a failure keeps its errno.
    QFileDevice *file = m_file ? static_cast<QFileDevice *>(m_file.get()) : m_spool.get();
    bool wrote = false;
    if (file && writeAll(file->handle(), data, size, m_stop, &m_stopped, &wrote))
        return true;
    m_error =
        m_file ? QStringLiteral("cannot write %1: %2").arg(m_out, cause(errno))
        : m_spool
            ? QStringLiteral("cannot write the temporary file %1: %2").arg(m_spool->fileName(), cause(errno))
            : QStringLiteral("cannot write: the result file is not open");
    return false;
}

bool Writer::commit()
{
    if (m_spool) {
        // Standard output gets the whole result from the beginning.
        const int fd = m_spool->handle();
        std::vector<char> block(size_t(1) << 20);
        bool ok = ::lseek(fd, 0, SEEK_SET) == 0;
        while (ok) {
            if (m_stop && *m_stop) {
                ok = false;
                m_stopped = true;
                break;
            }
            const ssize_t n = ::read(fd, block.data(), block.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            ok = writeAll(STDOUT_FILENO, block.data(), n, m_stop, &m_stopped, &m_partlyOut);
        }
        if (m_stopped)
            m_error = QStringLiteral("已停止");
        else if (!ok)
            m_error = QStringLiteral("writing the result failed: %1").arg(cause(errno));
        m_spool.reset();
        return ok;
    }
    if (!m_file) {
        m_error = QStringLiteral("cannot write: the result file is not open");
        return false;
    }
    if (::fsync(m_file->handle()) != 0) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_out, cause(errno));
        cancel();
        return false;
    }
    const bool ok = m_file->commit();
    if (!ok)
        m_error = QStringLiteral("cannot write %1: %2").arg(m_out, m_file->errorString());
    m_file.reset();
    return ok;
}

void Writer::cancel()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset(); // removes the temporary file
    }
    m_spool.reset(); // removes the temporary file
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
