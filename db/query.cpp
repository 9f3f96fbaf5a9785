/*
 * Runs one SQL text with named parameters and holds the result in memory for reading by column
 * name. A caller sets the text, then its parameters, then calls open or exec; both go through run,
 * which takes the prepared statement from the connection, binds the values and executes it. A
 * select's rows are copied out before run returns, so the cursor methods and typed getters work on
 * that copy and not on the database. The static date helpers pass their work on to SqlValue.
 */
#include "db/query.h"

#include "db/connection.h"
#include "db/sqlstatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

Query::Query(Connection &c) : m_conn(c) {}

void Query::close()
{
    // The SQL text, parameters and last error stay, so the same query can be run again after
    // changing just some values.
    m_active = false;
    m_fields.clear();
    m_index.clear();
    m_rows.clear();
    m_pos = 0;
}

void Query::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    // Values belong to the text they were set for, so setParam has to come after setSql.
    m_params.clear();
}

void Query::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toLower(), value);
}

QString Query::dateTimeText(const QDateTime &t)
{
    return SqlValue::dateTimeText(t);
}

bool Query::parseStamp(const QVariant &v, QDate *date, QTime *time)
{
    return SqlValue::parseStamp(v, date, time);
}

QDateTime Query::parseDateTime(const QVariant &v)
{
    return SqlValue::parseDateTime(v);
}

QString Query::displayText(const QVariant &v)
{
    return SqlValue::displayText(v);
}

bool Query::run(bool select)
{
    // Results of the previous run go first, so a failure further down can't leave old rows looking
    // current.
    close();
    m_lastError.clear();
    m_rowsAffected = 0;
    m_lastInsertId = QVariant();
    if (!m_conn.ensureOpen()) {
        m_lastError = m_conn.lastError();
        return false;
    }
    Connection::Statement *st = m_conn.statement(m_sql, &m_lastError);
    if (!st)
        return false;
    QSqlQuery &q = *st->query;
    for (int i = 0; i < st->parameters.size(); ++i) {
        // A parameter nobody set is a mistake in the program, not a NULL.
        const auto v = m_params.constFind(st->parameters.at(i).toLower());
        if (v == m_params.constEnd()) {
            m_lastError =
                QStringLiteral("statement parameter :%1 has no value: %2").arg(st->parameters.at(i), m_sql);
            return false;
        }
        // Half a character (a lone surrogate) would be stored as invalid text.
        if (v->metaType().id() == QMetaType::QString && !v->toString().isValidUtf16()) {
            m_lastError =
                QStringLiteral("文本含有不完整的字符（:%1），没有写入数据库。").arg(st->parameters.at(i));
            return false;
        }
        q.bindValue(i, SqlValue::toStored(v.value()));
    }
    // The statement is reset whatever happens, so it holds no lock afterwards.
    struct Finish
    {
        QSqlQuery &q;
        // Runs on every return below, after the error text, rows or insert id have been copied out
        // of the query.
        ~Finish() { q.finish(); }
    } finish{q};
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    if (select) {
        // Column names are worked out on the statement's first select and kept with it for later
        // runs. When two columns share a name, as in "select a.ID, b.id", the index keeps "id" ->
        // 0, and the second is reachable only through rows().
        if (!st->columnsKnown) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i) {
                st->columns << rec.fieldName(i);
                const QString key = rec.fieldName(i).toLower();
                if (!st->columnIndex.contains(key))
                    st->columnIndex.insert(key, i);
            }
            st->columnsKnown = true;
        }
        m_fields = st->columns;
        m_index = st->columnIndex;
        const int n = int(m_fields.size());
        while (q.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = q.value(i);
            m_rows.append(std::move(row));
        }
        // next() returns false at the end and on an error alike; on an error the rows read so far
        // are dropped, so a partial result never passes for a whole one.
        if (q.lastError().isValid()) {
            m_lastError = q.lastError().text();
            close();
            return false;
        }
        m_active = true;
    } else {
        m_rowsAffected = q.numRowsAffected();
        m_lastInsertId = q.lastInsertId();
    }
    return true;
}

bool Query::open()
{
    return run(true);
}

bool Query::exec()
{
    return run(false);
}

void Query::next()
{
    // Stops one past the last row, which is eof: with 3 rows the position goes no further than 3.
    if (m_pos < m_rows.size())
        ++m_pos;
}

int Query::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

bool Query::hasField(const QString &name) const
{
    return fieldIndex(name) >= 0;
}

QVariant Query::value(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0 || eof())
        return QVariant();
    return m_rows.at(m_pos).at(i);
}

bool Query::isNull(const QString &name) const
{
    return value(name).isNull();
}

QString Query::asString(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString();
}

int Query::asInt(const QString &name) const
{
    const QVariant v = value(name);
    if (v.isNull())
        return 0;
    bool ok = false;
    const int i = v.toInt(&ok);
    if (ok)
        return i;
    // Text such as "2.6" fails toInt and is rounded here to 3; text that is no number gives 0.
    return qRound(v.toDouble());
}

double Query::asDouble(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? 0.0 : v.toDouble();
}

QDateTime Query::asDateTime(const QString &name) const
{
    return parseDateTime(value(name));
}
