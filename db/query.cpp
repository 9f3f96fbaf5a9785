#include "db/query.h"

#include "db/connection.h"
#include "db/jetsql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QStringList SqlParams::toPositional(QString &sql)
{
    QStringList names;
    QString out;
    out.reserve(sql.size());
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

Query::Query(Connection &c) : m_conn(c) {}

void Query::close()
{
    m_active = false;
    m_fields.clear();
    m_index.clear();
    m_rows.clear();
    m_pos = 0;
}

void Query::setSql(const QString &jetSql)
{
    close();
    m_sql = jetSql;
    m_params.clear();
}

void Query::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toLower(), value);
}

QString Query::dateTimeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool Query::parseStamp(const QVariant &v, QDate *date, QTime *time)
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

QDateTime Query::parseDateTime(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    QDate d;
    QTime t;
    return parseStamp(v, &d, &t) ? QDateTime(d, t) : QDateTime();
}

QString Query::displayText(const QVariant &v)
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
QVariant toEngine(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return Query::dateTimeText(v.toDateTime());
    case QMetaType::QDate:
        return Query::dateTimeText(v.toDate().startOfDay());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}
} // namespace

bool Query::run(bool select)
{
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
        q.bindValue(i, toEngine(v.value()));
    }
    // The statement is reset whatever happens, so it holds no lock afterwards.
    struct Finish
    {
        QSqlQuery &q;
        ~Finish() { q.finish(); }
    } finish{q};
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    if (select) {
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
