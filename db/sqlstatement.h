#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <memory>

class Connection;

// One statement of the program on its connection: the text, written once in
// SQL that SQLite and PostgreSQL both run, with named parameters (":BBCode");
// the connection prepares each text once and reuses it. Every parameter of
// the text must be bound: one that is not fails the statement, naming it.
//
// A select is read through query() (a forward-only QSqlQuery positioned
// before its first row) or through next() and value(), which give dates in
// the stored text form on both engines. The statement is finished when this
// object goes, so no select stays running on the database afterwards.
//
// On PostgreSQL a statement outside a transaction that the server aborts for
// a conflict (serialization failure, deadlock) runs again, up to three times.
// A lost connection (the server restarted, the network broke) closes the
// connection: a select outside a transaction then runs once more on a new
// one; anything else is reported in plain words, nothing of it written, and
// the next action opens the connection again.
class SqlStatement
{
public:
    SqlStatement(Connection &c, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Dates and times are stored as "yyyy-MM-dd hh:mm:ss"; bool as 0 or 1.
    SqlStatement &bind(const QString &name, const QVariant &value);

    // Runs the statement (select, insert, update or delete). False on an
    // engine error, whose text is in error().
    bool exec();
    QString error() const { return m_error; }
    // The connection was lost under this statement and it did not run
    // (nothing was written).
    bool connectionLost() const { return m_lost; }

    QSqlQuery &query();
    bool next();
    // The column's value on the current row: NULL as a null QVariant, a
    // date or time column as its stored text on both engines. Names are
    // matched without regard to letter case.
    QVariant value(const QString &column) const;
    QVariant value(int column) const;
    QString text(const QString &column) const; // NULL reads as ""
    int rowsAffected() const;

    // Reads the rest of the result into memory and lets the engine's cursor
    // go; next() and value() go on from the current row as before (the
    // connection asks this when another statement runs on PostgreSQL).
    void takeTheRest();

private:
    // Finishes the result held and gives its statement back to the connection.
    void release();

    Connection &m_conn;
    QString m_sql;
    QHash<QString, QVariant> m_params; // keys in lower case
    std::shared_ptr<void> m_statement; // the connection's prepared statement while a result is held
    QSqlQuery *m_query = nullptr;
    // The rows taken into memory (takeTheRest), the current one at m_row.
    bool m_taken = false;
    QList<QVector<QVariant>> m_rows;
    int m_row = -1;
    QString m_error;
    bool m_lost = false;
};

// How values travel to and from the database.
namespace SqlValue {
// "yyyy-MM-dd hh:mm:ss"
QString dateTimeText(const QDateTime &t);
// The stored form of a value: dates and times as their text, bool as 0/1.
QVariant toStored(const QVariant &v);
QDateTime parseDateTime(const QVariant &v);
// The stored text split into date and time without building a QDateTime,
// whose local-time work dominates reading thousands of rows. False when the
// value is NULL or no date.
bool parseStamp(const QVariant &v, QDate *date, QTime *time);
// How a stored date shows: "yyyy-MM-dd", with " hh:mm:ss" when the time is
// not midnight; "" for NULL, the text itself when it is no date.
QString displayText(const QVariant &v);
} // namespace SqlValue

namespace SqlParams {
// Replaces each ":name" outside string literals with "?" and returns the
// names in order of appearance.
QStringList toPositional(QString &sql);
} // namespace SqlParams
