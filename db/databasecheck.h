#pragma once

#include "db/schema.h"

#include <QString>

// What the operator is told at start-up when the database cannot be used:
// a Chinese sentence naming the file and what to do about it first, then the
// engine's own text.
namespace DatabaseCheck {

// The file begins as an Access (Jet or ACE) database of the older program.
bool isAccessFile(const QString &path);

// Why an SQLite database file could not be used, most telling first.
enum class FileProblem {
    Missing,        // no file at the path
    OldAccessFile,  // the older program's Access database
    UnknownVersion, // a version this program does not know (0, or newer)
    NoRoom,         // the disk has no room for the upgrade or the journal
    NoReading,      // this account may not read the file
    ReadOnly,       // the file or its folder cannot be written
    Busy,           // another program holds it
    NotUpgraded,    // an upgrade failed for another reason; the file is unchanged
    Damaged,        // not a database, or a damaged one
};
// check: what the version check said (Failed when the file did not open).
FileProblem diagnose(const QString &path, const QString &engineError, Schema::VersionCheck check);

// The message for a database file that could not be opened or upgraded: its
// cause, the file, what is unchanged and what to do first, then the
// engine's own text (which names the versions). The program says it at
// start-up, ziriru-setup --upgrade on the terminal.
QString startupMessage(const QString &path, const QString &engineError, Schema::VersionCheck check);

// The start-up message for a database server that could not be used: what
// to check first, naming the server (where), then the engine's own text.
QString serverStartupMessage(const QString &where, const QString &engineError, bool versionProblem);

// A text put into a message (the engine's, or a string the operator gave):
// its first 300 characters and "…" when longer. A message box lays out all
// of the text it is given, however long.
QString shortened(const QString &text);

// A database that opened but cannot be written (the file or its folder is
// read-only): the warning to show, or an empty text when all is well.
QString readOnlyWarning(const QString &path);

} // namespace DatabaseCheck
