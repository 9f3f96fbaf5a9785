// Draws the program's pictures: the operating instructions (CZSM.jpg), the
// growth knowledge page (SZFYZS.jpg) and the main window's picture (Main.jpg).
// The link texts lie exactly under the pages' link areas (InfoLayout).
//
//   gen-artwork OUTPUT_FOLDER
#include "shell/infolayout.h"
#include "app/ui/look.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QUrl>

#include <cmath>
#include <cstdio>

namespace {

using Look::pickFamily;

// Paints three pictures in memory and writes each as a JPEG. main() chooses the font families into
// g_fonts first, because nearly all text goes through sans() and script(), which read it.
// instructions() and knowledge() take their picture size and link rectangles from InfoLayout,
// while mainPicture() has a fixed size. The instruction page is laid out by Doc, which stacks
// blocks downwards and keeps clear of the middle link, and its figures are small windows built
// from the mock helpers. Text that runs too far down is reported on stderr, but the picture is
// still written.
struct Fonts
{
    // No text is drawn with serif directly; it serves as a fallback candidate when main() picks
    // script.
    QString sans, serif, script;
} g_fonts;

// Sizes are in pixels and not points, so text keeps its proportion to the fixed picture
// coordinates whatever resolution the platform reports.
QFont font(const QString &family, int px, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
QFont sans(int px, bool bold = false)
{
    return font(g_fonts.sans, px, bold);
}
QFont script(int px)
{
    return font(g_fonts.script, px);
}

const QColor kInk(0x2b, 0x3a, 0x46);
const QColor kBlue(0x2f, 0x7f, 0xbf);
const QColor kDeepBlue(0x1f, 0x5f, 0x8b);
const QColor kPale(0xee, 0xf5, 0xfb);
const QColor kMaroon(0x80, 0x00, 0x00);

// The Chinese literals are read as UTF-8, so this source has to stay in that encoding.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// The link text: the site's host, shrunk until it fits its area.
void drawLink(QPainter &p, const QRect &area, const QString &lead, const QColor &color)
{
    const QUrl url(InfoLayout::webAddress());
    const QString host = url.host().isEmpty() ? InfoLayout::webAddress() : url.host();
    const QString text = lead + host;
    int px = 17;
    QFont f = sans(px);
    // Goes down from 17 pixels one at a time until the text leaves 4 pixels spare: in an area 200
    // wide it must measure 196 or less. At 9 pixels the loop stops whatever the width, so the text
    // stays legible.
    while (px > 9 && QFontMetrics(f).horizontalAdvance(text) > area.width() - 4)
        f = sans(--px);
    f.setUnderline(true);
    p.save();
    p.setFont(f);
    p.setPen(color);
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
    // A small globe before the area.
    const QPointF c(area.left() - 13, area.center().y() + 0.5);
    // The globe's centre is 13 pixels left of the area and its radius 7.5, so it covers about 20
    // to 5 pixels before the text. Callers need that much free room on the left, since the area
    // itself belongs to the text.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 7.5, 7.5);
    p.drawEllipse(c, 3.2, 7.5);
    p.drawLine(QPointF(c.x() - 7.5, c.y()), QPointF(c.x() + 7.5, c.y()));
    p.restore();
}

// ---------------------------------------------------------------- mock windows

QRect mockWindow(QPainter &p, const QRect &r, const QString &title)
{
    // Draws from back to front: shadow, frame, title bar, close box. The painter's state is put
    // back at the end, so a caller draws the contents with its own settings, inside the rectangle
    // returned.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(r.translated(4, 5), 6, 6);
    p.setBrush(QColor(0xf4, 0xf8, 0xfb));
    p.setPen(QPen(QColor(0x8f, 0xb1, 0xc9), 1));
    p.drawRoundedRect(r, 6, 6);
    QRect bar(r.left(), r.top(), r.width(), 28);
    QLinearGradient g(bar.topLeft(), bar.bottomLeft());
    g.setColorAt(0, QColor(0x4a, 0x98, 0xd3));
    g.setColorAt(1, kBlue);
    QPainterPath path;
    // The rounded bar and the plain rectangle overlap from 10 pixels down. With the default
    // odd-even rule the overlap would be left unfilled; the winding rule joins them into one shape
    // with round corners at the top and square ones at the bottom.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(bar, 6, 6);
    path.addRect(bar.adjusted(0, 10, 0, 0));
    p.fillPath(path.simplified(), g);
    p.setPen(Qt::white);
    p.setFont(sans(13, true));
    p.drawText(bar.adjusted(10, 0, -60, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    // The frame's close box.
    p.setPen(QPen(Qt::white, 1.6));
    const QPoint x(bar.right() - 18, bar.center().y());
    p.drawLine(x + QPoint(-5, -5), x + QPoint(5, 5));
    p.drawLine(x + QPoint(-5, 5), x + QPoint(5, -5));
    p.restore();
    // The inside of the window: past the 28-pixel bar and a 1-pixel border. A frame of 640 by 360
    // leaves 638 by 330. The mock drawers place their contents relative to this rectangle, so a
    // figure can be moved as a whole.
    return r.adjusted(1, 29, -1, -1);
}

// A masked field shows one dot for each character of the text, so "123456" appears as six dots.
void mockEdit(QPainter &p, const QRect &r, const QString &text, bool masked = false)
{
    p.save();
    p.setPen(QColor(0x9b, 0xb7, 0xcb));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(kInk);
    p.setFont(sans(13));
    p.drawText(r.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               masked ? QString(text.size(), QChar(0x25CF)) : text);
    p.restore();
}

// The outline is drawn half a pixel inside the rectangle. An antialiased 1-pixel line then falls
// on whole pixels instead of being smeared over two.
void mockButton(QPainter &p, const QRect &r, const QString &text)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(0xdf, 0xea, 0xf3));
    p.setBrush(g);
    p.setPen(QColor(0x8f, 0xb1, 0xc9));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(kInk);
    p.setFont(sans(13));
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

// Right alignment is the default because captions should end next to the field they name. Values
// and table cells pass left alignment and a colour of their own.
void mockLabel(QPainter &p, const QRect &r, const QString &text,
               Qt::Alignment a = Qt::AlignRight | Qt::AlignVCenter, const QColor &color = kInk)
{
    p.save();
    p.setPen(color);
    p.setFont(sans(13));
    p.drawText(r, int(a), text);
    p.restore();
}

// The point is the top left corner of the 14-pixel box. The text rectangle starts 4 pixels higher
// and is 22 high, so both are centred on the same line, 7 pixels below that point.
void mockCheck(QPainter &p, const QPoint &at, const QString &text, bool checked)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box(at.x(), at.y(), 14, 14);
    p.setPen(QColor(0x7f, 0x9f, 0xb8));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 2, 2);
    if (checked) {
        p.setPen(QPen(kBlue, 2));
        p.drawPolyline(QPolygonF({QPointF(at.x() + 3, at.y() + 7), QPointF(at.x() + 6, at.y() + 11),
                                  QPointF(at.x() + 11, at.y() + 3)}));
    }
    p.setPen(kInk);
    p.setFont(sans(13));
    p.drawText(QRect(at.x() + 20, at.y() - 4, 120, 22), Qt::AlignVCenter | Qt::AlignLeft, text);
    p.restore();
}

// A numbered marker that the steps beside a picture refer to.
void badge(QPainter &p, const QPoint &c, int n)
{
    // The point is the centre of the disc, and the number is centred in a 22-pixel square around
    // it. Numbers in the figures must match the order of the step lists that follow them, because
    // steps() draws the same badge before each item.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0xe0, 0x6c, 0x3c));
    p.drawEllipse(QPointF(c), 11, 11);
    p.setFont(sans(13, true));
    p.drawText(QRect(c.x() - 11, c.y() - 11, 22, 22), Qt::AlignCenter, QString::number(n));
    p.restore();
}

// Corner radius and letter size both follow from the width, so one drawing serves for tiles of any
// size. A 40-pixel tile gets corners of 8.8 and a 20-pixel character, an 84-pixel one corners of
// about 18.5 and a 43-pixel character. The callers pass squares.
void glyphTile(QPainter &p, const QRect &r, const QString &glyph, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, color.lighter(125));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.setPen(QPen(color.darker(120), 1));
    p.drawRoundedRect(r, r.width() * 0.22, r.width() * 0.22);
    p.setPen(Qt::white);
    p.setFont(sans(int(r.width() * 0.52), true));
    p.drawText(r, Qt::AlignCenter, glyph);
    p.restore();
}

// Growth lines of the reference shape: median and the ±2, ±3 SD lines.
double lengthAt(double month, double sd)
{
    // Near the boys' length-for-age median, with a spread of about 3.5%.
    const double median = 49.9 + 26.0 * (1 - std::exp(-month / 7.5)) + 0.42 * month;
    // Each SD is 3.6% of the median, so the lines spread apart as the child grows. At birth the
    // median is 49.9 and +2 SD is 49.9 × 1.072 = 53.5. At 24 months the median is about 84.9, with
    // about 75.8 at -3 SD and 94.1 at +3 SD.
    return median * (1 + 0.036 * sd);
}

// Draws grid, normal band, lines, visits and frame in that order, each over the one before. Labels
// are written to the right of the plot, outside its rectangle, so callers that ask for them leave
// about 60 pixels free there.
void drawCurves(QPainter &p, const QRect &plot, bool withPoints, bool withLabels)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(plot, Qt::white);
    p.setPen(QPen(QColor(0xe2, 0xea, 0xf0), 1));
    for (int i = 0; i <= 10; ++i) {
        // Multiplying before dividing spreads the rounding over the grid. With a width of 295 the
        // tenth line lands on 295; ten steps of 295 / 10 = 29 would stop at 290.
        const int x = plot.left() + plot.width() * i / 10;
        p.drawLine(x, plot.top(), x, plot.bottom());
        const int y = plot.top() + plot.height() * i / 10;
        p.drawLine(plot.left(), y, plot.right(), y);
    }
    // The axis limits are chosen to hold the curves: lengthAt() runs from about 44.5 (-3 SD at
    // birth) to about 94.1 (+3 SD at 24 months). Nothing clips points outside the limits, so a
    // wider range of months or SDs needs new limits.
    const double lo = 40, hi = 105, months = 24;
    // Maps month and centimetres to the picture. Since y grows downwards, the value is subtracted
    // from the bottom: 40 lies on the bottom edge, 105 on the top edge and 72.5 halfway between.
    auto pt = [&](double m, double v) {
        return QPointF(plot.left() + plot.width() * m / months,
                       plot.bottom() - plot.height() * (v - lo) / (hi - lo));
    };
    // The normal band between −2 SD and +2 SD.
    QPainterPath band;
    // The outline runs forward along +2 SD and back along -2 SD, giving one closed loop to fill.
    // The step of 0.25 is exact in binary, so m reaches 24 exactly and the band ends at the plot's
    // edge.
    band.moveTo(pt(0, lengthAt(0, 2)));
    for (double m = 0; m <= months; m += 0.25)
        band.lineTo(pt(m, lengthAt(m, 2)));
    for (double m = months; m >= 0; m -= 0.25)
        band.lineTo(pt(m, lengthAt(m, -2)));
    band.closeSubpath();
    p.fillPath(band, QColor(0x7c, 0xc5, 0x8f, 50));
    // Lines at the same distance from the median share a colour. The median alone has an SD of 0,
    // which also selects the thicker pen below.
    const struct
    {
        double sd;
        QColor color;
        const char *name;
    } lines[] = {{3, QColor(0xc0, 0x50, 0x4d), "+3SD"},
                 {2, QColor(0xe0, 0x9a, 0x2b), "+2SD"},
                 {0, QColor(0x3a, 0x9a, 0x6c), "中位数"},
                 {-2, QColor(0xe0, 0x9a, 0x2b), "-2SD"},
                 {-3, QColor(0xc0, 0x50, 0x4d), "-3SD"}};
    for (const auto &l : lines) {
        QPainterPath path;
        path.moveTo(pt(0, lengthAt(0, l.sd)));
        for (double m = 0.25; m <= months; m += 0.25)
            path.lineTo(pt(m, lengthAt(m, l.sd)));
        p.setPen(QPen(l.color, l.sd == 0 ? 2.2 : 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        if (withLabels) {
            // The label's rectangle is 16 pixels high and starts 8 above the end of the line, so
            // the text is centred on it.
            p.setFont(sans(11, true));
            const QPointF end = pt(months, lengthAt(months, l.sd));
            p.drawText(QRectF(end.x() + 4, end.y() - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, u(l.name));
        }
    }
    if (withPoints) {
        // Each visit is a month and a distance from the median in SD, not a length. Run through
        // lengthAt(), {12, 0.6} becomes about 77.3 cm, so the points keep their place among the
        // lines if the curve formula changes.
        const double visits[][2] = {{0, -0.4}, {1, -0.2}, {2, 0.1},  {4, 0.3},
                                    {6, 0.2},  {9, 0.5},  {12, 0.6}, {18, 0.8}};
        QPainterPath path;
        for (int i = 0; i < int(sizeof visits / sizeof visits[0]); ++i) {
            const QPointF q = pt(visits[i][0], lengthAt(visits[i][0], visits[i][1]));
            i == 0 ? path.moveTo(q) : path.lineTo(q);
        }
        // The joining line comes first, and the white discs then cover it at each visit. The line
        // must be drawn before the brush turns white, or the open path would be filled too.
        p.setPen(QPen(kBlue, 2));
        p.drawPath(path);
        p.setBrush(Qt::white);
        for (const auto &v : visits)
            p.drawEllipse(pt(v[0], lengthAt(v[0], v[1])), 3.5, 3.5);
    }
    // The frame goes on last, over the line ends at the edge. The brush is cleared first, as a
    // white one would wipe out the whole chart.
    p.setPen(QColor(0x8f, 0xa6, 0xb8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    p.restore();
}

// ------------------------------------------------------------ flowing document

// Lays text blocks from top to bottom and jumps over reserved bands (where
// the link rows are).
class Doc
{
public:
    // Keeps a reference to the painter, which must stay active for as long as blocks are added.
    // The top given becomes the place of the first block.
    Doc(QPainter &p, int left, int width, int top) : m_p(p), m_left(left), m_width(width), m_y(top) {}

    // Bands are in picture coordinates. They must be registered before the blocks that could meet
    // them, and from top to bottom, because take() goes through the list once in the order given.
    void reserve(int top, int bottom) { m_reserved.append({top, bottom}); }
    // The next free line, which after the last block tells how far the text reached.
    int y() const { return m_y; }
    void space(int h) { m_y += h; }

    // Makes room for a block of height h; returns its top.
    int take(int h)
    {
        // A block that would touch a band moves below it as a whole, with 18 pixels of air; it is
        // not split. With a band from 1000 to 1100, a block of 50 at 980 would end at 1030 and so
        // starts at 1118. One ending exactly at 1000 stays where it is.
        for (const auto &r : m_reserved)
            if (m_y < r.second && m_y + h > r.first)
                m_y = r.second + 18;
        // The new position is stored before the caller draws, so a caller must ask for the full
        // height it will use, margins included.
        const int top = m_y;
        m_y += h;
        return top;
    }

    // Of the 58 pixels taken, 10 are space above. The tile fills the next 40, and the rule lies 48
    // below the tile's top, at the lower edge of the block.
    void heading(int number, const QString &text)
    {
        const int top = take(58) + 10;
        QPainter &p = m_p;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QRect tile(m_left, top, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(tile, 8, 8);
        p.setPen(Qt::white);
        p.setFont(sans(20, true));
        p.drawText(tile, Qt::AlignCenter, QString::number(number));
        p.setPen(kDeepBlue);
        p.setFont(sans(25, true));
        p.drawText(QRect(m_left + 54, top - 2, m_width - 54, 44), Qt::AlignVCenter | Qt::AlignLeft, text);
        p.setPen(QPen(QColor(0xc9, 0xda, 0xe7), 2));
        p.drawLine(m_left, top + 48, m_left + m_width, top + 48);
        p.restore();
        // Extra space under the rule. It is not tested against the bands here; the next take()
        // does that from the new position.
        m_y += 8;
    }

    // The 38 pixels taken are 6 of space above and 32 for the row of text, so the next block
    // begins right below it.
    void subheading(const QString &text)
    {
        const int top = take(38) + 6;
        m_p.save();
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(QColor(0xe0, 0x6c, 0x3c));
        m_p.drawRect(m_left, top + 6, 5, 20);
        m_p.setPen(kInk);
        m_p.setFont(sans(19, true));
        m_p.drawText(QRect(m_left + 14, top, m_width - 14, 32), Qt::AlignVCenter | Qt::AlignLeft, text);
        m_p.restore();
    }

    // Measures first, then takes the height, then draws. The measuring box is 100000 pixels tall,
    // so the width alone decides the line breaks. Font, width and wrapping flag must be the same
    // in both calls, or the drawn text could need more lines than were reserved.
    void para(const QString &text, int indent = 0)
    {
        const QFont f = sans(16);
        const QRect box(m_left + indent, 0, m_width - indent, 100000);
        const QRect need = QFontMetrics(f).boundingRect(box, Qt::TextWordWrap, text);
        const int top = take(need.height() + 12);
        m_p.save();
        m_p.setFont(f);
        m_p.setPen(kInk);
        // Draws at the place take() returned, which may be far below the previous block if a band
        // was in the way. The 4 extra pixels of height keep the last line from being cut; they
        // come out of the 12-pixel gap already taken.
        m_p.drawText(QRect(box.left(), top, box.width(), need.height() + 4), Qt::TextWordWrap, text);
        m_p.restore();
    }

    // Numbered steps, each in a small circle.
    void steps(const QStringList &items, int firstNumber = 1)
    {
        // The count runs across the whole list, while each item is placed by its own take(). A
        // list can therefore break around a reserved band between two items, and the numbers go on
        // unchanged.
        int n = firstNumber;
        for (const QString &s : items) {
            const QFont f = sans(16);
            const QRect box(m_left + 40, 0, m_width - 40, 100000);
            const QRect need = QFontMetrics(f).boundingRect(box, Qt::TextWordWrap, s);
            const int top = take(need.height() + 12);
            // The centre lies 12 pixels below the item's top, level with the first line of
            // 16-pixel text, so a long item keeps its number at the beginning. The text starts 40
            // pixels in, clear of the disc.
            badge(m_p, QPoint(m_left + 14, top + 12), n++);
            m_p.save();
            m_p.setFont(f);
            m_p.setPen(kInk);
            m_p.drawText(QRect(box.left(), top, box.width(), need.height() + 4), Qt::TextWordWrap, s);
            m_p.restore();
        }
    }

    // Works as steps() does, with a dot for the number, a smaller indent and 10 pixels between
    // items instead of 12.
    void bullets(const QStringList &items)
    {
        for (const QString &s : items) {
            const QFont f = sans(16);
            const QRect box(m_left + 26, 0, m_width - 26, 100000);
            const QRect need = QFontMetrics(f).boundingRect(box, Qt::TextWordWrap, s);
            const int top = take(need.height() + 10);
            m_p.save();
            m_p.setRenderHint(QPainter::Antialiasing);
            m_p.setPen(Qt::NoPen);
            m_p.setBrush(kBlue);
            m_p.drawEllipse(QPointF(m_left + 9, top + 12), 4, 4);
            m_p.setFont(f);
            m_p.setPen(kInk);
            m_p.drawText(QRect(box.left(), top, box.width(), need.height() + 4), Qt::TextWordWrap, s);
            m_p.restore();
        }
    }

    // A tinted box for hints and warnings.
    void note(const QString &title, const QString &text, const QColor &tint = QColor(0xfd, 0xf3, 0xe1),
              const QColor &edge = QColor(0xe0, 0x9a, 0x2b))
    {
        const QFont f = sans(15);
        const QRect box(m_left + 22, 0, m_width - 44, 100000);
        const QRect need = QFontMetrics(f).boundingRect(box, Qt::TextWordWrap, text);
        // The box holds the title row (26 pixels from 8), the text from 38 down, and 14 of margin
        // below it. Text 60 pixels high gives a box of 112, and take() is asked for 122, which
        // leaves 4 pixels above the box and 6 below.
        const int h = need.height() + 52;
        const int top = take(h + 10) + 4;
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing);
        m_p.setPen(QPen(edge, 1));
        m_p.setBrush(tint);
        m_p.drawRoundedRect(QRect(m_left, top, m_width, h), 6, 6);
        m_p.setPen(edge.darker(130));
        m_p.setFont(sans(16, true));
        m_p.drawText(QRect(m_left + 22, top + 8, m_width - 44, 26), Qt::AlignVCenter | Qt::AlignLeft, title);
        m_p.setPen(kInk);
        m_p.setFont(f);
        m_p.drawText(QRect(box.left(), top + 38, box.width(), need.height() + 4), Qt::TextWordWrap, text);
        m_p.restore();
    }

    // A picture block of the given height, centred; draw gets its rectangle.
    template <typename Draw> void figure(int w, int h, const QString &caption, Draw draw)
    {
        // The 44 pixels beyond the picture are 8 above it, 8 between picture and caption, 24 for
        // the caption and 4 below. Picture and caption are taken as one block, so a band cannot
        // separate them.
        const int top = take(h + 44) + 8;
        const QRect r(m_left + (m_width - w) / 2, top, w, h);
        // A drawer may leave pen, font or brush changed, as drawMainMock() does. That does no
        // harm, because the caption and the other blocks set what they use themselves.
        draw(m_p, r);
        m_p.save();
        m_p.setPen(QColor(0x6b, 0x7f, 0x8e));
        m_p.setFont(sans(14));
        m_p.drawText(QRect(m_left, top + h + 8, m_width, 24), Qt::AlignCenter, caption);
        m_p.restore();
    }

private:
    // The painter belongs to the caller.
    QPainter &m_p;
    int m_left, m_width, m_y;
    // Top and bottom of each band to keep clear, in the order they were registered.
    QList<QPair<int, int>> m_reserved;
};

// ------------------------------------------------------------ the mock windows

void drawLoginMock(QPainter &p, const QRect &r)
{
    // The badges follow the steps of the login section: user name, password, confirming, then the
    // two check boxes. That is why 4 stands above 3 in the picture.
    const QRect c = mockWindow(p, r, u("朗瑞专业婴幼儿体格生长发育测评软件"));
    QLinearGradient g(c.topLeft(), c.topRight());
    g.setColorAt(0, QColor(0x3c, 0x8f, 0xcf));
    g.setColorAt(1, QColor(0x2a, 0x6f, 0xa6));
    const QRect banner(c.left(), c.top(), c.width(), 62);
    p.fillRect(banner, g);
    glyphTile(p, QRect(banner.left() + 16, banner.top() + 11, 40, 40), u("育"), QColor(0x3a, 0x9a, 0x6c));
    p.setPen(Qt::white);
    p.setFont(sans(15, true));
    p.drawText(QRect(banner.left() + 68, banner.top() + 10, 320, 22), Qt::AlignLeft | Qt::AlignVCenter,
               u("朗瑞专业婴幼儿体格生长发育测评软件"));
    p.setFont(sans(12));
    p.drawText(QRect(banner.left() + 68, banner.top() + 33, 320, 18), Qt::AlignLeft | Qt::AlignVCenter,
               u("请输入用户名和密码登录"));
    // Rows are placed by moving y down after each one, and captions, fields and badges share the
    // same x offsets. A row put in between needs its own advance and shifts everything below it
    // except the footer, which hangs from the window's bottom.
    const int x = c.left() + 36;
    int y = banner.bottom() + 18;
    mockLabel(p, QRect(x, y, 80, 26), u("用户名："));
    mockEdit(p, QRect(x + 88, y, 230, 26), QStringLiteral("Admin"));
    badge(p, QPoint(x + 340, y + 13), 1);
    y += 38;
    mockLabel(p, QRect(x, y, 80, 26), u("密    码："));
    mockEdit(p, QRect(x + 88, y, 230, 26), QStringLiteral("123456"), true);
    badge(p, QPoint(x + 340, y + 13), 2);
    y += 40;
    mockCheck(p, QPoint(x + 90, y), u("记住密码"), true);
    mockCheck(p, QPoint(x + 190, y), u("自动登录"), false);
    badge(p, QPoint(x + 340, y + 7), 4);
    const QRect foot(c.left(), c.bottom() - 46, c.width(), 46);
    p.fillRect(foot, QColor(0xe9, 0xf1, 0xf7));
    mockButton(p, QRect(foot.right() - 196, foot.top() + 10, 84, 27), u("确定"));
    mockButton(p, QRect(foot.right() - 104, foot.top() + 10, 84, 27), u("取消"));
    badge(p, QPoint(foot.right() - 206, foot.top() + 23), 3);
}

void drawMainMock(QPainter &p, const QRect &r)
{
    // The window is split in three: a navigation column 128 wide, the picture beside it, and a
    // status bar below both. The column gives up 24 pixels of height for the bar.
    const QRect c = mockWindow(p, r, u("朗瑞专业婴幼儿体格生长发育测评软件"));
    const QRect nav(c.left(), c.top(), 128, c.height() - 24);
    p.fillRect(nav, QColor(0xee, 0xf4, 0xf9));
    p.setPen(QColor(0xc3, 0xd6, 0xe4));
    p.drawLine(nav.topRight(), nav.bottomRight());
    // Draws one group header. An open group is blue with white text, a closed one pale with blue
    // text. It changes the painter without restoring it, so the code after each call sets its own
    // pen and font.
    auto tab = [&](int y, const QString &t, bool open) {
        const QRect tr(nav.left() + 3, y, nav.width() - 6, 24);
        QLinearGradient g(tr.topLeft(), tr.bottomLeft());
        g.setColorAt(0, open ? QColor(0x4a, 0x98, 0xd3) : QColor(0xf7, 0xfb, 0xfe));
        g.setColorAt(1, open ? kBlue : QColor(0xd6, 0xe6, 0xf2));
        p.setPen(QColor(0xb8, 0xcf, 0xdf));
        p.setBrush(g);
        p.drawRoundedRect(tr, 3, 3);
        p.setPen(open ? Qt::white : kDeepBlue);
        p.setFont(sans(12, true));
        p.drawText(tr.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, t);
    };
    tab(nav.top() + 3, u("测评分析"), true);
    const struct
    {
        const char *glyph, *text;
        QRgb color;
    } items[] = {
        {"宝", "建立宝宝信息", 0x3a9a6c}, {"测", "开始测评分析", 0x2f7fbf}, {"说", "使用说明", 0x1f9aa6}};
    // The icons start below the open header, which ends 27 pixels down. Each takes 70 pixels: a
    // 36-pixel tile, a caption of 18 that begins 38 down, and the gap to the next tile.
    int y = nav.top() + 38;
    for (const auto &it : items) {
        glyphTile(p, QRect(nav.center().x() - 18, y, 36, 36), u(it.glyph), QColor(it.color));
        p.setPen(kInk);
        p.setFont(sans(12));
        p.drawText(QRect(nav.left(), y + 38, nav.width(), 18), Qt::AlignCenter, u(it.text));
        y += 70;
    }
    // The closed groups are placed from the bottom of the column, which leaves the space between
    // for the open group's icons.
    tab(nav.bottom() - 56, u("专业知识"), false);
    tab(nav.bottom() - 28, u("系统管理"), false);
    badge(p, QPoint(nav.right() - 6, nav.top() + 15), 1);

    // QRect::right() is the last column inside the rectangle, so the picture starts one further
    // on. Its width, the difference between the two right edges, then fills the window exactly.
    const QRect pic(nav.right() + 1, c.top(), c.right() - nav.right(), nav.height());
    QLinearGradient sky(pic.topLeft(), pic.bottomLeft());
    sky.setColorAt(0, QColor(0xf3, 0xf9, 0xff));
    sky.setColorAt(1, QColor(0xdc, 0xee, 0xf8));
    p.fillRect(pic, sky);
    // Only the lines and the band, as a backdrop. The inset leaves room above for the greeting.
    drawCurves(p, QRect(pic.left() + 150, pic.top() + 70, pic.width() - 190, pic.height() - 110), false,
               false);
    p.setPen(kMaroon);
    p.setFont(script(20));
    p.drawText(QRect(pic.left() + 18, pic.top() + 12, 300, 30), Qt::AlignLeft | Qt::AlignVCenter,
               u("祝 乐乐 健康成长！"));
    badge(p, QPoint(pic.left() + 220, pic.top() + 27), 2);

    // Starting 23 above the last row with a height of 24 makes the bar end exactly on that row.
    const QRect status(c.left(), c.bottom() - 23, c.width(), 24);
    p.fillRect(status, QColor(0xe3, 0xee, 0xf6));
    p.setPen(kInk);
    p.setFont(sans(12));
    p.drawText(status.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               u("  操作员：管理员            日期：2024-05-18            时间：09:30:15"));
    badge(p, QPoint(status.right() - 40, status.center().y()), 3);
}

void drawAssessmentMock(QPainter &p, const QRect &r)
{
    // Two rows of input, a row for BMI and buttons, and the result table below. The badges carry
    // the numbers of the steps in the assessment section, so 4 (the results) and 6 (the curve
    // buttons) sit in the table, while 5 belongs to the save and delete buttons above it.
    const QRect c = mockWindow(p, r, u("测评分析"));
    const int x = c.left() + 20;
    int y = c.top() + 16;
    mockLabel(p, QRect(x, y, 70, 26), u("宝宝姓名"));
    mockEdit(p, QRect(x + 78, y, 130, 26), u("王乐乐  ▾"));
    badge(p, QPoint(x + 222, y + 13), 1);
    mockLabel(p, QRect(x + 246, y, 40, 26), u("乳名"));
    mockLabel(p, QRect(x + 292, y, 60, 26), u("乐乐"), Qt::AlignLeft | Qt::AlignVCenter, kBlue);
    mockLabel(p, QRect(x + 350, y, 40, 26), u("性别"));
    mockLabel(p, QRect(x + 396, y, 30, 26), u("男"), Qt::AlignLeft | Qt::AlignVCenter, kBlue);
    mockLabel(p, QRect(x + 430, y, 40, 26), u("年龄"));
    mockLabel(p, QRect(x + 476, y, 150, 26), u("1岁2个月5天"), Qt::AlignLeft | Qt::AlignVCenter, kBlue);
    y += 40;
    mockLabel(p, QRect(x, y, 70, 26), u("访问日期"));
    mockEdit(p, QRect(x + 78, y, 130, 26), QStringLiteral("2024-05-18"));
    badge(p, QPoint(x + 222, y + 13), 2);
    mockLabel(p, QRect(x + 236, y, 100, 26), u("身长/身高(cm)"));
    mockEdit(p, QRect(x + 342, y, 80, 26), QStringLiteral("78.50"));
    mockLabel(p, QRect(x + 430, y, 66, 26), u("体重(kg)"));
    mockEdit(p, QRect(x + 502, y, 80, 26), QStringLiteral("10.20"));
    badge(p, QPoint(x + 596, y + 13), 3);
    y += 40;
    mockLabel(p, QRect(x + 236, y, 100, 26), u("BMI(Kg/㎡)"));
    // The sample figures agree with each other: 10.20 kg at 78.50 cm gives 10.20 / 0.785² = 16.55.
    // A change to length or weight needs a new BMI here.
    mockLabel(p, QRect(x + 342, y, 80, 26), QStringLiteral("16.55"), Qt::AlignLeft | Qt::AlignVCenter, kBlue);
    mockButton(p, QRect(x + 430, y, 70, 27), u("保存"));
    mockButton(p, QRect(x + 510, y, 70, 27), u("删除"));
    badge(p, QPoint(x + 596, y + 13), 5);
    y += 44;
    // The results.
    const QRect table(x, y, c.width() - 40, 150);
    p.save();
    p.setPen(QColor(0xb8, 0xcf, 0xdf));
    p.setBrush(Qt::white);
    p.drawRect(table);
    // Starts one pixel inside and is one narrower than the table, so the outline just drawn stays
    // visible on all sides.
    p.fillRect(QRect(table.left() + 1, table.top() + 1, table.width() - 1, 26), QColor(0xe3, 0xee, 0xf6));
    p.restore();
    // The header and the rows share these left edges, which keeps the columns in line. The last
    // one has no header, as it holds buttons.
    const int cols[] = {table.left() + 10, table.left() + 170, table.left() + 300, table.left() + 420};
    mockLabel(p, QRect(cols[1], table.top(), 120, 27), u("发育情况"), Qt::AlignLeft | Qt::AlignVCenter,
              kDeepBlue);
    mockLabel(p, QRect(cols[2], table.top(), 120, 27), u("偏差值"), Qt::AlignLeft | Qt::AlignVCenter,
              kDeepBlue);
    // The overall indicator is a verdict without a deviation, so its third cell is empty. With the
    // first row 30 pixels down and four rows of 30, the contents fill the table's 150 exactly; a
    // fifth row would need a taller table.
    const char *rows[][3] = {{"身长--年龄", "正常", "1.2"},
                             {"体重--年龄", "正常", "0.6"},
                             {"BMI--年龄", "正常", "-0.21"},
                             {"综合发育指标", "正常", ""}};
    int ry = table.top() + 30;
    for (const auto &row : rows) {
        mockLabel(p, QRect(cols[0], ry, 150, 28), u(row[0]), Qt::AlignLeft | Qt::AlignVCenter);
        mockLabel(p, QRect(cols[1], ry, 120, 28), u(row[1]), Qt::AlignLeft | Qt::AlignVCenter,
                  QColor(0x3a, 0x9a, 0x6c));
        mockLabel(p, QRect(cols[2], ry, 120, 28), u(row[2]), Qt::AlignLeft | Qt::AlignVCenter, kBlue);
        mockButton(p, QRect(cols[3], ry + 2, 110, 24), u("生长发育曲线"));
        ry += 30;
    }
    // Row one starts 30 down and its cells are 28 high, so 44 is its middle.
    badge(p, QPoint(cols[3] + 126, table.top() + 44), 6);
    badge(p, QPoint(cols[1] + 70, table.top() + 44), 4);
    mockButton(p, QRect(c.right() - 90, c.bottom() - 38, 70, 27), u("关闭"));
    mockButton(p, QRect(c.left() + 20, c.bottom() - 38, 76, 27), u("开串口"));
}

void drawChartMock(QPainter &p, const QRect &r)
{
    // An age tree on the left, the chart beside it and a strip of controls below. The badges mark
    // the three ways to change the view in the order of the steps that follow the figure: tree,
    // date range, buttons.
    const QRect c = mockWindow(p, r, u("测评分析曲线图"));
    const QRect tree(c.left(), c.top(), 112, c.height() - 60);
    p.fillRect(tree, Qt::white);
    p.setPen(QColor(0xc3, 0xd6, 0xe4));
    p.drawLine(tree.topRight(), tree.bottomRight());
    // The leading spaces are the tree's indentation: none for the root, two for a year, four for a
    // month. No other code draws the levels.
    const char *nodes[] = {"五年线",  "  第1年", "    第1月", "    第2月", "    第3月",
                           "  第2年", "  第3年", "  第4年",   "  第5年"};
    int y = tree.top() + 8;
    for (const char *n : nodes) {
        mockLabel(p, QRect(tree.left() + 8, y, 100, 20), u(n), Qt::AlignLeft | Qt::AlignVCenter);
        y += 22;
    }
    badge(p, QPoint(tree.right() - 14, tree.top() + 18), 1);
    // Of the 100 pixels taken off the width, 40 lie left of the plot and about 60 right of it,
    // where drawCurves() writes the line labels.
    const QRect plot(tree.right() + 40, c.top() + 16, c.right() - tree.right() - 100, c.height() - 100);
    drawCurves(p, plot, true, true);
    const QRect bottom(c.left(), c.bottom() - 58, c.width(), 58);
    p.fillRect(bottom, QColor(0xe9, 0xf1, 0xf7));
    mockLabel(p, QRect(bottom.left() + 10, bottom.top() + 16, 60, 26), u("日期范围"),
              Qt::AlignLeft | Qt::AlignVCenter);
    // The range matches the assessment figure: from 2023-03-13 to 2024-05-18 is 1 year, 2 months
    // and 5 days, the age shown there on the same visit date. A change to one figure's date calls
    // for the other to follow.
    mockEdit(p, QRect(bottom.left() + 74, bottom.top() + 16, 92, 26), QStringLiteral("2023-03-13"));
    mockEdit(p, QRect(bottom.left() + 174, bottom.top() + 16, 92, 26), QStringLiteral("2024-05-18"));
    mockButton(p, QRect(bottom.left() + 274, bottom.top() + 16, 50, 27), u("查看"));
    badge(p, QPoint(bottom.left() + 338, bottom.top() + 29), 2);
    const char *buttons[] = {"身长", "体重", "BMI", "综合", "报表"};
    int bx = bottom.left() + 360;
    for (const char *b : buttons) {
        mockButton(p, QRect(bx, bottom.top() + 16, 56, 27), u(b));
        // Buttons are 56 wide with gaps of 6. After the loop bx is where a sixth would begin, and
        // the badge uses that spot.
        bx += 62;
    }
    badge(p, QPoint(bx + 6, bottom.top() + 29), 3);
}

void drawBackupMock(QPainter &p, const QRect &r)
{
    // The badges follow the steps of the backup section: the path field, the browse button, then
    // the backup button. The first two sit on the upper edge of their controls, since the row
    // leaves no space beside them.
    const QRect c = mockWindow(p, r, u("数据库备份"));
    mockLabel(p, QRect(c.left() + 14, c.top() + 14, 74, 26), u("备份路径: "),
              Qt::AlignLeft | Qt::AlignVCenter);
    mockEdit(p, QRect(c.left() + 88, c.top() + 14, c.width() - 180, 26),
             QStringLiteral("/media/usb/ZIRiru-2024-05-18.mdb"));
    mockButton(p, QRect(c.right() - 82, c.top() + 14, 68, 27), u("浏览"));
    mockButton(p, QRect(c.right() - 160, c.top() + 52, 68, 27), u("备份"));
    mockButton(p, QRect(c.right() - 82, c.top() + 52, 68, 27), u("取消"));
    badge(p, QPoint(c.left() + 88, c.top() + 4), 1);
    badge(p, QPoint(c.right() - 48, c.top() + 4), 2);
    badge(p, QPoint(c.right() - 170, c.top() + 65), 3);
}

void drawPassWdMock(QPainter &p, const QRect &r)
{
    const QRect c = mockWindow(p, r, u("修改密码"));
    const char *labels[] = {"用户名：", "密    码：", "新密码：", "确认新密码："};
    const char *values[] = {"Admin", "123456", "654321", "654321"};
    int y = c.top() + 14;
    // Labels and values go together by index. Only the user name, at index 0, is shown in clear;
    // both entries of the new password have equal length and so show the same number of dots.
    for (int i = 0; i < 4; ++i) {
        mockLabel(p, QRect(c.left() + 10, y, 96, 26), u(labels[i]));
        mockEdit(p, QRect(c.left() + 114, y, c.width() - 150, 26), u(values[i]), i > 0);
        y += 34;
    }
    mockButton(p, QRect(c.right() - 178, y + 4, 76, 27), u("确定"));
    mockButton(p, QRect(c.right() - 92, y + 4, 76, 27), u("取消"));
}

// ------------------------------------------------------------------- CZSM.jpg

QImage instructions()
{
    // Paints the title band, then the flowing text, then the footer and the band of the middle
    // link. The page's links are used by position: 0 in the title, 1 in the middle, 2 in the
    // footer, so InfoLayout must supply at least three in that order.
    const InfoLayout::Page &page = InfoLayout::useInfor();
    QImage img(page.pictureSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int W = img.width();
    // Visible part of the picture: from -picturePos.x to the scroll box's width.
    const int left = 60, width = W - 120;

    // Title band, with the first link.
    QLinearGradient g(0, 0, W, 250);
    g.setColorAt(0, QColor(0x3c, 0x8f, 0xcf));
    g.setColorAt(1, QColor(0x23, 0x5f, 0x92));
    p.fillRect(QRect(0, 0, W, 250), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawEllipse(QPointF(W - 120, 40), 170, 170);
    p.drawEllipse(QPointF(W - 330, 230), 90, 90);
    glyphTile(p, QRect(left, 54, 84, 84), u("育"), QColor(0x3a, 0x9a, 0x6c));
    p.setPen(Qt::white);
    p.setFont(script(56));
    p.drawText(QRect(left + 110, 40, 600, 72), Qt::AlignLeft | Qt::AlignVCenter, u("操作说明"));
    p.setFont(sans(21));
    p.drawText(QRect(left + 112, 112, 700, 34), Qt::AlignLeft | Qt::AlignVCenter,
               u("朗瑞专业婴幼儿体格生长发育测评软件"));
    p.setFont(sans(15));
    p.setPen(QColor(0xd8, 0xea, 0xf7));
    p.drawText(QRect(left, 180, 560, 36), Qt::AlignLeft | Qt::AlignVCenter,
               u("从登录到打印测评报告，一步一步带您用好本软件。"));
    const QList<InfoLayout::Link> &links = page.links;
    // linkInPicture() gives the area in the picture's own coordinates. Since the page's clickable
    // areas come from the same layout, the text has to be drawn there and not simply where it
    // would look best.
    drawLink(p, page.linkInPicture(links[0]), u("官方网站："), Qt::white);

    // The text begins 40 pixels below the title band, which ends at 250.
    Doc d(p, left, width, 290);
    // The second link sits in a band of its own in the middle of the page.
    const QRect mid = page.linkInPicture(links[1]);
    // Keeps 30 pixels clear on either side of the link. The visible band painted later reaches
    // only 22 beyond it, so a block that ends right at the reserve still stands 8 pixels off the
    // band.
    d.reserve(mid.top() - 30, mid.bottom() + 30);
    const QRect foot = page.linkInPicture(links[2]);
    // Where the footer starts. Doc is not told of it, so text can run past this line; the check at
    // the end compares the two.
    const int footTop = foot.top() - 60;

    // Section numbers are written by hand, and the texts refer to them, for example to sections 7
    // and 8 from the assessment steps. Inserting or moving a section means correcting these
    // references too.
    d.heading(1, u("软件简介"));
    d.para(u(
        "本软件用于 0～5 岁婴幼儿的体格生长发育监测。操作员登记每个宝宝的资料（代号、姓名、乳名、生日、"
        "性别、是否母乳喂养），每次体检时录入身长（身高，单位厘米）和体重（单位千克），软件自动算出体重指数 "
        "BMI 和日龄，对照世界卫生组织（WHO）2006 年儿童生长标准，评价“身长—年龄”、“体重—年龄”和"
        "“BMI—年龄”三项指标，给出发育情况、偏差值和综合发育指标，并绘制生长发育曲线、打印测评报告。"));
    d.para(u("全部数据保存在程序所在文件夹中的数据库文件 ZIRiru.mdb 里；电子秤的串口设置保存在同一文件夹的 "
             "ZIRiru.ini 中。请不要移动或改名这两个文件。"));

    d.heading(2, u("安装与首次运行"));
    d.steps({u("把程序 ziriru 与数据库文件 ZIRiru.mdb 放在同一个文件夹中。程序只打开自己旁边的数据库，"
               "不会新建或修复它。"),
             u("第一次使用前，用建库工具 ziriru-setup 建立新的数据库。工具会建立内置管理员 Admin（权限为"
               "“系统管理员”），并为它生成一个六位密码，只显示这一次，请抄下来妥善保管。"),
             u("启动程序。若提示无法打开数据库，请检查 ZIRiru.mdb 是否在程序文件夹中、是否有读写权限。")});

    d.heading(3, u("登录系统"));
    // Each figure comes before its steps, as the numbers in the steps point back to the badges in
    // the picture. Figure numbers in the captions are also given by hand, in order down the page.
    d.figure(470, 290, u("图 1　登录窗口"), drawLoginMock);
    d.steps({u("在“用户名”中输入操作员代号。代号不区分大小写，admin 与 Admin 是同一个人。"),
             u("在“密    码”中输入密码。密码最多六位，同样不区分大小写；没有设置密码的操作员可以不填。"),
             u("单击“确定”（或在密码框中按回车，再按回车）。用户名为空时提示“用户名不能为空！”；"
               "用户名或密码不对时提示“您输入的用户名或密码错误！”。"),
             u("需要时勾选“记住密码”或“自动登录”，它们在本次单击“确定”登录成功后生效。")});
    d.bullets({u("记住密码：下次启动时自动填好上次登录的用户名和密码（密码只以加密形式保存，框中显示的是"
                 "占位符），单击“确定”即可进入。改动用户名或密码框后，需要重新输入密码。"),
               u("自动登录：下次启动时直接进入主界面，不再询问密码。勾选“自动登录”时会同时勾选“记住密码”。"),
               u("登录框总是显示最近一次通过“确定”登录的操作员。")});
    d.note(u("安全提示"), u("自动登录适合只有一个人使用的电脑。多人共用的电脑请不要勾选，离开时请单击"
                            "“退出系统”。"));

    d.heading(4, u("主界面"));
    d.figure(640, 360, u("图 2　主界面"), drawMainMock);
    d.steps({u("左侧是导航栏，分“测评分析”、“专业知识”、“系统管理”三组，单击组标题展开该组，单击图标打开"
               "对应的功能窗口。"),
             u("右侧显示问候语“祝 ×× 健康成长！”，×× 是被推荐到首页的宝宝的乳名（没有乳名时用姓名）；"
               "没有推荐宝宝时显示“祝 您的宝宝 健康成长！”。"),
             u("底部状态栏显示当前操作员的姓名、日期和时间，每秒刷新一次。")});
    d.bullets({u("“测评分析”：建立宝宝信息、开始测评分析、使用说明。"), u("“专业知识”：生长发育知识。"),
               u("“系统管理”：用户设置（只对“系统管理员”显示）、备份数据、修改密码、退出系统。"),
               u("单击窗口右上角的关闭按钮会回到登录窗口；要结束程序，请单击“退出系统”并在提示"
                 "“确定要退出系统吗？”时单击“确定”。")});

    d.heading(5, u("建立宝宝信息"));
    d.para(u("单击“建立宝宝信息”，打开“宝宝基本资料设置”窗口。“浏览”页以表格列出全部宝宝，单击列标题可"
             "按该列升序或降序排列；“编辑”页用来填写一个宝宝的资料。"));
    d.steps({u("单击“新增”，软件自动生成新的宝宝代号。"),
             u("填写宝宝姓名、宝宝乳名（各最多 20 个字），选择宝宝生日。"),
             u("选择“是否母乳喂养”、“性别”和“是否推荐到首页”。同一时间只有一个宝宝被推荐到首页，"
               "推荐新的宝宝时，原来的推荐会自动取消。"),
             u("单击“保存”。要改动资料，选中宝宝后单击“修改”；放弃改动单击“取消”。")});
    d.note(u("注意"), u("“删除”会同时删除这个宝宝的全部测评记录，且无法恢复，请先备份数据。“导出”把宝宝"
                        "名单写入一个新的电子表格。"));

    d.heading(6, u("开始测评分析"));
    d.figure(700, 380, u("图 3　测评分析窗口"), drawAssessmentMock);
    d.steps({u("在“宝宝姓名”中选择宝宝。打开窗口时自动选中推荐到首页的宝宝，并显示乳名、性别和年龄。"),
             u("设置“访问日期”，默认为今天。年龄按生日到访问日期的天数计算。"),
             u("输入“身长/身高(cm)”和“体重(kg)”，也可以使用电子秤读入体重（见第 7 节）。"),
             u("每改动一次数值，软件立即显示 BMI、三项指标的发育情况和偏差值，以及综合发育指标。"),
             u("单击“保存”保存本次测评。同一宝宝同一天只保存一条记录，再次保存会替换当天的记录；"
               "“删除”删除当天的记录。"),
             u("单击结果右侧的“生长发育曲线”查看曲线（见第 8 节）。")});
    // These categories appear again in the table of knowledge(), along with the rule that a tall
    // child still counts as normal. A change to a term or a limit has to be made in both pictures.
    d.subheading(u("怎样读结果"));
    d.bullets({u("身长：在 -2SD 与 +2SD 之间为“正常”；高于 +2SD 为“高大”，高于 +3SD 为“非常高大”；"
                 "低于 -2SD 为“矮小”，低于 -3SD 为“严重矮小”。"),
               u("体重：依次为“严重超重”、“体重过重”、“正常”、“体重不足”、“严重体重不足”。"),
               u("BMI：依次为“肥胖”、“超重”、“正常”、“消瘦”、“严重消瘦”。"),
               u("偏差值：在正常范围内时是测量值与中位数之差；超出正常范围时是与最近的 ±2SD 界线之差，"
                 "高于为正、低于为负。"),
               u("综合发育指标：三项都正常时为“正常”，否则为“异常”。身长偏高（“高大”、“非常高大”）"
                 "也算正常，体重和 BMI 偏高则不算。")});

    d.heading(7, u("使用电子秤"));
    d.para(u("电子婴儿秤通过串口（或 USB 转串口线）接到电脑上。第一次使用前，请系统管理员在“用户设置”窗口的"
             "“串口设置”页中填写串口号（例如 /dev/ttyUSB0）、波特率和读取超时间隔，单击“保存设置”。"
             "勾选“自动打开”后，每次打开测评分析窗口都会自动打开串口。"));
    d.steps({u("在测评分析窗口单击“开串口”，按钮变为“关串口”。"),
             u("把宝宝放在秤上，秤发送的读数会自动填入“体重(kg)”并立即评价。"),
             u("测量完毕单击“关串口”。关闭测评窗口时串口也会关闭。")});

    d.heading(8, u("生长发育曲线与测评报告"));
    d.figure(720, 360, u("图 4　测评分析曲线图"), drawChartMock);
    d.steps({u("左侧年龄树：选择“五年线”看 0～5 岁全程，选择某一年或某一月看局部。"),
             u("“自定义日期”：选择开始和结束日期后单击“查看”。"),
             u("下方按钮切换身长、体重、BMI 曲线和综合发育指标视图；“导出”把当前曲线保存为 BMP 图片；"
               "综合发育指标视图中单击“报表”预览并打印测评报告。")});
    d.para(u("曲线图上，彩色细线是标准曲线（中位数、±2SD、±3SD），绿色区域是正常范围，蓝色折线是宝宝历次"
             "保存的测量值。连续几次测量都沿着同一条线走，说明生长平稳；明显向上或向下穿过曲线，"
             "应请医生查看。"));

    d.heading(9, u("用户设置（系统管理员）"));
    d.para(u("只有权限为“系统管理员”的操作员能看到“用户设置”。窗口中有两页："));
    d.bullets({u("用户设置：新增、修改、删除操作员。每个操作员有用户代号、用户姓名、用户密码（最多六位）和"
                 "用户权限（“一般用户”或“系统管理员”）。密码只以加密形式保存，列表中不显示。"),
               u("串口设置：电子秤的串口号、波特率、读取超时间隔和“自动打开”，见第 7 节。")});

    d.heading(10, u("备份数据"));
    d.figure(460, 150, u("图 5　数据库备份"), drawBackupMock);
    d.steps({u("在“备份路径”中输入备份文件的完整路径和文件名，例如 /media/usb/ZIRiru-2024-05-18.mdb；"),
             u("或单击“浏览”，在对话框中选择文件夹并输入文件名；"),
             u("单击“备份”。备份期间数据库暂时关闭，完成后提示“数据备份完成！”。")});
    d.bullets(
        {u("路径为空时提示“请选择备份路径！”。路径前后的空格会被忽略，不会自动添加扩展名。"),
         u("同名的备份文件会被直接替换；备份先写入临时文件，全部写完才替换，中途出错不会损坏原来的备份。"),
         u("不能把数据库备份到它自己身上。路径错误、没有写权限或磁盘已满时提示"
           "“备份作业出错，请检查您的路径及文件名是否输入正确！”。"),
         u("恢复数据：退出程序，把备份文件复制到程序文件夹，改名为 ZIRiru.mdb，再启动程序。")});
    // Advice gets a green box. Warnings keep the default amber one.
    d.note(u("建议"), u("每周至少备份一次，并把备份保存在另一块磁盘或 U 盘上。"), QColor(0xe8, 0xf5, 0xec),
           QColor(0x3a, 0x9a, 0x6c));

    d.heading(11, u("修改密码"));
    d.figure(360, 230, u("图 6　修改密码"), drawPassWdMock);
    d.steps({u("输入要修改的账户的用户名和它的原密码（原密码为空的账户可以不填）。"),
             u("输入两次新密码，最多六位，两次必须完全相同（区分大小写）。"),
             u("单击“确定”，提示“密码修改成功！”后窗口关闭。新密码留空表示该账户以后不需要密码。")});
    d.bullets({u("用户名为空：“用户名不能为空！”；用户名或原密码不对：“您输入的用户名或密码错误！”；"),
               u("两次新密码不一致：“您输入的新密码与确认新密码不一致！”；写入失败：“操作出现错误！”。")});

    d.heading(12, u("常见问题"));
    d.subheading(u("忘记了密码怎么办？"));
    // The indent of 20 sets the answers in from the questions, which are subheadings at the left
    // edge.
    d.para(u("请系统管理员在“用户设置”中为您重新设置密码。管理员自己忘记密码时，请联系技术支持。"), 20);
    d.subheading(u("为什么综合发育指标是“异常”？"));
    d.para(u("只要体重或 BMI 不在正常范围、或身长低于 -2SD，综合发育指标就是“异常”。请核对测量值是否"
             "录入正确，并结合曲线走势由医生判断。"),
           20);
    d.subheading(u("超过 5 岁的宝宝能评价吗？"));
    d.para(u("生长标准覆盖 0～5 岁。超出这个范围的年龄没有对应的标准值，评价结果没有参考意义。"), 20);
    d.subheading(u("电子秤没有读数？"));
    d.para(u("请确认秤已开机并与电脑连接，串口号、波特率与秤的说明书一致，并已单击“开串口”。"), 20);

    d.heading(13, u("名词解释"));
    d.bullets({u("日龄：从出生当天（记为第 0 天）到访问日期的整天数，软件按日龄查找当天的标准值。"),
               u("中位数：同性别、同日龄健康儿童测量值的中间值，一半儿童高于它，一半低于它。"),
               u("标准差（SD）：描述测量值分散程度的单位；-2SD 到 +2SD 之间约包含 95% 的健康儿童。"),
               u("BMI（体重指数）：体重(kg) ÷ 身长(m)²，显示两位小数。"),
               u("首页推荐：被推荐的宝宝出现在主界面的问候语中，也是测评分析窗口默认选中的宝宝。")});
    d.note(u("测量的好习惯"),
           u("每次尽量在相同的时间、相同的条件下测量，使用同一台量床和电子秤，并定期校准。"
             "测量后当场录入并保存，避免事后补录出错。"),
           QColor(0xe8, 0xf5, 0xec), QColor(0x3a, 0x9a, 0x6c));

    // Taken after the last block, for the check at the end of the function.
    const int contentEnd = d.y();

    // The last link, in the footer band.
    QLinearGradient fg(0, footTop, 0, img.height());
    fg.setColorAt(0, QColor(0x2a, 0x6f, 0xa6));
    fg.setColorAt(1, QColor(0x1d, 0x4f, 0x78));
    // Runs from footTop to the lower edge of the picture over the full width. It is painted after
    // the text, so text that reached too far down disappears under it.
    p.fillRect(QRect(0, footTop, W, img.height() - footTop), fg);
    p.setPen(Qt::white);
    p.setFont(sans(18, true));
    p.drawText(QRect(left, foot.top() - 6, 560, 32), Qt::AlignLeft | Qt::AlignVCenter,
               u("朗瑞专业婴幼儿体格生长发育测评软件"));
    p.setFont(sans(14));
    p.setPen(QColor(0xd8, 0xea, 0xf7));
    p.drawText(QRect(left, foot.top() + 30, 600, 26), Qt::AlignLeft | Qt::AlignVCenter,
               u("软件更新、培训资料与技术支持请访问我们的网站。"));
    drawLink(p, foot, u("技术支持："), Qt::white);

    // The band of the middle link.
    const QRect band(0, mid.top() - 22, W, mid.height() + 44);
    p.fillRect(band, kPale);
    p.setPen(QColor(0xc9, 0xda, 0xe7));
    p.drawLine(band.topLeft(), band.topRight());
    p.drawLine(band.bottomLeft(), band.bottomRight());
    drawLink(p, mid, u("在线帮助："), kBlue);
    p.setPen(QColor(0x6b, 0x7f, 0x8e));
    p.setFont(sans(15));
    // The remark fills the rest of the row beside the link: it starts 30 pixels after the link and
    // ends 60 before the picture's edge, in line with the right margin of the text.
    p.drawText(QRect(mid.right() + 30, mid.top() - 4, W - mid.right() - 90, mid.height() + 8),
               Qt::AlignVCenter | Qt::AlignLeft, u("本说明的最新版本和常见问题解答都在网站上。"));

    // Ends painting before the image is returned, since a QImage should not be handed on while a
    // painter is still active on it.
    p.end();
    // Text length depends on the installed font, so the fit is checked at run time. The message
    // gives the overrun in pixels; the picture is returned all the same and the exit status does
    // not change.
    if (contentEnd > footTop)
        std::fprintf(stderr, "CZSM.jpg: the text runs %d pixels into the footer\n", contentEnd - footTop);
    return img;
}

// ------------------------------------------------------------------ SZFYZS.jpg

QImage knowledge()
{
    // Unlike the instructions, this page is not laid out by Doc. Two columns each keep their own
    // y, and title() and text() return the position for the next item in the same column.
    const InfoLayout::Page &page = InfoLayout::proffInfor();
    QImage img(page.pictureSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The page shows the picture from x = 40 on.
    const int x0 = -page.picturePos.x(), W = InfoLayout::kScrollBox.width();
    const int left = x0 + 36;

    QLinearGradient g(0, 0, img.width(), 250);
    g.setColorAt(0, QColor(0x4f, 0xb0, 0x82));
    g.setColorAt(1, QColor(0x2b, 0x7f, 0x8f));
    p.fillRect(QRect(0, 0, img.width(), 240), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 24));
    p.drawEllipse(QPointF(x0 + W - 90, 30), 160, 160);
    glyphTile(p, QRect(left, 46, 80, 80), u("知"), QColor(0xd9, 0x8a, 0x2b));
    p.setPen(Qt::white);
    p.setFont(script(52));
    p.drawText(QRect(left + 104, 36, 600, 68), Qt::AlignLeft | Qt::AlignVCenter, u("生长发育知识"));
    p.setFont(sans(19));
    p.drawText(QRect(left + 106, 104, 700, 30), Qt::AlignLeft | Qt::AlignVCenter,
               u("读懂生长曲线，科学评价宝宝的体格发育"));
    p.setFont(sans(15));
    p.setPen(QColor(0xe2, 0xf4, 0xec));
    p.drawText(QRect(left, 168, 560, 60), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
               u("本软件采用世界卫生组织（WHO）2006 年儿童生长标准，\n按性别和日龄逐日评价 0～5 岁婴幼儿。"));
    drawLink(p, page.linkInPicture(page.links[0]), u("更多育儿知识："), Qt::white);

    // Margins of 36 on both sides and a gutter of 40 come off before halving. A visible width of
    // 1000 gives columns of 444; the right one starts 484 after the left and ends 36 before the
    // edge.
    const int colW = (W - 36 * 2 - 40) / 2;
    const int leftCol = left, rightCol = left + colW + 40;

    auto title = [&](int x, int y, const QString &t) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe0, 0x6c, 0x3c));
        p.drawRect(x, y + 6, 5, 20);
        p.setPen(kInk);
        p.setFont(sans(19, true));
        p.drawText(QRect(x + 14, y, colW, 32), Qt::AlignVCenter | Qt::AlignLeft, t);
        return y + 40;
    };
    auto text = [&](int x, int y, const QString &t, int px = 15) {
        const QFont f = sans(px);
        // Measured at the column's width with the same flag as the drawing below, so the returned
        // y really lies under the last line.
        const QRect need = QFontMetrics(f).boundingRect(QRect(x, y, colW, 10000), Qt::TextWordWrap, t);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRect(x, y, colW, need.height() + 4), Qt::TextWordWrap, t);
        return y + need.height() + 10;
    };

    // Left column: the standard and its lines, with a small chart.
    int y = title(leftCol, 266, u("什么是生长标准"));
    y = text(leftCol, y,
             u("生长标准来自对多个国家健康、母乳喂养、生活环境良好的儿童的长期测量，描述的是儿童“应该”怎样"
               "生长。每个性别、每一天的年龄都有一组标准值：中位数以及 ±2、±3 个标准差（SD）的界线。"));
    y = title(leftCol, y + 4, u("SD 曲线的含义"));
    // The 60 pixels kept free hold the line labels that drawCurves() writes beside the plot, which
    // would otherwise run into the gutter and the other column.
    drawCurves(p, QRect(leftCol, y, colW - 60, 200), true, true);
    y += 210;
    p.setPen(QColor(0x6b, 0x7f, 0x8e));
    p.setFont(sans(13));
    p.drawText(QRect(leftCol, y, colW, 20), Qt::AlignLeft,
               u("男童身长—年龄（0～24 月）示意，蓝线为一个宝宝的测量值"));
    y += 30;
    y = text(leftCol, y,
             u("约 95% 的健康儿童位于 -2SD 与 +2SD 之间（绿色区域），视为正常范围；低于 -2SD 或高于 +2SD "
               "需要关注，越过 ±3SD 则偏离更明显。看曲线时更要看走势：沿着同一条线平稳上升最好，"
               "短期内明显上穿或下穿曲线，应请医生查找原因。"));

    // Right column: the categories and how to measure.
    int ry = title(rightCol, 266, u("评价分类"));
    // Headings, row cells and the widths below belong together by column. Adding a column means
    // changing all three and the loop limits; the widths add up to 438, which has to fit in colW.
    const char *head[] = {"", "低于 -3SD", "-3～-2SD", "正常范围", "+2～+3SD", "高于 +3SD"};
    const char *rows[][6] = {{"身长", "严重矮小", "矮小", "正常", "高大", "非常高大"},
                             {"体重", "严重体重不足", "体重不足", "正常", "体重过重", "严重超重"},
                             {"BMI", "严重消瘦", "消瘦", "正常", "超重", "肥胖"}};
    const int cw[] = {52, 86, 74, 70, 74, 82};
    int tx = rightCol;
    p.setFont(sans(12, true));
    p.fillRect(QRect(rightCol, ry, colW, 26), QColor(0xe3, 0xee, 0xf6));
    for (int i = 0; i < 6; ++i) {
        p.setPen(kDeepBlue);
        p.drawText(QRect(tx, ry, cw[i], 26), Qt::AlignCenter, u(head[i]));
        tx += cw[i];
    }
    ry += 26;
    for (int r = 0; r < 3; ++r) {
        const auto &row = rows[r];
        tx = rightCol;
        for (int i = 0; i < 6; ++i) {
            // A tall child counts as normal; heavy ones do not.
            const bool normal = i == 3 || (i >= 4 && r == 0);
            // The row name comes first, in ink. Of the length row, "高大" is green, while "超重" in
            // the same column of the BMI row is red; everything below the normal range is red in
            // all three rows.
            p.setPen(i == 0 ? kInk : (normal ? QColor(0x2e, 0x8a, 0x5c) : QColor(0xb8, 0x4a, 0x3a)));
            p.setFont(sans(12, i == 0));
            p.drawText(QRect(tx, ry, cw[i], 28), Qt::AlignCenter, u(row[i]));
            tx += cw[i];
        }
        // Set again for each row, because the cells above leave their own text colour in the pen.
        p.setPen(QColor(0xe2, 0xea, 0xf0));
        p.drawLine(rightCol, ry + 28, rightCol + colW, ry + 28);
        ry += 28;
    }
    ry += 8;
    ry = text(rightCol, ry,
              u("综合发育指标：身长不低于 -2SD，体重和 BMI 都在正常范围时为“正常”，否则为“异常”。"
                "BMI = 体重(kg) ÷ 身长(m)²。"),
              14);
    ry = title(rightCol, ry + 4, u("怎样测量身长"));
    ry = text(rightCol, ry,
              u("2 岁以下测卧位身长：宝宝仰卧在量床上，头顶贴紧头板，双眼直视上方；一人扶正头部，另一人按直"
                "双膝，使足板贴紧双脚跟，读数精确到 0.1 厘米。2 岁以上可测立位身高，脱鞋，脚跟、臀部、"
                "肩胛贴紧立柱。"),
              14);
    ry = title(rightCol, ry + 4, u("怎样测量体重"));
    ry = text(rightCol, ry,
              u("最好在清晨空腹、排便后测量。脱去外衣、鞋袜和尿布，电子秤放平并回零；宝宝安静时读数，"
                "精确到 0.01 千克。每次尽量在相同条件下测量，便于前后比较。"),
              14);

    // The lower part starts under whichever column ended further down, so a longer text on either
    // side pushes it down without an overlap.
    const int bottom = std::max(y, ry) + 12;
    p.fillRect(QRect(0, bottom, img.width(), img.height() - bottom), kPale);
    // The check-up timeline: four times in the first year, twice in the
    // second and third, then once a year.
    int ty = title(leftCol, bottom + 14, u("建议的体检时间"));
    // x1 is 56 pixels from the left edge of the visible part (36 of margin and 20 more), and x2 is
    // 56 from its right edge. The inset leaves room for the labels centred on the first and last
    // marks.
    const int lineY = ty + 26, x1 = leftCol + 20, x2 = x0 + W - 56;
    p.setPen(QPen(QColor(0x9b, 0xb7, 0xcb), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(x1, lineY, x2, lineY);
    // Ages in months, on a scale that ends at 60. The last mark has to stay at 60 or below, or it
    // would fall beyond the line.
    const int marks[] = {0, 3, 6, 8, 12, 18, 24, 30, 36, 48, 60};
    for (int m : marks) {
        // The position is in proportion to the age: on a line of 900 pixels month 12 lies at 180,
        // and months 6 and 8 are only 30 apart, so labels must stay short.
        const int x = x1 + (x2 - x1) * m / 60;
        p.setPen(QPen(Qt::white, 2));
        // Birth is the starting point and not one of the check-ups, so it is grey like the line.
        p.setBrush(m == 0 ? QColor(0x9b, 0xb7, 0xcb) : QColor(0x3a, 0x9a, 0x6c));
        p.drawEllipse(QPointF(x, lineY), 7, 7);
        p.setPen(kInk);
        p.setFont(sans(13));
        // Whole years are given in years and the rest in months: 24 becomes "2岁", 18 stays "18月",
        // and 0 is birth. Zero must be tested first, as it is a multiple of 12 too.
        const QString label = m == 0        ? u("出生")
                              : m % 12 == 0 ? QString::number(m / 12) + u("岁")
                                            : QString::number(m) + u("月");
        p.drawText(QRect(x - 30, lineY + 10, 60, 20), Qt::AlignCenter, label);
    }
    p.setPen(QColor(0x6b, 0x7f, 0x8e));
    p.setFont(sans(14));
    p.drawText(QRect(left, img.height() - 44, W - 72, 30), Qt::AlignVCenter | Qt::AlignLeft,
               u("评价结果仅供参考，不能代替医生的诊断；发现异常请咨询儿科或儿童保健医生。"));
    p.end();
    // The start of the lower part is compared with a limit 24 pixels above the picture's edge. As
    // with the instructions, this only warns; the picture is still returned.
    if (bottom > img.height() - 24)
        std::fprintf(stderr, "SZFYZS.jpg: the text runs %d pixels too low\n", bottom - img.height() + 24);
    return img;
}

// -------------------------------------------------------------------- Main.jpg

QImage mainPicture()
{
    // Has a size of its own and takes nothing from InfoLayout. The scene is painted from back to
    // front, each layer over the last: sky, sun, hills, growth lines, visits, lettering.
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
    // The glow fades to full transparency at 230 pixels, which is also the radius of the ellipse,
    // so no edge shows against the sky. The solid disc is painted over its middle.
    sun.setColorAt(0, QColor(0xff, 0xe6, 0xa8, 230));
    sun.setColorAt(1, QColor(0xff, 0xe6, 0xa8, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(1160, 190), 230, 230);
    p.setBrush(QColor(0xff, 0xd9, 0x7a));
    p.drawEllipse(QPointF(1160, 190), 70, 70);

    // Hills.
    auto hill = [&](double base, double amp, double phase, const QColor &c) {
        // The outline starts in the lower left corner, follows a sine wave across and comes down
        // in the lower right corner. One wave is 2π × 260, about 1634 pixels, longer than the
        // picture is wide, so each hill shows less than a full wave. The width is a multiple of
        // the 10-pixel step, so the crest reaches the right edge.
        QPainterPath path;
        path.moveTo(0, img.height());
        for (int x = 0; x <= img.width(); x += 10)
            path.lineTo(x, base - amp * std::sin(x / 260.0 + phase));
        path.lineTo(img.width(), img.height());
        p.fillPath(path, c);
    };
    // From the farthest to the nearest: each next hill has a lower crest line and a darker green,
    // and covers the foot of the one behind it. The different phases keep the crests from running
    // parallel.
    hill(870, 34, 0.3, QColor(0xb9, 0xe0, 0xc6));
    hill(925, 26, 2.1, QColor(0x8f, 0xcf, 0xa6));
    hill(975, 18, 4.0, QColor(0x6f, 0xbb, 0x8d));

    // Growth bands rising from the left.
    const double lo = 40, hi = 110, months = 24;
    // Month 0 lies at x = 180 and month 24 at x = 1280. The value range is 40 to 110 here,
    // slightly wider than in drawCurves(), so a length sits a little lower in the plot: 75 cm
    // falls exactly in the middle, at y = 560.
    const QRectF plot(180, 300, 1100, 520);
    auto pt = [&](double m, double v) {
        return QPointF(plot.left() + plot.width() * m / months,
                       plot.bottom() - plot.height() * (v - lo) / (hi - lo));
    };
    // Matched by index with the colours below: the outer lines red, the 2 SD lines amber, the
    // median green.
    const double sds[] = {3, 2, 0, -2, -3};
    const QColor colors[] = {QColor(0xf2, 0xa7, 0x9b), QColor(0xf6, 0xc8, 0x7a), QColor(0x7c, 0xc5, 0x8f),
                             QColor(0xf6, 0xc8, 0x7a), QColor(0xf2, 0xa7, 0x9b)};
    QPainterPath band;
    // The same closed loop as in drawCurves(), out along +2 SD and back along -2 SD. The finer
    // step of 0.2 months is about 9 pixels here, which keeps the larger curve smooth.
    band.moveTo(pt(0, lengthAt(0, 2)));
    for (double m = 0; m <= months; m += 0.2)
        band.lineTo(pt(m, lengthAt(m, 2)));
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
        // No fill, because the lines are open paths. The brush stays empty after the loop, and the
        // visits' track drawn next relies on that.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    // A baby's visits along the median.
    const double visits[][2] = {{0, -0.3}, {2, 0},    {4, 0.2},  {6, 0.1},
                                {9, 0.3},  {12, 0.4}, {15, 0.3}, {18, 0.5}};
    QPainterPath track;
    // The limit is the number of visits above and must follow it if one is added or removed. As in
    // drawCurves(), the second value is a distance from the median in SD.
    for (int i = 0; i < 8; ++i) {
        const QPointF q = pt(visits[i][0], lengthAt(visits[i][0], visits[i][1]));
        i == 0 ? track.moveTo(q) : track.lineTo(q);
    }
    p.setPen(QPen(QColor(0x2f, 0x7f, 0xbf), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(track);
    // Filled discs over the finished track hide the line inside each marker.
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x2f, 0x7f, 0xbf), 3));
    for (const auto &v : visits)
        p.drawEllipse(pt(v[0], lengthAt(v[0], v[1])), 8, 8);

    // Title block, right of the greeting.
    p.setPen(QColor(0x1f, 0x5f, 0x8b));
    // The lettering comes last and starts at x = 560, which leaves the upper left of the picture
    // to the greeting.
    p.setFont(script(76));
    p.drawText(QRect(560, 80, 560, 110), Qt::AlignLeft | Qt::AlignVCenter, u("健康成长"));
    p.setFont(sans(26));
    p.setPen(QColor(0x3b, 0x5a, 0x70));
    p.drawText(QRect(566, 190, 700, 44), Qt::AlignLeft | Qt::AlignVCenter, u("婴幼儿体格生长发育监测与评价"));
    p.setFont(sans(18));
    p.setPen(QColor(0x5b, 0x74, 0x86));
    p.drawText(QRect(566, 238, 760, 34), Qt::AlignLeft | Qt::AlignVCenter,
               u("身长 · 体重 · BMI　　WHO 儿童生长标准　　0～5 岁"));
    p.end();
    return img;
}

// The format is given outright and does not depend on the file's extension. False makes main()
// stop with exit status 1.
bool save(const QImage &img, const QString &path)
{
    if (!img.save(path, "JPG", 90)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform has to be chosen before this object exists, and fonts can be used only after
    // it. Offscreen is the default, so the tool runs without a display; a value already set in the
    // environment is kept. Qt also takes its own options out of argc and argv here, so the
    // arguments are counted afterwards.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen-artwork OUTPUT_FOLDER\n");
        return 2;
    }
    // Each choice serves as a candidate for the next, sans for serif and serif for script, so
    // these three lines must keep their order and come before the first picture.
    g_fonts.sans = pickFamily({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    g_fonts.serif = pickFamily({QStringLiteral("Noto Serif CJK SC"), g_fonts.sans});
    g_fonts.script = pickFamily({QStringLiteral("AR PL UKai CN"), g_fonts.serif});
    // Without a Chinese font the run goes on and the pictures are still written; this message is
    // the only sign of it.
    if (g_fonts.sans.isEmpty())
        std::fprintf(stderr, "gen-artwork: no CJK font installed (fonts-noto-cjk); the text will not show\n");

    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The result is not looked at here. If the folder cannot be made, the first save() fails and
    // names the path.
    QDir().mkpath(out.path());
    // Each picture is painted only when its turn comes, and the first one that cannot be written
    // ends the chain: if CZSM.jpg fails, the other two are neither painted nor saved. Files
    // written before that stay.
    const bool ok = save(instructions(), out.filePath(QStringLiteral("CZSM.jpg"))) &&
                    save(knowledge(), out.filePath(QStringLiteral("SZFYZS.jpg"))) &&
                    save(mainPicture(), out.filePath(QStringLiteral("Main.jpg")));
    return ok ? 0 : 1;
}
