/*
 * Works out which milestone dots a chart gets and where they sit, as plain values without painting
 * anything. inDrawingOrder() turns the birthday into days of age, drawn() tests one milestone
 * against the chart's bounds, and dotRects() spreads dots that would overlap. The rectangles carry
 * no day or colour, so a caller matches them to its milestones by index.
 */
#include "charts/milestones.h"

#include "charts/chartdays.h"

#include <cmath>

namespace Milestones {

namespace {
constexpr unsigned kGreen = 0x008000, kAqua = 0x00ffff, kYellow = 0xffff00, kPurple = 0x800080,
                   kBlue = 0x0000ff, kOlive = 0x808000, kRed = 0xff0000;
} // namespace

QVector<Milestone> inDrawingOrder(const QDateTime &birthday, int currentDay)
{
    // The full month takes the legend's blue: this desktop has no title-bar
    // colour to borrow.
    return {{ChartDays::yearDay(birthday, 1), kGreen, "周岁"},
            {ChartDays::yearDay(birthday, 2), kAqua, "两周岁"},
            {100, kYellow, "百天"},
            {ChartDays::monthDay(birthday, 6), kPurple, "半岁"},
            {ChartDays::monthDay(birthday, 1), kBlue, "满月"},
            {ChartDays::monthDay(birthday, 2), kOlive, "双满月"},
            {currentDay, kRed, "当前值"}};
}

bool drawn(int day, double value, const ChartState &chart)
{
    // A value of 0, for a day without a visit, fails the last test as long as yMin is above 0.
    return day <= chart.lastMeasuredDay && day >= chart.xMin && day <= chart.xMax && value >= chart.yMin;
}

QRectF dotRect(const QPointF &pixel)
{
    return QRectF(pixel.x() - 3, pixel.y() - 3, kDotSize, kDotSize);
}

QVector<QRectF> dotRects(const QVector<QPointF> &pixels)
{
    QVector<QRectF> rects(pixels.size());
    QVector<bool> placed(pixels.size(), false);
    for (int i = 0; i < pixels.size(); ++i) {
        if (placed[i])
            continue;
        // The dots that would overlap the first one not yet placed.
        QVector<int> group;
        double sumX = 0;
        // Closeness is measured from dot i alone, not along a chain: at equal heights, x 0, 6 and
        // 12 give one group of two and a single dot. Starting at i keeps the group from being
        // empty, so the division below has a divisor of at least 1.
        for (int j = i; j < pixels.size(); ++j) {
            if (placed[j])
                continue;
            const QPointF d = pixels[j] - pixels[i];
            if (std::abs(d.x()) < kDotSize && std::abs(d.y()) < kDotSize) {
                group.append(j);
                sumX += pixels[j].x();
            }
        }
        const double centreX = sumX / group.size();
        for (int k = 0; k < group.size(); ++k) {
            const int j = group[k];
            // Two dots at x 100 move to 95 and 105, so their rectangles start at 92 and 102 with
            // one pixel between them. Only x is shared out; each dot keeps its own height.
            const double x = centreX + (k - (group.size() - 1) / 2.0) * (kDotSize + 1);
            rects[j] = dotRect(QPointF(x, pixels[j].y()));
            placed[j] = true;
        }
    }
    return rects;
}

const QVector<LegendItem> &legend()
{
    static const QVector<LegendItem> items{{22, 37, kBlue, "满月"},     {106, 120, kOlive, "双满月"},
                                           {196, 212, kYellow, "百天"}, {291, 310, kPurple, "半岁"},
                                           {385, 405, kGreen, "周岁"},  {480, 501, kAqua, "两周岁"},
                                           {576, 595, kRed, "当前值"}};
    return items;
}

} // namespace Milestones
