/*
 * Draws a growth chart as an image: a grid, a shaded band, five reference curves and one sample
 * child's track over them. The reference values are parsed out of the bundled CSV into one entry
 * per day, and the drawing code indexes that list directly by day, so it depends on the list being
 * complete. Later layers paint over earlier ones, which makes the drawing order matter.
 */
#include "tools/artwork/curvefigure.h"

#include "app/ui/look.h"
#include "setup/setupdb.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {
// 24 × 30.4375 is 730.5 days, rounded up so that the last month line still falls inside the plot.
constexpr int kLastDay = 731; // 24 months
constexpr double kDaysPerMonth = 30.4375;

// sd3neg, sd2neg, sd0, sd2, sd3 of each day.
using Lines = QList<std::array<double, 5>>;

Lines boysLength()
{
    Lines lines;
    const QList<QByteArray> rows = SetupDb::bundledReferenceCsv().split('\n');
    for (const QByteArray &row : rows) {
        const QList<QByteArray> f = row.trimmed().split(',');
        if (f.size() < 8 || f[0] != "1" || f[1] != "len")
            continue;
        const int day = f[2].toInt();
        // The list index doubles as the day, so a row counts only if it is the next day expected.
        // A repeated day is skipped; after a gap no later row can match, and the list stays short.
        if (day != lines.size() || day > kLastDay)
            continue;
        lines.append({f[3].toDouble(), f[4].toDouble(), f[5].toDouble(), f[6].toDouble(), f[7].toDouble()});
    }
    // All 732 days (0 to 731) or nothing, since the caller reads entries up to kLastDay unchecked.
    return lines.size() == kLastDay + 1 ? lines : Lines();
}
} // namespace

QImage Artwork::growthCurves(int width)
{
    const Lines lines = boysLength();
    if (lines.isEmpty())
        return QImage();
    if (width <= 0)
        width = 420;
    // Integer arithmetic: a width of 420 gives 4620 / 20 = 231.
    const int height = width * 11 / 20;
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(Look::familyFor(QStringLiteral("微软雅黑")));
    f.setPixelSize(11);
    p.setFont(f);

    const QRectF plot(30, 8, width - 30 - 46, height - 8 - 22);
    const double lo = 40, hi = 100;
    // Maps day and centimetres to pixels; y is subtracted from the bottom because it grows
    // downwards. At width 420 the plot is 344 by 201, so day 0 at 40 cm lands on (30, 209) and day
    // 731 at 100 cm on (374, 8).
    auto pt = [&](double day, double cm) {
        return QPointF(plot.left() + plot.width() * day / kLastDay,
                       plot.bottom() - plot.height() * (cm - lo) / (hi - lo));
    };

    // Grid with centimetres on the left and months below.
    const QColor grid(0xe2, 0xea, 0xf0), label(0x6b, 0x7f, 0x8e);
    for (int cm = 40; cm <= 100; cm += 10) {
        const QPointF a = pt(0, cm);
        p.setPen(grid);
        p.drawLine(a, pt(kLastDay, cm));
        p.setPen(label);
        p.drawText(QRectF(0, a.y() - 7, plot.left() - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(cm));
    }
    for (int m = 0; m <= 24; m += 3) {
        const QPointF a = pt(m * kDaysPerMonth, lo);
        p.setPen(grid);
        p.drawLine(a, pt(m * kDaysPerMonth, hi));
        p.setPen(label);
        p.drawText(QRectF(a.x() - 20, plot.bottom() + 3, 40, 16), Qt::AlignCenter,
                   m == 24 ? QStringLiteral("24月") : QString::number(m));
    }

    // The normal band between -2 SD and +2 SD.
    QPainterPath band;
    band.moveTo(pt(0, lines[0][3]));
    for (int d = 1; d <= kLastDay; ++d)
        band.lineTo(pt(d, lines[d][3]));
    // Back along the lower line from the last day, so the two edges enclose one area.
    for (int d = kLastDay; d >= 0; --d)
        band.lineTo(pt(d, lines[d][1]));
    band.closeSubpath();
    p.fillPath(band, QColor(0x7c, 0xc5, 0x8f, 60));

    const struct
    {
        // Index into a day's five values, lowest line first.
        int column;
        QColor color;
        const char *name;
    } curves[] = {{4, QColor(0xc0, 0x50, 0x4d), "+3SD"},
                  {3, QColor(0xe0, 0x9a, 0x2b), "+2SD"},
                  {2, QColor(0x3a, 0x9a, 0x6c), "中位数"},
                  {1, QColor(0xe0, 0x9a, 0x2b), "-2SD"},
                  {0, QColor(0xc0, 0x50, 0x4d), "-3SD"}};
    QFont bold = f;
    bold.setBold(true);
    for (const auto &c : curves) {
        QPainterPath path;
        path.moveTo(pt(0, lines[0][c.column]));
        for (int d = 1; d <= kLastDay; ++d)
            path.lineTo(pt(d, lines[d][c.column]));
        p.setPen(QPen(c.color, c.column == 2 ? 2.2 : 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setFont(bold);
        const QPointF end = pt(kLastDay, lines[kLastDay][c.column]);
        p.drawText(QRectF(end.x() + 4, end.y() - 8, 44, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(c.name));
    }

    // One baby's visits: day of age and length.
    const QPointF visits[] = {{0, 50.2},   {30, 54.6},  {91, 61.3},  {183, 67.8},
                              {274, 72.1}, {366, 75.9}, {432, 78.5}, {548, 82.6}};
    QPainterPath track;
    for (const QPointF &v : visits)
        track.elementCount() == 0 ? track.moveTo(pt(v.x(), v.y())) : track.lineTo(pt(v.x(), v.y()));
    p.setPen(QPen(Look::accent(), 2));
    p.drawPath(track);
    // White filling hides the track inside each visit's circle.
    p.setBrush(Qt::white);
    for (const QPointF &v : visits)
        p.drawEllipse(pt(v.x(), v.y()), 3.2, 3.2);

    p.setPen(QColor(0x8f, 0xa6, 0xb8));
    // Without this the frame would be filled white and cover the whole chart.
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    p.end();
    return img;
}
