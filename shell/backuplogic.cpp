#include "shell/backuplogic.h"

#include "core/appdir.h"
#include "core/samefile.h"
#include "db/busywait.h"
#include "db/connection.h"
#include "db/database.h"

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
const char *const kDiskFull =
    "备份作业出错：目标磁盘已满，备份没有完成，原有的备份文件没有改动。请腾出空间或换一个位置后再备份！";
} // namespace

void BackupLogic::reopen(Outcome &out)
{
    if (!m_conn.open())
        out.error(m_conn.lastError());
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
bool diskFull(int err)
{
    return err == ENOSPC || err == EFBIG || err == EDQUOT;
}

// SQLite's words for a write that found no room.
bool diskFullText(const QString &engineError)
{
    return engineError.contains(QLatin1String("disk is full"), Qt::CaseInsensitive) ||
           engineError.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive);
}

// A connection of its own to one file, removed again when it goes.
class OwnConnection
{
public:
    OwnConnection(const QString &path, bool readOnly, int busyTimeoutMs)
        : m_name(QStringLiteral("backup-") + QUuid::createUuid().toString(QUuid::Id128)),
          m_wait(busyTimeoutMs)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        // mode=ro|rw: a missing file is an error, never created.
        db.setDatabaseName(QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()) +
                           (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open())
            m_error = db.lastError().text();
        else
            m_wait.install(db);
    }
    ~OwnConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    BusyWait m_wait;
    QString m_error;
};

// SQLite's full check of a copied file: every page, every index entry.
bool databaseIntact(const QString &path, QString *error)
{
    OwnConnection c(path, true, 0);
    if (!c.ok()) {
        *error = c.error();
        return false;
    }
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("pragma integrity_check")) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    const QString first = q.value(0).toString();
    if (first == QLatin1String("ok"))
        return true;
    *error = first;
    return false;
}
} // namespace

BackupLogic::CopyResult BackupLogic::copyFile(const QString &source, const QString &destination,
                                              int busyTimeoutMs)
{
    auto fail = [](const QString &e, bool full = false) {
        CopyResult r;
        r.error = e;
        r.diskFull = full;
        return r;
    };
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("找不到数据库文件 ") + source);

    // The copy grows in a temporary file beside the destination and replaces
    // an earlier backup there only once it is complete, checked and on the
    // disk. SQLite writes it (VACUUM INTO needs an empty file); the file
    // object only reserves the name and removes it on failure.
    QTemporaryFile out(destination + QStringLiteral(".XXXXXX.part"));
    if (!out.open())
        return fail(out.errorString(), diskFull(errno));
    {
        // One read transaction: the copy is the database as it stood at one
        // moment, whatever other programs save meanwhile.
        OwnConnection in(source, true, busyTimeoutMs);
        if (!in.ok())
            return fail(in.error());
        QSqlQuery q(in.db());
        if (!q.prepare(QStringLiteral("vacuum into ?")))
            return fail(q.lastError().text());
        q.addBindValue(out.fileName());
        if (!q.exec()) {
            const QString e = q.lastError().text();
            return fail(e, diskFullText(e));
        }
    }
    // SQLite does not flush what VACUUM INTO wrote.
    if (::fsync(out.handle()) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)), diskFull(errno));
    QString why;
    if (!databaseIntact(out.fileName(), &why))
        return fail(why);

    // rename() replaces the earlier file in one step.
    if (::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(destination).constData()) !=
        0)
        return fail(QString::fromLocal8Bit(strerror(errno)), diskFull(errno));
    out.setAutoRemove(false);
    // The new name itself on the disk as well.
    const QByteArray dir = QFile::encodeName(QFileInfo(destination).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return CopyResult{};
}

bool BackupLogic::backup(Outcome &out, const QString &pathText)
{
    const QString path = pathText.trimmed();
    if (path.isEmpty()) {
        out.warning(QStringLiteral("请选择备份路径！"));
        return false;
    }
    const QString source = sourcePath();
    // Nothing on this system stops a copy onto the open database itself.
    if (sameFile(source, path)) {
        out.warning(QString::fromUtf8(kFailed));
        return false;
    }

    m_conn.close();
    const CopyResult copied = copyFile(source, path, m_conn.busyTimeout());
    if (!copied.ok()) {
        out.warning(copied.diskFull ? QString::fromUtf8(kDiskFull) : QString::fromUtf8(kFailed));
        reopen(out);
        return false;
    }
    out.information(QStringLiteral("数据备份完成！"));
    reopen(out);
    return true;
}
