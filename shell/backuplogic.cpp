#include "shell/backuplogic.h"

#include "app/appdir.h"
#include "app/connection.h"
#include "app/datamodule.h"
#include "app/messages.h"
#include "app/samefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *const kFailed = "备份作业出错，请检查您的路径及文件名是否输入正确！";
} // namespace

void BackupLogic::reopen()
{
    if (!m_conn.open())
        Messages::get().error(m_conn.lastError());
}

QString BackupLogic::sourcePath() const
{
    const QString p = m_conn.databasePath();
    return p.isEmpty() ? AppDir::file(QString::fromLatin1(kDatabaseFileName)) : p;
}

bool BackupLogic::sameFile(const QString &a, const QString &b)
{
    return SameFile::paths(a, b);
}

namespace {
// Writes all of data or fails: a full disk shows as a short or failed write.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// SQLite's own check of a copied file, on a connection of its own that
// only reads.
bool databaseIntact(const QString &path, QString *error)
{
    const QString name = QStringLiteral("backup-check-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()) +
                           QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("pragma quick_check")) && q.next() &&
                 q.value(0).toString() == QLatin1String("ok");
            if (!ok)
                *error = q.lastError().isValid() ? q.lastError().text() : q.value(0).toString();
        } else {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

bool BackupLogic::copyFile(const QString &source, const QString &destination, QString *error)
{
    auto fail = [&](const QString &e) {
        if (error)
            *error = e;
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    const qint64 expected = in.size();

    // The copy grows in a temporary file beside the destination and replaces
    // an earlier backup there only once it is on the disk and checked.
    QTemporaryFile out(destination + QStringLiteral(".XXXXXX.part"));
    if (!out.open())
        return fail(out.errorString());
    const int fd = out.handle();
    QByteArray buf;
    qint64 copied = 0;
    while (!in.atEnd()) {
        buf = in.read(1 << 20);
        if (buf.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(in.errorString());
        if (!writeAll(fd, buf.constData(), buf.size()))
            return fail(QString::fromLocal8Bit(strerror(errno ? errno : EIO)));
        copied += buf.size();
    }
    if (in.error() != QFileDevice::NoError)
        return fail(in.errorString());
    if (::fsync(fd) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size != expected || copied != expected)
        return fail(QStringLiteral("备份文件大小与数据库不符"));
    QString why;
    if (!databaseIntact(out.fileName(), &why))
        return fail(why);

    // rename() replaces the earlier file in one step.
    if (::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(destination).constData()) !=
        0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    out.setAutoRemove(false);
    // The new name itself on the disk as well.
    const QByteArray dir = QFile::encodeName(QFileInfo(destination).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool BackupLogic::backup(const QString &pathText)
{
    const QString path = pathText.trimmed();
    if (path.isEmpty()) {
        Messages::get().warning(QStringLiteral("请选择备份路径！"));
        return false;
    }
    const QString source = sourcePath();
    // Nothing on this system stops a copy onto the open database itself.
    if (sameFile(source, path)) {
        Messages::get().warning(QString::fromUtf8(kFailed));
        return false;
    }

    m_conn.close();
    if (!copyFile(source, path)) {
        Messages::get().warning(QString::fromUtf8(kFailed));
        reopen();
        return false;
    }
    Messages::get().information(QStringLiteral("数据备份完成！"));
    reopen();
    return true;
}
