#include "support/testdb.h"

#include "core/appdir.h"
#include "core/password.h"
#include "db/query.h"
#include "tools/setupdb.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

QString TestDb::templatePath()
{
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

TestDb::TestDb(const QString &adminPassword, const QString &subfolder)
{
    m_folder = subfolder.isEmpty() ? m_dir.path() : m_dir.filePath(subfolder);
    QDir().mkpath(m_folder);
    const QString tpl = templatePath();
    if (tpl.isEmpty() || !QFile::copy(tpl, dbPath())) {
        m_error = QStringLiteral("no template database");
        return;
    }
    QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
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
    m_data.reset();
    AppDir::setOverride(QString());
}

QString TestDb::dbPath() const
{
    return m_folder + QStringLiteral("/ZIRiru.mdb");
}

bool TestDb::exec(const QString &sql, const QVariantMap &params)
{
    Query q(m_data->connection);
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError()));
        return false;
    }
    return true;
}

QVariant TestDb::scalar(const QString &sql, const QVariantMap &params)
{
    Query q(m_data->connection);
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    if (!q.open() || q.isEmpty()) {
        if (!q.lastError().isEmpty())
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError()));
        return QVariant();
    }
    return q.rows().first().first();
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
