/*
 * Turns month and year offsets into day numbers, going through calendar dates first and counting
 * 24-hour days after.
 */
#include "charts/chartdays.h"

#include <cstdlib>

namespace ChartDays {

int sinceBirth(const QDateTime &birthday, const QDateTime &t)
{
    if (!birthday.isValid() || !t.isValid())
        return 0;
    const qint64 days = birthday.date().daysTo(t.date());
    // Born on the 1st at 18:00, seen on the 3rd at 06:00: 2 days less 12 hours, which truncates to
    // 1.
    const qint64 ms = days * 86400000LL + birthday.time().msecsTo(t.time());
    return int(std::llabs(ms) / 86400000LL);
}

QDateTime monthsAfter(const QDateTime &birthday, int n)
{
    return QDateTime(birthday.date().addMonths(n), birthday.time());
}

QDateTime yearsAfter(const QDateTime &birthday, int n)
{
    return monthsAfter(birthday, 12 * n);
}

int monthDay(const QDateTime &birthday, int n)
{
    return sinceBirth(birthday, monthsAfter(birthday, n));
}

int yearDay(const QDateTime &birthday, int n)
{
    return sinceBirth(birthday, yearsAfter(birthday, n));
}

} // namespace ChartDays
