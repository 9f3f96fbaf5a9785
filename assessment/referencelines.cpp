/*
 * Keeps the growth reference tables in memory and answers lookups from there. There are two
 * separate caches, the daily lines behind row() and the LMS tables behind table(). Each lookup
 * first runs its loader, which makes sure the connection is open and returns at once if the cache
 * was filled on the connection's current generation. The loader records the generation only after
 * everything was read, so a failed load is tried again at the next call.
 */
#include "assessment/referencelines.h"

#include "db/connection.h"
#include "db/sqlstatement.h"

#include <QSqlError>

namespace {
// The column order is a contract with ensureLoaded(), which reads by position: day at 0, then
// length, weight and BMI with five lines and L, M, S each, so the groups start at 1, 9 and 17.
QString selectAll(ReferenceQuery::Sex sex)
{
    const QString p = sex == ReferenceQuery::Sex::Boys ? QStringLiteral("Boy") : QStringLiteral("Gir");
    return QStringLiteral(
               "select a1.day,"
               "a1.sd3neg as len3n,a1.sd2neg as len2n,a1.sd0 as len0,a1.sd2 as len2,a1.sd3 as len3,"
               "a1.L as lenL,a1.M as lenM,a1.S as lenS,"
               "a2.sd3neg as wei3n,a2.sd2neg as wei2n,a2.sd0 as wei0,a2.sd2 as wei2,a2.sd3 as wei3,"
               "a2.L as weiL,a2.M as weiM,a2.S as weiS,"
               "a.sd3neg as bmi3n,a.sd2neg as bmi2n,a.sd0 as bmi0,a.sd2 as bmi2,a.sd3 as bmi3,"
               "a.L as bmiL,a.M as bmiM,a.S as bmiS "
               "from ((%1BMI a inner join %1Len a1 on a.day=a1.day) inner join %1Wei a2 on a.day=a2.day)")
        .arg(p);
}
} // namespace

bool ReferenceLines::ensureLoaded(QString *error)
{
    if (!m_conn.ensureOpen()) {
        *error = m_conn.lastError();
        return false;
    }
    if (m_generation == m_conn.generation())
        return true;
    for (const ReferenceQuery::Sex sex : {ReferenceQuery::Sex::Boys, ReferenceQuery::Sex::Girls}) {
        QVector<Entry> &days = m_days[sex == ReferenceQuery::Sex::Boys ? 0 : 1];
        days.clear();
        SqlStatement q(m_conn, selectAll(sex));
        if (!q.exec()) {
            *error = q.error();
            for (QVector<Entry> &d : m_days)
                d.clear();
            return false;
        }
        // Columns by position, in the order of the select.
        const QSqlQuery &r = q.query();
        while (q.next()) {
            const int day = r.value(0).toInt();
            if (day < 0)
                continue;
            // The day is the index, so the select needs no order. With 3 entries held, day 5 grows
            // the vector to 6 and leaves days 3 and 4 with present false.
            if (day >= days.size())
                days.resize(day + 1);
            Entry &e = days[day];
            e.present = true;
            auto band = [&r](int at) {
                return Growth::Band{r.value(at).toDouble(), r.value(at + 1).toDouble(),
                                    r.value(at + 2).toDouble(), r.value(at + 3).toDouble(),
                                    r.value(at + 4).toDouble()};
            };
            auto lms = [&r](int at) {
                return Growth::Lms{r.value(at).toDouble(), r.value(at + 1).toDouble(),
                                   r.value(at + 2).toDouble()};
            };
            e.row.length = band(1);
            e.row.lengthLms = lms(6);
            e.row.weight = band(9);
            e.row.weightLms = lms(14);
            e.row.bmi = band(17);
            e.row.bmiLms = lms(22);
        }
        // next() also ends the loop when a fetch fails, so the loop's end alone does not prove
        // that all rows came.
        if (r.lastError().isValid()) {
            *error = r.lastError().text();
            for (QVector<Entry> &d : m_days)
                d.clear();
            return false;
        }
    }
    m_generation = m_conn.generation();
    return true;
}

// *row is left untouched for a day without lines, so look at *found before using it.
bool ReferenceLines::row(ReferenceQuery::Sex sex, int day, Growth::ReferenceRow *row, bool *found,
                         QString *error)
{
    *found = false;
    if (!ensureLoaded(error))
        return false;
    const QVector<Entry> &days = m_days[sex == ReferenceQuery::Sex::Boys ? 0 : 1];
    if (day < 0 || day >= days.size() || !days.at(day).present)
        return true;
    *found = true;
    *row = days.at(day).row;
    return true;
}

bool ReferenceLines::ensureTables(QString *error)
{
    if (!m_conn.ensureOpen()) {
        *error = m_conn.lastError();
        return false;
    }
    if (m_tablesGeneration == m_conn.generation())
        return true;
    // The second index is the numeric value of Table, which table() uses as it stands, so these
    // names, kKeys and the enum must keep the same order.
    static const char *const kNames[2][3] = {{"BoyWfl", "BoyWfh", "BoyHc"}, {"GirWfl", "GirWfh", "GirHc"}};
    static const char *const kKeys[3] = {"mm", "mm", "day"};
    for (int s = 0; s < 2; ++s) {
        for (int t = 0; t < 3; ++t) {
            SqlStatement q(m_conn, QStringLiteral("select %1,L,M,S from %2 order by %1")
                                       .arg(QLatin1String(kKeys[t]), QLatin1String(kNames[s][t])));
            if (!q.exec()) {
                *error = q.error();
                return false;
            }
            // The rows one key unit apart from the first; a gap ends the table
            // there rather than shifting the rows after it.
            const QSqlQuery &r = q.query();
            int first = 0;
            QVector<Growth::Lms> rows;
            bool gap = false;
            while (q.next()) {
                const int key = r.value(0).toInt();
                if (rows.isEmpty())
                    first = key;
                else if (key != first + rows.size())
                    gap = true;
                // Keys 450, 451, 453, 454 leave two rows: at 453 the expected key is 450 + 2 =
                // 452, so gap is set and stays set, and 454 is dropped too.
                if (!gap)
                    rows.append(
                        Growth::Lms{r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble()});
            }
            if (r.lastError().isValid()) {
                *error = r.lastError().text();
                return false;
            }
            m_tables[s][t] = Growth::LmsTable(first, std::move(rows));
        }
    }
    m_tablesGeneration = m_conn.generation();
    return true;
}

// The pointer leads into m_tables: it lives as long as this object, and what it points at is
// replaced when a later call reads the tables again.
bool ReferenceLines::table(ReferenceQuery::Sex sex, Table which, const Growth::LmsTable **table,
                           QString *error)
{
    if (!ensureTables(error))
        return false;
    *table = &m_tables[sex == ReferenceQuery::Sex::Boys ? 0 : 1][int(which)];
    return true;
}
