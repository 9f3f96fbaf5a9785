/*
 * Splits an HTML file into named parts and lays each one out in a QTextDocument, ready to be
 * fitted into a region of a picture and drawn there. HtmlParts supplies a part's HTML;
 * DocumentPart::load() turns it into a document with its figures in place. flow() then pushes
 * blocks off reserved rows by changing margins inside that document. height(), paint() and
 * blocks() read the same document, so they belong after load() and give the moved layout once
 * flow() has run.
 */
#include "tools/artwork/documentrender.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace Artwork {

// A marker closes the part before it and opens its own, which runs to the next marker or the end
// of the file. After a failure `parts` can be empty or hold only the parts found so far.
bool HtmlParts::read(const QString &path, QString *error)
{
    file = path;
    parts.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    const QString html = QString::fromUtf8(f.readAll());
    static const QRegularExpression marker(QStringLiteral("<!--\\s*part:\\s*(.*?)\\s*-->"));
    QRegularExpressionMatchIterator it = marker.globalMatch(html);
    QString name;
    // -1 means that no part is open yet, so text ahead of the first marker is dropped.
    qsizetype from = -1;
    auto close = [&](qsizetype end) {
        if (from >= 0)
            parts.append({name, html.mid(from, end - from)});
    };
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        close(m.capturedStart());
        name = m.captured(1).simplified();
        from = m.capturedEnd();
        // close() has just added the preceding part, so two neighbours with the same name are
        // caught too.
        for (const auto &p : parts) {
            if (p.first == name) {
                *error = QStringLiteral("%1: the part \"%2\" appears twice").arg(path, name);
                return false;
            }
        }
    }
    close(html.size());
    if (parts.isEmpty()) {
        *error = QStringLiteral("%1: no <!-- part: NAME --> markers").arg(path);
        return false;
    }
    return true;
}

bool HtmlParts::check(const QStringList &known, QString *error) const
{
    // Unknown names are looked for first: a misspelt "heder" is reported as itself, with the
    // expected names, and not as a missing "header".
    for (const auto &p : parts) {
        if (!known.contains(p.first)) {
            *error =
                QStringLiteral("%1: unknown part \"%2\" (expected: %3)").arg(file, p.first, known.join(", "));
            return false;
        }
    }
    for (const QString &k : known) {
        if (html(k).isNull()) {
            *error = QStringLiteral("%1: the part \"%2\" is missing").arg(file, k);
            return false;
        }
    }
    return true;
}

QString HtmlParts::html(const QString &name) const
{
    for (const auto &p : parts)
        if (p.first == name)
            return p.second;
    return QString();
}

// Both are defined here because the header only forward-declares QTextDocument, and unique_ptr
// needs the full type to delete it.
DocumentPart::DocumentPart() : m_doc(std::make_unique<QTextDocument>()) {}
DocumentPart::~DocumentPart() = default;

namespace {
const QString kFigureScheme = QStringLiteral("figure:");

// The block or table an iterator of the root frame stands on. A table's own
// bounding rectangle is off by its first cell's offset, so it is taken from
// the blocks inside it and the room around them.
QRectF itemRect(QAbstractTextDocumentLayout *layout, const QTextFrame::iterator &it)
{
    QTextFrame *f = it.currentFrame();
    if (!f)
        return layout->blockBoundingRect(it.currentBlock());
    QRectF r;
    const QTextDocument *doc = f->document();
    for (QTextBlock b = doc->findBlock(f->firstPosition()); b.isValid() && b.position() <= f->lastPosition();
         b = b.next())
        r |= layout->blockBoundingRect(b);
    if (auto *table = qobject_cast<QTextTable *>(f)) {
        const QTextTableFormat tf = table->format();
        const qreal around = tf.cellPadding() + tf.border() + tf.cellSpacing();
        r.adjust(-around, -around, around, around);
    }
    return r;
}

// Moves a block or table down by `push`. Vertical margins collapse: the
// larger of a top margin and the bottom margin above it is the gap.
void addTopMargin(const QTextFrame::iterator &it, qreal marginAbove, qreal push)
{
    if (QTextFrame *f = it.currentFrame()) {
        QTextFrameFormat fmt = f->frameFormat();
        // With a top margin of 4 under a bottom margin of 14 the gap is 14. A push of 50 sets
        // max(4, 14) + 50 = 64, a real move of 50; 4 + 50 would move it only 40.
        fmt.setTopMargin(qMax(fmt.topMargin(), marginAbove) + push);
        f->setFrameFormat(fmt);
        return;
    }
    QTextCursor c(it.currentBlock());
    QTextBlockFormat fmt = it.currentBlock().blockFormat();
    fmt.setTopMargin(qMax(fmt.topMargin(), marginAbove) + push);
    c.setBlockFormat(fmt);
}

// Everything from `it` on is laid out again, so what follows is measured where it now is.
void relayoutFrom(QTextDocument &doc, const QTextFrame::iterator &it)
{
    // A frame's opening character sits one position before its content, hence the - 1: the frame
    // itself must be laid out again, not only what is in it.
    const int from =
        it.currentFrame() ? it.currentFrame()->firstPosition() - 1 : it.currentBlock().position();
    doc.markContentsDirty(from, doc.characterCount() - from);
}
} // namespace

bool DocumentPart::load(const QString &html, const PartStyle &style, int width, const FigureSource &figures,
                        QString *error)
{
    QTextDocument &doc = *m_doc;
    doc.setDocumentMargin(0);
    QFont font(style.fontFamily);
    font.setPixelSize(style.fontPixels);
    doc.setDefaultFont(font);
    // Has to come before setHtml(): the default style sheet is applied as HTML is read in and
    // leaves existing text alone.
    doc.setDefaultStyleSheet(style.styleSheet);
    doc.setTextWidth(width);
    doc.setHtml(html);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int px = style.headingPixels.value(b.blockFormat().headingLevel());
        if (px <= 0)
            continue;
        // Formats are gathered first and applied after the walk, because setCharFormat() can
        // regroup the fragments the iterator is walking over.
        QList<QPair<QTextFragment, QTextCharFormat>> sized;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextCharFormat f = it.fragment().charFormat();
            // A heading's relative size and point size are cleared so that they do not compete
            // with the pixel size; the rest of the format is kept.
            f.clearProperty(QTextFormat::FontSizeAdjustment);
            f.clearProperty(QTextFormat::FontPointSize);
            f.setProperty(QTextFormat::FontPixelSize, px);
            sized.append({it.fragment(), f});
        }
        for (const auto &[frag, f] : sized) {
            QTextCursor c(&doc);
            c.setPosition(frag.position());
            c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(f);
        }
    }

    // Pictures first: each figure once, at the width the document asks for.
    struct Image
    {
        int position;
        QTextImageFormat format;
    };
    // Positions stay valid through the loop that replaces the formats, since it inserts and
    // deletes no text.
    QList<Image> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (cf.isImageFormat()) {
                images.append({frag.position(), cf.toImageFormat()});
            } else if (cf.isAnchor() && !cf.anchorHref().isEmpty()) {
                *error = QStringLiteral("<a href=\"%1\">%2</a>: a picture cannot be clicked; the page's "
                                        "links are its link areas (shell/infolayout.cpp)")
                             .arg(cf.anchorHref(), frag.text());
                return false;
            }
        }
    }
    for (const Image &img : images) {
        const QString name = img.format.name();
        if (!name.startsWith(kFigureScheme)) {
            *error = QStringLiteral("<img src=\"%1\">: only figure:NAME pictures are known").arg(name);
            return false;
        }
        const QString figure = name.mid(kFigureScheme.size());
        QString why;
        const QImage picture = figures ? figures(figure, qRound(img.format.width()), &why) : QImage();
        if (picture.isNull()) {
            *error = why.isEmpty() ? QStringLiteral("unknown figure \"%1\"").arg(figure) : why;
            return false;
        }
        // Stored under the very name the image format holds, since the layout looks the picture up
        // by it.
        doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        // Drawn at its own size: the figure is already made at the width asked for.
        QTextImageFormat f = img.format;
        f.setWidth(picture.width() / picture.devicePixelRatio());
        f.setHeight(picture.height() / picture.devicePixelRatio());
        QTextCursor c(&doc);
        c.setPosition(img.position);
        c.setPosition(img.position + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(f);
    }

    // Edits lay out only what they touch: lay the whole document out anew.
    doc.markContentsDirty(0, doc.characterCount());
    return true;
}

int DocumentPart::height() const
{
    return int(std::ceil(m_doc->documentLayout()->documentSize().height()));
}

// Items are taken from the top down, because a push also shifts what follows: an item is measured
// only after those above it have settled.
bool DocumentPart::flow(int top, int bottom, const QList<Band> &bands, QString *error)
{
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    QList<QTextFrame::iterator> items;
    for (auto it = m_doc->rootFrame()->begin(); !it.atEnd(); ++it)
        items.append(it);
    auto isHeading = [&](int i) {
        return !items[i].currentFrame() && items[i].currentBlock().blockFormat().headingLevel() > 0;
    };
    auto bottomMargin = [&](int i) {
        return items[i].currentFrame() ? items[i].currentFrame()->frameFormat().bottomMargin()
                                       : items[i].currentBlock().blockFormat().bottomMargin();
    };
    for (int i = 0; i < items.size(); ++i) {
        // Clearing one band can land an item on another, so it is measured again after each push.
        // Four pushes are allowed; a band still hit after that is an error.
        for (int attempt = 0;; ++attempt) {
            const QRectF r = itemRect(layout, items[i]);
            if (r.height() <= 0)
                break;
            const qreal y0 = top + r.top(), y1 = top + r.bottom();
            const Band *hit = nullptr;
            // Sharing an edge is no collision: an item ending at 400 does not touch a band that
            // starts at 400. With several hits the last one in the list is taken.
            for (const Band &b : bands)
                if (y0 < b.bottom && y1 > b.top)
                    hit = &b;
            if (!hit)
                break;
            if (attempt == 4) {
                const QString what = items[i].currentFrame() ? QStringLiteral("a table")
                                                             : items[i].currentBlock().text().left(30);
                *error = QStringLiteral("\"%1\" cannot be moved clear of the rows %2..%3")
                             .arg(what)
                             .arg(hit->top)
                             .arg(hit->bottom);
                return false;
            }
            // A heading goes below the band together with what it heads.
            const int moved =
                i > 0 && isHeading(i - 1) && top + itemRect(layout, items[i - 1]).top() < hit->top ? i - 1
                                                                                                   : i;
            // For a band 400..480, a heading at 360 and its paragraph at 390..430, the paragraph
            // is hit but the heading is moved: 480 - 360 = 120 brings the heading to 480 and the
            // paragraph down with it. Rounding up keeps a fraction of a pixel from leaving the
            // item inside the band.
            const qreal from = top + itemRect(layout, items[moved]).top();
            const qreal push = std::ceil(hit->bottom - from);
            if (moved == 0) {
                // The first block's top margin is not laid out: the document's is.
                QTextFrameFormat f = m_doc->rootFrame()->frameFormat();
                f.setTopMargin(f.topMargin() + push);
                m_doc->rootFrame()->setFrameFormat(f);
            } else {
                addTopMargin(items[moved], bottomMargin(moved - 1), push);
            }
            relayoutFrom(*m_doc, items[moved]);
        }
    }
    const int end = top + height();
    if (end > bottom) {
        *error =
            QStringLiteral("the text runs %1 pixels past row %2; shorten it").arg(end - bottom).arg(bottom);
        return false;
    }
    return true;
}

void DocumentPart::paint(QPainter &p, const QPoint &at, const QColor &ink) const
{
    p.save();
    p.translate(at);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, ink);
    ctx.clip = QRectF(0, 0, m_doc->textWidth(), height());
    m_doc->documentLayout()->draw(&p, ctx);
    p.restore();
}

QList<PlacedBlock> DocumentPart::blocks() const
{
    QList<PlacedBlock> out;
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        // A picture is an object character in the block's text, so a block with just a picture
        // passes this test. next() also steps through the blocks inside tables.
        if (b.text().trimmed().isEmpty())
            continue;
        const QRectF r = layout->blockBoundingRect(b);
        // Rounded outwards: 10.4 to 20.2 becomes 10 to 21. The part's name stays empty here;
        // place() in infopictures.cpp fills it in.
        out.append({r.toAlignedRect(), b.blockFormat().headingLevel(), b.text(), QString()});
    }
    return out;
}

} // namespace Artwork
