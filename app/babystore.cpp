/*
 * Reads and updates baby records through Query objects built on the store's connection, one SQL
 * statement per method. Rows become BabySummary values in one shared helper, and a failed open or
 * exec goes through another that hands over the query's error text. The reading methods assign
 * their outputs only after the query has opened, so a failed call leaves them as they were.
 */
#include "app/babystore.h"

#include "app/query.h"

namespace {
// Birth date and gender are read only when the result has those fields, because the callers select
// different columns: list() fetches both, frontPage() neither, so there they keep the defaults of
// BabySummary.
BabySummary summaryOf(const Query &q)
{
    BabySummary b;
    b.code = q.asString(QStringLiteral("BBCode"));
    b.bigName = q.asString(QStringLiteral("BBBigName"));
    b.smallName = q.asString(QStringLiteral("BBSmallName"));
    if (q.hasField(QStringLiteral("BBBirDay")))
        Query::parseStamp(q.value(QStringLiteral("BBBirDay")), &b.birthDate, &b.birthTime);
    if (q.hasField(QStringLiteral("Gender")))
        b.gender = q.asString(QStringLiteral("Gender"));
    return b;
}

// The result is false in every case, so a caller can report and leave in one expression; a null
// error pointer is accepted.
bool failed(const Query &q, QString *error)
{
    if (error)
        *error = q.lastError();
    return false;
}
} // namespace

bool BabyStore::list(QVector<BabySummary> *babies, QString *error) const
{
    Query q(m_conn);
    q.setSql(QStringLiteral("select BBCode,BBBigName,BBSmallName,BBBirDay,Gender from BBInFor"));
    if (!q.open())
        return failed(q, error);
    babies->clear();
    babies->reserve(q.recordCount());
    for (; !q.eof(); q.next())
        babies->append(summaryOf(q));
    return true;
}

bool BabyStore::frontPage(BabySummary *baby, bool *found, QString *error) const
{
    Query q(m_conn);
    q.setSql(QStringLiteral("select BBCode,BBSmallname,BBBigName from BBInFor where FirPage='是'"));
    // No matching row is still a success: the method returns true with *found false and a default
    // summary.
    if (!q.open())
        return failed(q, error);
    *found = !q.isEmpty();
    *baby = *found ? summaryOf(q) : BabySummary();
    return true;
}

bool BabyStore::nameOf(const QString &code, QString *name, QString *error) const
{
    Query q(m_conn);
    q.setSql(QStringLiteral("select BBBigName from BBInfor where BBCode=:BBCode"));
    q.setParam(QStringLiteral("BBCode"), code);
    if (!q.open())
        return failed(q, error);
    *name = q.asString(QStringLiteral("BBBigName"));
    return true;
}

bool BabyStore::codes(QStringList *codes, QString *error) const
{
    Query q(m_conn);
    q.setSql(QStringLiteral("select BBCode from BBInfor order by BBCode"));
    if (!q.open())
        return failed(q, error);
    codes->clear();
    for (; !q.eof(); q.next())
        *codes << q.asString(QStringLiteral("BBCode"));
    return true;
}

bool BabyStore::clearFrontPage(QString *error)
{
    Query q(m_conn);
    q.setSql(QStringLiteral("update BBInFor set FirPage='否' where FirPage='是'"));
    return q.exec() || failed(q, error);
}

bool BabyStore::deleteVisitsOf(const QString &code, QString *error)
{
    Query q(m_conn);
    q.setSql(QStringLiteral("delete from cpfx where BBCode=:BBCode"));
    q.setParam(QStringLiteral("BBCode"), code);
    return q.exec() || failed(q, error);
}
