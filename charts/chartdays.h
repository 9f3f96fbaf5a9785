#pragma once

#include <QDateTime>

// Day numbers of the growth charts: whole days since the birthday, the same
// numbers as the reference tables' `day` and the visits' `Bday`.
namespace ChartDays {

// Whole days between t and the birthday, the absolute difference truncated.
// Both are taken as wall-clock values: a change of daylight saving time in
// between does not cost a day.
int sinceBirth(const QDateTime &birthday, const QDateTime &t);
// The birthday n months later: the same day of the month, or the last day of
// a shorter target month (31 January + 1 month = end of February); the time
// of day stays.
QDateTime monthsAfter(const QDateTime &birthday, int n);
// 12·n months later (29 February + 1 year = 28 February).
QDateTime yearsAfter(const QDateTime &birthday, int n);

// sinceBirth of n months / n years after the birthday.
int monthDay(const QDateTime &birthday, int n);
int yearDay(const QDateTime &birthday, int n);

} // namespace ChartDays
