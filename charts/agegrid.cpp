#include "charts/agegrid.h"

#include "charts/chartdays.h"

#include <cmath>

namespace AgeGridRules {

QString labelText(double v)
{
    return QString::number(v, 'g', 15);
}

namespace {
int column(const AgeAxis &axis, double v)
{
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
    switch (mode) {
    case AxisMode::TwoYears: {
        const double span = ChartDays::yearDay(birthday, 2);
        for (int i = 1; i <= 24; ++i)
            g.lines.append({span / 24 * i, labelText(i)});
        g.title = QStringLiteral("年龄(月)");
        break;
    }
    case AxisMode::FiveYears: {
        const double span = ChartDays::yearDay(birthday, 5);
        for (int i = 1; i <= 10; ++i)
            g.lines.append({span / 60 * 6 * i, labelText(0.5 * i)});
        g.title = QStringLiteral("年龄(年)");
        break;
    }
    case AxisMode::OneYear: {
        const int n = qBound(1, yearN, 5);
        int label = 12 * (n - 1) + 1;
        const double span = ChartDays::yearDay(birthday, n) - ChartDays::yearDay(birthday, n - 1);
        for (int i = 1; i <= 12; ++i) {
            const double v = (n - 1) * (span / 12) * 12 + (span / 12) * i;
            if (inside(axis, v))
                g.lines.append({v, labelText(label++)});
        }
        g.title = QStringLiteral("年龄(月)");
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
            const double v = n + extra * label;
            if (inside(axis, v))
                g.lines.append({v, labelText(label++)});
        }
        g.title = months ? QStringLiteral("年龄(月)") : QStringLiteral("年龄(年)");
        break;
    }
    case AxisMode::Days:
        g.engineLabels = true;
        g.title = QStringLiteral("年龄(天)");
        break;
    }
    return g;
}

} // namespace AgeGridRules
