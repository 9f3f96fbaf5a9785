#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPicture>
#include <QRectF>
#include <QSizeF>
#include <QString>

// A one-page report template: the page, one band and its objects (texts with
// [Variable] references, lines and pictures) and the list of variables.
// Positions and sizes are in report units, screen pixels at 96 dpi
// (3.77953 per millimetre); the page and its margins are in millimetres.
namespace Report {

constexpr double kUnitsPerMm = 3.77953;

struct Font
{
    QString family = QStringLiteral("Arial");
    double pixelSize = 13; // in report units
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    bool operator==(const Font &o) const
    {
        return family == o.family && pixelSize == o.pixelSize && bold == o.bold && italic == o.italic &&
               underline == o.underline && color == o.color;
    }
};

struct Frame
{
    bool left = false, top = false, right = false, bottom = false;
    double width = 1;
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const Frame &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom && width == o.width &&
               color == o.color;
    }
};

enum class ObjectKind { Text, Line, Picture };

struct Object
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect; // relative to the band's top-left corner
    // Text: the content with [Variable] references, its font and alignment.
    QString text;
    Font font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    // Every kind may carry a frame; a line is its top frame line.
    Frame frame;
    // Picture: stretched into its box, or kept in proportion.
    bool keepAspect = false;
    QImage picture; // put in at run time; not kept in the file
    // A drawing put in at run time, drawn instead of the picture: vector on
    // the printer and in the PDF, sharp at any zoom. Its bounding rectangle
    // is what is fitted into the box.
    QPicture drawing;
    bool operator==(const Object &o) const
    {
        return kind == o.kind && name == o.name && rect == o.rect && text == o.text && font == o.font &&
               alignment == o.alignment && wordWrap == o.wordWrap && frame == o.frame &&
               keepAspect == o.keepAspect;
    }
};

struct Band
{
    QString name = QStringLiteral("PageHeader1");
    QRectF rect; // relative to the page's top-left margin corner
    QList<Object> objects;
};

struct Variable
{
    QString name;
    QString expression; // a string literal ('text', quotes doubled), or empty
};

struct Template
{
    QSizeF paperMm{210, 297};
    bool landscape = false;
    double marginLeftMm = 10, marginTopMm = 10, marginRightMm = 10, marginBottomMm = 10;
    Font defaultFont; // Arial 13 px: what new objects take
    Band band;
    QString variableCategory = QStringLiteral(" New Category1");
    QList<Variable> variables;

    // The page size in report units, turned for landscape.
    QSizeF pageSizeUnits() const;
    // The band's rectangle on the page, in report units.
    QRectF bandOnPage() const;
    // The page's rectangle in the band's coordinates, where objects live.
    QRectF pageInBand() const;

    Object *object(const QString &name);
    const Object *object(const QString &name) const;
    Variable *variable(const QString &name);
    bool operator==(const Template &o) const;
};

// A new, empty template with the defaults of a new report: A4 portrait,
// margins of 10 mm, Arial 13 px.
Template newTemplate();

// What a template may hold: paper of 50 to 1,200 mm a side, margins that
// leave room on it, the band starting on the page and no larger than the
// largest paper, every object wholly on the page, fonts of 1 to 400 units
// and frame lines of at most 100 units. The file's reader refuses anything
// else, the designer keeps its edits inside, and the engine neither draws
// nor prints a template beyond them.
constexpr double kMinPaperMm = 50;
constexpr double kMaxPaperMm = 1200;
constexpr double kMinFontSize = 1;
constexpr double kMaxFontSize = 400;
constexpr double kMaxFrameWidth = 100;

// Each says what is wrong, or nothing. The page checks (paper, band,
// objects) need the paper and its margins set first.
QString paperProblem(const Template &t);
QString bandProblem(const Template &t);
QString objectProblem(const Template &t, const Object &o);
QString fontProblem(const Font &f);
QString frameProblem(const Frame &f);
// The first of them anywhere in the template.
QString problem(const Template &t);

} // namespace Report
