#pragma once

#include <QDate>
#include <QString>

// Ages of a baby at a visit. Only calendar dates count; times of day are the
// caller's to drop.

// Calendar days from the birthday to the date: 0 on the day of birth,
// negative before it. The visit key, the reference row's day.
int AgeDays(const QDate &birthday, const QDate &date);

// Calendar year of the date minus that of the birthday (31 December to
// 1 January gives 1).
int YearDifference(const QDate &birthday, const QDate &date);

// "1年2月5天  (共430天)", "11月20天  (共355天)", "9天". Months are counted on
// the calendar, borrowing the length of the month before the visit month.
// A birthday on a day the borrowed month does not have counts from that
// month's last day (born 31 January, seen 1 March 2021: "1月1天  (共29天)").
// A date before the birthday gives kAgeBeforeBirth; an invalid date "".
QString AgeText(const QDate &birthday, const QDate &visit);

extern const char *const kAgeBeforeBirth; // "访问日期早于生日"
