#pragma once

#include "charts/assessmentreport.h"
#include "charts/chartwindowlogic.h"

#include <QSizeF>
#include <QWidget>

#include <memory>

// The charts of the assessment report, drawn apart from the chart window:
// the three age charts over the baby's own range (the two-year view up to day
// 730 of age, the five-year view beyond) and weight against length or height
// by the table of the assessed visit, at the shape of the report's picture
// boxes and at a size of their own, so that the same report comes from any
// screen and whatever the window shows.
class ReportCharts
{
public:
    ReportCharts(Connection &c, const CurrentBabyRecord &baby, const ChartSnapshot &snapshot);
    ~ReportCharts();

    // The age in days the report is made for: the assessment's, else today's.
    int ageDays() const { return m_ageDays; }

    // One chart for a picture box of this size in report units: a vector
    // drawing whose bounding rectangle has the box's shape, and the size of
    // its bitmap at kBitmapDpi.
    AssessmentReport::Chart draw(ChartId id, const QSizeF &box);
    // The chart of a kind of the report's.
    AssessmentReport::Chart draw(AssessmentReport::ChartKind kind, const QSizeF &box);
    // The rows the age charts are drawn from.
    const ChartWindowLogic &logic() const { return m_logic; }
    // The rows of weight against length or height.
    const ChartWindowLogic &weightForLength() const { return m_weightForLength; }
    // What reading the rows had to tell the operator (a database error).
    const Outcome &opened() const { return m_opened; }

    // The chart is laid out at this many of its pixels to a unit of its box,
    // so its lettering keeps the size it has on screen.
    static constexpr double kChartPixelsPerUnit = 1.25;
    static constexpr double kBitmapDpi = 200;

private:
    AssessmentReport::Chart draw(ChartWindowLogic &logic, ChartId id, const QSizeF &box);

    ChartWindowLogic m_logic;
    ChartWindowLogic m_weightForLength;
    Outcome m_opened;
    int m_ageDays = 0;
    std::unique_ptr<QWidget> m_stage;
};
