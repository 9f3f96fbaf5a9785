#pragma once

#include "charts/chartwindowlogic.h"

#include <QChartView>

class QLineSeries;
class QValueAxis;

// One growth chart of the chart window: the six curves of its chart in the
// logic (reference lines and the measured curve) on a cream background, with
// the age grid and the milestone dots drawn beneath the curves on every
// drawing, on screen and into pictures. Hovering over the measured curve or
// within a few pixels of one of its points shows that visit.
class GrowthChart : public QChartView
{
    Q_OBJECT
public:
    GrowthChart(ChartWindowLogic &logic, ChartId id, QWidget *parent = nullptr);
    ~GrowthChart() override;

    ChartId id() const { return m_id; }
    // Reads the chart's content from the logic again when rows were opened
    // since it last did.
    void refresh();

    // The chart as drawn at its current size, on white; scale > 1 draws the
    // same chart that much larger (sharp lines and labels for paper).
    QImage renderImage(double scale = 1);

    // Horizontal and vertical axis bounds, and the pixel of a value in the
    // view's coordinates (for tests and the drawing beneath the curves).
    double xMin() const;
    double xMax() const;
    double yMin() const;
    double yMax() const;
    QPointF pixelOf(const QPointF &value) const;
    QLineSeries *series(int i) const { return m_series[i]; }
    // Keeps this many pixels at the right free of the plot and the legend
    // (for a panel over that part of the chart); 0 gives them back.
    void setRightReserve(int pixels);
    int rightReserve() const { return m_rightReserve; }
    QString axisTitle() const;
    // The engine labels the horizontal axis (days, lengths); otherwise the
    // age grid draws its numbers and title, the engine's labels and title
    // are hidden and its ticks stand on the grid's lines.
    bool engineLabels() const;

    // The measured point nearest to a position in the view's coordinates
    // within kTipReach pixels; -1 when there is none.
    int visitNear(const QPointF &position) const;
    static constexpr double kTipReach = 6;

    static const QColor kCream;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    friend class ChartUnderlay;
    void updateTicks(double xLo, double xHi, double yLo, double yHi);
    void applyMargins();
    QFont gridFont(const AgeGrid &grid) const;
    void curveHovered(const QPointF &point, bool state);
    void showVisitTip(int visit, const QPoint &globalPos);

    ChartWindowLogic &m_logic;
    ChartId m_id;
    QLineSeries *m_series[6] = {};
    QValueAxis *m_x = nullptr;
    QValueAxis *m_y = nullptr;
    class ChartUnderlay *m_underlay = nullptr;
    int m_rightReserve = 0;
    int m_bottomRoom = 0;            // under the plot for the age grid's numbers and title
    bool m_gridLabels = false;       // the age grid labels the horizontal axis
    AgeGridRules::Ticks m_gridTicks; // the axis's ticks on its lines
    int m_rowsRead = -1;             // the logic's rowsOpened() when the content was read
    bool m_onCurve = false;          // the pointer is on the measured curve's line
    QPointF m_curvePoint;            // where on it, in values
    int m_tipVisit = -1;             // the visit whose tool tip shows
};
