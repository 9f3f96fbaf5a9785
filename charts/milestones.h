#pragma once

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

// The coloured dots on the measured curve at six milestones of the first two
// years and at the assessed visit (the current value), and the legend strip
// that explains them.
struct Milestone
{
    int day = 0;
    unsigned int color = 0; // 0xRRGGBB
    const char *word = "";  // the legend's word
};

namespace Milestones {

// The seven milestones in the order they are drawn: first birthday, second
// birthday, hundred days, half year, full month, two full months, current
// value (currentDay: the age of the visit the assessment stands on).
QVector<Milestone> inDrawingOrder(const QDateTime &birthday, int currentDay);

// What the chart shows at drawing time.
struct ChartState
{
    double lastMeasuredDay = 0; // the largest day of the measured curve, 0 when empty
    double xMin = 0, xMax = 0;  // horizontal axis
    double yMin = 0;            // vertical axis
};
// Whether the dot of a milestone on day d with value v (0 when the baby has
// no visit that day) is drawn.
bool drawn(int day, double value, const ChartState &chart);
// The dot's rectangle for the pixel position of (day, value): 9 × 9 pixels
// from (x − 3, y − 3), its centre one and a half pixels right of and below
// the point.
QRectF dotRect(const QPointF &pixel);
// The rectangles of the dots drawn at these pixel positions, in the same
// order. A dot alone sits where dotRect() puts it; dots whose points lie
// closer than a dot's width (two milestones on one day) stand side by side,
// one dot width and a pixel apart, centred where one alone would be, so
// that each shows its colour.
QVector<QRectF> dotRects(const QVector<QPointF> &pixels);
constexpr double kDotSize = 9;

// The legend strip under the charts, 681 × 28 pixels: dot centres and word
// positions left to right, with their colours and words.
struct LegendItem
{
    int dotX;
    int wordX;
    unsigned int color;
    const char *word;
};
const QVector<LegendItem> &legend();
constexpr int kLegendWidth = 681;
constexpr int kLegendHeight = 28;

} // namespace Milestones
