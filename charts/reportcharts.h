#pragma once

#include "charts/assessmentreport.h"
#include "charts/chartwindowlogic.h"

#include <QSizeF>
#include <QWidget>

#include <memory>

// The three charts of the assessment report, drawn apart from the chart
// window: over the baby's own range (the two-year view up to day 730 of age,
// the five-year view beyond), at the shape of the report's picture boxes and
// at a size of their own, so that the same report comes from any screen and
// whatever the window shows.
class ReportCharts
{
public:
    ReportCharts(Connection &c, const CurrentBabyRecord &baby, const ChartSnapshot &snapshot);
    ~ReportCharts();

    // The age in days the report is made for: the assessment's, else today's.
    int ageDays() const { return m_ageDays; }
    static bool fiveYearView(int ageDays) { return ageDays > kTwoYearLastDay; }
    static constexpr int kTwoYearLastDay = 730;

    // One chart for a picture box of this size in report units: a vector
    // drawing whose bounding rectangle has the box's shape, and the size of
    // its bitmap at kBitmapDpi.
    AssessmentReport::Chart draw(ChartId id, const QSizeF &box);
    // The rows the charts are drawn from.
    const ChartWindowLogic &logic() const { return m_logic; }
    // What reading the rows had to tell the operator (a database error).
    const Outcome &opened() const { return m_opened; }

    // The chart is laid out at this many of its pixels to a unit of its box,
    // so its lettering keeps the size it has on screen.
    static constexpr double kChartPixelsPerUnit = 1.25;
    static constexpr double kBitmapDpi = 200;

private:
    ChartWindowLogic m_logic;
    Outcome m_opened;
    int m_ageDays = 0;
    std::unique_ptr<QWidget> m_stage;
};
