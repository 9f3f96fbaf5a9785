#pragma once

#include "app/outcome.h"
#include "app/progress.h"

#include <QString>

#include <optional>

class Connection;

// The database backup to a path the operator names: on SQLite a copy of the
// database file, made while the program's own connection is closed; on
// PostgreSQL a pg_dump file of the server's database (custom format, for
// pg_restore), made while the connection stays open.
class BackupLogic
{
public:
    explicit BackupLogic(Connection &c) : m_conn(c) {}

    // "备份": the path as typed (blanks around it are dropped). True after a
    // complete copy; whatever happened is told in out. The connection is
    // open again when it returns (on PostgreSQL it is never closed).
    // Progress counts the bytes copied on SQLite and is a busy indicator on
    // PostgreSQL; a cancelled backup writes nothing, keeps an earlier file
    // at the path as it was, and says nothing (the operator chose it).
    bool backup(Outcome &out, const QString &pathText, const Progress &progress = {});

    // The file the backup copies on SQLite: the database of the connection.
    QString sourcePath() const;

    // True when both names lead to the same file (any spelling, symbolic or
    // hard link). A destination that does not exist is never the same file.
    static bool sameFile(const QString &a, const QString &b);

    struct CopyResult
    {
        QString error;           // empty when the copy is in place
        bool diskFull = false;   // the disk (or the file-size limit) had no room
        bool ownMessage = false; // error is told as it is, not after the path message (no pg_dump...)
        bool cancelled = false;  // the progress said stop; nothing was written
        bool ok() const { return error.isEmpty() && !cancelled; }
    };

    // Copies the database source, as one consistent snapshot even while other
    // programs save into it, into a temporary file beside destination;
    // flushes it to the disk, checks it (SQLite's quick_check) and only
    // then renames it into place. On any failure or a cancel the temporary
    // file goes and an earlier file there stays. Progress counts the bytes
    // copied of the database's size; it is asked again while the copy is
    // checked (with all bytes copied).
    static CopyResult copyFile(const QString &source, const QString &destination, int busyTimeoutMs = 3000,
                               const Progress &progress = {});

    // The PostgreSQL client programs a server backup runs: those of the
    // newest version installed in Debian's layout (root/<version>/bin), since
    // pg_dump refuses a server newer than itself, else the ones on PATH; ""
    // for a program found in neither.
    struct ServerTools
    {
        QString pgDump;
        QString pgRestore;
        static ServerTools find(const QString &root = QStringLiteral("/usr/lib/postgresql"));
    };

    // Writes a pg_dump file (custom format) of the database of the libpq
    // connection string conninfo into a temporary file beside destination,
    // flushes it to the disk, checks it with pg_restore (it lists every table
    // of the program with its data, and reads through to its end) and only
    // then renames it into place. On any failure, or when a program runs
    // longer than timeoutMs, the temporary file goes, an earlier file there
    // stays, and the error carries what pg_dump or pg_restore said. How far
    // pg_dump has come is unknown: progress is asked with a total of 0 while
    // the programs run, and a stop ends the running one.
    static CopyResult dumpServer(const QString &conninfo, const QString &destination,
                                 const ServerTools &tools, int timeoutMs = kServerTimeoutMs,
                                 const Progress &progress = {});
    static constexpr int kServerTimeoutMs = 10 * 60 * 1000;

    // The programs backup() runs on PostgreSQL (found at each backup unless set).
    void setServerTools(const ServerTools &tools) { m_tools = tools; }
    void setServerTimeout(int ms) { m_timeoutMs = ms; }

private:
    bool backupServer(Outcome &out, const QString &path, const Progress &progress);
    void reopen(Outcome &out);

    Connection &m_conn;
    std::optional<ServerTools> m_tools;
    int m_timeoutMs = kServerTimeoutMs;
};
