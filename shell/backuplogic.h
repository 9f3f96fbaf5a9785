#pragma once

#include "app/outcome.h"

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
    bool backup(Outcome &out, const QString &pathText);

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
        bool ok() const { return error.isEmpty(); }
    };

    // Copies the database source, as one consistent snapshot even while other
    // programs save into it, into a temporary file beside destination;
    // flushes it to the disk, checks it (SQLite's integrity_check) and only
    // then renames it into place. On any failure the temporary file goes and
    // an earlier file there stays.
    static CopyResult copyFile(const QString &source, const QString &destination, int busyTimeoutMs = 3000);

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
    // stays, and the error carries what pg_dump or pg_restore said.
    static CopyResult dumpServer(const QString &conninfo, const QString &destination,
                                 const ServerTools &tools, int timeoutMs = kServerTimeoutMs);
    static constexpr int kServerTimeoutMs = 10 * 60 * 1000;

    // The programs backup() runs on PostgreSQL (found at each backup unless set).
    void setServerTools(const ServerTools &tools) { m_tools = tools; }
    void setServerTimeout(int ms) { m_timeoutMs = ms; }

private:
    bool backupServer(Outcome &out, const QString &path);
    void reopen(Outcome &out);

    Connection &m_conn;
    std::optional<ServerTools> m_tools;
    int m_timeoutMs = kServerTimeoutMs;
};
