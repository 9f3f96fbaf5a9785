#include "db/database.h"

#include "core/appdir.h"
#include "db/databasecheck.h"

const char *const kDatabaseFileName = "ZIRiru.mdb";

QString Database::openAtStartup()
{
    const QString path = AppDir::path() + QLatin1String(kDatabaseFileName);
    if (!open())
        return DatabaseCheck::startupMessage(path, m_lastError, connection.versionProblem());
    // Said now rather than at the first login, which writes.
    return DatabaseCheck::readOnlyWarning(path);
}

bool Database::open()
{
    if (!connection.connectionString().isEmpty()) {
        connection.setConnectionString(QString());
        connection.close();
    }
    connection.setConnectionString(
        Connection::connectionStringFor(AppDir::path() + QLatin1String(kDatabaseFileName)));
    const bool ok = connection.open();
    m_lastError = ok ? QString() : connection.lastError();
    return ok;
}
