/*
 * Composes two page pictures from the named parts of HTML documents, giving each part a region
 * that leaves the page's link areas free. Both public functions go through the same stages: check
 * the part names, take the link areas from InfoLayout, load the parts at the widths those areas
 * leave, fit them into their rows, and only then paint. `out` is written after the drawing is
 * finished, so a failure leaves it as it was, with the reason in *error.
 */
#include "tools/artwork/infopictures.h"

#include "app/ui/look.h"
#include "shell/infolayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegion>

namespace Artwork {

namespace {
const QColor kInk(0x2b, 0x3a, 0x46);
const QColor kPale(0xee, 0xf5, 0xfb);
const QColor kRule(0xc9, 0xda, 0xe7);
const QColor kMarker(0xe0, 0x6c, 0x3c);

QString sansFamily()
{
    return Look::familyFor(QStringLiteral("微软雅黑"));
}

QString scriptFamily()
{
    return Look::familyFor(QStringLiteral("楷体"));
}

// What every part shares; `extra` adds the part's own rules.
QString styleSheet(const QString &extra)
{
    // `extra` is joined on after arg() has run, so a percent sign in it is left alone. Coming
    // last, its rules win over shared ones with the same selector. Sizes for h1 to h3 are not set
    // here; they come from PartStyle::headingPixels.
    return QStringLiteral("p { margin-top: 0px; margin-bottom: 8px; }"
                          "p.figure { margin-top: 6px; margin-bottom: 6px; }"
                          "li { margin-bottom: 4px; }"
                          "ol, ul { margin-top: 0px; margin-bottom: 10px; }"
                          "h1 { font-family: \"%1\"; font-weight: normal; margin: 0px; }"
                          "h2 { color: #1f5f8b; margin-top: 28px; margin-bottom: 18px; }"
                          "h3 { color: #2b3a46; margin-top: 14px; margin-bottom: 8px; margin-left: 14px; }"
                          "p.caption { font-size: 14px; color: #6b7f8e; margin-bottom: 16px; }"
                          "table.note { margin-top: 4px; margin-bottom: 14px; }"
                          "table.note p { font-size: 15px; margin-bottom: 4px; }"
                          "table.note p.title { font-size: 16px; font-weight: bold; color: #a8671a; }"
                          "table.tip { margin-top: 4px; margin-bottom: 14px; }"
                          "table.tip p { font-size: 15px; margin-bottom: 4px; }"
                          "table.tip p.title { font-size: 16px; font-weight: bold; color: #2b7a50; }")
               .arg(scriptFamily()) +
           extra;
}

const InfoLayout::Link *findLink(const InfoLayout::Page &page, const QString &name)
{
    for (const InfoLayout::Link &l : page.links)
        if (QString::fromLatin1(l.name) == name)
            return &l;
    return nullptr;
}

// The link areas this drawing of the page leaves free for the page's links, in
// picture coordinates.
bool linkAreas(const InfoLayout::Page &page, const QStringList &names, QList<QRect> *areas, QString *error)
{
    // Areas are appended in the order of `names`, which is what lets the callers pick them by
    // index.
    for (const QString &n : names) {
        const InfoLayout::Link *l = findLink(page, n);
        if (!l) {
            *error = QStringLiteral("%1 has no link area %2").arg(QString::fromUtf8(page.pictureFile), n);
            return false;
        }
        areas->append(page.linkInPicture(*l));
    }
    return true;
}

PartStyle partStyle(const QString &extraStyle, const QMap<int, int> &headingPixels)
{
    return {styleSheet(extraStyle), sansFamily(), 15, headingPixels};
}

// Puts file and part in front of the message, so that `unknown figure "x"` says where it came
// from. The three-argument arg() substitutes in one pass, so a %1 inside a name or message stays
// as it is.
bool loadPart(DocumentPart &part, const HtmlParts &doc, const QString &name, const PartStyle &style,
              int width, const FigureSource &figures, QString *error)
{
    if (part.load(doc.html(name), style, width, figures, error))
        return true;
    *error = QStringLiteral("%1, part \"%2\": %3").arg(doc.file, name, *error);
    return false;
}

// Must follow loadPart() for the same part, as flow() measures the loaded text. `top` and `bottom`
// are rows of the picture.
bool fit(DocumentPart &part, const HtmlParts &doc, const QString &name, int top, int bottom,
         const QList<Band> &bands, QString *error)
{
    if (part.flow(top, bottom, bands, error))
        return true;
    *error = QStringLiteral("%1, part \"%2\": %3").arg(doc.file, name, *error);
    return false;
}

void place(Picture *out, const DocumentPart &part, const QString &name, const QPoint &at)
{
    // `b` is a copy, moved here from the part's coordinates to the picture's. Blocks are added to
    // those already in the list, so the callers clear it first.
    for (PlacedBlock b : part.blocks()) {
        b.rect.translate(at);
        b.part = name;
        out->blocks.append(b);
    }
}

// A rule under each section heading and a marker before each smaller one.
void markHeadings(QPainter &p, const DocumentPart &part, const QPoint &at, int width)
{
    p.save();
    for (const PlacedBlock &b : part.blocks()) {
        const QRect r = b.rect.translated(at);
        // The rule lies 7 pixels under the heading, within the 18-pixel bottom margin that
        // styleSheet() gives h2, and so stays off the text that follows.
        if (b.headingLevel == 2) {
            p.setPen(QPen(kRule, 2));
            p.drawLine(at.x(), r.bottom() + 7, at.x() + width, r.bottom() + 7);
        } else if (b.headingLevel == 3) {
            // Twenty rows centred on the heading: a centre at 100 fills 91 to 110. The left margin
            // of h3 is there to make room for the bar.
            p.fillRect(QRect(r.left(), r.center().y() - 9, 5, 20), kMarker);
        }
    }
    p.restore();
}

// Only the width of `r` sets the tile's size, so `r` should be square, as it is in both calls.
void paintTile(QPainter &p, const QRect &r, const QString &glyph, const QColor &color)
{
    p.drawPixmap(r.topLeft(), Look::glyphTile(glyph, color, r.width()));
}
} // namespace

bool manualPicture(const HtmlParts &doc, const FigureSource &figures, Picture *out, QString *error)
{
    const InfoLayout::Page &page = InfoLayout::instructions();
    if (!doc.check({QStringLiteral("header"), QStringLiteral("body"), QStringLiteral("band"),
                    QStringLiteral("footer")},
                   error))
        return false;
    QList<QRect> areas;
    if (!linkAreas(page,
                   {QStringLiteral("websiteLink"), QStringLiteral("helpLink"), QStringLiteral("supportLink")},
                   &areas, error))
        return false;
    const QRect top = areas[0], mid = areas[1], foot = areas[2];
    const int W = page.pictureSize.width(), H = page.pictureSize.height();
    const int left = 60, width = W - 2 * left;
    const int headerBottom = 250;
    // The link area with 22 rows more on either side: one 40 high at 800 gives rows 778 to 861.
    // QRect::bottom() is the last row inside while a Band ends just past its last row, so
    // `reserved` becomes 762..878, which leaves 16 free rows above and 16 below.
    const QRect band(0, mid.top() - 22, W, mid.height() + 44);
    const int footTop = foot.top() - 60;

    // The title sits right of the tile and left of the first link.
    const QPoint headAt(left + 110, 40);
    const QPoint bodyAt(left, 290);
    // Only x is used; the row is worked out in bandTextAt once the text is loaded and its height
    // known.
    const QPoint bandAt(mid.right() + 30, 0);
    const QPoint footAt(left, foot.top() - 10);

    DocumentPart header, body, bandText, footer;
    const PartStyle headerStyle = partStyle(QStringLiteral("p { font-size: 21px; margin-bottom: 4px; }"
                                                           "p.lead { font-size: 15px; color: #d8eaf7; }"),
                                            {{1, 56}});
    const PartStyle bodyStyle = partStyle(QString(), {{2, 25}, {3, 19}});
    const PartStyle bandStyle = partStyle(QStringLiteral("p { margin: 0px; }"), {});
    const PartStyle footerStyle =
        partStyle(QStringLiteral("p { font-size: 14px; color: #d8eaf7; margin-bottom: 2px; }"
                                 "p.product { font-size: 18px; font-weight: bold;"
                                 "  color: white; }"),
                  {});
    // Header and footer text stop 30 and 40 pixels short of the link to their right. The first
    // failure ends the chain, so its message is the one kept.
    if (!loadPart(header, doc, QStringLiteral("header"), headerStyle, top.left() - 30 - headAt.x(), figures,
                  error) ||
        !loadPart(body, doc, QStringLiteral("body"), bodyStyle, width, figures, error) ||
        !loadPart(bandText, doc, QStringLiteral("band"), bandStyle, W - 60 - bandAt.x(), figures, error) ||
        !loadPart(footer, doc, QStringLiteral("footer"), footerStyle, foot.left() - 40 - left, figures,
                  error))
        return false;

    // The body keeps clear of the middle band and ends above the footer.
    const QList<Band> reserved{{band.top() - 16, band.bottom() + 17}};
    // Centred on the link: with the centre at 820, text 30 high starts at 805. This needs the
    // loaded text's height, so it cannot move above the loadPart() calls.
    const QPoint bandTextAt(bandAt.x(), mid.center().y() - bandText.height() / 2);
    if (!fit(header, doc, QStringLiteral("header"), headAt.y(), headerBottom - 10, {}, error) ||
        !fit(body, doc, QStringLiteral("body"), bodyAt.y(), footTop - 24, reserved, error) ||
        !fit(bandText, doc, QStringLiteral("band"), bandTextAt.y(), band.bottom() - 4, {}, error) ||
        !fit(footer, doc, QStringLiteral("footer"), footAt.y(), H - 16, {}, error))
        return false;
    // The text is centred, so when too tall it sticks out at the top as well, and fit() looks only
    // at the lower end. This bounds the whole height, leaving about 4 rows on either side.
    if (bandText.height() > band.height() - 8) {
        *error = QStringLiteral("%1, part \"band\": taller than the band").arg(doc.file);
        return false;
    }

    QImage img(page.pictureSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient g(0, 0, W, headerBottom);
    g.setColorAt(0, QColor(0x3c, 0x8f, 0xcf));
    g.setColorAt(1, QColor(0x23, 0x5f, 0x92));
    p.fillRect(QRect(0, 0, W, headerBottom), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawEllipse(QPointF(W - 120, 40), 170, 170);
    // Reaches down to row 320, past the header's end at 250, where white on white does not show.
    // The body starts at 290, so the circle has to be drawn before it or it would pale the text.
    p.drawEllipse(QPointF(W - 330, 230), 90, 90);
    paintTile(p, QRect(left, 54, 84, 84), QStringLiteral("育"), QColor(0x3a, 0x9a, 0x6c));
    header.paint(p, headAt, Qt::white);

    p.save();
    // The whole picture less the band. flow() weighs only the blocks' rectangles, while this also
    // holds back the rules and markers that markHeadings() adds.
    p.setClipRegion(QRegion(img.rect()) - QRegion(band));
    body.paint(p, bodyAt, kInk);
    markHeadings(p, body, bodyAt, width);
    p.restore();

    p.fillRect(band, kPale);
    p.setPen(kRule);
    p.drawLine(band.topLeft(), band.topRight());
    p.drawLine(band.bottomLeft(), band.bottomRight());
    bandText.paint(p, bandTextAt, QColor(0x6b, 0x7f, 0x8e));

    QLinearGradient fg(0, footTop, 0, H);
    fg.setColorAt(0, QColor(0x2a, 0x6f, 0xa6));
    fg.setColorAt(1, QColor(0x1d, 0x4f, 0x78));
    p.fillRect(QRect(0, footTop, W, H - footTop), fg);
    footer.paint(p, footAt, Qt::white);
    p.end();

    out->image = img;
    out->blocks.clear();
    // The offsets have to be those of the paint() calls above, or the recorded rectangles would
    // not lie over the drawn text.
    place(out, header, QStringLiteral("header"), headAt);
    place(out, body, QStringLiteral("body"), bodyAt);
    place(out, bandText, QStringLiteral("band"), bandTextAt);
    place(out, footer, QStringLiteral("footer"), footAt);
    return true;
}

bool knowledgePicture(const HtmlParts &doc, const FigureSource &figures, Picture *out, QString *error)
{
    const InfoLayout::Page &page = InfoLayout::growthKnowledge();
    if (!doc.check({QStringLiteral("header"), QStringLiteral("body"), QStringLiteral("footer")}, error))
        return false;
    QList<QRect> areas;
    if (!linkAreas(page, {QStringLiteral("moreKnowledgeLink")}, &areas, error))
        return false;
    const QRect link = areas[0];
    const int W = page.pictureSize.width(), H = page.pictureSize.height();
    // The page shows the picture from its left offset on, one scroll box wide.
    const int x0 = -page.picturePos.x(), shown = InfoLayout::kScrollBox.width();
    // With picturePos.x() at -100 and a scroll box 800 wide, columns 100 to 900 are visible and
    // the text runs from 136 to 864, 36 pixels in from both edges.
    const int left = x0 + 36, width = shown - 72;
    const int headerBottom = 240;
    const QPoint headAt(left + 104, 30);

    DocumentPart header, body, footer;
    const PartStyle headerStyle = partStyle(QStringLiteral("p { font-size: 19px; margin-bottom: 4px; }"
                                                           "p.lead { font-size: 15px; color: #e2f4ec; }"),
                                            {{1, 52}});
    // Overrides the shared p, h3 and p.caption rules with tighter ones, for body and footer alike.
    const QString compact = QStringLiteral("p { font-size: 14px; margin-bottom: 6px; }"
                                           "h3 { margin-top: 10px; margin-bottom: 6px; }"
                                           "p.caption { font-size: 12px; margin-bottom: 6px; }"
                                           "table.grades td, table.grades th { font-size: 12px; }"
                                           "table.grades th { color: #1f5f8b; }"
                                           "td.good { color: #2e8a5c; } td.bad { color: #b84a3a; }"
                                           "p.note { font-size: 13px; color: #6b7f8e; margin-top: 4px; }"
                                           "table.timeline td { font-size: 13px; }");
    const PartStyle pageStyle = partStyle(compact, {{3, 18}});
    if (!loadPart(header, doc, QStringLiteral("header"), headerStyle, link.left() - 30 - headAt.x(), figures,
                  error) ||
        !loadPart(body, doc, QStringLiteral("body"), pageStyle, width, figures, error) ||
        !loadPart(footer, doc, QStringLiteral("footer"), pageStyle, width, figures, error))
        return false;

    const QPoint bodyAt(left, headerBottom + 20);
    // The footer is placed from the bottom up, so it must be loaded by now. With H at 1500 and a
    // footer 200 high it starts at 1286, and the body has to end by 1260. A longer footer
    // therefore takes its rows from the body.
    const int footTop = H - 14 - footer.height();
    const QPoint footAt(left, footTop);
    if (!fit(header, doc, QStringLiteral("header"), headAt.y(), headerBottom - 10, {}, error) ||
        !fit(body, doc, QStringLiteral("body"), bodyAt.y(), footTop - 26, {}, error) ||
        !fit(footer, doc, QStringLiteral("footer"), footAt.y(), H, {}, error))
        return false;

    QImage img(page.pictureSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, W, 250);
    g.setColorAt(0, QColor(0x4f, 0xb0, 0x82));
    g.setColorAt(1, QColor(0x2b, 0x7f, 0x8f));
    p.fillRect(QRect(0, 0, W, headerBottom), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 24));
    p.drawEllipse(QPointF(x0 + shown - 90, 30), 160, 160);
    paintTile(p, QRect(left, 46, 80, 80), QStringLiteral("知"), QColor(0xd9, 0x8a, 0x2b));
    header.paint(p, headAt, Qt::white);

    body.paint(p, bodyAt, kInk);
    markHeadings(p, body, bodyAt, width);

    // The panel starts 14 rows above the footer's text and reaches the picture's last row: in a
    // picture 1500 high with the text at 1286, it is 228 rows from 1272. It has to be filled
    // before the footer's text and heading marks are drawn, or it would cover them.
    p.fillRect(QRect(0, footTop - 14, W, H - footTop + 14), kPale);
    footer.paint(p, footAt, kInk);
    markHeadings(p, footer, footAt, width);
    p.end();

    out->image = img;
    out->blocks.clear();
    place(out, header, QStringLiteral("header"), headAt);
    place(out, body, QStringLiteral("body"), bodyAt);
    place(out, footer, QStringLiteral("footer"), footAt);
    return true;
}

} // namespace Artwork
