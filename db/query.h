#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;

// One SQL statement with named parameters (":BBCode") over the program's
// connection. The text is written in SQL that both engines run; the
// connection prepares each text once and reuses it. A select is read whole
// when it opens, so no statement stays running on the file afterwards; fields
// are read by name without regard to letter case. Every parameter of the
// text must be set: one that is not fails the statement, naming it.
class Query
{
public:
    explicit Query(Connection &c);

    void close();
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &value);
    void clearParams() { m_params.clear(); }

    // Runs a select and positions on its first row. False on an engine error.
    bool open();
    // Runs an insert, update or delete. False on an engine error.
    bool exec();
    QString lastError() const { return m_lastError; }
    int rowsAffected() const { return m_rowsAffected; }
    QVariant lastInsertId() const { return m_lastInsertId; }

    bool isActive() const { return m_active; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool eof() const { return m_pos >= m_rows.size(); }
    int recordCount() const { return m_rows.size(); }
    int recNo() const { return m_pos; }
    void first() { m_pos = 0; }
    void next();
    void seek(int row) { m_pos = row; }

    const QStringList &fieldNames() const { return m_fields; }
    const QVector<QVector<QVariant>> &rows() const { return m_rows; }
    bool hasField(const QString &name) const;
    QVariant value(const QString &name) const; // null QVariant for NULL, off the end or unknown
    bool isNull(const QString &name) const;
    QString asString(const QString &name) const; // NULL reads as ""
    int asInt(const QString &name) const;        // NULL reads as 0
    double asDouble(const QString &name) const;  // NULL reads as 0
    QDateTime asDateTime(const QString &name) const;

    // How dates travel to and from the file: "yyyy-MM-dd hh:mm:ss" text.
    static QString dateTimeText(const QDateTime &t);
    static QDateTime parseDateTime(const QVariant &v);
    // The stored text split into date and time without building a QDateTime,
    // whose local-time work dominates reading thousands of rows. False when
    // the value is NULL or no date.
    static bool parseStamp(const QVariant &v, QDate *date, QTime *time);
    // How a stored date shows: "yyyy-MM-dd", with " hh:mm:ss" when the time
    // is not midnight; "" for NULL, the text itself when it is no date.
    static QString displayText(const QVariant &v);

private:
    bool run(bool select);
    int fieldIndex(const QString &name) const;

    Connection &m_conn;
    QString m_sql;
    QHash<QString, QVariant> m_params; // keys in lower case
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> first column with it
    QVector<QVector<QVariant>> m_rows;
    int m_pos = 0;
    bool m_active = false;
    int m_rowsAffected = 0;
    QVariant m_lastInsertId;
    QString m_lastError;
};
