#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QTextDocument;

// The pictures' text comes from HTML documents under docs/, drawn with
// QTextDocument. A document is split into parts by "<!-- part: NAME -->"
// comments; each part goes to one region of its picture. A link area is
// marked with <a href="link:NAME">lead text</a>: the anchor is taken out of
// the text and the lead, followed by the web host, is drawn in the area.
namespace Artwork {

// The parts of one HTML file, by name, in the order they appear.
struct HtmlParts
{
    QString file;
    QList<QPair<QString, QString>> parts; // name, HTML

    // False when the file cannot be read, has no part markers or names a part twice.
    bool read(const QString &path, QString *error);
    // Every name must be one of `known` and every one of `known` must be there.
    bool check(const QStringList &known, QString *error) const;
    QString html(const QString &name) const;
};

// Pictures for <img src="figure:NAME" width="W">: the figure NAME at the width
// asked for (0 when the document gives none). A null image is a failure, said
// in *error (left empty: no such figure).
using FigureSource = std::function<QImage(const QString &name, int width, QString *error)>;

// Rows [top, bottom) of the picture that no text may reach.
struct Band
{
    int top;
    int bottom;
};

// Where a block of the document ended up, in picture coordinates.
struct PlacedBlock
{
    QRect rect;
    int headingLevel = 0; // 1 for <h1> ... 0 for other blocks
    QString text;
    QString part; // the part of the document it belongs to
};

struct LinkMark
{
    QString name;
    QString lead;
};

// How a part looks: a style sheet, the text's font, and the headings' sizes
// in pixels (QTextDocument gives headings fixed sizes whatever the style sheet
// says).
struct PartStyle
{
    QString styleSheet;
    QString fontFamily;
    int fontPixels = 15;
    QMap<int, int> headingPixels; // heading level -> pixel size
};

// One part, laid out at a fixed width and placed in the picture.
class DocumentPart
{
public:
    DocumentPart();
    ~DocumentPart();

    // Loads the HTML with the style sheet, asks `figures` for its pictures and
    // takes the link anchors out. False on an unknown figure or an image that is
    // not a figure.
    bool load(const QString &html, const PartStyle &style, int width, const FigureSource &figures,
              QString *error);

    const QList<LinkMark> &links() const { return m_links; }
    int height() const;

    // Lays the part out from `top` downwards and moves every top-level block or
    // table that would touch a band below that band. False when a block cannot
    // avoid a band or the part ends below `bottom`.
    bool flow(int top, int bottom, const QList<Band> &bands, QString *error);

    // Draws the part with its top-left corner at `at`, text in `ink` unless the
    // document says otherwise.
    void paint(QPainter &p, const QPoint &at, const QColor &ink) const;

    // Every block with text or a picture, relative to the part's top-left.
    QList<PlacedBlock> blocks() const;

    QTextDocument &document() { return *m_doc; }

private:
    std::unique_ptr<QTextDocument> m_doc;
    QList<LinkMark> m_links;
};

// The link text: `lead` and the maker's web host, underlined, inside `area`
// (shrunk until it fits), with a small globe just left of the area.
void drawLink(QPainter &p, const QRect &area, const QString &lead, const QColor &color,
              const QString &fontFamily);

// The host part of the maker's web address.
QString webHost();

} // namespace Artwork
