#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables of the database, on SQLite (ZIRiru.mdb) and on PostgreSQL. Only
// the setup tool creates them. The program checks the version of a database
// it opens and refuses one it does not know.
//
// This is the one place where the two engines' tables differ: text columns
// compare without regard to letter case (NOCASE on SQLite, citext on
// PostgreSQL), dates are "yyyy-MM-dd hh:mm:ss" text on both, the
// version is PRAGMA user_version on SQLite and the one row of SchemaVersion
// on PostgreSQL.
namespace Schema {
constexpr int kVersion = 1;

bool isPostgres(const QSqlDatabase &db);

// The reference tables, one per sex and measure.
const QStringList &referenceTables();
// The data tables, in the order they are created.
const QStringList &dataTables();

QStringList statements(bool postgres);
// Creates every table and index on an empty database; false with the engine's text.
bool create(QSqlDatabase db, QString *error);
// Whether the database already holds any of the program's tables.
bool hasTables(QSqlDatabase db, bool *has, QString *error);

enum class VersionCheck { Current, Upgraded, Unknown, Failed };
// Reads the version of an open database. An older known version is brought
// up to kVersion in one transaction; none (0, a database made by hand) or a
// newer one is Unknown. *message names the database (where) and the versions.
VersionCheck checkVersion(QSqlDatabase db, const QString &where, QString *message);
} // namespace Schema
