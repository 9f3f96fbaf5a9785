#include "db/babystore.h"

#include "db/query.h"

#include <QMap>
#include <algorithm>

namespace {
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

bool BabyStore::rekeyVisits(const QString &code, const QDate &oldBirthday, const QDate &newBirthday,
                            RekeyRefusal *refused, QString *error)
{
    *refused = RekeyRefusal();
    Query q(m_conn);
    q.setSql(QStringLiteral("select rowid as VisitRow,Bday,VistDate from cpfx where BBCode=:BBCode "
                            "order by VistDate,Bday"));
    q.setParam(QStringLiteral("BBCode"), code);
    if (!q.open())
        return failed(q, error);

    struct Visit
    {
        qint64 row;
        int newDay;
    };
    QVector<Visit> changed;
    QMap<int, QStringList> byDay;
    int lowest = 0;
    for (; !q.eof(); q.next()) {
        const bool hasDay = !q.isNull(QStringLiteral("Bday"));
        const int day = q.asInt(QStringLiteral("Bday"));
        QDate date;
        QTime time;
        Query::parseStamp(q.value(QStringLiteral("VistDate")), &date, &time);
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
            changed.append({q.value(QStringLiteral("VisitRow")).toLongLong(), newDay});
    }
    for (const QStringList &dates : std::as_const(byDay))
        if (dates.size() > 1)
            refused->sameDay << dates;
    if (!refused->isEmpty() || changed.isEmpty())
        return true;

    // The pair (BBCode, Bday) is unique at every row written, so the visits
    // that move step aside to days no visit has before they take their own.
    Query w(m_conn);
    w.setSql(QStringLiteral("update cpfx set Bday=:Bday where rowid=:VisitRow"));
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < changed.size(); ++i) {
            w.setParam(QStringLiteral("Bday"), pass == 0 ? lowest - 1 - i : changed.at(i).newDay);
            w.setParam(QStringLiteral("VisitRow"), changed.at(i).row);
            if (!w.exec())
                return failed(w, error);
        }
    }
    return true;
}
