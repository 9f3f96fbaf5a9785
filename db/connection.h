#pragma once

#include "db/schema.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class BusyWait;

class QSqlError;
class QSqlQuery;

// The program's one database connection, to one of two engines:
// - SQLite (the default): the connection string names the file as
//   "data source=<path>". The file is opened read-write only: a missing file
//   is an error and is never created.
// - PostgreSQL: a libpq connection string or service ("service=ziriru",
//   "host=... dbname=... user=..."). Passwords come from libpq's own password
//   or service file, never from the program's settings.
class Connection
{
public:
    enum class Engine { SQLite, PostgreSQL };

    // Each connection has a name of its own unless one is given, so two of
    // them (a test's second database, say) never share the engine's handle.
    explicit Connection(const QString &name = QString());
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // An SQLite file ("data source=<path>").
    void setConnectionString(const QString &s);
    // A PostgreSQL server (a libpq connection string).
    void setPostgres(const QString &conninfo);
    QString connectionString() const { return m_connectionString; }
    Engine engine() const { return m_engine; }
    // The SQLite file ("" on PostgreSQL).
    QString databasePath() const;
    // Where the data is, for the operator: the file, or the server and
    // database of the connection string.
    QString location() const;
    // The engine and where the data is, as the settings window shows it.
    QString engineText() const;

    bool open();
    void close();
    bool isOpen() const;
    // Opens again when closed (after a backup, for example).
    bool ensureOpen();
    QString lastError() const { return m_lastError; }
    // The last open failed because the file's schema version does not fit
    // (unknown, or an upgrade that did not happen).
    bool versionProblem() const
    {
        return m_versionCheck == Schema::VersionCheck::Unknown ||
               m_versionCheck == Schema::VersionCheck::NotUpgraded;
    }
    // What the version check of the last open said (Failed: it did not get that far).
    Schema::VersionCheck versionCheck() const { return m_versionCheck; }

    QSqlDatabase database() const;
    QString name() const { return m_name; }

    // How long opening and each statement wait for another program's lock
    // (3 s), trying again every millisecond. Takes effect at the next open.
    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }
    int busyTimeout() const { return m_busyTimeoutMs; }
    // Counts the successful opens: what was read on an earlier one (the
    // reference lines, say) is read again.
    quint64 generation() const { return m_generation; }
    // Transactions open on this connection right now (savepoints included).
    int transactionDepth() const { return m_depth; }

    // A statement prepared once on this connection and reused: the text
    // (positional), its parameter names in order and, once it has run as a select,
    // its column names and their indexes (by lower-case name). The cache is
    // emptied when the connection closes.
    struct Statement
    {
        std::unique_ptr<QSqlQuery> query;
        QStringList parameters;
        bool columnsKnown = false;
        QStringList columns;
        QHash<QString, int> columnIndex;
        bool inUse = false; // a SqlStatement holds its result
        ~Statement();
    };
    // A prepared statement of a text that no one is reading from; null with
    // *error (and the engine's error in *engineError) when it does not
    // prepare. While one of a text is in use (a loop over its rows runs the
    // same text again inside) another is prepared beside it, so that two
    // readers never share a cursor. The connection must be open. A caller
    // holding a result keeps its statement alive past the cache's emptying
    // (the connection closing under it).
    std::shared_ptr<Statement> statement(const QString &sql, QString *error,
                                         QSqlError *engineError = nullptr);
    // Prepared statements kept, of every text.
    int cachedStatements() const;

    // Statements reading a result on this connection. A PostgreSQL
    // connection streams one result at a time: before another statement
    // runs, those still being read take the rest of their rows in memory.
    void addReader(class SqlStatement *s);
    void removeReader(class SqlStatement *s);
    void readersTakeTheirRows(const class SqlStatement *running);

    // "data source=" + folder + "ZIRiru.mdb"
    static QString connectionStringFor(const QString &filePath);

    // True when the error means the server went away (PostgreSQL): the
    // connection is closed then, so the next action opens it again.
    bool checkLost(const QSqlError &e);
    // What the operator reads when the connection was lost under a statement.
    QString lostMessage(const QString &engineText) const;
    // The server aborted the statement for a conflict with another session
    // (serialization failure, deadlock): running it again may succeed.
    static bool isConflict(const QSqlError &e);

private:
    void clearStatements();

    void setEngine(Engine e);
    bool openSqlite(QSqlDatabase &db);
    bool openPostgres(QSqlDatabase &db);

    QString m_name;
    Engine m_engine = Engine::SQLite;
    QString m_connectionString;
    QHash<QString, QList<std::shared_ptr<Statement>>> m_statements; // by text
    QList<class SqlStatement *> m_readers;
    QString m_lastError;
    Schema::VersionCheck m_versionCheck = Schema::VersionCheck::Failed;
    int m_busyTimeoutMs = 3000;
    std::unique_ptr<BusyWait> m_wait;
    int m_depth = 0;
    bool m_lostInTransaction = false; // the server went away inside a transaction still running
    QString m_lostText;
    quint64 m_generation = 0;
    friend class Transaction;
};

// All-or-nothing work on a connection: rolls back unless commit() was called.
//
// On SQLite the outermost transaction begins with BEGIN IMMEDIATE, so it
// takes the write lock at once (waiting up to the busy time-out for another
// program) instead of failing midway when a second program writes at the
// same time; on PostgreSQL it is a plain BEGIN (read committed).
// One opened inside another is a savepoint of it: its work is undone on its
// own, and kept only when the outer one commits too. A transaction that
// could not begin is not active and says why; nothing may be written then.
// A failed COMMIT is rolled back, so the connection never stays inside a
// transaction that the rest of the run would silently add to.
class Transaction
{
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool isOutermost() const { return m_level == 1; }
    // False when the work could not be kept (the engine's text in lastError()).
    bool commit();
    void rollback();
    QString lastError() const { return m_error; }
    // It could not begin or be kept because the connection was lost
    // (lastError() is Connection::lostMessage's text then).
    bool connectionLost() const { return m_lost; }

private:
    bool run(const QString &sql);

    Connection &m_conn;
    int m_level = 0;
    bool m_active = false;
    bool m_lost = false;
    QString m_error;
};
