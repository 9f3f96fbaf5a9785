/*
 * Runs SQL with named parameters over a Connection and converts values between their Qt and stored
 * forms. exec() gets a prepared statement from the connection, binds what bind() collected and
 * marks the statement in use until release(). Rows then come from the engine's cursor or, after
 * takeTheRest(), from a copy in memory; next() and value() hide the difference. A select stays
 * registered as a reader until it is read to its end, copied or released.
 */
#include "db/sqlstatement.h"

#include "db/connection.h"

#include <QSqlError>
#include <QSqlRecord>

// Replaces each :name outside quotes with ? and returns the names in order, repeats included.
// "select :a, ':b', :a" becomes "select ?, ':b', ?" with the names a, a.
QStringList SqlParams::toPositional(QString &sql)
{
    QStringList names;
    QString out;
    out.reserve(sql.size());
    // The quote mark that is open, null outside quotes. A doubled mark closes and reopens the text
    // at once, so it needs no case of its own.
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        // Neither colon of a cast such as x::text starts a name: the first is followed by a colon,
        // the second preceded by one.
        const bool startsName = c == QLatin1Char(':') && i + 1 < sql.size() &&
                                (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_')) &&
                                (i == 0 || sql.at(i - 1) != QLatin1Char(':'));
        if (!startsName) {
            out += c;
            continue;
        }
        int j = i + 1;
        while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
            ++j;
        names << sql.mid(i + 1, j - i - 1);
        out += QLatin1Char('?');
        i = j - 1;
    }
    sql = out;
    return names;
}

QString SqlValue::dateTimeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Dates become text in the form that parseStamp() reads directly, a bare date taking the start of
// its day; a bool becomes 1 or 0.
QVariant SqlValue::toStored(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime());
    case QMetaType::QDate:
        return dateTimeText(v.toDate().startOfDay());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

// On false the outputs must not be used: the branch for Qt's own date types fills them before it
// tests validity.
bool SqlValue::parseStamp(const QVariant &v, QDate *date, QTime *time)
{
    if (v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate) {
        const QDateTime t = v.metaType().id() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        *date = t.date();
        *time = t.time();
        return t.isValid();
    }
    const QString s = v.toString().trimmed();
    const QStringView t(s);
    // The stored form, "yyyy-MM-dd hh:mm:ss" or its date alone, read directly.
    if (t.size() >= 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        const QDate d(t.mid(0, 4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
        QTime tm(0, 0);
        if (t.size() >= 19 && t.at(13) == QLatin1Char(':'))
            tm = QTime(t.mid(11, 2).toInt(), t.mid(14, 2).toInt(), t.mid(17, 2).toInt());
        // Lengths 11 to 18 go on to the formats below: "2024-03-05 07:08" has 16 characters, and
        // accepting it here would turn its 07:08 into midnight.
        if (d.isValid() && tm.isValid() && (t.size() == 10 || t.size() >= 19)) {
            *date = d;
            *time = tm;
            return true;
        }
    }
    for (const char *fmt : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-ddThh:mm:ss.zzz",
                            "yyyy-MM-dd hh:mm", "yyyy/M/d H:mm:ss", "yyyy/M/d"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
        if (dt.isValid()) {
            *date = dt.date();
            *time = dt.time();
            return true;
        }
    }
    return false;
}

QDateTime SqlValue::parseDateTime(const QVariant &v)
{
    // Returned whole, because rebuilding it from date and time would make it a local time.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    QDate d;
    QTime t;
    return parseStamp(v, &d, &t) ? QDateTime(d, t) : QDateTime();
}

// A time of exactly midnight is left out, so "2024-03-05 00:00:00" shows as "2024-03-05"; text
// that is no date is returned unchanged.
QString SqlValue::displayText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    QDate d;
    QTime t;
    if (!parseStamp(v, &d, &t))
        return v.toString();
    const QString date = d.toString(QStringLiteral("yyyy-MM-dd"));
    return t == QTime(0, 0) ? date : date + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
}

namespace {
// A select: it reads only (the program's selects call no function that writes).
bool isRead(const QString &sql)
{
    // The character after the word decides: "select*" counts, "selected" does not. A statement
    // that begins with "with" is not taken for a read.
    const QStringView t = QStringView(sql).trimmed();
    const QLatin1String select("select");
    return t.startsWith(select, Qt::CaseInsensitive) &&
           (t.size() == select.size() ||
            !(t.at(select.size()).isLetterOrNumber() || t.at(select.size()) == QLatin1Char('_')));
}
} // namespace

SqlStatement::SqlStatement(Connection &c, const QString &sql) : m_conn(c), m_sql(sql) {}

SqlStatement::~SqlStatement()
{
    release();
}

// May be called repeatedly. The query is finished before inUse is cleared, so a statement marked
// free has no open cursor. Bound values stay for the next exec().
void SqlStatement::release()
{
    m_conn.removeReader(this);
    m_taken = false;
    m_rows.clear();
    m_row = -1;
    if (m_query)
        m_query->finish();
    m_query = nullptr;
    if (m_statement)
        static_cast<Connection::Statement *>(m_statement.get())->inUse = false;
    m_statement = nullptr;
}

SqlStatement &SqlStatement::bind(const QString &name, const QVariant &value)
{
    m_params.insert(name.toLower(), value);
    return *this;
}

bool SqlStatement::exec()
{
    m_error.clear();
    m_lost = false;
    release();
    // A conflict the server aborts a statement for (outside a transaction,
    // where only this statement is lost) is tried again a few times. A read
    // there whose connection was lost (the server restarted since the last
    // action) runs once more on a new connection: it changes nothing, so
    // running it twice cannot write anything twice. Closing the lost
    // connection ends the transaction count: asked before.
    // Preparing and running talk to the server: on PostgreSQL what others
    // are still reading is taken first, or the engine drops it.
    m_conn.readersTakeTheirRows(this);
    const bool again = m_conn.transactionDepth() == 0 && isRead(m_sql);
    // Allows one reconnection for each exec(); a second loss is reported.
    bool reconnected = false;
    for (int attempt = 0;; ++attempt) {
        if (!m_conn.ensureOpen()) {
            if (!reconnected) // else the lost connection's message stays
                m_error = m_conn.lastError();
            m_lost = m_conn.engine() == Connection::Engine::PostgreSQL;
            return false;
        }
        QSqlError prepareError;
        const std::shared_ptr<Connection::Statement> st = m_conn.statement(m_sql, &m_error, &prepareError);
        if (!st) {
            if (m_conn.checkLost(prepareError)) {
                m_lost = true;
                m_error = m_conn.lostMessage(m_error);
                if (again && !reconnected) {
                    reconnected = true;
                    continue;
                }
            }
            return false;
        }
        QSqlQuery &q = *st->query;
        for (int i = 0; i < st->parameters.size(); ++i) {
            // A parameter nobody set is a mistake in the program, not a NULL.
            const auto v = m_params.constFind(st->parameters.at(i).toLower());
            if (v == m_params.constEnd()) {
                m_error = QStringLiteral("statement parameter :%1 has no value: %2")
                              .arg(st->parameters.at(i), m_sql);
                return false;
            }
            // Half a character (a lone surrogate) would be stored as invalid text.
            if (v->metaType().id() == QMetaType::QString && !v->toString().isValidUtf16()) {
                m_error =
                    QStringLiteral("文本含有不完整的字符（:%1），没有写入数据库。").arg(st->parameters.at(i));
                return false;
            }
            // Binding goes by position, so a name used twice gets its value at both places.
            q.bindValue(i, SqlValue::toStored(v.value()));
        }
        if (q.exec()) {
            // m_query only points into the statement; m_statement is the reference that keeps it
            // alive.
            m_query = &q;
            m_statement = st;
            st->inUse = true;
            if (q.isSelect())
                m_conn.addReader(this);
            m_error.clear(); // a lost connection's, mended
            m_lost = false;
            return true;
        }
        const QSqlError e = q.lastError();
        q.finish();
        m_error = e.text();
        if (m_conn.checkLost(e)) {
            m_lost = true;
            m_error = m_conn.lostMessage(m_error);
            if (again && !reconnected) {
                reconnected = true;
                continue;
            }
            return false;
        }
        // Attempts 0, 1 and 2 may be repeated, which makes four runs at most; a pass lost to
        // reconnecting counts too.
        if (attempt < 3 && m_conn.transactionDepth() == 0 && Connection::isConflict(e))
            continue;
        return false;
    }
}

// Usable only after a successful exec() and until release(). After takeTheRest() its cursor is
// finished, so rows must be read through next() and value().
QSqlQuery &SqlStatement::query()
{
    Q_ASSERT(m_query);
    return *m_query;
}

bool SqlStatement::next()
{
    if (m_taken)
        return ++m_row < m_rows.size();
    if (!m_query)
        return false;
    if (m_query->next())
        return true;
    m_conn.removeReader(this); // read to its end
    return false;
}

namespace {
// The statement with its column names read from its result (once per statement).
Connection::Statement &knownColumns(const std::shared_ptr<void> &statement, const QSqlQuery &result)
{
    auto *st = static_cast<Connection::Statement *>(statement.get());
    if (!st->columnsKnown) {
        const QSqlRecord rec = result.record();
        for (int i = 0; i < rec.count(); ++i) {
            st->columns << rec.fieldName(i);
            const QString key = rec.fieldName(i).toLower();
            // The first of several equal names wins: with "select a.ID, b.ID" the key "id" leads
            // to column 0.
            if (!st->columnIndex.contains(key))
                st->columnIndex.insert(key, i);
        }
        st->columnsKnown = true;
    }
    return *st;
}
} // namespace

// Copies the current row and those after it, then closes the cursor, so the caller can read on
// unaware. Rows already passed are not kept.
void SqlStatement::takeTheRest()
{
    if (!m_query || m_taken)
        return;
    // The columns are named before the cursor goes.
    knownColumns(m_statement, *m_query);
    const int columns = m_query->record().count();
    const auto row = [&] {
        QVector<QVariant> r(columns);
        for (int c = 0; c < columns; ++c)
            if (!m_query->isNull(c))
                r[c] = m_query->value(c);
        return r;
    };
    m_rows.clear();
    m_row = -1;
    // A current row becomes row 0, so value() still returns it and next() goes to row 1. Before
    // the first next(), m_row stays -1. With the cursor on the third of five rows, three are kept.
    if (m_query->isValid()) {
        m_rows.append(row());
        m_row = 0;
    }
    while (m_query->next())
        m_rows.append(row());
    m_query->finish();
    m_taken = true;
    m_conn.removeReader(this);
}

QVariant SqlStatement::value(const QString &column) const
{
    if (!m_query)
        return QVariant();
    return value(knownColumns(m_statement, *m_query).columnIndex.value(column.toLower(), -1));
}

QVariant SqlStatement::value(int column) const
{
    if (m_taken) {
        if (m_row < 0 || m_row >= m_rows.size() || column < 0 || column >= m_rows.at(m_row).size())
            return QVariant();
        return m_rows.at(m_row).at(column);
    }
    if (!m_query || column < 0 || !m_query->isValid())
        return QVariant();
    const QVariant v = m_query->value(column);
    // NULL becomes an invalid QVariant, the same as in copied rows.
    return m_query->isNull(column) ? QVariant() : v;
}

// NULL, an unknown column and the lack of a current row all give the same null string.
QString SqlStatement::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

int SqlStatement::rowsAffected() const
{
    return m_query ? m_query->numRowsAffected() : 0;
}
