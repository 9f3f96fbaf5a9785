#include "db/babystore.h"

#include "db/sqlstatement.h"

#include <QMap>
#include <algorithm>

namespace {
// The columns a statement did not select read as empty.
BabySummary summaryOf(const SqlStatement &q)
{
    BabySummary b;
    b.code = q.text(QStringLiteral("BBCode"));
    b.bigName = q.text(QStringLiteral("BBBigName"));
    b.smallName = q.text(QStringLiteral("BBSmallName"));
    SqlValue::parseStamp(q.value(QStringLiteral("BBBirDay")), &b.birthDate, &b.birthTime);
    b.gender = q.text(QStringLiteral("Gender"));
    return b;
}

bool failed(const SqlStatement &q, QString *error)
{
    if (error)
        *error = q.error();
    return false;
}
} // namespace

bool BabyStore::list(QVector<BabySummary> *babies, QString *error) const
{
    // The order the table keeps them in (by ID) on both engines.
    SqlStatement q(
        m_conn,
        QStringLiteral("select BBCode,BBBigName,BBSmallName,BBBirDay,Gender from BBInFor order by ID"));
    if (!q.exec())
        return failed(q, error);
    babies->clear();
    while (q.next())
        babies->append(summaryOf(q));
    return true;
}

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

bool BabyStore::find(const QString &code, BabySummary *baby, bool *found, QString *error) const
{
    SqlStatement q(m_conn, QStringLiteral("select BBCode,BBBigName,BBSmallName,BBBirDay,Gender from BBInFor "
                                          "where BBCode=:BBCode"));
    q.bind(QStringLiteral("BBCode"), code);
    if (!q.exec())
        return failed(q, error);
    *found = q.next();
    *baby = *found ? summaryOf(q) : BabySummary();
    return true;
}

bool BabyStore::nameOf(const QString &code, QString *name, QString *error) const
{
    SqlStatement q(m_conn, QStringLiteral("select BBBigName from BBInfor where BBCode=:BBCode"));
    q.bind(QStringLiteral("BBCode"), code);
    if (!q.exec())
        return failed(q, error);
    *name = q.next() ? q.text(QStringLiteral("BBBigName")) : QString();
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
    SqlStatement q(m_conn, QStringLiteral("delete from cpfx where BBCode=:BBCode"));
    q.bind(QStringLiteral("BBCode"), code);
    return q.exec() || failed(q, error);
}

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
        QVariant day;
        QVariant visitDate;
        int newDay;
    };
    QVector<Visit> changed;
    QMap<int, QStringList> byDay;
    int lowest = 0;
    while (q.next()) {
        const QVariant stored = q.value(QStringLiteral("Bday"));
        const bool hasDay = !stored.isNull();
        const int day = stored.toInt();
        const QVariant visitDate = q.value(QStringLiteral("VistDate"));
        QDate date;
        QTime time;
        SqlValue::parseStamp(visitDate, &date, &time);
        if (!date.isValid() && hasDay && oldBirthday.isValid())
            date = oldBirthday.addDays(day);
        // The age in days as the assessment counts it (calendar days).
        const int newDay = date.isValid() ? int(newBirthday.daysTo(date)) : day;
        const QString dateText = date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd"))
                                                : QStringLiteral("(第%1天)").arg(day);
        if (date.isValid() && newDay < 0)
            refused->beforeBirth << dateText;
        if (hasDay || date.isValid())
            byDay[newDay] << dateText;
        lowest = std::min(lowest, day);
        if (date.isValid() && (!hasDay || newDay != day))
            changed.append({hasDay ? QVariant(day) : QVariant(), visitDate, newDay});
    }
    for (const QStringList &dates : std::as_const(byDay))
        if (dates.size() > 1)
            refused->sameDay << dates;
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
        aside.bind(QStringLiteral("Bday"), lowest - 1 - i);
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
        settle.bind(QStringLiteral("Aside"), lowest - 1 - i);
        if (!settle.exec())
            return failed(settle, error);
    }
    return true;
}
