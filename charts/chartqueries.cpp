/*
 * Runs the chart window's selects for one baby and hands their results out as points and single
 * values. openReference() and openMeasured() read a whole result into memory through open(), and
 * the point and value getters then work on those rows without going back to the database. The
 * reference rows also get an index by day for referenceValue(). The other queries run at each call
 * and keep nothing. Failures return false and fill the error text where one is asked for.
 */
#include "charts/chartqueries.h"

#include "assessment/visitrecords.h"
#include "db/connection.h"
#include "db/sqlstatement.h"

#include <QSqlError>
#include <QSqlRecord>

// The connection is held by reference and must outlive this object.
ChartQueries::ChartQueries(Connection &c, const QString &babyCode) : m_conn(c), m_code(babyCode) {}

// Empties the target first, so that after a failure it holds no rows of an earlier query.
bool ChartQueries::open(Rows *into, const QString &text, const QVariantMap &params, QString *error)
{
    *into = Rows();
    SqlStatement q(m_conn, text);
    q.bind(QStringLiteral("BBCode"), m_code);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    if (!q.exec()) {
        if (error)
            *error = q.error();
        return false;
    }
    // The names come from the result's record and not from a row, so a select without rows still
    // has its columns.
    const QSqlRecord rec = q.query().record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i)
        into->fields << rec.fieldName(i);
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        into->rows.append(std::move(row));
    }
    // next() returns false at the end of the rows and on an error alike; only lastError tells them
    // apart. Rows read before the error are dropped, so half a result is not drawn as a whole one.
    if (q.query().lastError().isValid()) {
        if (error)
            *error = q.query().lastError().text();
        *into = Rows();
        return false;
    }
    return true;
}

bool ChartQueries::openReference(const QString &text, const QVariantMap &params, QString *error)
{
    // Cleared before the query: if that fails the rows are empty, and an old index would lead
    // referenceValue() to a row that is gone.
    m_referenceRowOfDay.clear();
    if (!open(&m_reference, text, params, error))
        return false;
    int day = -1;
    for (int i = 0; i < m_reference.fields.size() && day < 0; ++i)
        if (m_reference.fields.at(i).compare(QLatin1String("day"), Qt::CaseInsensitive) == 0)
            day = i;
    const auto &rows = m_reference.rows;
    m_referenceRowOfDay.reserve(rows.size());
    // Without a day column the first column serves as the day. When a day occurs in several rows,
    // the last one stays in the index.
    for (int i = 0; i < rows.size(); ++i)
        m_referenceRowOfDay.insert(rows.at(i).at(day < 0 ? 0 : day).toInt(), i);
    return true;
}

bool ChartQueries::openMeasured(const QString &text, const QVariantMap &params, QString *error)
{
    return open(&m_measured, text, params, error);
}

QVector<QPointF> ChartQueries::points(const Rows &q, const QString &column)
{
    QVector<QPointF> out;
    const QStringList &fields = q.fields;
    // Whole names are compared and the first match counts, so "Bday" is not taken for the day.
    int x = -1, y = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (x < 0 && fields.at(i).compare(QLatin1String("day"), Qt::CaseInsensitive) == 0)
            x = i;
        if (y < 0 && fields.at(i).compare(column, Qt::CaseInsensitive) == 0)
            y = i;
    }
    // An unknown column gives an empty list, the same as a column without values; no error is
    // raised.
    if (x < 0 || y < 0)
        return out;
    out.reserve(q.rows.size());
    for (const QVector<QVariant> &row : q.rows) {
        const QVariant &v = row.at(y);
        if (!v.isNull())
            out.append(QPointF(row.at(x).toDouble(), v.toDouble()));
    }
    return out;
}

QVector<QPointF> ChartQueries::referencePoints(const QString &column) const
{
    return points(m_reference, column);
}

QVector<QPointF> ChartQueries::measuredPoints(const QString &column) const
{
    return points(m_measured, column);
}

bool ChartQueries::referenceValue(int day, const QString &column, double *value) const
{
    const auto it = m_referenceRowOfDay.constFind(day);
    if (it == m_referenceRowOfDay.constEnd())
        return false;
    const QStringList &fields = m_reference.fields;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(column, Qt::CaseInsensitive) == 0) {
            const QVariant &v = m_reference.rows.at(it.value()).at(i);
            // NULL counts as no value, and *value keeps what the caller had in it.
            if (v.isNull())
                return false;
            *value = v.toDouble();
            return true;
        }
    }
    return false;
}

bool ChartQueries::visits(RangeHint::Visits *visits, QString *error) const
{
    // Visits without a length are included; their NULL reads as 0.
    SqlStatement q(m_conn, QStringLiteral("select Bday,Length from cpfx where BBCode=:BBCode"));
    q.bind(QStringLiteral("BBCode"), m_code);
    if (!q.exec()) {
        if (error)
            *error = q.error();
        return false;
    }
    visits->clear();
    while (q.next())
        visits->insert(q.value(0).toInt(), q.value(1).toDouble());
    return true;
}

QString ChartQueries::headText(ReferenceQuery::Sex sex, ReferenceQuery::Form form)
{
    // The baby's code is tested inside the subselect, not after the join: there it would drop the
    // days without a visit, whose Bvalue is NULL, and leave gaps in the reference lines.
    QString s = QStringLiteral("select a.day,a.sd3 as SD3,a.sd2 as SD2,a.sd0 as SD0,a.sd2neg as SD2neg,"
                               "a.sd3neg as SD3neg,b.HeadCirc as Bvalue from %1Hc a left join "
                               "(select * from cpfx where BBCode=:BBCode) b on a.day=b.bday")
                    .arg(sex == ReferenceQuery::Sex::Boys ? QLatin1String("Boy") : QLatin1String("Gir"));
    switch (form) {
    case ReferenceQuery::Form::Day:
        s += QLatin1String(" where a.day=:day");
        break;
    case ReferenceQuery::Form::Full:
        break;
    // coalesce makes NULL and 0 both mean not measured.
    case ReferenceQuery::Form::MeasuredOnly:
        s += QLatin1String(" where coalesce(b.HeadCirc,0)<>0");
        break;
    }
    return s;
}

bool ChartQueries::weighedVisits(QVector<WeighedVisit> *visits, QString *error) const
{
    // Both measures must be present, as a point of weight against length needs the two of them.
    SqlStatement q(m_conn,
                   QStringLiteral("select Bday,Length,Weight,Position from cpfx where BBCode=:BBCode "
                                  "and coalesce(Length,0)<>0 and coalesce(Weight,0)<>0 order by Bday"));
    q.bind(QStringLiteral("BBCode"), m_code);
    if (!q.exec()) {
        if (error)
            *error = q.error();
        return false;
    }
    visits->clear();
    while (q.next()) {
        WeighedVisit v;
        v.day = q.value(0).toInt();
        v.lengthCm = q.value(1).toDouble();
        v.weightKg = q.value(2).toDouble();
        v.position = Visits::positionOf(q.value(3));
        visits->append(v);
    }
    return true;
}

bool ChartQueries::maxVisitDay(int *day, QString *error) const
{
    SqlStatement q(m_conn, QStringLiteral("select Max(Bday) as MaxDay from cpfx where BBCode=:BBCode"));
    q.bind(QStringLiteral("BBCode"), m_code);
    if (!q.exec()) {
        if (error)
            *error = q.error();
        return false;
    }
    *day = q.next() ? q.value(0).toInt() : 0; // NULL without visits
    return true;
}

bool ChartQueries::pointValue(const QString &text, const QString &column, int day, double *value,
                              QString *error) const
{
    // The text must take the baby's code and the day under these two names; only the first row is
    // read.
    SqlStatement q(m_conn, text);
    q.bind(QStringLiteral("BBCode"), m_code);
    q.bind(QStringLiteral("day"), day);
    if (!q.exec()) {
        if (error)
            *error = q.error();
        return false;
    }
    *value = q.next() ? q.value(column).toDouble() : 0; // NULL or no row: 0
    return true;
}
