#include "connection.h"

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
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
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

Transaction::Transaction(Connection &c)
{
    if (c.ensureOpen()) {
        m_db = c.database();
        m_active = m_db.transaction();
    }
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    return m_db.commit();
}
