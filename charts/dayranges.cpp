/*
 * Turns a chosen view into one DayRange: SQL pieces for both queries, an axis mode and, where a
 * hint is wanted, its bounds. Two-year and year ranges write day numbers into the text, while
 * month and custom ranges use named placeholders, so their parameters must travel with the pieces.
 * No state is kept between calls.
 */
#include "charts/dayranges.h"

#include "charts/chartdays.h"

namespace DayRanges {

const char *const kStartBeforeBirthday = "[起始日期]不能小于生日，请输入有效日期！";

DayRange twoYearCut()
{
    DayRange r;
    r.mode = AxisMode::TwoYears;
    r.referencePiece = QStringLiteral(" where a.day<=%1").arg(kTwoYearLastDay);
    r.measuredPiece = QStringLiteral(" and a.day<=%1").arg(kTwoYearLastDay);
    return r;
}

DayRange fiveYears()
{
    DayRange r;
    r.mode = AxisMode::FiveYears;
    // Both pieces stay empty, so neither query is limited by day.
    return r;
}

DayRange year(const QDateTime &birthday, int n)
{
    DayRange r;
    r.mode = AxisMode::OneYear;
    r.hint = true;
    // Year 1 needs no lower bound; first stays 0.
    if (n <= 1) {
        r.last = ChartDays::yearDay(birthday, 1);
        r.referencePiece = QStringLiteral(" where a.day<=%1").arg(r.last);
        r.measuredPiece = QStringLiteral(" and a.day<=%1").arg(r.last);
        return r;
    }
    // BETWEEN includes both ends, so the day that ends year 1 also starts year 2.
    r.first = ChartDays::yearDay(birthday, n - 1);
    r.last = ChartDays::yearDay(birthday, n);
    r.referencePiece = QStringLiteral(" where a.day between %1 and %2").arg(r.first).arg(r.last);
    r.measuredPiece = QStringLiteral(" and a.day between %1 and %2").arg(r.first).arg(r.last);
    return r;
}

DayRange month(const QDateTime &birthday, int m)
{
    DayRange r;
    r.mode = AxisMode::Days;
    r.hint = true;
    r.first = ChartDays::monthDay(birthday, m - 1);
    r.last = ChartDays::monthDay(birthday, m);
    r.referencePiece = QStringLiteral(" where a.day between :beginday and :endday");
    r.measuredPiece = QStringLiteral(" and a.day between :beginday and :endday");
    // The keys must match the placeholder names in both pieces.
    r.parameters = {{QStringLiteral("beginday"), r.first}, {QStringLiteral("endday"), r.last}};
    return r;
}

AxisMode customMode(int span)
{
    // A span of 100 gives Days, 101 and 731 give CustomMonths, 732 gives CustomYears.
    if (span <= 100)
        return AxisMode::Days;
    return span <= 731 ? AxisMode::CustomMonths : AxisMode::CustomYears;
}

std::optional<DayRange> custom(const QDateTime &birthday, const QDate &start, const QDate &end)
{
    // The pickers hold dates: a start on the birthday itself is accepted.
    if (start < birthday.date())
        return std::nullopt;
    DayRange r;
    r.first = ChartDays::sinceBirth(birthday, start.startOfDay());
    r.last = ChartDays::sinceBirth(birthday, end.startOfDay());
    r.mode = customMode(r.last - r.first);
    r.hint = true;
    r.referencePiece = QStringLiteral(" where a.day between :begindate and :enddate");
    r.measuredPiece = QStringLiteral(" and a.day between :begindate and :enddate");
    r.parameters = {{QStringLiteral("begindate"), r.first}, {QStringLiteral("enddate"), r.last}};
    return r;
}

} // namespace DayRanges
