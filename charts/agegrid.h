#pragma once

#include "charts/chartkinds.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

// The age grid drawn under every growth chart in place of the engine's bare
// day numbers: vertical lines at month or year boundaries, a tick of the
// axis on each, and the month or year number centred under each line just
// below the plot, from the line at the view's left edge on.
struct GridLine
{
    double day;           // horizontal value
    QString label;        // shortest general form: "1", "0.5"
    int count = 0;        // the line's number in the grid's unit (months, half years, years)
    bool labelled = true; // its number is drawn (see thinLabels)
};

struct AgeGrid
{
    QVector<GridLine> lines;
    QString title;             // the horizontal axis's title
    bool engineLabels = false; // the engine labels the axis itself (Days only)
    int fontPoints = 9;        // label font size
    // The steps, in the grid's unit, at which numbers may be left out when
    // they would run together: every second month, every quarter, ...
    QVector<int> labelSteps{1};
};

// What the grid needs of the chart when it is drawn.
struct AgeAxis
{
    double min = 0; // current bounds of the horizontal axis, in days
    double max = 0;
    // Pixel column of a horizontal value; tests of "inside the plot" compare
    // the whole pixel columns of a line and of the bounds.
    std::function<double(double)> toPixel;
};

namespace AgeGridRules {

// The grid of one chart. yearN: the selected year node (OneYear);
// customStart: the start-date picker's date (the custom modes);
// smallChart: one of the three charts of the overall view.
AgeGrid compute(AxisMode mode, const QDateTime &birthday, int yearN, const QDate &customStart,
                const AgeAxis &axis, bool smallChart);

// A number in its shortest general form, without trailing zeros.
QString labelText(double v);

// The axis's ticks on the grid's lines between min and max: every interval
// days from anchor (the lines of a grid stand evenly apart); with a single
// line in the range only it, with none none.
struct Ticks
{
    double anchor = 0;
    double interval = 1;
};
Ticks ticks(const AgeGrid &grid, double min, double max);

// Keeps the numbers of the lines whose count is a multiple of the smallest
// of the grid's labelSteps with which no two numbers drawn come closer than
// kLabelGap pixels (the largest step when none does); the lines all stay.
// textWidth: the width in pixels of a number as drawn.
void thinLabels(AgeGrid &grid, const AgeAxis &axis, const std::function<double(const QString &)> &textWidth);
constexpr double kLabelGap = 4;

} // namespace AgeGridRules
