#pragma once

#include <QString>

// The program's exit log, ZIRiru.log next to the database: one line per
// event, appended, each with its local time and the process id: the start,
// the reason of every ending, Qt's critical and fatal messages, a fatal
// signal with its backtrace, std::terminate. A file past 1 MB is renamed to
// ZIRiru.log.1 (replacing an older one) and begun anew. The file is made
// rw-rw---- (less what the umask takes).
//
// The signal handlers write with async-signal-safe calls only, to a file
// descriptor opened by open(); afterwards the signal takes its earlier
// course (a core dump, the sanitizer's report).
namespace ExitLog {

constexpr const char *kFileName = "ZIRiru.log";
constexpr qint64 kMaxBytes = 1024 * 1024;

// Opens the log at path and installs the handlers: fatal signals (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL), the terminating ones (SIGTERM, SIGINT,
// SIGHUP), Qt's message handler, std::terminate and an exit() that did not
// come through ending(). False when the file cannot be opened; the program
// runs on without a log then.
bool open(const QString &path);
// Removes the handlers and closes the file.
void close();
bool isOpen();
QString path();

// One line: the local time, the process id, the text. Before the log is
// open the first lines are kept and written when it opens.
void write(const QString &text);
// Why the program is about to end; the last reason given is written by
// ending(). Boxes and windows give theirs as they decide to end it.
void setReason(const QString &reason);
QString reason();
// The program ends normally with this exit code: writes the reason.
void ending(int exitCode);

} // namespace ExitLog
