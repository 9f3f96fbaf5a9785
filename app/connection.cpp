#include "app/connection.h"

#include "app/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
const QLatin1String kPrefix("data source=");
}

Connection::Connection(const QString &name) : m_name(name) {}

Connection::~Connection()
{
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
    m_connectionString = s;
}

QString Connection::databasePath() const
{
    if (m_connectionString.startsWith(kPrefix, Qt::CaseInsensitive))
        return m_connectionString.mid(kPrefix.size());
    return QString();
}

QSqlDatabase Connection::database() const
{
    if (QSqlDatabase::contains(m_name))
        return QSqlDatabase::database(m_name, false);
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
}

bool Connection::open()
{
    m_lastError.clear();
    m_versionProblem = false;
    QSqlDatabase db = database();
    if (db.isOpen())
        return true;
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
    // SQLite opens any file lazily; read the schema now so that a file that is
    // not a database, or cannot be read, fails here and not at the first query.
    {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            m_lastError = probe.lastError().text();
            probe.finish();
            db.close();
            return false;
        }
    }
    // A file of a version this program does not know fails here too, naming it.
    m_versionProblem = false;
    QString why;
    switch (Schema::checkVersion(db, path, &why)) {
    case Schema::VersionCheck::Current:
    case Schema::VersionCheck::Upgraded:
        return true;
    case Schema::VersionCheck::Unknown:
        m_versionProblem = true;
        break;
    case Schema::VersionCheck::Failed:
        break;
    }
    m_lastError = why;
    db.close();
    return false;
}

void Connection::close()
{
    m_depth = 0; // closing ends whatever was open
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

bool Connection::ensureOpen()
{
    return isOpen() || open();
}

Transaction::Transaction(Connection &c) : m_conn(c)
{
    if (!c.ensureOpen()) {
        m_error = c.lastError();
        return;
    }
    const int level = c.m_depth + 1;
    if (!run(level == 1 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT zr_%1").arg(level)))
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
    return false;
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    Q_ASSERT(m_conn.m_depth == m_level); // inner transactions end first
    const bool ok = run(m_level == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE zr_%1").arg(m_level));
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
    if (!m_conn.isOpen())
        return;
    const QString error = m_error;
    if (m_level == 1)
        run(QStringLiteral("ROLLBACK"));
    else
        run(QStringLiteral("ROLLBACK TO zr_%1").arg(m_level)) && run(QStringLiteral("RELEASE zr_%1").arg(m_level));
    m_error = error; // the reason, not the rollback's own outcome
}
