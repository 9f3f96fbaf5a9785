/*
 * Runs the queries and updates on the register table BBInfor and the visits table cpfx over one
 * connection. Selected rows become BabySummary values through summaryOf(), and a failing statement
 * makes the method return false with the statement's error. Finding no record is a success, told
 * through found. Long lists are fetched in pieces in ID order. rekeyVisits() issues many updates
 * and begins no transaction itself, so undoing a half-done run is up to the caller.
 */
#include "db/babystore.h"

#include "db/sqlstatement.h"

#include <QMap>
#include <algorithm>

namespace {
// The columns a statement did not select read as empty.
BabySummary summaryOf(const SqlStatement &q)
{
    BabySummary b;
    b.id = q.value(QStringLiteral("ID")).toLongLong();
    b.code = q.text(QStringLiteral("BBCode"));
    b.bigName = q.text(QStringLiteral("BBBigName"));
    b.smallName = q.text(QStringLiteral("BBSmallName"));
    SqlValue::parseStamp(q.value(QStringLiteral("BBBirDay")), &b.birthDate, &b.birthTime);
    b.gender = q.text(QStringLiteral("Gender"));
    return b;
}

// The constant false lets callers write "q.exec() || failed(q, error)" as their whole result.
bool failed(const SqlStatement &q, QString *error)
{
    if (error)
        *error = q.error();
    return false;
}
} // namespace

bool BabyStore::frontPage(BabySummary *baby, bool *found, QString *error) const
{
    SqlStatement q(m_conn,
                   QStringLiteral("select BBCode,BBSmallname,BBBigName from BBInFor where FirPage='是'"));
    if (!q.exec())
        return failed(q, error);
    *found = q.next();
    *baby = *found ? summaryOf(q) : BabySummary();
    return true;
}

namespace {
// The one number a statement selects as n.
bool readNumber(SqlStatement &q, qint64 *n, QString *error)
{
    if (!q.exec())
        return failed(q, error);
    *n = q.next() ? q.value(QStringLiteral("n")).toLongLong() : 0;
    return true;
}

bool readAll(SqlStatement &q, QVector<BabySummary> *babies, QString *error)
{
    // The list is cleared only after the statement has run, so a failure here leaves the caller's
    // earlier rows in place.
    if (!q.exec())
        return failed(q, error);
    babies->clear();
    while (q.next())
        babies->append(summaryOf(q));
    return true;
}
} // namespace

bool BabyStore::count(int *n, QString *error) const
{
    SqlStatement q(m_conn, QStringLiteral("select count(*) as n from BBInfor"));
    // Stays 0 if the statement fails, and *n is written either way: only the result tells a
    // failure from an empty table.
    qint64 v = 0;
    const bool ok = readNumber(q, &v, error);
    *n = int(v);
    return ok;
}

bool BabyStore::rowOf(qint64 id, int *row, QString *error) const
{
    // Counting the smaller IDs gives the zero-based row in the order page() uses: with IDs 3, 5
    // and 9, ID 9 is row 2. An ID that is not there gives the row it would take.
    SqlStatement q(m_conn, QStringLiteral("select count(*) as n from BBInfor where ID<:id"));
    q.bind(QStringLiteral("id"), id);
    qint64 v = 0;
    const bool ok = readNumber(q, &v, error);
    *row = int(v);
    return ok;
}

bool BabyStore::page(int row, int limit, QVector<BabySummary> *babies, QString *error) const
{
    SqlStatement q(m_conn,
                   QStringLiteral("select ID,BBCode,BBBigName,BBSmallName,BBBirDay,Gender from BBInfor "
                                  "order by ID limit :n offset :row"));
    q.bind(QStringLiteral("n"), limit);
    q.bind(QStringLiteral("row"), row);
    return readAll(q, babies, error);
}

bool BabyStore::lastId(qint64 *id, QString *error) const
{
    // On an empty table max() still yields one row, holding NULL, which reads as 0.
    SqlStatement q(m_conn, QStringLiteral("select max(ID) as n from BBInfor"));
    return readNumber(q, id, error);
}

// Fetches matches in pieces: passing the last ID received as afterId continues where the previous
// piece ended, with no overlap. uptoId is inclusive and keeps records with higher IDs, such as
// ones added during the search, out of it.
bool BabyStore::search(const QString &text, qint64 afterId, qint64 uptoId, int limit,
                       QVector<BabySummary> *babies, QString *error) const
{
    // The text is matched as it is: its % and _ are no wildcards. Both
    // engines compare these columns without regard to letter case.
    QString pattern = text;
    // The escape character itself is doubled first; done later, that would also double the marks
    // just put before % and _. "5%_!" becomes "5!%!_!!".
    pattern.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    SqlStatement q(m_conn,
                   QStringLiteral("select ID,BBCode,BBBigName,BBSmallName,BBBirDay,Gender from BBInfor "
                                  "where ID>:after and ID<=:upto and (BBCode like :p escape '!' or "
                                  "BBBigName like :p escape '!') order by ID limit :n"));
    q.bind(QStringLiteral("after"), afterId);
    q.bind(QStringLiteral("upto"), uptoId);
    q.bind(QStringLiteral("p"), QLatin1Char('%') + pattern + QLatin1Char('%'));
    q.bind(QStringLiteral("n"), limit);
    return readAll(q, babies, error);
}

bool BabyStore::find(const QString &code, BabySummary *baby, bool *found, QString *error) const
{
    SqlStatement q(m_conn,
                   QStringLiteral("select ID,BBCode,BBBigName,BBSmallName,BBBirDay,Gender from BBInFor "
                                  "where BBCode=:BBCode"));
    q.bind(QStringLiteral("BBCode"), code);
    if (!q.exec())
        return failed(q, error);
    *found = q.next();
    *baby = *found ? summaryOf(q) : BabySummary();
    return true;
}

bool BabyStore::codes(QStringList *codes, QString *error) const
{
    SqlStatement q(m_conn, QStringLiteral("select BBCode from BBInfor order by BBCode"));
    if (!q.exec())
        return failed(q, error);
    codes->clear();
    while (q.next())
        *codes << q.text(QStringLiteral("BBCode"));
    return true;
}

bool BabyStore::clearFrontPage(QString *error)
{
    SqlStatement q(m_conn, QStringLiteral("update BBInFor set FirPage='否' where FirPage='是'"));
    return q.exec() || failed(q, error);
}

bool BabyStore::deleteVisitsOf(const QString &code, QString *error)
{
    // Removes the visits alone; the BBInfor row with this code stays.
    SqlStatement q(m_conn, QStringLiteral("delete from cpfx where BBCode=:BBCode"));
    q.bind(QStringLiteral("BBCode"), code);
    return q.exec() || failed(q, error);
}

// Renumbers the visits of one code after a change of birthday. All visits are read and their new
// days checked before anything is written, so a refusal leaves the table untouched. A refusal also
// returns true, so callers must look at *refused as well as the result. Moving the birthday from
// 2024-01-10 to 2024-01-08 takes a visit of 2024-01-20 from day 10 to day 12.
bool BabyStore::rekeyVisits(const QString &code, const QDate &oldBirthday, const QDate &newBirthday,
                            RekeyRefusal *refused, QString *error)
{
    *refused = RekeyRefusal();
    // NULL first, as SQLite sorts it, on both engines.
    SqlStatement q(m_conn, QStringLiteral("select Bday,VistDate from cpfx where BBCode=:BBCode "
                                          "order by VistDate is not null,VistDate,Bday is not null,Bday"));
    q.bind(QStringLiteral("BBCode"), code);
    if (!q.exec())
        return failed(q, error);

    // A visit is found by its code and day, or by its date when it has no day
    // (two such visits on one date would share their new day and be refused).
    struct Visit
    {
        // Null for a visit stored without a day. Together with visitDate it holds the old values
        // by which the first pass finds the row.
        QVariant day;
        QVariant visitDate;
        int newDay;
    };
    QVector<Visit> changed;
    QMap<int, QStringList> byDay;
    int lowest = 0;
    while (q.next()) {
        const QVariant stored = q.value(QStringLiteral("Bday"));
        // Has to be asked separately, because toInt() gives 0 for a null as well as for a real day
        // 0.
        const bool hasDay = !stored.isNull();
        const int day = stored.toInt();
        const QVariant visitDate = q.value(QStringLiteral("VistDate"));
        QDate date;
        QTime time;
        SqlValue::parseStamp(visitDate, &date, &time);
        // A visit without a usable date gets one from the old birthday and its stored day. If that
        // is impossible too, it keeps its day and is not moved.
        if (!date.isValid() && hasDay && oldBirthday.isValid())
            date = oldBirthday.addDays(day);
        // The age in days as the assessment counts it (calendar days).
        const int newDay = date.isValid() ? int(newBirthday.daysTo(date)) : day;
        const QString dateText = date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd"))
                                                : QStringLiteral("(第%1天)").arg(day);
        // Day 0, a visit on the birthday itself, is allowed.
        if (date.isValid() && newDay < 0)
            refused->beforeBirth << dateText;
        // Visits that stay put are entered too, so that a moved visit landing on one of them is
        // noticed. Only those with neither day nor date are left out.
        if (hasDay || date.isValid())
            byDay[newDay] << dateText;
        // Starts at 0 and can only fall, so every day below it is negative and unused by this
        // code's visits.
        lowest = std::min(lowest, day);
        if (date.isValid() && (!hasDay || newDay != day))
            changed.append({hasDay ? QVariant(day) : QVariant(), visitDate, newDay});
    }
    for (const QStringList &dates : std::as_const(byDay))
        if (dates.size() > 1)
            refused->sameDay << dates;
    // Nothing to move and a refusal both end here, before the first update.
    if (!refused->isEmpty() || changed.isEmpty())
        return true;

    // The pair (BBCode, Bday) is unique at every row written, so the visits
    // that move step aside to days below any visit's (negative) before they
    // take their own.
    SqlStatement aside(m_conn, QStringLiteral("update cpfx set Bday=:Bday where BBCode=:BBCode and "
                                              "Bday is not distinct from :OldDay and "
                                              "VistDate is not distinct from :VistDate"));
    aside.bind(QStringLiteral("BBCode"), code);
    for (int i = 0; i < changed.size(); ++i) {
        // With lowest at 0, three moving visits wait at -1, -2 and -3. Written directly, a move
        // from 10 to 12 would collide with a visit still at 12 that is itself due to go to 14.
        aside.bind(QStringLiteral("Bday"), lowest - 1 - i);
        // May be null, which is why the statement compares with "is not distinct from": a plain
        // "=" matches no NULL.
        aside.bind(QStringLiteral("OldDay"), changed.at(i).day);
        aside.bind(QStringLiteral("VistDate"), changed.at(i).visitDate);
        if (!aside.exec())
            return failed(aside, error);
    }
    SqlStatement settle(m_conn,
                        QStringLiteral("update cpfx set Bday=:Bday where BBCode=:BBCode and Bday=:Aside"));
    settle.bind(QStringLiteral("BBCode"), code);
    for (int i = 0; i < changed.size(); ++i) {
        settle.bind(QStringLiteral("Bday"), changed.at(i).newDay);
        // Must repeat the first loop's formula over the same unchanged list, since the waiting day
        // is all that links a row to its new day.
        settle.bind(QStringLiteral("Aside"), lowest - 1 - i);
        if (!settle.exec())
            return failed(settle, error);
    }
    return true;
}
