#pragma once

#include <QString>

class Connection;

// The database backup: a byte copy of the open database file to a path the
// operator names, made while the connection is closed.
class BackupLogic
{
public:
    explicit BackupLogic(Connection &c) : m_conn(c) {}

    // "备份": the path as typed (blanks around it are dropped). True after a
    // complete copy; every outcome is told in a box.
    bool backup(const QString &pathText);

    // The file the backup copies: the database of the connection.
    QString sourcePath() const;

    // True when both names lead to the same file (any spelling, symbolic or
    // hard link). A destination that does not exist is never the same file.
    static bool sameFile(const QString &a, const QString &b);

    // Copies source into a temporary file beside destination, checks every
    // write, flushes it to the disk, verifies it (same size as the source,
    // SQLite's quick_check says ok) and only then renames it into place. On
    // any failure the temporary file goes and an earlier file there stays.
    static bool copyFile(const QString &source, const QString &destination, QString *error = nullptr);

private:
    void reopen();

    Connection &m_conn;
};
