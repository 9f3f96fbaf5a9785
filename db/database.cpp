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
                .arg(engine);
        return false;
    }
    if (conninfo.isEmpty()) {
        m_lastError = QStringLiteral("ZIRiru.ini 的 [Database] 一节选择了 PostgreSQL，但没有写 Connection"
                                     "（例如 Connection=service=ziriru）。");
        return false;
    }
    // A password kept in the clear next to the program would be readable by
    // anyone at the workstation: libpq's password file is the place for it.
    if (PgConnInfo::has(conninfo, QStringLiteral("password"))) {
        m_lastError = QStringLiteral("ZIRiru.ini 的 [Database] Connection 中不能写密码。\n"
                                     "请删去 password=…，把密码写进本机的 PostgreSQL 密码文件 ~/.pgpass"
                                     "（权限 0600），或改用服务文件、客户端证书。");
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
