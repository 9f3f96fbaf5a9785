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
// comments; each part goes to one region of its picture. A picture cannot be
// clicked: the links are the pages' own link areas (shell/infolayout.h),
// which the pictures leave free, so a document holds no <a href>.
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

    // Loads the HTML with the style sheet and asks `figures` for its pictures.
    // False on an unknown figure, an image that is not a figure, or a link.
    bool load(const QString &html, const PartStyle &style, int width, const FigureSource &figures,
              QString *error);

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
};

} // namespace Artwork
