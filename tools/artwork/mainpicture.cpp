/*
 * Paints a 1400 by 1000 picture from back to front with a single QPainter: sky, sun, hills, growth
 * curves, then the title text. Later shapes cover earlier ones, so the order of the drawing steps
 * is the stacking order. The band, the curves and the visit markers take their heights from one
 * growth formula and reach the image through one mapping from months and length to pixels, which
 * keeps them in line with each other.
 */
#include "tools/artwork/mainpicture.h"

#include "app/ui/look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Sized in pixels, not points, so the text keeps its height whatever resolution the image reports.
QFont font(const QString &family, int px)
{
    QFont f(family);
    f.setPixelSize(px);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
QFont sans(int px)
{
    return font(Look::familyFor(QStringLiteral("微软雅黑")), px);
}
QFont script(int px)
{
    return font(Look::familyFor(QStringLiteral("楷体")), px);
}

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Growth lines of the reference shape: median and the ±2, ±3 SD lines.
double lengthAt(double month, double sd)
{
    // Near the boys' length-for-age median, with a spread of about 3.5%.
    const double median = 49.9 + 26.0 * (1 - std::exp(-month / 7.5)) + 0.42 * month;
    // At birth the median is 49.9, so +2 SD gives 49.9 × 1.072, about 53.5, and -2 SD about 46.3.
    return median * (1 + 0.036 * sd);
}

} // namespace

QImage Artwork::mainPicture()
{
    QImage img(1400, 1000, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor(0xf6, 0xfb, 0xff));
    sky.setColorAt(0.65, QColor(0xe1, 0xf0, 0xfa));
    sky.setColorAt(1, QColor(0xcf, 0xe7, 0xf5));
    p.fillRect(img.rect(), sky);

    // Soft sun and circles.
    QRadialGradient sun(1160, 190, 230);
    // The glow fades to full transparency at radius 230, which is also the radius of the ellipse
    // below, so no rim shows.
    sun.setColorAt(0, QColor(0xff, 0xe6, 0xa8, 230));
    sun.setColorAt(1, QColor(0xff, 0xe6, 0xa8, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(1160, 190), 230, 230);
    p.setBrush(QColor(0xff, 0xd9, 0x7a));
    p.drawEllipse(QPointF(1160, 190), 70, 70);

    // Hills.
    auto hill = [&](double base, double amp, double phase, const QColor &c) {
        // The path runs down to both bottom corners, so the fill covers everything under the wave.
        // Image y grows downwards, hence the minus sign that turns a positive sine into a crest.
        QPainterPath path;
        path.moveTo(0, img.height());
        for (int x = 0; x <= img.width(); x += 10)
            path.lineTo(x, base - amp * std::sin(x / 260.0 + phase));
        path.lineTo(img.width(), img.height());
        p.fillPath(path, c);
    };
    // Each hill has a lower base than the one before and is drawn over it, which makes it look
    // nearer.
    hill(870, 34, 0.3, QColor(0xb9, 0xe0, 0xc6));
    hill(925, 26, 2.1, QColor(0x8f, 0xcf, 0xa6));
    hill(975, 18, 4.0, QColor(0x6f, 0xbb, 0x8d));

    // Growth bands rising from the left.
    const double lo = 40, hi = 110, months = 24;
    const QRectF plot(180, 300, 1100, 520);
    auto pt = [&](double m, double v) {
        // Month 12 and length 75 give x = 180 + 1100 × 12 / 24 = 730 and y = 820 - 520 × 35 / 70 =
        // 560.
        return QPointF(plot.left() + plot.width() * m / months,
                       plot.bottom() - plot.height() * (v - lo) / (hi - lo));
    };
    // Entry i here belongs to entry i of the colours, and the drawing loop below counts to 5;
    // change all three together.
    const double sds[] = {3, 2, 0, -2, -3};
    const QColor colors[] = {QColor(0xf2, 0xa7, 0x9b), QColor(0xf6, 0xc8, 0x7a), QColor(0x7c, 0xc5, 0x8f),
                             QColor(0xf6, 0xc8, 0x7a), QColor(0xf2, 0xa7, 0x9b)};
    QPainterPath band;
    band.moveTo(pt(0, lengthAt(0, 2)));
    for (double m = 0; m <= months; m += 0.2)
        band.lineTo(pt(m, lengthAt(m, 2)));
    // Walks back from the right along the lower line, so that the two edges form one closed
    // outline that does not cross itself.
    for (double m = months; m >= 0; m -= 0.2)
        band.lineTo(pt(m, lengthAt(m, -2)));
    band.closeSubpath();
    p.fillPath(band, QColor(0x7c, 0xc5, 0x8f, 60));
    for (int i = 0; i < 5; ++i) {
        QPainterPath path;
        path.moveTo(pt(0, lengthAt(0, sds[i])));
        for (double m = 0.2; m <= months; m += 0.2)
            path.lineTo(pt(m, lengthAt(m, sds[i])));
        p.setPen(QPen(colors[i], sds[i] == 0 ? 5 : 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    // A baby's visits along the median.
    const double visits[][2] = {{0, -0.3}, {2, 0},    {4, 0.2},  {6, 0.1},
                                {9, 0.3},  {12, 0.4}, {15, 0.3}, {18, 0.5}};
    QPainterPath track;
    for (int i = 0; i < 8; ++i) {
        // A visit is stored as month and SD offset, not as a length, so it follows the formula if
        // that changes.
        const QPointF q = pt(visits[i][0], lengthAt(visits[i][0], visits[i][1]));
        i == 0 ? track.moveTo(q) : track.lineTo(q);
    }
    p.setPen(QPen(QColor(0x2f, 0x7f, 0xbf), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The brush is still NoBrush from the curve loop, so the open track is stroked and not filled.
    p.drawPath(track);
    // The markers come after the track, so their white fill hides the line inside each circle.
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x2f, 0x7f, 0xbf), 3));
    for (const auto &v : visits)
        p.drawEllipse(pt(v[0], lengthAt(v[0], v[1])), 8, 8);

    // Title block, right of the greeting.
    p.setPen(QColor(0x1f, 0x5f, 0x8b));
    p.setFont(script(76));
    p.drawText(QRect(560, 80, 560, 110), Qt::AlignLeft | Qt::AlignVCenter, u("健康成长"));
    p.setFont(sans(26));
    p.setPen(QColor(0x3b, 0x5a, 0x70));
    p.drawText(QRect(566, 190, 700, 44), Qt::AlignLeft | Qt::AlignVCenter, u("婴幼儿体格生长发育监测与评价"));
    p.setFont(sans(18));
    p.setPen(QColor(0x5b, 0x74, 0x86));
    p.drawText(QRect(566, 238, 760, 34), Qt::AlignLeft | Qt::AlignVCenter,
               u("身长 · 体重 · BMI　　WHO 儿童生长标准　　0～5 岁"));
    // Ends painting before the image is returned; the painter would otherwise still be active on
    // it.
    p.end();
    return img;
}
