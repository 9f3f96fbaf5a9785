#pragma once

#include "db/connection.h"

// The program's database: made once at start-up before any window, alive
// until the program ends. It owns the one connection; the windows are handed
// that connection. Which database is chosen in ZIRiru.ini, section Database:
// none, or Engine=SQLite, is the file ZIRiru.mdb next to the executable;
// Engine=PostgreSQL connects to the server of Connection= (a libpq
// connection string or "service=name"), which must not hold a password.
class Database
{
public:
    Database() = default;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the database next to the executable as the program starts. What
    // the operator must be told (it could not be opened, or it is read-only)
    // comes back for the standard error box; empty when all is well.
    QString openAtStartup();
    // After openAtStartup: the program cannot go on (the file or the server
    // could not be opened, or ZIRiru.ini's [Database] section is wrong); a
    // read-only file only warns.
    bool endsProgram() const { return m_endsProgram; }
    bool open();
    QString lastError() const { return m_lastError; }

    // Reads the choice of ZIRiru.ini into the connection without opening it;
    // false with lastError() when the section is wrong.
    bool choose();

    Connection connection;

private:
    QString m_lastError;
    bool m_endsProgram = false;
};

extern const char *const kDatabaseFileName; // "ZIRiru.mdb"
