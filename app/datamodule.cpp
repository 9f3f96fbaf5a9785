/*
 * Points the connection at the database file in the program's folder, opens it and shows the
 * operator what went wrong. A failed open ends the start-up step after one message; the check for
 * a read-only file follows only a successful open.
 */
#include "app/datamodule.h"

#include "app/appdir.h"
#include "app/databasecheck.h"
#include "app/messages.h"

const char *const kDatabaseFileName = "ZIRiru.mdb";

void TfrmData::DataModuleCreate()
{
    const QString path = AppDir::path() + QLatin1String(kDatabaseFileName);
    if (!OpenDatabase()) {
        Messages::get().error(
            DatabaseCheck::startupMessage(path, m_lastError, ADOConnection1.versionProblem()));
        return;
    }
    // Said now rather than at the first login, which writes.
    const QString readOnly = DatabaseCheck::readOnlyWarning(path);
    if (!readOnly.isEmpty())
        Messages::get().error(readOnly);
}

bool TfrmData::OpenDatabase()
{
    if (!ADOConnection1.connectionString().isEmpty()) {
        ADOConnection1.setConnectionString(QString());
        ADOConnection1.close();
    }
    ADOConnection1.setConnectionString(
        Connection::connectionStringFor(AppDir::path() + QLatin1String(kDatabaseFileName)));
    const bool ok = ADOConnection1.open();
    // Success clears the text, so an error from an earlier attempt does not linger.
    m_lastError = ok ? QString() : ADOConnection1.lastError();
    return ok;
}
