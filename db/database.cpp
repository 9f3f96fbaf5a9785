#include "db/database.h"

#include "core/appdir.h"
#include "core/inifile.h"
#include "db/databasecheck.h"
#include "db/pgconninfo.h"

const char *const kDatabaseFileName = "ZIRiru.mdb";

QString Database::openAtStartup()
{
    m_endsProgram = false;
    if (!choose()) {
        m_endsProgram = true;
        return m_lastError;
    }
    if (connection.engine() == Connection::Engine::PostgreSQL) {
        if (!open()) {
            m_endsProgram = true;
            return DatabaseCheck::serverStartupMessage(connection.location(), m_lastError,
                                                       connection.versionProblem());
        }
        return QString();
    }
    // A file that cannot be opened offers no login: there is nothing to log in to.
    const QString path = connection.databasePath();
    if (!open()) {
        m_endsProgram = true;
        return DatabaseCheck::startupMessage(path, m_lastError, connection.versionCheck());
    }
    // Said now rather than at the first login, which writes.
    return DatabaseCheck::readOnlyWarning(path);
}

bool Database::choose()
{
    const IniFile ini(AppDir::file(QStringLiteral("ZIRiru.ini")));
    const QString engine =
        ini.readString(QStringLiteral("Database"), QStringLiteral("Engine"), QString()).trimmed();
    const QString conninfo =
        ini.readString(QStringLiteral("Database"), QStringLiteral("Connection"), QString()).trimmed();
    connection.close();
    if (engine.isEmpty() || engine.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        connection.setConnectionString(
            Connection::connectionStringFor(AppDir::path() + QLatin1String(kDatabaseFileName)));
        return true;
    }
    if (engine.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0) {
        m_lastError =
            QStringLiteral("ZIRiru.ini 的 [Database] 一节中 Engine=%1 无效，应为 SQLite 或 PostgreSQL。")
                .arg(DatabaseCheck::shortened(engine));
        return false;
    }
    if (conninfo.isEmpty()) {
        m_lastError = QStringLiteral("ZIRiru.ini 的 [Database] 一节选择了 PostgreSQL，但没有写 Connection"
                                     "（例如 Connection=service=ziriru）。");
        return false;
    }
    // A password kept in the clear next to the program would be readable by
    // anyone at the workstation: libpq's password file is the place for it.
    // In every form libpq reads one: password=, a URI's user:password@ or
    // ?password=, a dbname that is a connection string itself.
    if (const QString secret = PgConnInfo::secretForm(conninfo); !secret.isEmpty()) {
        m_lastError = QStringLiteral("ZIRiru.ini 的 [Database] Connection 中不能写密码（这里写了 %1）。\n")
                          .arg(secret) +
                      PgConnInfo::secretAdvice();
        return false;
    }
    connection.setPostgres(conninfo);
    return true;
}

bool Database::open()
{
    if (!choose())
        return false;
    const bool ok = connection.open();
    m_lastError = ok ? QString() : connection.lastError();
    return ok;
}
