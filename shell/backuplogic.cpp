#include "shell/backuplogic.h"

#include "core/appdir.h"
#include "core/samefile.h"
#include "db/busywait.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/pgconninfo.h"
#include "db/schema.h"
#include "db/sqliteengine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>
#include <QVersionNumber>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>

namespace {
const char *const kFailed = "备份作业出错，请检查您的路径及文件名是否输入正确！";
const char *const kDiskFull =
    "备份作业出错：目标磁盘已满，备份没有完成，原有的备份文件没有改动。请腾出空间或换一个位置后再备份！";
// The most of the database a backup reads through a mapping.
constexpr qint64 kMapBytes = qint64(4) << 30;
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

// The new name of a file renamed into place on the disk as well.
void syncFolder(const QString &file)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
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

// Asks progress while a long statement runs on a connection, and
// interrupts the statement when it says stop.
class AskWhileRunning
{
public:
    AskWhileRunning(sqlite3 *engine, const Progress &progress, qint64 done, qint64 total)
        : m_engine(engine), m_progress(progress), m_done(done), m_total(total)
    {
        if (m_engine)
            sqlite3_progress_handler(m_engine, kSteps, &AskWhileRunning::ask, this);
    }
    ~AskWhileRunning()
    {
        if (m_engine)
            sqlite3_progress_handler(m_engine, 0, nullptr, nullptr);
    }
    bool stopped() const { return m_stopped; }

private:
    static constexpr int kSteps = 100000; // virtual machine steps, well under a millisecond
    static int ask(void *self)
    {
        auto *a = static_cast<AskWhileRunning *>(self);
        a->m_stopped = a->m_stopped || !a->m_progress(a->m_done, a->m_total);
        return a->m_stopped ? 1 : 0;
    }

    sqlite3 *m_engine;
    const Progress &m_progress;
    qint64 m_done;
    qint64 m_total;
    bool m_stopped = false;
};

enum class Check { Intact, Damaged, Stopped };

// SQLite's check of a copied file: every page and every record, as
// quick_check reads them (integrity_check also looks up each index entry in
// its table, which takes ten times as long on a large database).
Check databaseIntact(const QString &path, QString *error, const Progress &progress, qint64 size)
{
    OwnConnection c(path, true, 0);
    if (!c.ok()) {
        *error = c.error();
        return Check::Damaged;
    }
    const AskWhileRunning asking(SqliteEngine::of(c.db()), progress, size, size);
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("pragma quick_check")) || !q.next()) {
        if (asking.stopped())
            return Check::Stopped;
        *error = q.lastError().text();
        return Check::Damaged;
    }
    const QString first = q.value(0).toString();
    if (first == QLatin1String("ok"))
        return Check::Intact;
    *error = first;
    return Check::Damaged;
}

// Copies the pages of the database open on `from` into the empty database
// open on `to`, a few at a time, asking progress after each step. The caller
// holds a read transaction on `from`, so the pages are one snapshot and no
// save of another program restarts the copy.
struct PageCopy
{
    QString error;
    bool full = false;
    bool stopped = false;
};

PageCopy copyPages(sqlite3 *from, sqlite3 *to, const Progress &progress)
{
    // 1 MiB of 4 KiB pages a step: a step takes about a millisecond.
    constexpr int kPagesPerStep = 256;
    PageCopy r;
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) {
        r.error = QString::fromUtf8(sqlite3_errmsg(to));
        return r;
    }
    const qint64 pageSize = [from] {
        sqlite3_stmt *st = nullptr;
        qint64 size = 4096;
        if (sqlite3_prepare_v2(from, "pragma page_size", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            size = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return size;
    }();
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK) {
        rc = sqlite3_backup_step(b, kPagesPerStep);
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            break;
        const qint64 total = qint64(sqlite3_backup_pagecount(b)) * pageSize;
        const qint64 done = total - qint64(sqlite3_backup_remaining(b)) * pageSize;
        if (!progress(done, total)) {
            r.stopped = true;
            break;
        }
    }
    // finish() writes nothing more after a stop; its code is the first
    // error of the steps.
    const int finished = sqlite3_backup_finish(b);
    if (r.stopped)
        return r;
    if (finished != SQLITE_OK || (rc != SQLITE_DONE && rc != SQLITE_OK)) {
        r.error = QString::fromUtf8(sqlite3_errmsg(to));
        if (r.error.isEmpty() || r.error == QLatin1String("not an error"))
            r.error = QString::fromUtf8(sqlite3_errstr(finished != SQLITE_OK ? finished : rc));
        r.full = finished == SQLITE_FULL || rc == SQLITE_FULL || diskFullText(r.error);
    }
    return r;
}
} // namespace

BackupLogic::CopyResult BackupLogic::copyFile(const QString &source, const QString &destination,
                                              int busyTimeoutMs, const Progress &progress)
{
    auto fail = [](const QString &e, bool full = false) {
        CopyResult r;
        r.error = e;
        r.diskFull = full;
        return r;
    };
    CopyResult cancelled;
    cancelled.cancelled = true;
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("找不到数据库文件 ") + source);

    // The copy grows in a temporary file beside the destination and replaces
    // an earlier backup there only once it is complete, checked and on the
    // disk. SQLite writes it; the file object only reserves the name and
    // removes it on failure.
    QTemporaryFile out(destination + QStringLiteral(".XXXXXX.part"));
    if (!out.open())
        return fail(out.errorString(), diskFull(errno));
    {
        // One read transaction: the copy is the database as it stood at one
        // moment, whatever other programs save meanwhile (they wait for its
        // end, as they would for a long read).
        OwnConnection in(source, true, busyTimeoutMs);
        if (!in.ok())
            return fail(in.error());
        QSqlDatabase from = in.db();
        QSqlQuery q(from);
        // The pages are read through a mapping of the file, without a system
        // call each; the read transaction keeps the file from shrinking.
        if (!q.exec(QStringLiteral("pragma mmap_size=%1").arg(kMapBytes)) ||
            !q.exec(QStringLiteral("begin")) || !q.exec(QStringLiteral("select count(*) from sqlite_master")))
            return fail(q.lastError().text());
        q.finish();

        OwnConnection copy(out.fileName(), false, 0);
        if (!copy.ok())
            return fail(copy.error());
        QSqlQuery settings(copy.db());
        // The copy is a new file: nothing to roll back to (no journal beside
        // it), and it is flushed to the disk below once complete.
        if (!settings.exec(QStringLiteral("pragma journal_mode=off")) ||
            !settings.exec(QStringLiteral("pragma synchronous=off")))
            return fail(settings.lastError().text());
        settings.finish();

        const PageCopy pages = copyPages(SqliteEngine::of(from), SqliteEngine::of(copy.db()), progress);
        from.rollback();
        if (pages.stopped)
            return cancelled;
        if (!pages.error.isEmpty())
            return fail(pages.error, pages.full);
    }
    // SQLite does not flush what it wrote. The flush waits for the disk
    // while the check reads the copy from memory: they run side by side.
    const int fd = out.handle();
    std::future<int> flushed = std::async(std::launch::async, [fd] { return ::fsync(fd) == 0 ? 0 : errno; });
    const qint64 size = QFileInfo(out.fileName()).size();
    QString why;
    const Check check = databaseIntact(out.fileName(), &why, progress, size);
    if (const int err = flushed.get())
        return fail(QString::fromLocal8Bit(strerror(err)), diskFull(err));
    switch (check) {
    case Check::Intact:
        break;
    case Check::Stopped:
        return cancelled;
    case Check::Damaged:
        return fail(why);
    }
    // The last word before the rename: a cancel after it would come too late.
    if (!progress(size, size))
        return cancelled;

    // The copy holds every child's record: the clinic's operators may read
    // it, nobody else (a temporary file is the owner's alone).
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // rename() replaces the earlier file in one step.
    if (::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(destination).constData()) !=
        0)
        return fail(QString::fromLocal8Bit(strerror(errno)), diskFull(errno));
    out.setAutoRemove(false);
    syncFolder(destination);
    return CopyResult{};
}

BackupLogic::ServerTools BackupLogic::ServerTools::find(const QString &root)
{
    // Debian keeps each version's programs in root/<version>/bin; the newest
    // one dumps every server up to its own version, and its pg_restore reads
    // what it writes.
    const auto program = [&root](const QVersionNumber &v, const char *name) {
        return root + QLatin1Char('/') + v.toString() + QStringLiteral("/bin/") + QLatin1String(name);
    };
    QList<QVersionNumber> versions;
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QVersionNumber v = QVersionNumber::fromString(name);
        if (!v.isNull() && v.toString() == name && QFileInfo(program(v, "pg_dump")).isExecutable() &&
            QFileInfo(program(v, "pg_restore")).isExecutable())
            versions << v;
    }
    ServerTools t;
    if (!versions.isEmpty()) {
        const QVersionNumber newest = *std::max_element(versions.cbegin(), versions.cend());
        t.pgDump = program(newest, "pg_dump");
        t.pgRestore = program(newest, "pg_restore");
    } else {
        t.pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
        t.pgRestore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    }
    return t;
}

namespace {
// How a client program of PostgreSQL ended.
struct ToolRun
{
    bool ok = false;
    QString failure; // what went wrong, with the program's own text
    QByteArray output;
    bool diskFull = false;
    bool stopped = false; // progress said stop and the program was ended
};

bool saysDiskFull(const QString &text)
{
    for (int err : {ENOSPC, EFBIG, EDQUOT})
        if (text.contains(QString::fromLocal8Bit(strerror(err))))
            return true;
    return false;
}

// Runs a program with an argument list (no shell between), its input empty
// so that it can never wait for a password typed, and gives it timeoutMs;
// progress is asked (of an unknown total) while it runs.
ToolRun runTool(const QString &program, const QStringList &arguments, const QString &doing, int timeoutMs,
                const Progress &progress)
{
    ToolRun r;
    const QString name = QFileInfo(program).fileName();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A server that does not answer is given up after a while (unless the
    // environment says otherwise); the server's log names the program.
    if (!env.contains(QStringLiteral("PGCONNECT_TIMEOUT")))
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("ziriru-backup"));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!p.waitForStarted()) {
        r.failure = QStringLiteral("无法运行 %1：%2").arg(QDir::toNativeSeparators(program), p.errorString());
        return r;
    }
    // How often progress is asked while the program runs.
    constexpr int kAskEveryMs = 20;
    QElapsedTimer running;
    running.start();
    bool finished = false;
    for (;;) {
        finished =
            p.waitForFinished(int(qBound<qint64>(1, timeoutMs - running.elapsed(), qint64(kAskEveryMs))));
        if (finished || p.state() == QProcess::NotRunning || running.elapsed() >= timeoutMs)
            break;
        if (!progress(0, 0)) {
            r.stopped = true;
            break;
        }
    }
    if (!finished) {
        p.kill();
        p.waitForFinished();
        if (r.stopped)
            return r;
    }
    r.output = p.readAllStandardOutput();
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
        r.ok = true;
        return r;
    }
    const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    const QString how = !finished ? QStringLiteral("%1 秒内没有完成").arg((timeoutMs + 999) / 1000)
                        : p.exitStatus() != QProcess::NormalExit
                            ? QStringLiteral("异常终止")
                            : QStringLiteral("失败（退出码 %1）").arg(p.exitCode());
    r.failure = QStringLiteral("%1 %2时%3。%1 的出错信息：\n%4")
                    .arg(name, doing, how, said.isEmpty() ? QStringLiteral("（无）") : said);
    r.diskFull = saysDiskFull(said);
    return r;
}

// The program's tables whose data pg_restore's list of a dump lacks.
QStringList tablesMissing(const QByteArray &list)
{
    // "215; 0 16390 TABLE DATA public bbinfor postgres"
    static const QRegularExpression line(
        QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+TABLE DATA\\s+\\S+\\s+(\\S+)\\s"),
        QRegularExpression::MultilineOption);
    QSet<QString> listed;
    for (auto it = line.globalMatch(QString::fromUtf8(list)); it.hasNext();)
        listed.insert(it.next().captured(1).toLower().remove(QLatin1Char('"')));
    QStringList missing;
    for (const QString &t :
         Schema::dataTables() + Schema::referenceTables() + QStringList{QStringLiteral("SchemaVersion")})
        if (!listed.contains(t.toLower()))
            missing << t;
    return missing;
}
} // namespace

BackupLogic::CopyResult BackupLogic::dumpServer(const QString &conninfo, const QString &destination,
                                                const ServerTools &tools, int timeoutMs,
                                                const Progress &progress)
{
    auto fail = [](const QString &e, bool full = false, bool own = false) {
        CopyResult r;
        r.error = e;
        r.diskFull = full;
        r.ownMessage = own;
        return r;
    };
    const QString install =
        QStringLiteral("请先安装 Debian 的 postgresql-client 软件包（sudo apt-get install "
                       "postgresql-client），其版本不可低于服务器的版本。");
    if (tools.pgDump.isEmpty())
        return fail(QStringLiteral("找不到 pg_dump 程序，无法备份服务器上的数据库。\n") + install, false,
                    true);
    if (tools.pgRestore.isEmpty())
        return fail(QStringLiteral("找不到 pg_restore 程序，无法检查服务器数据库的备份。\n") + install, false,
                    true);
    // Anything on a command line can be read by every user of the computer.
    if (PgConnInfo::has(conninfo, QStringLiteral("password")))
        return fail(QStringLiteral("数据库连接字符串中含有密码（password=…），备份不把密码写在命令行上。\n"
                                   "请删去 password=…，把密码写进本机的 PostgreSQL 密码文件 ~/.pgpass。"),
                    false, true);

    // A folder is no file to write: said before the dump is made beside it.
    if (QFileInfo(destination).isDir())
        return fail(QString::fromLocal8Bit(strerror(EISDIR)));

    // The dump grows in a temporary file beside the destination and replaces
    // an earlier backup there only once it is complete, checked and on the
    // disk; the file object reserves the name and removes it on failure.
    QTemporaryFile out(destination + QStringLiteral(".XXXXXX.part"));
    if (!out.open())
        return fail(out.errorString(), diskFull(errno));
    // Absolute, so that no name is ever taken for an option.
    const QString part = QFileInfo(out.fileName()).absoluteFilePath();

    CopyResult cancelled;
    cancelled.cancelled = true;
    if (!progress(0, 0))
        return cancelled;
    const ToolRun dump = runTool(tools.pgDump,
                                 {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                                  QStringLiteral("--file"), part, QStringLiteral("--dbname"), conninfo},
                                 QStringLiteral("导出服务器数据库"), timeoutMs, progress);
    if (dump.stopped)
        return cancelled;
    if (!dump.ok) {
        // pg_dump refuses a server newer than itself.
        if (dump.failure.contains(QLatin1String("version mismatch")))
            return fail(dump.failure + QLatin1Char('\n') + install);
        return fail(dump.failure, dump.diskFull);
    }
    // pg_dump does not flush what it wrote.
    if (::fsync(out.handle()) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)), diskFull(errno));

    // The list is read from the head of the file: it must hold the data of
    // every table of the program. Reading every data block, as a restore
    // would, then finds a file cut short or damaged behind its list.
    const ToolRun list = runTool(tools.pgRestore, {QStringLiteral("--list"), part},
                                 QStringLiteral("检查备份文件"), timeoutMs, progress);
    if (list.stopped)
        return cancelled;
    if (!list.ok)
        return fail(list.failure);
    const QStringList missing = tablesMissing(list.output);
    if (!missing.isEmpty())
        return fail(QStringLiteral("备份文件中没有本程序的数据表 %1（pg_restore --list）。")
                        .arg(missing.join(QStringLiteral(", "))));
    const ToolRun read =
        runTool(tools.pgRestore, {QStringLiteral("--file"), QStringLiteral("/dev/null"), part},
                QStringLiteral("检查备份文件"), timeoutMs, progress);
    if (read.stopped)
        return cancelled;
    if (!read.ok)
        return fail(read.failure);
    // The last word before the rename: a cancel after it would come too late.
    if (!progress(0, 0))
        return cancelled;

    // The copy holds every child's record: the clinic's operators may read
    // it, nobody else (a temporary file is the owner's alone).
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // rename() replaces the earlier file in one step.
    if (::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(destination).constData()) !=
        0)
        return fail(QString::fromLocal8Bit(strerror(errno)), diskFull(errno));
    out.setAutoRemove(false);
    syncFolder(destination);
    return CopyResult{};
}

bool BackupLogic::backup(Outcome &out, const QString &pathText, const Progress &progress)
{
    const QString path = pathText.trimmed();
    if (path.isEmpty()) {
        out.warning(QStringLiteral("请选择备份路径！"));
        return false;
    }
    if (m_conn.engine() == Connection::Engine::PostgreSQL)
        return backupServer(out, path, progress);
    const QString source = sourcePath();
    // Nothing on this system stops a copy onto the open database itself.
    if (sameFile(source, path)) {
        out.warning(QString::fromUtf8(kFailed));
        return false;
    }

    m_conn.close();
    const CopyResult copied = copyFile(source, path, m_conn.busyTimeout(), progress);
    if (copied.cancelled) {
        reopen(out);
        return false;
    }
    if (!copied.ok()) {
        out.warning(copied.diskFull ? QString::fromUtf8(kDiskFull) : QString::fromUtf8(kFailed));
        reopen(out);
        return false;
    }
    out.information(QStringLiteral("数据备份完成！"));
    reopen(out);
    return true;
}

bool BackupLogic::backupServer(Outcome &out, const QString &path, const Progress &progress)
{
    // pg_dump reads the database on a connection of its own, as one snapshot,
    // while this one stays open and other workstations save on.
    const CopyResult dumped = dumpServer(m_conn.connectionString(), path,
                                         m_tools ? *m_tools : ServerTools::find(), m_timeoutMs, progress);
    if (dumped.cancelled)
        return false;
    if (!dumped.ok()) {
        if (dumped.ownMessage)
            out.warning(dumped.error);
        else
            out.warning((dumped.diskFull ? QString::fromUtf8(kDiskFull) : QString::fromUtf8(kFailed)) +
                        QLatin1Char('\n') + dumped.error);
        return false;
    }
    out.information(QStringLiteral("数据备份完成！"));
    return true;
}
