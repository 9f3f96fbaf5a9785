#pragma once

#include <QByteArray>
#include <QString>

// Where the batch tool writes its result, and how a failed write is told.
namespace ResultFile {

// Why the result must not go to out (a file name, or standard output when
// out is empty): it is the input or the database (by any spelling or link),
// or it exists and is not a regular file. Empty when out may be written.
QString refusal(const QString &out, const QString &in, const QString &db);

// Writes data to out in one step: into a temporary file beside it, flushed to
// the disk, then renamed over it; an earlier out stays as it was on failure.
// False with *error naming the file and the cause.
bool write(const QString &out, const QByteArray &data, QString *error);

// Writes data to standard output; false with *error naming the cause.
bool writeStdout(const QByteArray &data, QString *error);

// The cause of a failed write (an errno value), in words: a full disk, a
// file too large, no permission... with the system's own text.
QString cause(int errnum);

} // namespace ResultFile
