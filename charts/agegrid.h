#pragma once

#include "charts/chartkinds.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

// The age grid drawn under every growth chart in place of the engine's bare
// day numbers: vertical lines at month or year boundaries with the month or
// year number just below the plot.
struct GridLine
{
    double day;    // horizontal value
    QString label; // shortest general form: "1", "0.5"
};

struct AgeGrid
{
    QVector<GridLine> lines;
    QString title;             // the horizontal axis's title
    bool engineLabels = false; // the engine labels the axis itself (Days only)
    int fontPoints = 9;        // label font size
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

} // namespace AgeGridRules
