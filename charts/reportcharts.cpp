#include "charts/reportcharts.h"

#include "app/clock.h"
#include "charts/growthchart.h"

#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QPainter>
#include <QResizeEvent>

ReportCharts::ReportCharts(Connection &c, const CurrentBabyRecord &baby, const ChartSnapshot &snapshot)
    : m_logic(c, baby, snapshot)
{
    bool ok = false;
    m_ageDays = snapshot.BBDay.toInt(&ok);
    if (!ok)
        m_ageDays = int(baby.Birthday.date().daysTo(Clock::today()));
    // The overall view as the window opens it, then the five years when the
    // baby is older than the two-year view.
    m_logic.FormCreate();
    m_logic.ShowCurveKind(CurveKind::Overall, false);
    if (fiveYearView(m_ageDays)) {
        m_logic.FormActivate();
        m_logic.treeSelectionChanged(AgeNode{});
    }
}

AssessmentReport::Chart ReportCharts::draw(ChartId id, const QSizeF &box)
{
    AssessmentReport::Chart out;
    if (box.isEmpty())
        return out;
    const QSize logical = (box * kChartPixelsPerUnit).toSize().expandedTo(QSize(1, 1));
    GrowthChart chart(m_logic, id);
    // Laid out at its size, never on a screen.
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.resize(logical);
    chart.show();
    chart.refresh();
    QCoreApplication::sendPostedEvents(chart.chart(), QEvent::LayoutRequest);
    if (QGraphicsLayout *layout = chart.chart()->layout())
        layout->activate();

    {
        QPainter p(&out.drawing);
        p.setRenderHint(QPainter::Antialiasing);
        chart.render(&p, QRectF(QPointF(0, 0), logical), chart.viewport()->rect(), Qt::IgnoreAspectRatio);
    }
    out.drawing.setBoundingRect(QRect(QPoint(0, 0), logical));

    const QSize pixels = (box * (kBitmapDpi / 96.0)).toSize().expandedTo(QSize(1, 1));
    out.bitmap = QImage(pixels, QImage::Format_RGB32);
    out.bitmap.fill(Qt::white);
    QPainter p(&out.bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixels.width() / double(logical.width()), pixels.height() / double(logical.height()));
    p.drawPicture(0, 0, out.drawing);
    return out;
}
