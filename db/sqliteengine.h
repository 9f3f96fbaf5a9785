#pragma once

#include <QSqlDatabase>

struct sqlite3;

namespace SqliteEngine {
// The SQLite engine behind an open connection, for what Qt's driver does not
// offer (busy handler, page copy, progress, bulk writes); null when the
// connection is not an open SQLite one.
sqlite3 *of(const QSqlDatabase &db);
} // namespace SqliteEngine
