#pragma once

#include "charts/chartwindowlogic.h"

#include <QChartView>

class QLineSeries;
class QValueAxis;

// One growth chart of the chart window: the six curves of its chart in the
// logic (reference lines and the measured curve) on a cream background, with
// the age grid and the milestone dots drawn beneath the curves on every
// drawing, on screen and into pictures. Hovering over a measured point shows
// its visit.
class GrowthChart : public QChartView
{
    Q_OBJECT
public:
    GrowthChart(ChartWindowLogic &logic, ChartId id, QWidget *parent = nullptr);
    ~GrowthChart() override;

    ChartId id() const { return m_id; }
    // Reads the chart's content from the logic again.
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
    QString axisTitle() const;
    bool engineLabels() const;

    static const QColor kCream;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class ChartUnderlay;
    void updateTicks(double xLo, double xHi, double yLo, double yHi);
    void showTip(const QPointF &point, bool state);

    ChartWindowLogic &m_logic;
    ChartId m_id;
    QLineSeries *m_series[6] = {};
    QValueAxis *m_x = nullptr;
    QValueAxis *m_y = nullptr;
    class ChartUnderlay *m_underlay = nullptr;
};
