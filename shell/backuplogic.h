#pragma once

#include "app/outcome.h"

#include <QString>

class Connection;

// The database backup: a copy of the open database to a path the operator
// names, made while the program's own connection is closed.
class BackupLogic
{
public:
    explicit BackupLogic(Connection &c) : m_conn(c) {}

    // "备份": the path as typed (blanks around it are dropped). True after a
    // complete copy; whatever happened is told in out. The connection is
    // open again when it returns.
    bool backup(Outcome &out, const QString &pathText);

    // The file the backup copies: the database of the connection.
    QString sourcePath() const;

    // True when both names lead to the same file (any spelling, symbolic or
    // hard link). A destination that does not exist is never the same file.
    static bool sameFile(const QString &a, const QString &b);

    struct CopyResult
    {
        QString error;         // empty when the copy is in place
        bool diskFull = false; // the disk (or the file-size limit) had no room
        bool ok() const { return error.isEmpty(); }
    };

    // Copies the database source, as one consistent snapshot even while other
    // programs save into it, into a temporary file beside destination;
    // flushes it to the disk, checks it (SQLite's integrity_check) and only
    // then renames it into place. On any failure the temporary file goes and
    // an earlier file there stays.
    static CopyResult copyFile(const QString &source, const QString &destination, int busyTimeoutMs = 3000);

private:
    void reopen(Outcome &out);

    Connection &m_conn;
};
