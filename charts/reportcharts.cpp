#include "charts/reportcharts.h"

#include "charts/growthchart.h"
#include "core/clock.h"

#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPainter>

#include <cmath>

ReportCharts::ReportCharts(Connection &c, const CurrentBabyRecord &baby, const ChartSnapshot &snapshot)
    : m_logic(c, baby, snapshot), m_weightForLength(c, baby, snapshot)
{
    bool ok = false;
    m_ageDays = snapshot.ageDays.toInt(&ok);
    if (!ok)
        m_ageDays = int(baby.birthday.date().daysTo(Clock::today()));
    // The overall view on the view that holds the assessed age.
    m_logic.windowOpened();
    m_logic.openOnDay(m_ageDays);
    m_logic.showCurveKind(m_opened, CurveKind::Overall, false);
    // Weight against length or height, by the table of the assessed visit.
    m_weightForLength.windowOpened();
    m_weightForLength.showCurveKind(m_opened, CurveKind::WeightForLength, false);
}

ReportCharts::~ReportCharts() = default;

AssessmentReport::Chart ReportCharts::draw(AssessmentReport::ChartKind kind, const QSizeF &box)
{
    switch (kind) {
    case AssessmentReport::ChartKind::Length:
        return draw(ChartId::Length, box);
    case AssessmentReport::ChartKind::Weight:
        return draw(ChartId::Weight, box);
    case AssessmentReport::ChartKind::Bmi:
        return draw(ChartId::Bmi, box);
    case AssessmentReport::ChartKind::WeightForLength:
        return draw(m_weightForLength, ChartId::Main, box);
    }
    return AssessmentReport::Chart();
}

AssessmentReport::Chart ReportCharts::draw(ChartId id, const QSizeF &box)
{
    return draw(m_logic, id, box);
}

AssessmentReport::Chart ReportCharts::draw(ChartWindowLogic &logic, ChartId id, const QSizeF &box)
{
    AssessmentReport::Chart out;
    if (box.isEmpty())
        return out;
    const QSize logical = (box * kChartPixelsPerUnit).toSize().expandedTo(QSize(1, 1));
    if (!m_stage) {
        // One window for the charts, never on a screen, where they are laid out.
        m_stage = std::make_unique<QWidget>();
        m_stage->setAttribute(Qt::WA_DontShowOnScreen);
        m_stage->resize(logical);
        m_stage->show();
    }
    GrowthChart chart(logic, id, m_stage.get());
    // The reference lines with about one point to a pixel of the chart's
    // width: as smooth on paper, and far fewer lines to draw and to write.
    for (int i = 0; i < 5; ++i) {
        QLineSeries *line = chart.series(i);
        const QList<QPointF> all = line->points();
        const int step = int(std::ceil(all.size() / double(logical.width())));
        if (step <= 1)
            continue;
        QList<QPointF> fewer;
        for (int k = 0; k < all.size(); k += step)
            fewer << all.at(k);
        if ((all.size() - 1) % step != 0)
            fewer << all.last();
        line->replace(fewer);
    }
    chart.resize(logical); // the ticks follow the size
    chart.show();
    QCoreApplication::sendPostedEvents(chart.chart(), QEvent::LayoutRequest);
    if (QGraphicsLayout *layout = chart.chart()->layout())
        layout->activate();
    {
        QPainter p(&out.drawing);
        p.setRenderHint(QPainter::Antialiasing);
        chart.render(&p, QRectF(QPointF(0, 0), logical), chart.viewport()->rect(), Qt::IgnoreAspectRatio);
    }
    out.drawing.setBoundingRect(QRect(QPoint(0, 0), logical));
    out.bitmapSize = (box * (kBitmapDpi / 96.0)).toSize().expandedTo(QSize(1, 1));
    return out;
}
