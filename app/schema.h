#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables of ZIRiru.mdb. Only the setup tool creates them; the program
// itself never creates, checks or upgrades the schema.
namespace Schema {
constexpr int kVersion = 1; // kept in PRAGMA user_version

// The reference tables, one per sex and measure.
const QStringList &referenceTables();

QStringList statements();
// Creates every table and index on an empty database; false with the engine's text.
bool create(QSqlDatabase db, QString *error);
} // namespace Schema
