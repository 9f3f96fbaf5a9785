#include "charts/chartqueries.h"

#include "db/connection.h"

ChartQueries::ChartQueries(Connection &c, const QString &babyCode)
    : m_conn(c), m_code(babyCode), m_reference(c), m_measured(c)
{
}

namespace {
bool openWith(Query &q, const QString &code, const QString &text, const QVariantMap &params, QString *error)
{
    q.setSql(text);
    q.setParam(QStringLiteral("BBCode"), code);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    if (q.open())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}
} // namespace

bool ChartQueries::openReference(const QString &text, const QVariantMap &params, QString *error)
{
    m_referenceRowOfDay.clear();
    if (!openWith(m_reference, m_code, text, params, error))
        return false;
    const int day = m_reference.fieldNames().indexOf(QStringLiteral("day"));
    const auto &rows = m_reference.rows();
    m_referenceRowOfDay.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        m_referenceRowOfDay.insert(rows.at(i).at(day < 0 ? 0 : day).toInt(), i);
    return true;
}

bool ChartQueries::openMeasured(const QString &text, const QVariantMap &params, QString *error)
{
    return openWith(m_measured, m_code, text, params, error);
}

QVector<QPointF> ChartQueries::points(const Query &q, const QString &column)
{
    QVector<QPointF> out;
    const QStringList &fields = q.fieldNames();
    int x = -1, y = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (x < 0 && fields.at(i).compare(QLatin1String("day"), Qt::CaseInsensitive) == 0)
            x = i;
        if (y < 0 && fields.at(i).compare(column, Qt::CaseInsensitive) == 0)
            y = i;
    }
    if (x < 0 || y < 0)
        return out;
    out.reserve(q.recordCount());
    for (const QVector<QVariant> &row : q.rows()) {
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

bool ChartQueries::lms(ReferenceQuery::Sex sex, Growth::MeasureKind kind, int day, Growth::Lms *lms) const
{
    const QString table = QLatin1String(sex == ReferenceQuery::Sex::Boys ? "Boy" : "Gir") +
                          QLatin1String(kind == Growth::mkLength   ? "Len"
                                        : kind == Growth::mkWeight ? "Wei"
                                                                   : "BMI");
    Query q(m_conn);
    q.setSql(QStringLiteral("select L,M,S from %1 where day=:day").arg(table));
    q.setParam(QStringLiteral("day"), day);
    if (!q.open() || q.recordCount() == 0)
        return false;
    const QVector<QVariant> &row = q.rows().at(0);
    *lms = Growth::Lms{row.at(0).toDouble(), row.at(1).toDouble(), row.at(2).toDouble()};
    return true;
}

bool ChartQueries::referenceValue(int day, const QString &column, double *value) const
{
    const auto it = m_referenceRowOfDay.constFind(day);
    if (it == m_referenceRowOfDay.constEnd())
        return false;
    const QStringList &fields = m_reference.fieldNames();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(column, Qt::CaseInsensitive) == 0) {
            const QVariant &v = m_reference.rows().at(it.value()).at(i);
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
    Query q(m_conn);
    q.setSql(QStringLiteral("select Bday,Length from cpfx where BBCode=:BBCode"));
    q.setParam(QStringLiteral("BBCode"), m_code);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    visits->clear();
    for (; !q.eof(); q.next())
        visits->insert(q.asInt(QStringLiteral("Bday")), q.asDouble(QStringLiteral("Length")));
    return true;
}

bool ChartQueries::maxVisitDay(int *day, QString *error) const
{
    Query q(m_conn);
    q.setSql(QStringLiteral("select Max(Bday) as MaxDay from cpfx where BBCode=:BBCode"));
    q.setParam(QStringLiteral("BBCode"), m_code);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    *day = q.asInt(QStringLiteral("MaxDay"));
    return true;
}

bool ChartQueries::pointValue(const QString &text, const QString &column, int day, double *value,
                              QString *error) const
{
    Query q(m_conn);
    q.setSql(text);
    q.setParam(QStringLiteral("BBCode"), m_code);
    q.setParam(QStringLiteral("day"), day);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    *value = q.asDouble(column);
    return true;
}
