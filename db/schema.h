#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables of ZIRiru.mdb. Only the setup tool creates them. The program
// checks the version of a file it opens and refuses one it does not know.
namespace Schema {
constexpr int kVersion = 1; // kept in PRAGMA user_version

// The reference tables, one per sex and measure.
const QStringList &referenceTables();

QStringList statements();
// Creates every table and index on an empty database; false with the engine's text.
bool create(QSqlDatabase db, QString *error);

enum class VersionCheck { Current, Upgraded, Unknown, Failed };
// Reads PRAGMA user_version of an open database. An older known version is
// brought up to kVersion in one transaction; none (0, a file made by hand)
// or a newer one is Unknown. *message names the file and the versions.
VersionCheck checkVersion(QSqlDatabase db, const QString &path, QString *message);
} // namespace Schema
