/*
 * Unwraps the raw sqlite3 pointer from Qt's driver handle, giving null unless the handle holds
 * that exact type.
 */
#include "db/sqliteengine.h"

#include <QSqlDriver>
#include <QVariant>

sqlite3 *SqliteEngine::of(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}
