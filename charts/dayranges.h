#pragma once

#include "charts/chartkinds.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// A range of days for both chart queries: the piece appended to the
// reference text (which has no WHERE clause yet) and the one appended to the
// measured text (which has one), the values of their parameters, the axis
// mode it sets and the range the hint is computed for. Bounds are inclusive.
struct DayRange
{
    QString referencePiece;
    QString measuredPiece;
    QVariantMap parameters;       // besides BBCode
    std::optional<AxisMode> mode; // none: the mode stays as it is
    bool hint = false;            // updateRangeHint runs for first..last
    int first = 0;
    int last = 0;
};

namespace DayRanges {

// The last day of the lying length table (and of the BMI table for lying
// lengths): the two-year view ends there, so that none of its lines steps to
// the standing table's values at day 731.
constexpr int kTwoYearLastDay = 730;

// Days 0 to kTwoYearLastDay, whatever the birthday: TwoYears, no hint.
DayRange twoYearCut();
// The root node "五年线": every day, FiveYears, the hint panel cleared.
DayRange fiveYears();
// Year node n (1 to 5): OneYear.
DayRange year(const QDateTime &birthday, int n);
// Month node m (1 to 60, counted through the years): Days.
DayRange month(const QDateTime &birthday, int m);
// The custom range of "查看" from the two date pickers; nothing when the
// start lies before the birthday (the caller warns with kStartBeforeBirthday).
// No check that the end follows the start.
std::optional<DayRange> custom(const QDateTime &birthday, const QDate &start, const QDate &end);
// The mode of a custom range of span days.
AxisMode customMode(int span);

extern const char *const kStartBeforeBirthday; // "[起始日期]不能小于生日，请输入有效日期！"

} // namespace DayRanges
