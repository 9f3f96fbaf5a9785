#include "charts/milestones.h"

#include "charts/chartdays.h"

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
    return day <= chart.lastMeasuredDay && day >= chart.xMin && day <= chart.xMax && value >= chart.yMin;
}

QRectF dotRect(const QPointF &pixel)
{
    return QRectF(pixel.x() - 3, pixel.y() - 3, 9, 9);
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
