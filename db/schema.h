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
//
// Version 1: the babies, operators and visits, and the reference tables of
// length, weight and BMI for age. Version 2 adds the visit's head
// circumference (CpFx.HeadCirc, cm) and the position its length was measured
// in (CpFx.Position, '卧位' lying or '立位' standing; NULL: lying below 731
// days, standing from 731, as visits stored before meant), and the reference
// tables of weight-for-length (BoyWfl, GirWfl) and weight-for-height (BoyWfh,
// GirWfh), keyed by the length or height in millimetres (mm), and of head
// circumference-for-age (BoyHc, GirHc).
namespace Schema {
constexpr int kVersion = 2;

bool isPostgres(const QSqlDatabase &db);
// How a transaction that writes begins: on SQLite BEGIN IMMEDIATE (the write
// lock at once, so two writers never both read before either writes), on
// PostgreSQL a plain BEGIN (read committed).
QString beginWriting(bool postgres);

// The reference tables of this version, one per sex and measure.
const QStringList &referenceTables();
// The column a reference table is keyed by: "mm" (weight-for-length/height)
// or "day".
QString referenceKey(const QString &table);
// The data tables, in the order they are created.
const QStringList &dataTables();

// The statements that make an empty database into one of the given version
// (an older one only as an earlier release made it, for tests of the upgrade).
QStringList statements(bool postgres, int version = kVersion);
// Creates every table and index on an empty database; false with the engine's text.
bool create(QSqlDatabase db, QString *error);
// Whether the database already holds any of the program's tables.
bool hasTables(QSqlDatabase db, bool *has, QString *error);

// Unknown: none (0, a database made by hand) or a newer version than this
// program's. NotUpgraded: an older version that was left as it was (a server
// database, which only its owner upgrades; the copy of the file or a step of
// the upgrade failed: no room, no write permission, ...). Failed: the engine
// could not read its version.
enum class VersionCheck { Current, Upgraded, Unknown, NotUpgraded, Failed };
// Reads the version of an open database. An older known version is brought
// up to kVersion in one transaction, all steps or none: on SQLite only after
// the file was copied beside itself (backupPath); on PostgreSQL only when
// upgradeServer (ziriru-setup --upgrade, run as the tables' owner; the new
// tables get the privileges BoyLen has). *message names the database (where)
// and the versions.
VersionCheck checkVersion(QSqlDatabase db, const QString &where, QString *message,
                          bool upgradeServer = false);

// The copy of an SQLite file kept before it is upgraded from version
// fromVersion: "ZIRiru.mdb.v1-backup" beside "ZIRiru.mdb". An existing copy
// of that name is kept as it is.
QString backupPath(const QString &file, int fromVersion);

// For tests: the n-th statement of the next upgrades (1 the first; the
// loading of a step's reference rows counts as one) fails; 0 fails none.
void failUpgradeStatement(int n);
} // namespace Schema
