#include "db/connection.h"

#include "db/busywait.h"
#include "db/pgconninfo.h"
#include "db/schema.h"
#include "db/sqlstatement.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

namespace {
const QLatin1String kPrefix("data source=");
}

Connection::Connection(const QString &name) : m_name(name)
{
    static std::atomic<int> counter{0};
    if (m_name.isEmpty())
        m_name = QStringLiteral("ZIRiru-%1").arg(++counter);
}

Connection::~Connection()
{
    clearStatements();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

QString Connection::connectionStringFor(const QString &filePath)
{
    return kPrefix + filePath;
}

void Connection::setConnectionString(const QString &s)
{
    setEngine(Engine::SQLite);
    m_connectionString = s;
}

void Connection::setPostgres(const QString &conninfo)
{
    setEngine(Engine::PostgreSQL);
    m_connectionString = conninfo;
}

void Connection::setEngine(Engine e)
{
    if (e == m_engine)
        return;
    // The engine's driver is chosen when the handle is made: make it again.
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    m_engine = e;
}

QString Connection::databasePath() const
{
    if (m_engine == Engine::SQLite && m_connectionString.startsWith(kPrefix, Qt::CaseInsensitive))
        return m_connectionString.mid(kPrefix.size());
    return QString();
}

QString Connection::location() const
{
    if (m_engine == Engine::SQLite)
        return QDir::toNativeSeparators(databasePath());
    return PgConnInfo::describe(m_connectionString);
}

QString Connection::engineText() const
{
    return m_engine == Engine::SQLite ? QStringLiteral("SQLite 数据库文件 %1").arg(location())
                                      : QStringLiteral("PostgreSQL %1").arg(location());
}

QSqlDatabase Connection::database() const
{
    if (QSqlDatabase::contains(m_name))
        return QSqlDatabase::database(m_name, false);
    return QSqlDatabase::addDatabase(
        m_engine == Engine::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_name);
}

bool Connection::open()
{
    m_lastError.clear();
    m_versionCheck = Schema::VersionCheck::Failed;
    QSqlDatabase db = database();
    if (db.isOpen()) {
        m_versionCheck = Schema::VersionCheck::Current;
        return true;
    }
    if (!(m_engine == Engine::PostgreSQL ? openPostgres(db) : openSqlite(db)))
        return false;
    // A database of a version this program does not know fails here too, naming it;
    // an older one is upgraded (a file only), or refused saying what to do.
    QString why;
    m_versionCheck = Schema::checkVersion(db, location(), &why);
    switch (m_versionCheck) {
    case Schema::VersionCheck::Current:
    case Schema::VersionCheck::Upgraded:
        ++m_generation;
        return true;
    case Schema::VersionCheck::Unknown:
    case Schema::VersionCheck::NotUpgraded:
    case Schema::VersionCheck::Failed:
        break;
    }
    m_lastError = why;
    db.close();
    return false;
}

bool Connection::openPostgres(QSqlDatabase &db)
{
    if (!db.isValid()) {
        m_lastError = QStringLiteral("本机没有 PostgreSQL 数据库驱动（Debian 软件包 libqt6sql6-psql）");
        return false;
    }
    if (m_connectionString.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("未指定数据库服务器");
        return false;
    }
    // The whole libpq connection string goes through, a URI as keyword
    // pairs; a server that does not answer is given up after a few seconds
    // instead of freezing.
    QString options;
    if (!PgConnInfo::toKeywords(m_connectionString, &options, &m_lastError))
        return false;
    if (!PgConnInfo::has(options, QStringLiteral("connect_timeout")))
        options += QStringLiteral(" connect_timeout=5");
    if (!PgConnInfo::has(options, QStringLiteral("application_name")))
        options += QStringLiteral(" application_name=ziriru");
    db.setConnectOptions(options);
    if (!db.open()) {
        // libpq quotes a string it cannot read.
        m_lastError = PgConnInfo::mask(db.lastError().text());
        return false;
    }
    return true;
}

bool Connection::openSqlite(QSqlDatabase &db)
{
    const QString path = databasePath();
    if (path.isEmpty()) {
        m_lastError = QStringLiteral("未指定数据库文件");
        return false;
    }
    // mode=rw: SQLite would otherwise create a missing file.
    db.setDatabaseName(QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()) +
                       QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    // Before the first read: a program saving back to back must not keep
    // the start-up out.
    m_wait = std::make_unique<BusyWait>(m_busyTimeoutMs);
    m_wait->install(db);
    // SQLite opens any file lazily; read the schema now so that a file that is
    // not a database, or cannot be read, fails here and not at the first query.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        m_lastError = probe.lastError().text();
        probe.finish();
        db.close();
        return false;
    }
    return true;
}

void Connection::close()
{
    m_depth = 0; // closing ends whatever was open
    clearStatements();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

bool Connection::ensureOpen()
{
    // Lost inside a transaction: whatever the transaction wrote is gone with
    // the session, so nothing more of it may run on a new one (it would be
    // written on its own). The outermost transaction's end clears this.
    if (m_lostInTransaction) {
        m_lastError = lostMessage(m_lostText);
        return false;
    }
    return isOpen() || open();
}

Connection::Statement::~Statement() = default;

void Connection::clearStatements()
{
    m_statements.clear();
}

std::shared_ptr<Connection::Statement> Connection::statement(const QString &text, QString *error,
                                                             QSqlError *engineError)
{
    QList<std::shared_ptr<Statement>> &kept = m_statements[text];
    for (const std::shared_ptr<Statement> &st : kept)
        if (!st->inUse)
            return st;

    // The statements of the program are a few dozen; a runaway caller
    // building texts would only cost their preparation again.
    if (m_statements.size() > 256) {
        clearStatements();
        return statement(text, error, engineError);
    }
    auto st = std::make_shared<Statement>();
    QString positional = text;
    st->parameters = SqlParams::toPositional(positional);
    st->query = std::make_unique<QSqlQuery>(database());
    st->query->setForwardOnly(true);
    if (!st->query->prepare(positional)) {
        *error = st->query->lastError().text();
        if (engineError)
            *engineError = st->query->lastError();
        if (kept.isEmpty())
            m_statements.remove(text);
        return nullptr;
    }
    // A few of a text are kept for nested use; deeper nesting prepares anew.
    constexpr int kKeptPerText = 4;
    if (kept.size() < kKeptPerText)
        kept.append(st);
    return st;
}

void Connection::addReader(SqlStatement *s)
{
    if (!m_readers.contains(s))
        m_readers.append(s);
}

void Connection::removeReader(SqlStatement *s)
{
    m_readers.removeOne(s);
}

void Connection::readersTakeTheirRows(const SqlStatement *running)
{
    if (m_engine != Engine::PostgreSQL)
        return; // SQLite keeps any number of results open side by side
    const QList<SqlStatement *> readers = m_readers;
    for (SqlStatement *s : readers)
        if (s != running)
            s->takeTheRest();
}

int Connection::cachedStatements() const
{
    int n = 0;
    for (const QList<std::shared_ptr<Statement>> &kept : m_statements)
        n += int(kept.size());
    return n;
}

bool Connection::checkLost(const QSqlError &e)
{
    if (m_engine != Engine::PostgreSQL || !e.isValid())
        return false;
    // SQLSTATE class 08 (connection exception), 57P01..57P03 (the server
    // shutting down or not yet accepting), or an error libpq made itself
    // without a state because the socket is gone.
    const QString state = e.nativeErrorCode();
    const auto lostState = [](const QString &s) {
        return s.startsWith(QLatin1String("08")) || s.startsWith(QLatin1String("57P"));
    };
    bool bad = lostState(state);
    if (!bad && state.isEmpty()) {
        // No state: ask the connection itself.
        QSqlQuery ping(database());
        if (!ping.exec(QStringLiteral("select 1"))) {
            const QString again = ping.lastError().nativeErrorCode();
            bad = again.isEmpty() || lostState(again);
        }
    }
    if (bad) {
        if (m_depth > 0) {
            m_lostInTransaction = true;
            m_lostText = e.text();
        }
        close();
    }
    return bad;
}

QString Connection::lostMessage(const QString &engineText) const
{
    return QStringLiteral(
               "与数据库服务器 %1 的连接已断开，本次操作没有写入任何内容；下一次操作时会重新连接。\n"
               "数据库的说明：%2")
        .arg(location(), engineText.trimmed());
}

bool Connection::isConflict(const QSqlError &e)
{
    const QString state = e.nativeErrorCode();
    return state == QLatin1String("40001") || state == QLatin1String("40P01");
}

Transaction::Transaction(Connection &c) : m_conn(c)
{
    if (!c.ensureOpen()) {
        m_error = c.lastError();
        m_lost = c.m_lostInTransaction;
        return;
    }
    const int level = c.m_depth + 1;
    const QString begin = Schema::beginWriting(c.engine() == Connection::Engine::PostgreSQL);
    if (!run(level == 1 ? begin : QStringLiteral("SAVEPOINT zr_%1").arg(level)))
        return;
    c.m_depth = level;
    m_level = level;
    m_active = true;
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::run(const QString &sql)
{
    QSqlQuery q(m_conn.database());
    if (q.exec(sql))
        return true;
    m_error = q.lastError().text();
    if (m_conn.checkLost(q.lastError())) {
        m_lost = true;
        m_error = m_conn.lostMessage(m_error);
    }
    return false;
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    if (m_conn.m_lostInTransaction) {
        rollback();
        m_lost = true;
        m_error = m_conn.lostMessage(m_conn.m_lostText);
        return false;
    }
    Q_ASSERT(m_conn.m_depth == m_level); // inner transactions end first
    // PostgreSQL answers COMMIT of a transaction that a failed statement
    // aborted with a rollback, not an error: ask first, so that a save whose
    // statement failed unnoticed is never reported as kept.
    if (m_level == 1 && m_conn.engine() == Connection::Engine::PostgreSQL &&
        !run(QStringLiteral("select 1"))) {
        rollback();
        return false;
    }
    const bool ok =
        run(m_level == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE zr_%1").arg(m_level));
    if (!ok) {
        // SQLite leaves the transaction open after a failed COMMIT (a reader
        // still holding its lock): undo it rather than let later work join it.
        rollback();
        return false;
    }
    m_active = false;
    m_conn.m_depth = m_level - 1;
    return true;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_conn.m_depth = m_level - 1;
    if (m_level == 1)
        m_conn.m_lostInTransaction = false;
    if (!m_conn.isOpen())
        return;
    const QString error = m_error;
    const bool lost = m_lost;
    if (m_level == 1)
        run(QStringLiteral("ROLLBACK"));
    else
        run(QStringLiteral("ROLLBACK TO zr_%1").arg(m_level)) &&
            run(QStringLiteral("RELEASE zr_%1").arg(m_level));
    m_error = error; // the reason, not the rollback's own outcome
    m_lost = lost;
}
