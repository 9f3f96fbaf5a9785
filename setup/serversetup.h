#pragma once

#include <QString>

// Setting up the program's tables on a PostgreSQL server: in an empty
// database (refusing one that already holds them) the schema, the growth
// reference tables and Admin, all in one transaction; optionally with the
// operators, babies and visits of an existing SQLite ZIRiru.mdb copied over
// in the same transaction. Runs as the database's owner (the citext
// extension and the tables are created).
namespace ServerSetup {

struct Result
{
    int operators = 0;
    int babies = 0;
    int visits = 0;
    bool adminCreated = false;
};

// conninfo: a libpq connection string ("host=... dbname=... user=...",
// "service=name"). sqliteFile empty: a new, empty database with Admin
// (adminPassword, none when empty). Otherwise the file's operators (their
// hashes as they are), babies and visits come over; Admin is added only when
// the file has no operator Admin.
bool create(const QString &conninfo, const QString &adminPassword, const QString &sqliteFile, Result *result,
            QString *error);

// Brings the program's tables in the database up to Schema::kVersion, all
// steps in one transaction, as the tables' owner (the program's own role may
// not). The new tables get the privileges BoyLen has. *from: the version it
// had (Schema::kVersion when there was nothing to do).
bool upgrade(const QString &conninfo, int *from, QString *error);

} // namespace ServerSetup
