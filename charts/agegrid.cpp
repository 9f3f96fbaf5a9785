/*
 * Works out where the age lines of a growth chart stand, in days since birth, and which of them
 * carry a number. compute() places the lines for the axis mode, and ticks() reduces those in view
 * to an anchor and an interval for the axis. thinLabels() needs the pixel scale and the text
 * widths, and changes nothing but the labelled flags, so the lines and ticks stay as computed.
 */
#include "charts/agegrid.h"

#include "charts/chartdays.h"
#include "charts/dayranges.h"

#include <cmath>

namespace AgeGridRules {

QString labelText(double v)
{
    // The 'g' format drops trailing zeros, so the half-year steps read "0.5", "1", "1.5".
    return QString::number(v, 'g', 15);
}

namespace {
int column(const AgeAxis &axis, double v)
{
    // Without a toPixel function the day number itself is rounded and serves as the column.
    return int(std::lround(axis.toPixel ? axis.toPixel(v) : v));
}

// A line of the modes that draw only inside the plot.
bool inside(const AgeAxis &axis, double v)
{
    const int x = column(axis, v);
    return x >= column(axis, axis.min) && x <= column(axis, axis.max);
}
} // namespace

AgeGrid compute(AxisMode mode, const QDateTime &birthday, int yearN, const QDate &customStart,
                const AgeAxis &axis, bool smallChart)
{
    AgeGrid g;
    g.fontPoints = smallChart && mode == AxisMode::TwoYears ? 7 : 9;
    const QVector<int> monthSteps{1, 2, 3, 6, 12};
    switch (mode) {
    case AxisMode::TwoYears: {
        // The lying table's two years, whatever the birthday: the view ends
        // where that table does.
        for (int i = 0; i <= 24; ++i)
            g.lines.append({DayRanges::kTwoYearLastDay / 24.0 * i, labelText(i), i});
        g.title = QStringLiteral("年龄(月)");
        g.labelSteps = monthSteps;
        break;
    }
    case AxisMode::FiveYears: {
        const double span = ChartDays::yearDay(birthday, 5);
        // The count is in half years, so label step 2 keeps the whole years and step 4 every
        // second year.
        for (int i = 0; i <= 10; ++i)
            g.lines.append({span / 10 * i, labelText(0.5 * i), i});
        g.title = QStringLiteral("年龄(年)");
        g.labelSteps = {1, 2, 4};
        break;
    }
    case AxisMode::OneYear: {
        // Twelfths of year N from its first day, the view's left edge.
        const int n = qBound(1, yearN, 5);
        const double first = ChartDays::yearDay(birthday, n - 1);
        const double twelfth = (ChartDays::yearDay(birthday, n) - first) / 12;
        for (int i = 0; i <= 12; ++i) {
            const double v = first + twelfth * i;
            // Year 2 gives months 12 to 24: its first line is 12 × 1 + 0 and its last 12 × 1 + 12.
            const int month = 12 * (n - 1) + i;
            if (inside(axis, v))
                g.lines.append({v, labelText(month), month});
        }
        g.title = QStringLiteral("年龄(月)");
        g.labelSteps = monthSteps;
        break;
    }
    case AxisMode::CustomMonths:
    case AxisMode::CustomYears: {
        const bool months = mode == AxisMode::CustomMonths;
        const int step = months ? 30 : 365;
        const double mean = months ? 30.4375 : 365.25;
        const double extra = mean - step; // 0.4375 or 0.25
        const int d = ChartDays::sinceBirth(birthday, customStart.startOfDay());
        int label = int(d / mean) + (d % step > 0 ? 1 : 0);
        const int lo = int(axis.min), hi = int(axis.max);
        for (int n = lo; n <= hi; ++n) {
            if (n % step != 0)
                continue;
            // In months, with the axis starting on day 45, label begins at 1 + 1 = 2 and the first
            // multiple of 30 is n = 60. The line then stands at 60 + 0.4375 × 2 = 60.875, which is
            // 2 × 30.4375.
            const double v = n + extra * label;
            if (inside(axis, v)) {
                g.lines.append({v, labelText(label), label});
                // The number advances just for lines that are kept, so the numbers shown stay
                // consecutive.
                ++label;
            }
        }
        g.title = months ? QStringLiteral("年龄(月)") : QStringLiteral("年龄(年)");
        g.labelSteps = months ? monthSteps : QVector<int>{1, 2, 5};
        break;
    }
    case AxisMode::Days:
        g.engineLabels = true;
        g.title = QStringLiteral("年龄(天)");
        break;
    }
    return g;
}

Ticks ticks(const AgeGrid &grid, double min, double max)
{
    QVector<double> days;
    for (const GridLine &line : grid.lines)
        if (line.day >= min && line.day <= max)
            days.append(line.day);
    const double span = max - min + 1;
    // For a range of 0 to 100, span is 101, the anchor 101 and the interval 102, so the
    // neighbouring tick falls on −1 and none is visible.
    if (days.isEmpty())
        return {max + 1, span + 1}; // both candidates outside the range
    if (days.size() == 1)
        return {days.first(), span + 1};
    return {days.first(), days.at(1) - days.at(0)};
}

void thinLabels(AgeGrid &grid, const AgeAxis &axis, const std::function<double(const QString &)> &textWidth)
{
    const auto pixel = [&axis](double v) { return axis.toPixel ? axis.toPixel(v) : v; };
    // Each pass sets the flag of every line anew, so if no step leaves enough room, the flags of
    // the last and largest step remain.
    for (int k = 0; k < grid.labelSteps.size(); ++k) {
        const int step = grid.labelSteps.at(k);
        bool apart = true;
        double previousRight = 0;
        bool any = false;
        for (GridLine &line : grid.lines) {
            line.labelled = line.count % step == 0;
            if (!line.labelled)
                continue;
            const double x = pixel(line.day), half = textWidth(line.label) / 2;
            // The gap runs from the right edge of the last number drawn to the left edge of this
            // one. Numbers 20 pixels wide centred at 0 and 22 leave 22 − 10 − 10 = 2, less than
            // kLabelGap, so the next step is tried.
            if (any && x - half - previousRight < kLabelGap)
                apart = false;
            previousRight = x + half;
            any = true;
        }
        if (apart)
            return;
    }
}

} // namespace AgeGridRules
