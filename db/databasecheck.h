#pragma once

#include <QString>

// What the operator is told at start-up when the database cannot be used:
// a Chinese sentence naming the file and what to do about it first, then the
// engine's own text.
namespace DatabaseCheck {

// The file begins as an Access (Jet or ACE) database of the older program.
bool isAccessFile(const QString &path);

// The start-up message for a database that did not open. versionProblem:
// the file opened but its schema version does not fit (the error says which).
QString startupMessage(const QString &path, const QString &engineError, bool versionProblem);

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
