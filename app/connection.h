#pragma once

#include <QSqlDatabase>
#include <QString>

// The program's one database connection. The connection string names the
// file as "data source=<path>". The file is opened read-write only: a missing
// file is an error and is never created.
class Connection
{
public:
    explicit Connection(const QString &name = QStringLiteral("ZIRiru"));
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setConnectionString(const QString &s);
    QString connectionString() const { return m_connectionString; }
    QString databasePath() const;

    bool open();
    void close();
    bool isOpen() const;
    // Opens again when closed (after a backup, for example).
    bool ensureOpen();
    QString lastError() const { return m_lastError; }

    QSqlDatabase database() const;
    QString name() const { return m_name; }

    // "data source=" + folder + "ZIRiru.mdb"
    static QString connectionStringFor(const QString &filePath);

private:
    QString m_name;
    QString m_connectionString;
    QString m_lastError;
};

// All-or-nothing work on a connection: rolls back unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    bool isActive() const { return m_active; }
    bool commit();

private:
    QSqlDatabase m_db;
    bool m_active = false;
};
