/*
 * Builds one test's program folder and database and takes both away again. On SQLite the database
 * is a copy of a template file made once per process; on PostgreSQL it is a server-side copy of
 * zr_template, named in the folder's ini file. The constructor sets the folder override before it
 * opens the data module, and the destructor closes that module before it drops the server
 * database.
 */
#include "support/testdb.h"

#include "core/appdir.h"
#include "core/inifile.h"
#include "core/password.h"
#include "db/sqlstatement.h"
#include "setup/setupdb.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QUuid>

QString TestDb::templatePath()
{
    // Both are static, so the tests of one process share the template, and its folder goes when
    // the process ends. The path stays empty after a failure, so the next call tries again.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString p = dir.filePath(QStringLiteral("template.mdb"));
        QString err;
        if (SetupDb::create(p, QString(), &err))
            path = p;
        else
            qWarning("cannot create the template database: %s", qPrintable(err));
    }
    return path;
}

bool TestDb::postgres()
{
    return qEnvironmentVariable("ZR_TEST_ENGINE") == QLatin1String("postgresql");
}

QString TestDb::serverConninfo(const QString &dbname)
{
    return QStringLiteral("host=%1 dbname=%2 user=postgres")
        .arg(qEnvironmentVariable("ZR_TEST_PGHOST"), dbname);
}

bool TestDb::onServer(const QString &sql, QString *error)
{
    // A name of its own for each call keeps this connection apart from the others in Qt's global
    // list.
    const QString name = QStringLiteral("maint-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The inner block ends the life of the handle and the query before removeDatabase(), which
        // warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(serverConninfo(QStringLiteral("postgres")));
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                *error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool TestDb::makeServerDatabase()
{
    if (qEnvironmentVariable("ZR_TEST_PGHOST").isEmpty()) {
        m_error = QStringLiteral("ZR_TEST_ENGINE=postgresql without ZR_TEST_PGHOST");
        return false;
    }
    // The id is 32 hexadecimal digits without dashes, so the name needs no quoting in the SQL.
    m_serverDb = QStringLiteral("zr_") + QUuid::createUuid().toString(QUuid::Id128);
    // Several tests copy the template at once: the server lets one copy run
    // at a time, so try again for a while.
    for (int attempt = 0;; ++attempt) {
        if (onServer(QStringLiteral("create database %1 template zr_template").arg(m_serverDb), &m_error))
            break;
        // Only the busy template is worth another try: up to 100 pauses of 50 ms, about five
        // seconds besides the attempts themselves. Clearing the name on failure tells the
        // destructor that there is nothing to drop.
        if (attempt >= 100 || !m_error.contains(QLatin1String("being accessed by other users"))) {
            m_serverDb.clear();
            return false;
        }
        QThread::msleep(50);
    }
    m_conninfo = serverConninfo(m_serverDb);
    IniFile ini(m_folder + QStringLiteral("/ZIRiru.ini"));
    return ini.writeStrings(QStringLiteral("Database"),
                            {{QStringLiteral("Engine"), QStringLiteral("PostgreSQL")},
                             {QStringLiteral("Connection"), m_conninfo}},
                            &m_error);
}

void TestDb::pointAt(Connection &other) const
{
    if (m_conninfo.isEmpty())
        other.setConnectionString(Connection::connectionStringFor(dbPath()));
    else
        other.setPostgres(m_conninfo);
}

// An early return leaves m_ok false and m_data null, so a test must check ok() before it uses
// data(), connection(), exec() or scalar().
TestDb::TestDb(const QString &adminPassword, const QString &subfolder)
{
    m_folder = subfolder.isEmpty() ? m_dir.path() : m_dir.filePath(subfolder);
    QDir().mkpath(m_folder);
    if (postgres()) {
        if (!makeServerDatabase())
            return;
    } else {
        const QString tpl = templatePath();
        if (tpl.isEmpty() || !QFile::copy(tpl, dbPath())) {
            m_error = QStringLiteral("no template database");
            return;
        }
        QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // Must come before m_data->open(), which is given no path and has to find this test's folder.
    AppDir::setOverride(m_folder);
    m_data = std::make_unique<Database>();
    m_ok = m_data->open();
    m_error = m_data->lastError();
    if (m_ok && !adminPassword.isEmpty())
        exec(QStringLiteral("update TUser set FUserPassWd=:p where FUserCode='Admin'"),
             {{QStringLiteral("p"), Password::toStored(adminPassword).value()}});
}

TestDb::~TestDb()
{
    // Closes the test's own connection first. Connections made by pointAt() may still be open,
    // which is why the drop uses force.
    m_data.reset();
    AppDir::setOverride(QString());
    if (!m_serverDb.isEmpty()) {
        QString error;
        if (!onServer(QStringLiteral("drop database if exists %1 with (force)").arg(m_serverDb), &error))
            qWarning("cannot drop the test database %s: %s", qPrintable(m_serverDb), qPrintable(error));
    }
}

QString TestDb::dbPath() const
{
    return m_folder + QStringLiteral("/ZIRiru.mdb");
}

bool TestDb::exec(const QString &sql, const QVariantMap &params)
{
    SqlStatement q(m_data->connection, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.error()));
        return false;
    }
    return true;
}

QVariant TestDb::scalar(const QString &sql, const QVariantMap &params)
{
    SqlStatement q(m_data->connection, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.error()));
        return QVariant();
    }
    // A null result means a failed statement, no row, or a null in the first column; only the
    // first of these leaves a warning.
    return q.next() ? q.value(0) : QVariant();
}

QVariant TestDb::fileScalar(const QString &path, const QString &sql)
{
    const QString name = QStringLiteral("file-") + QUuid::createUuid().toString(QUuid::Id128);
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

QByteArray TestDb::fileContents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
