#pragma once

#include "report/reporttemplate.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPicture>
#include <QString>

#include <memory>

class QPainter;
class QPagedPaintDevice;
class QTextLayout;

namespace Report {
// A text object's content laid out in report units, once, and drawn from that
// one layout on every device: the screen at any zoom, the printer and the PDF
// break the lines at the same characters. When the text does not fit its box
// at the object's font size (more lines than the box is high, or a word
// wider than the box), the font is made smaller until it does, never below
// kMinFontSize; only then is anything cut at the box's edges.
struct TextBlock
{
    QString text;                              // as laid out (variables put in)
    QSizeF box;                                // the box it was laid out for
    double pixelSize = 0;                      // the font's size after fitting, in report units
    bool fits = false;                         // the whole text lies in the box
    double top = 0;                            // the first line's top in the box (vertical alignment)
    QList<QRectF> lines;                       // each line's rectangle in the box, in report units
    QList<int> lineStarts;                     // each line's first character in text
    std::shared_ptr<const QTextLayout> layout; // in layout units (kLayoutScale to a report unit)
};
// The layout is made this many times larger than the report's units, where
// rounding font metrics to whole pixels no longer moves a line break.
constexpr double kLayoutScale = 8;
TextBlock layoutText(const Object &o, const QString &text);
} // namespace Report

// The report engine: a template loaded from its file, pictures and variables
// put in, the pages prepared, and the one drawing routine that preview,
// printer and PDF all use, so the three never differ.
class ReportEngine
{
public:
    // Forgets the template, the variables and any prepared pages.
    void clear();
    // False (and *error says why) when the file is missing or not a template;
    // the engine is then empty.
    bool loadFromFile(const QString &path, QString *error = nullptr);
    QString fileName() const { return m_fileName; }
    bool isLoaded() const { return m_loaded; }

    Report::Object *findObject(const QString &name);
    // Puts a picture, and a drawing of it when there is one, into a picture
    // object; false when there is none of that name.
    bool setPicture(const QString &name, const QImage &image, const QPicture &drawing = QPicture());
    // Sets a variable to an expression, adding it when the template lacks it.
    void setVariable(const QString &name, const QString &expression);

    // Evaluates the variables and lays out the pages, replacing any earlier
    // ones; nothing without a loaded template.
    void prepare();
    int pageCount() const { return m_prepared ? 1 : 0; }
    // Why the report cannot be drawn or printed: nothing loaded, nothing
    // prepared, or the template beyond what one may hold (an object moved off
    // the paper in code after loading, say). Empty when it can.
    QString problem() const;
    // The value a variable printed with in the last prepare().
    QString value(const QString &name) const { return m_values.value(name.toLower()); }
    // How prepare() laid out a text object's content; null for an unknown
    // name or an object that is no text.
    const Report::TextBlock *textBlock(const QString &name) const;

    // Draws a prepared page with its top-left corner at the painter's origin,
    // dotsPerUnit device pixels to one report unit (96 dpi).
    void paintPage(QPainter &p, int page, double dotsPerUnit) const;
    // The page at a resolution, on white; a null image when problem() says
    // why, or when the image would take more than kMaxImagePixels.
    QImage pageImage(int page, double dpi) const;
    static constexpr qint64 kMaxImagePixels = qint64(1) << 24; // 64 MiB at 32 bits a pixel
    // The highest resolution pageImage() draws this page at.
    double maxImageDpi() const;
    // Every prepared page onto a paged device (a printer, a PDF writer) at
    // its resolution; false, touching nothing, when problem() says why.
    bool print(QPagedPaintDevice &device) const;
    bool exportPdf(const QString &path, QString *error = nullptr) const;

    const Report::Template &reportTemplate() const { return m_template; }
    QSizeF pageSizeUnits() const { return m_template.pageSizeUnits(); }

    // The string literal of a text in the report's expressions: single
    // quotes around it, a quote inside doubled.
    static QString quoted(const QString &text);
    // What an expression prints: the text of a string literal; any other
    // expression prints as it is written.
    static QString evaluate(const QString &expression);
    // A text object's content with each [Variable] replaced by its value; an
    // unknown name prints nothing.
    static QString expand(const QString &text, const QHash<QString, QString> &values);

private:
    Report::Template m_template;
    QString m_fileName;
    bool m_loaded = false;
    bool m_prepared = false;
    QHash<QString, QString> m_values;  // lower-case name -> value
    QList<Report::TextBlock> m_blocks; // per object of the band, laid out by prepare()
};

namespace Report {
// Draws the page of a template with the given values (lower-case names).
// blocks, when given, holds the texts already laid out, one per object; a
// block laid out for another text or box size is laid out again.
void paintTemplate(QPainter &p, const Template &t, const QHash<QString, QString> &values, double dotsPerUnit,
                   const QList<TextBlock> *blocks = nullptr);
} // namespace Report
