#include "charts/growthchart.h"

#include "app/ui/look.h"

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>

const QColor GrowthChart::kCream(255, 251, 240);

namespace {
const QColor kLineColours[6] = {QColor(0, 0, 0),   QColor(255, 0, 0), QColor(0, 128, 0),
                                QColor(255, 0, 0), QColor(0, 0, 0),   QColor(0, 0, 255)};
// The grid's pen: the dark shadow colour of the 3-D look.
const QColor kGridColour(0x69, 0x69, 0x69);
constexpr int kMargin = 4;
// The age grid's numbers: their top this far below the plot (beneath the
// axis's ticks), the axis title this far below them.
constexpr double kLabelTop = 7;
constexpr double kTitleGap = 3;
// The ring drawn at each visit.
constexpr double kVisitMarkRadius = 2.5;

// A step of 1, 2 or 5 times a power of ten that cuts the span into about n parts.
double niceStep(double span, int n)
{
    if (span <= 0)
        return 1;
    const double raw = span / n;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * p;
}
} // namespace

// Drawn after the chart's background and before its grid, axes and curves:
// the age grid and the milestone dots.
class ChartUnderlay : public QGraphicsItem
{
public:
    explicit ChartUnderlay(GrowthChart *view, QGraphicsItem *parent) : QGraphicsItem(parent), m_view(view)
    {
        // Above the chart's background and plot area, beneath its grid, axes and series.
        setZValue(1.5);
    }
    QRectF boundingRect() const override { return parentItem()->boundingRect(); }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    GrowthChart *m_view;
};

void ChartUnderlay::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    QChart *chart = m_view->chart();
    const QRectF plot = chart->plotArea();
    if (plot.isEmpty() || m_view->m_series[0]->count() == 0)
        return;
    auto pos = [chart, this](double x, double y) {
        return chart->mapToPosition(QPointF(x, y), m_view->m_series[0]);
    };
    AgeAxis axis;
    axis.min = m_view->xMin();
    axis.max = m_view->xMax();
    const double yMin = m_view->yMin(), yMax = m_view->yMax();
    axis.toPixel = [&pos, yMin](double v) { return pos(v, yMin).x(); };
    AgeGrid grid = m_view->m_logic.ageGrid(m_view->m_id, axis);
    if (!grid.engineLabels) {
        p->save();
        p->setPen(QPen(kGridColour, 1));
        const QFont f = m_view->gridFont(grid);
        p->setFont(f);
        const QFontMetricsF metrics(f, p->device());
        AgeGridRules::thinLabels(grid, axis,
                                 [&metrics](const QString &t) { return metrics.horizontalAdvance(t); });
        const double top = pos(axis.min, yMax).y(), bottom = pos(axis.min, yMin).y();
        const double labelTop = bottom + kLabelTop;
        for (const GridLine &line : grid.lines) {
            const double x = axis.toPixel(line.day);
            p->drawLine(QPointF(x, top), QPointF(x, bottom));
            // The number just below the plot, centred under its line.
            if (line.labelled)
                p->drawText(QRectF(x - 50, labelTop, 100, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                            line.label);
        }
        // The axis title under the numbers, centred under the plot, where the
        // engine puts it when it labels the axis itself.
        const QFont titleFont = m_view->m_x->titleFont();
        p->setFont(titleFont);
        p->setPen(QPen(m_view->m_x->titleBrush(), 1));
        const QFontMetricsF titleMetrics(titleFont, p->device());
        p->drawText(
            QRectF(plot.left(), labelTop + metrics.height() + kTitleGap, plot.width(), titleMetrics.height()),
            Qt::AlignHCenter | Qt::AlignTop, grid.title);
        p->restore();
    }

    // The milestone dots, beneath the curves.
    Milestones::ChartState state;
    const QLineSeries *measured = m_view->m_series[5];
    for (int i = 0; i < measured->count(); ++i)
        state.lastMeasuredDay = std::max(state.lastMeasuredDay, measured->at(i).x());
    state.xMin = axis.min;
    state.xMax = axis.max;
    state.yMin = yMin;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // A small hollow ring at each visit, so that a single visit shows too;
    // beneath the dots, which mark the visits they fall on themselves.
    p->setPen(QPen(kLineColours[5], 1));
    p->setBrush(Qt::NoBrush);
    for (int i = 0; i < measured->count(); ++i) {
        const QPointF at = measured->at(i);
        if (at.x() >= axis.min && at.x() <= axis.max)
            p->drawEllipse(pos(at.x(), at.y()), kVisitMarkRadius, kVisitMarkRadius);
    }
    QVector<QPointF> pixels;
    QVector<QColor> colours;
    for (const MarkerDot &dot : m_view->m_logic.markers(m_view->m_id, state)) {
        if (!dot.drawn)
            continue;
        pixels.append(pos(dot.day, dot.value));
        colours.append(QColor::fromRgb(dot.color));
    }
    const QVector<QRectF> rects = Milestones::dotRects(pixels);
    p->setPen(QPen(Qt::black, 1));
    for (int i = 0; i < rects.size(); ++i) {
        p->setBrush(colours[i]);
        p->drawEllipse(rects[i]);
    }
    p->restore();
}

GrowthChart::GrowthChart(ChartWindowLogic &logic, ChartId id, QWidget *parent)
    : QChartView(parent), m_logic(logic), m_id(id)
{
    auto *chart = new QChart;
    chart->setBackgroundBrush(kCream);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setMargins(QMargins(kMargin, kMargin, kMargin, kMargin));
    chart->legend()->setAlignment(Qt::AlignRight);
    QFont small(Look::familyFor(QStringLiteral("宋体")));
    small.setPointSize(9);
    chart->legend()->setFont(small);
    QFont title = small;
    title.setPointSize(10);
    title.setBold(true);
    chart->setTitleFont(title);

    m_x = new QValueAxis;
    m_y = new QValueAxis;
    for (QValueAxis *a : {m_x, m_y}) {
        a->setLabelFormat(QStringLiteral("%g"));
        a->setLabelsFont(small);
        a->setTitleFont(small);
        a->setTickType(QValueAxis::TicksDynamic);
        a->setTickAnchor(0);
    }
    m_x->setGridLineVisible(false); // the age grid stands in for it
    chart->addAxis(m_x, Qt::AlignBottom);
    chart->addAxis(m_y, Qt::AlignLeft);
    for (int i = 0; i < 6; ++i) {
        m_series[i] = new QLineSeries;
        m_series[i]->setPen(QPen(kLineColours[i], 2));
        chart->addSeries(m_series[i]);
        m_series[i]->attachAxis(m_x);
        m_series[i]->attachAxis(m_y);
    }
    // The visits' marks are drawn beneath the milestone dots (ChartUnderlay).
    connect(m_series[5], &QLineSeries::hovered, this, &GrowthChart::curveHovered);
    viewport()->setMouseTracking(true);

    setChart(chart);
    setRenderHint(QPainter::Antialiasing, false);
    setFrameShape(QFrame::NoFrame);
    // A change of kind or range moves labels, the plot and the legend all at
    // once, and the engine's own labels do not always mark where they were:
    // the whole chart is drawn again, not the pieces that say they changed.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m_underlay = new ChartUnderlay(this, chart);
    // The age grid's numbers and the dots follow the plot wherever it moves.
    connect(chart, &QChart::plotAreaChanged, this, [this] { m_underlay->update(); });
    refresh();
}

GrowthChart::~GrowthChart() = default;

void GrowthChart::refresh()
{
    if (m_rowsRead == m_logic.rowsOpened())
        return;
    m_rowsRead = m_logic.rowsOpened();
    const ChartContent c = m_logic.content(m_id);
    QChart *chart = this->chart();
    chart->setTitle(c.title);
    m_y->setTitleText(c.axisCaption);
    double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        for (const QPointF &pt : c.series[i]) {
            if (!any) {
                xLo = xHi = pt.x();
                yLo = yHi = pt.y();
                any = true;
            }
            // The days shown are those of the reference rows.
            if (i < 5) {
                xLo = std::min(xLo, pt.x());
                xHi = std::max(xHi, pt.x());
            }
            yLo = std::min(yLo, pt.y());
            yHi = std::max(yHi, pt.y());
        }
    }
    if (yHi <= yLo)
        yHi = yLo + 1;
    if (xHi <= xLo)
        xHi = xLo + 1;
    // The age grid says what the axis means: its own numbers and title (the
    // engine's labels and title are hidden, not merely made invisible, so
    // that a PDF holds no text nobody sees), the ticks on its lines. The
    // engine labels only days and lengths.
    const AgeAxis bounds{xLo, xHi, {}};
    const AgeGrid grid = m_logic.ageGrid(m_id, bounds);
    m_gridLabels = !grid.engineLabels;
    m_gridTicks = AgeGridRules::ticks(grid, xLo, xHi);
    m_x->setLabelsVisible(grid.engineLabels);
    m_x->setTitleVisible(grid.engineLabels);
    m_x->setTitleText(grid.title);
    // Room under the plot for the grid's numbers and title.
    m_bottomRoom = 0;
    if (m_gridLabels)
        m_bottomRoom = int(std::ceil(kLabelTop + QFontMetricsF(gridFont(grid)).height() + kTitleGap +
                                     QFontMetricsF(m_x->titleFont()).height()));
    applyMargins();
    // The steps first: a new range under the old step could mean thousands of
    // ticks to lay out for a moment.
    updateTicks(xLo, xHi, yLo, yHi);
    // Each change of a range lays out every line again (its outline for the
    // mouse is a stroke of all its points): the old lines go first, the
    // ranges are set on empty lines and each new line is laid out once.
    for (QLineSeries *series : m_series)
        series->clear();
    m_x->setRange(xLo, xHi);
    m_y->setRange(yLo, yHi);
    for (int i = 0; i < 6; ++i) {
        m_series[i]->setName(c.seriesTitles.value(i));
        m_series[i]->replace(QList<QPointF>(c.series[i].begin(), c.series[i].end()));
    }
    m_underlay->update();
}

void GrowthChart::updateTicks(double xLo, double xHi, double yLo, double yHi)
{
    // About one label per 45 pixels of the plot's height, so that none crowds
    // another (the engine cuts a label taller than its room to "...").
    const QRectF plot = chart()->plotArea();
    const int plotHeight = plot.height() > 0 ? int(plot.height()) : height();
    const double yStep = niceStep(yHi - yLo, std::max(3, plotHeight / 45));
    m_y->setTickInterval(yStep);
    m_y->setTickAnchor(std::floor(yLo / yStep) * yStep);
    if (m_gridLabels) {
        // On the age grid's lines.
        m_x->setTickAnchor(m_gridTicks.anchor);
        m_x->setTickInterval(m_gridTicks.interval);
    } else {
        m_x->setTickAnchor(0);
        m_x->setTickInterval(std::max(0.5, niceStep(xHi - xLo, std::max(4, width() / 80))));
    }
}

QFont GrowthChart::gridFont(const AgeGrid &grid) const
{
    QFont f(Look::familyFor(QStringLiteral("宋体")));
    f.setPointSize(grid.fontPoints);
    return f;
}

void GrowthChart::applyMargins()
{
    chart()->setMargins(QMargins(kMargin, kMargin, kMargin + m_rightReserve, kMargin + m_bottomRoom));
}

void GrowthChart::resizeEvent(QResizeEvent *e)
{
    QChartView::resizeEvent(e);
    updateTicks(m_x->min(), m_x->max(), m_y->min(), m_y->max());
}

void GrowthChart::setRightReserve(int pixels)
{
    if (pixels == m_rightReserve)
        return;
    m_rightReserve = pixels;
    applyMargins();
}

double GrowthChart::xMin() const
{
    return m_x->min();
}

double GrowthChart::xMax() const
{
    return m_x->max();
}

double GrowthChart::yMin() const
{
    return m_y->min();
}

double GrowthChart::yMax() const
{
    return m_y->max();
}

QString GrowthChart::axisTitle() const
{
    return m_x->titleText();
}

bool GrowthChart::engineLabels() const
{
    return m_x->labelsVisible();
}

QPointF GrowthChart::pixelOf(const QPointF &value) const
{
    return mapFromScene(chart()->mapToScene(chart()->mapToPosition(value, m_series[0])));
}

QImage GrowthChart::renderImage(double scale)
{
    // The whole client area as drawn, the logo on it included, on white.
    QImage img(size() * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    QWidget::render(&p);
    return img;
}

int GrowthChart::visitNear(const QPointF &position) const
{
    const QLineSeries *s = m_series[5];
    int best = -1;
    double bestDistance = kTipReach;
    for (int i = 0; i < s->count(); ++i) {
        const QPointF at = s->at(i);
        if (at.x() < xMin() || at.x() > xMax())
            continue;
        const double d = QLineF(pixelOf(at), position).length();
        if (d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void GrowthChart::curveHovered(const QPointF &point, bool state)
{
    m_onCurve = state;
    m_curvePoint = point;
}

void GrowthChart::mouseMoveEvent(QMouseEvent *e)
{
    QChartView::mouseMoveEvent(e); // the curve's hover comes first
    const QPoint global = e->globalPosition().toPoint();
    int visit = visitNear(e->position());
    if (visit < 0 && m_onCurve) {
        // On the line between visits: the visit nearest in days.
        const QLineSeries *s = m_series[5];
        for (int i = 0; i < s->count(); ++i)
            if (visit < 0 ||
                std::abs(s->at(i).x() - m_curvePoint.x()) < std::abs(s->at(visit).x() - m_curvePoint.x()))
                visit = i;
    }
    showVisitTip(visit, global);
}

void GrowthChart::leaveEvent(QEvent *e)
{
    QChartView::leaveEvent(e);
    m_onCurve = false;
    showVisitTip(-1, QPoint());
}

void GrowthChart::showVisitTip(int visit, const QPoint &globalPos)
{
    if (visit < 0) {
        if (m_tipVisit >= 0)
            QToolTip::hideText();
        m_tipVisit = -1;
        return;
    }
    m_tipVisit = visit;
    const QPointF at = m_series[5]->at(visit);
    QToolTip::showText(globalPos, m_logic.pointTip(m_id, at.x(), at.y()), this);
}
