/*
 * Turns a birthday and a second date into day counts, year differences and a display text. AgeText
 * subtracts the calendar fields and borrows a month when the visit's day is the earlier one. Its
 * total in days comes from the dates directly, independent of that borrowing.
 */
#include "assessment/age.h"

const char *const kAgeBeforeBirth = "访问日期早于生日";

int AgeDays(const QDate &birthday, const QDate &date)
{
    // An invalid date gives the same 0 as the day of birth; a caller that must tell them apart
    // checks validity first.
    if (!birthday.isValid() || !date.isValid())
        return 0;
    return int(birthday.daysTo(date));
}

int YearDifference(const QDate &birthday, const QDate &date)
{
    if (!birthday.isValid() || !date.isValid())
        return 0;
    return date.year() - birthday.year();
}

namespace {
// Length of the month before the visit month. A year ending in "00" is leap
// when it divides by 400, any other when it divides by 4.
int borrowedMonthLength(int visitYear, int visitMonth)
{
    // December belongs to the previous year and would otherwise come out as month 0 with 30 days.
    if (visitMonth == 1)
        return 31; // December
    const int before = visitMonth - 1;
    if (before == 2) {
        const bool leap = visitYear % 100 == 0 ? visitYear % 400 == 0 : visitYear % 4 == 0;
        return leap ? 29 : 28;
    }
    switch (before) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 30;
    }
}
} // namespace

QString AgeText(const QDate &birthday, const QDate &visit)
{
    if (!birthday.isValid() || !visit.isValid())
        return QString();
    if (visit < birthday)
        return QString::fromUtf8(kAgeBeforeBirth);

    int years = visit.year() - birthday.year();
    int months;
    if (visit.month() < birthday.month()) {
        months = visit.month() - birthday.month() + 12;
        --years;
    } else {
        months = visit.month() - birthday.month();
    }

    int days;
    if (visit.day() >= birthday.day()) {
        days = visit.day() - birthday.day();
    } else {
        --months;
        // Born 20 May 2020, seen 10 May 2021: 1 year 0 months becomes 11 months, and 10 - 20 + 30
        // gives 20 days.
        if (months < 0) {
            months += 12;
            --years;
        }
        const int length = borrowedMonthLength(visit.year(), visit.month());
        // Born on a day the borrowed month lacks: the month ends on its last day.
        const int from = qMin(birthday.day(), length);
        // Since from never exceeds length, days cannot go negative.
        days = visit.day() - from + length;
    }

    const qint64 total = birthday.daysTo(visit);
    QString text;
    if (years != 0)
        text = QStringLiteral("%1年%2月%3天").arg(years).arg(months).arg(days);
    else if (months != 0)
        text = QStringLiteral("%1月%2天").arg(months).arg(days);
    else
        text = QStringLiteral("%1天").arg(days);
    // Below one month the day count already is the total.
    if (years != 0 || months != 0)
        text += QStringLiteral("  (共%1天)").arg(total);
    return text;
}
