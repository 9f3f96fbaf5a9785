/*
 * Turns templates into XML and back. Reader walks the tokens once: read() checks the root, page()
 * the paper, band() and object() what lies on it, and the first fault ends the walk with a message
 * that names its line. The order matters, since the checks of band and objects need the paper and
 * margins already in the template. Writing uses the names and defaults that reading expects, and
 * save() reads its own output back before it replaces a file.
 */
#include "report/templatefile.h"

#include "core/regularfile.h"

#include <QFile>

#include <algorithm>
#include <cmath>

#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Report;

namespace {

// Reads a template strictly. Every fault is said with the line it stands on:
// an attribute's own line, the line an element begins on for what is wrong
// with the element as a whole, the first character of stray text.
class Reader
{
public:
    explicit Reader(const QByteArray &xml);

    bool read(Template *t, QString *error);

private:
    // The line of a position in the text (0-based character offset).
    qint64 lineAt(qint64 offset) const
    {
        // Offsets into m_text match the stream's only for UTF-8. For another encoding, and before
        // read() has seen which one it is, the stream's present line is used, which may lie after
        // the fault.
        if (!m_offsetsKnown)
            return m_xml.lineNumber();
        return std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset) - m_lineStarts.begin() + 1;
    }
    bool failAt(qint64 offset, const QString &what)
    {
        // Only the first fault is kept, so a caller further out may call fail() again without
        // hiding the real cause. The result is false either way, which lets callers return it
        // directly.
        if (m_error.isEmpty())
            m_error = QStringLiteral("第 %1 行：%2").arg(lineAt(offset)).arg(what);
        return false;
    }
    // At the token just read: a text's first character that is not blank,
    // else where the token begins.
    bool fail(const QString &what) { return failAt(tokenPosition(), what); }
    qint64 tokenPosition() const
    {
        qint64 at = m_tokenStart;
        const qint64 end = std::min<qint64>(m_xml.characterOffset(), m_text.size());
        if (m_xml.isCharacters())
            while (at < end && m_text.at(at).isSpace())
                ++at;
        return at;
    }
    // Where an attribute of the start element just read stands.
    qint64 attributePosition(QLatin1String name) const
    {
        const qint64 end = std::min<qint64>(m_xml.characterOffset(), m_text.size());
        // The name may also turn up in a value or at the end of a longer name, so a hit counts
        // only with a blank before it and an equals sign after it. In a tag with family="size"
        // size="12" the first size follows a quote and is passed over.
        for (qint64 at = m_text.indexOf(name, m_tokenStart); at >= 0 && at < end;
             at = m_text.indexOf(name, at + 1)) {
            qint64 after = at + name.size();
            while (after < end && m_text.at(after).isSpace())
                ++after;
            if (at > 0 && m_text.at(at - 1).isSpace() && after < end && m_text.at(after) == QLatin1Char('='))
                return at;
        }
        return m_tokenStart;
    }
    bool failAttribute(QLatin1String name, const QString &what)
    {
        return failAt(attributePosition(name), what);
    }
    // One token on, remembering where it begins.
    QXmlStreamReader::TokenType next()
    {
        // The end of the last token is the start of the next, so this is taken before readNext()
        // moves on. Calling readNext() directly would leave fail() pointing at an old token.
        m_tokenStart = m_xml.characterOffset();
        return m_xml.readNext();
    }
    // The next child element of the current one; false at its end (or at an
    // error). Text between elements is damage, comments and blanks are not.
    bool nextStartElement()
    {
        while (!m_xml.atEnd()) {
            switch (next()) {
            case QXmlStreamReader::StartElement:
                return true;
            // All three return false, so after its loop a caller asks intact() whether the element
            // really ended or the XML broke.
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
            case QXmlStreamReader::Invalid:
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    return fail(QStringLiteral("多余的文字：%1").arg(excerpt(m_xml.text())));
                break;
            default:
                break;
            }
        }
        return false;
    }
    static QString excerpt(QStringView text)
    {
        const QString t = text.trimmed().toString();
        return t.size() > 20 ? t.left(20) + QStringLiteral("…") : t;
    }
    // The attributes of the current element must all be among the allowed ones.
    bool onlyAttributes(std::initializer_list<const char *> allowed)
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            bool known = false;
            for (const char *name : allowed)
                known |= a.name() == QLatin1String(name);
            if (!known) {
                // A QLatin1String only points at its characters, so this array has to live until
                // failAttribute() returns.
                const QByteArray name = a.name().toLatin1();
                return failAttribute(
                    QLatin1String(name),
                    QStringLiteral("元素 <%1> 不认识属性 \"%2\"").arg(m_xml.name(), a.name()));
            }
        }
        return true;
    }
    bool number(const char *name, double *out, bool required = true)
    {
        const QStringView v = m_xml.attributes().value(QLatin1String(name));
        // A missing attribute gives a null view. When it is optional, *out is not touched and the
        // default set by the caller stays.
        if (v.isNull())
            return !required ||
                   fail(QStringLiteral("元素 <%1> 缺少属性 \"%2\"").arg(m_xml.name(), QLatin1String(name)));
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return failAttribute(QLatin1String(name),
                                 QStringLiteral("属性 \"%1\" 不是数字：%2").arg(QLatin1String(name), v));
        *out = d;
        return true;
    }
    bool flag(const char *name, bool *out)
    {
        const QStringView v = m_xml.attributes().value(QLatin1String(name));
        if (v.isNull())
            return true;
        // Only the exact lower-case words pass: True and 1 are refused, not read as false.
        if (v != QLatin1String("true") && v != QLatin1String("false"))
            return failAttribute(
                QLatin1String(name),
                QStringLiteral("属性 \"%1\" 应为 true 或 false：%2").arg(QLatin1String(name), v));
        *out = v == QLatin1String("true");
        return true;
    }
    bool colour(const char *name, QColor *out)
    {
        const QStringView v = m_xml.attributes().value(QLatin1String(name));
        if (v.isNull())
            return true;
        const QColor c = QColor::fromString(v);
        if (!c.isValid())
            return failAttribute(QLatin1String(name),
                                 QStringLiteral("属性 \"%1\" 不是颜色：%2").arg(QLatin1String(name), v));
        *out = c;
        return true;
    }
    bool rect(QRectF *r)
    {
        double x = 0, y = 0, w = 0, h = 0;
        // The chain stops at the first bad attribute, and *r is written only when all four are
        // good, so a failed read leaves it as it was.
        if (!number("left", &x) || !number("top", &y) || !number("width", &w) || !number("height", &h))
            return false;
        if (w < 0 || h < 0)
            return fail(QStringLiteral("宽度和高度不能为负数"));
        *r = QRectF(x, y, w, h);
        return true;
    }
    // Refuses what a template may not hold (reporttemplate.h) at the line
    // where the element begins.
    bool within(const QString &problem) { return problem.isEmpty() || fail(problem); }
    bool prolog();
    // The element readers below are called with the stream on the start tag and return true with
    // it on the matching end tag. On false the object passed in may be half filled; read()
    // therefore fills a template of its own.
    bool font(Font *f);
    bool frame(Frame *f);
    bool object(const Template &t, ObjectKind kind, Object *o);
    bool band(Template *t);
    bool page(Template *t);
    bool variables(Template *t);
    // Skips to the end of an element that may hold only whitespace.
    bool endOfEmpty()
    {
        // Copied, because name() changes with each token and the message needs the element that
        // should be empty.
        const QString element = m_xml.name().toString();
        while (next() != QXmlStreamReader::EndElement) {
            if (m_xml.isCharacters() && m_xml.isWhitespace())
                continue;
            if (m_xml.isComment())
                continue;
            // m_error stays empty here; read() then reports the XML error in the stream's own
            // words.
            if (m_xml.hasError())
                return false;
            return fail(QStringLiteral("元素 <%1> 应为空").arg(element));
        }
        return true;
    }
    // Nothing refused so far.
    bool intact() const { return m_error.isEmpty() && !m_xml.hasError(); }
    bool unexpected() { return fail(QStringLiteral("不认识的元素 <%1>").arg(m_xml.name())); }
    // After the root element only comments and blanks may follow.
    bool nothingAfterRoot();

    QXmlStreamReader m_xml;
    QString m_error;
    // The text as the reader sees it, to tell lines from character offsets
    // (only for UTF-8, the encoding templates are written in).
    QString m_text;
    QList<qint64> m_lineStarts; // offset of the first character of lines 2, 3, ...
    bool m_offsetsKnown = false;
    qint64 m_tokenStart = 0;
};

Reader::Reader(const QByteArray &xml) : m_xml(xml)
{
    m_text = QString::fromUtf8(xml);
    // The byte order mark is not part of the XML text; left in, it would shift every offset by
    // one.
    if (m_text.startsWith(QChar(0xFEFF)))
        m_text.remove(0, 1);
    for (qint64 i = 0; i < m_text.size(); ++i)
        if (m_text.at(i) == QLatin1Char('\n'))
            m_lineStarts.append(i + 1);
}

bool Reader::nothingAfterRoot()
{
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = next();
        const bool blank = token == QXmlStreamReader::Comment || token == QXmlStreamReader::EndDocument ||
                           (token == QXmlStreamReader::Characters && m_xml.isWhitespace());
        // An Invalid token is left to the error branch below, which works out the position from
        // the text.
        if (!blank && token != QXmlStreamReader::Invalid)
            return fail(QStringLiteral("</report> 之后还有内容"));
        if (m_xml.hasError()) {
            // The reader stops at the first character it cannot take; the
            // line is that of the first one that is not blank after the root.
            qint64 at = m_tokenStart;
            while (at < m_text.size() && m_text.at(at).isSpace())
                ++at;
            // With a message recorded here, read() does not put its general XML message in its
            // place.
            return failAt(at, QStringLiteral("</report> 之后还有内容"));
        }
    }
    return true;
}

bool Reader::font(Font *f)
{
    if (!onlyAttributes({"family", "size", "bold", "italic", "underline", "color"}))
        return false;
    const QStringView family = m_xml.attributes().value(QLatin1String("family"));
    if (!family.isNull())
        f->family = family.toString();
    // The limits are checked on the resulting font, so an element without a size is tested with
    // the size already in *f. endOfEmpty() comes last because it moves the stream on, and the
    // attributes are gone after that.
    return number("size", &f->pixelSize, false) && within(fontProblem(*f)) && flag("bold", &f->bold) &&
           flag("italic", &f->italic) && flag("underline", &f->underline) && colour("color", &f->color) &&
           endOfEmpty();
}

bool Reader::frame(Frame *f)
{
    if (!onlyAttributes({"left", "top", "right", "bottom", "width", "color"}))
        return false;
    // Sides left out stay as they are in *f, false in a new object. The writer relies on this when
    // it names only the sides that are on.
    return flag("left", &f->left) && flag("top", &f->top) && flag("right", &f->right) &&
           flag("bottom", &f->bottom) && number("width", &f->width, false) && within(frameProblem(*f)) &&
           colour("color", &f->color) && endOfEmpty();
}

namespace {
// A null view stands for a missing attribute and gives left or top. An unknown word clears *ok and
// leaves that direction unset in the result, so the caller has to look at *ok first.
Qt::Alignment alignmentOf(QStringView h, QStringView v, bool *ok)
{
    *ok = true;
    Qt::Alignment a;
    if (h.isNull() || h == QLatin1String("left"))
        a |= Qt::AlignLeft;
    else if (h == QLatin1String("center"))
        a |= Qt::AlignHCenter;
    else if (h == QLatin1String("right"))
        a |= Qt::AlignRight;
    else
        *ok = false;
    if (v.isNull() || v == QLatin1String("top"))
        a |= Qt::AlignTop;
    else if (v == QLatin1String("center"))
        a |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom"))
        a |= Qt::AlignBottom;
    else
        *ok = false;
    return a;
}
} // namespace

bool Reader::object(const Template &t, ObjectKind kind, Object *o)
{
    o->kind = kind;
    // Each kind has its own list of attributes, so wrap on a picture or keepaspect on a text is
    // refused and not silently dropped.
    if (kind == ObjectKind::Text) {
        if (!onlyAttributes({"name", "left", "top", "width", "height", "align", "valign", "wrap"}))
            return false;
        bool ok = true;
        o->alignment = alignmentOf(m_xml.attributes().value(QLatin1String("align")),
                                   m_xml.attributes().value(QLatin1String("valign")), &ok);
        if (!ok)
            return fail(QStringLiteral("不认识的对齐方式"));
        if (!flag("wrap", &o->wordWrap))
            return false;
    } else if (kind == ObjectKind::Picture) {
        if (!onlyAttributes({"name", "left", "top", "width", "height", "keepaspect"}) ||
            !flag("keepaspect", &o->keepAspect))
            return false;
    } else if (!onlyAttributes({"name", "left", "top", "width", "height"})) {
        return false;
    }
    o->name = m_xml.attributes().value(QLatin1String("name")).toString();
    if (o->name.isEmpty())
        return fail(QStringLiteral("对象缺少名称"));
    // objectProblem() measures against the page in the band's coordinates, so t must hold the
    // paper, the margins and the band's rectangle by now.
    if (!rect(&o->rect) || !within(objectProblem(t, *o)))
        return false;
    // A flag and not a test of o->text, since a content element may be empty. A second one ends up
    // in unexpected().
    bool haveContent = false;
    while (nextStartElement()) {
        if (m_xml.name() == QLatin1String("font") && kind == ObjectKind::Text) {
            if (!font(&o->font))
                return false;
        } else if (m_xml.name() == QLatin1String("frame")) {
            if (!frame(&o->frame))
                return false;
        } else if (m_xml.name() == QLatin1String("content") && kind == ObjectKind::Text && !haveContent) {
            if (!onlyAttributes({}))
                return false;
            // This reads to the end tag without next(), so m_tokenStart is out of date until the
            // loop asks for another token. A child element in the content makes the stream raise
            // an error; nextStartElement() then returns false and intact() below turns that into a
            // failure.
            o->text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            haveContent = true;
        } else {
            return unexpected();
        }
    }
    return intact();
}

bool Reader::band(Template *t)
{
    if (!onlyAttributes({"name", "left", "top", "width", "height"}))
        return false;
    Band *b = &t->band;
    b->name = m_xml.attributes().value(QLatin1String("name")).toString();
    if (!rect(&b->rect) || !within(bandProblem(*t)))
        return false;
    QSet<QString> names;
    while (nextStartElement()) {
        // object() moves m_tokenStart on to its end tag, so the start is kept for the message
        // about a repeated name.
        const qint64 start = m_tokenStart;
        Object o;
        const QStringView n = m_xml.name();
        if (n == QLatin1String("text")) {
            if (!object(*t, ObjectKind::Text, &o))
                return false;
        } else if (n == QLatin1String("line")) {
            if (!object(*t, ObjectKind::Line, &o))
                return false;
        } else if (n == QLatin1String("picture")) {
            if (!object(*t, ObjectKind::Picture, &o))
                return false;
        } else {
            return unexpected();
        }
        // Template::object() ignores case, so Title and title are one name to it and the second
        // could never be found.
        if (names.contains(o.name.toLower()))
            return failAt(start, QStringLiteral("对象名称重复：%1").arg(o.name));
        names.insert(o.name.toLower());
        b->objects.append(o);
    }
    return intact();
}

bool Reader::page(Template *t)
{
    if (!onlyAttributes({"width", "height", "orientation", "left", "top", "right", "bottom"}))
        return false;
    double w = 0, h = 0;
    if (!number("width", &w) || !number("height", &h) || !number("left", &t->marginLeftMm) ||
        !number("top", &t->marginTopMm) || !number("right", &t->marginRightMm) ||
        !number("bottom", &t->marginBottomMm))
        return false;
    // Paper, margins and orientation must all be in *t before paperProblem() is asked: top and
    // bottom margins of 120 mm each fit upright A4 (240 < 297) but not turned A4 (240 > 210).
    t->paperMm = QSizeF(w, h);
    const QStringView o = m_xml.attributes().value(QLatin1String("orientation"));
    if (!o.isNull() && o != QLatin1String("portrait") && o != QLatin1String("landscape"))
        return fail(QStringLiteral("不认识的纸张方向：%1").arg(o));
    t->landscape = o == QLatin1String("landscape");
    if (!within(paperProblem(*t)))
        return false;
    bool haveBand = false;
    while (nextStartElement()) {
        if (m_xml.name() == QLatin1String("font")) {
            if (!font(&t->defaultFont))
                return false;
        } else if (m_xml.name() == QLatin1String("band") && !haveBand) {
            if (!band(t))
                return false;
            haveBand = true;
        } else {
            return unexpected();
        }
    }
    // intact() goes first: after an XML error the band may be missing only because reading broke
    // off, and fail() would then hide that error.
    return intact() && (haveBand || fail(QStringLiteral("页面缺少 <band>")));
}

bool Reader::variables(Template *t)
{
    if (!onlyAttributes({"category"}))
        return false;
    t->variableCategory = m_xml.attributes().value(QLatin1String("category")).toString();
    while (nextStartElement()) {
        if (m_xml.name() != QLatin1String("variable"))
            return unexpected();
        if (!onlyAttributes({"name", "expression"}))
            return false;
        Variable v;
        // The values are copied out before endOfEmpty() reads on and the attributes change.
        v.name = m_xml.attributes().value(QLatin1String("name")).toString();
        v.expression = m_xml.attributes().value(QLatin1String("expression")).toString();
        if (v.name.isEmpty())
            return fail(QStringLiteral("变量缺少名称"));
        if (!endOfEmpty())
            return false;
        t->variables.append(v);
    }
    return intact();
}

bool Reader::prolog()
{
    // A document type could declare entities, and an external one is read as
    // empty text: a template has none, only the declaration, comments and blanks.
    while (!m_xml.atEnd()) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("模板中不能有 DOCTYPE 或实体声明"));
        default:
            break;
        }
    }
    return false;
}

bool Reader::read(Template *t, QString *error)
{
    // Filled in place of *t, which is assigned only at the very end, so a failed read leaves the
    // caller's template unchanged.
    Template result;
    result.band.objects.clear();
    bool ok = prolog() && m_xml.name() == QLatin1String("report");
    const QStringView encoding = m_xml.documentEncoding();
    // The XML declaration has been read by now, so the encoding is known; none given is taken as
    // UTF-8.
    m_offsetsKnown = encoding.isEmpty() || encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    if (!ok) {
        // When prolog() has already refused a DOCTYPE this call changes nothing, since the first
        // message is kept.
        fail(QStringLiteral("不是报表模板（缺少 <report>）"));
    } else if (onlyAttributes({"version"})) {
        if (m_xml.attributes().value(QLatin1String("version")) != QLatin1String("1")) {
            ok = fail(QStringLiteral("不认识的模板版本：%1")
                          .arg(m_xml.attributes().value(QLatin1String("version"))));
        } else {
            bool havePage = false;
            while (ok && nextStartElement()) {
                if (m_xml.name() == QLatin1String("page") && !havePage) {
                    ok = page(&result);
                    havePage = true;
                } else if (m_xml.name() == QLatin1String("variables")) {
                    ok = variables(&result);
                } else {
                    ok = unexpected();
                }
            }
            // The loop also ends on an XML error. That is asked before the missing page, so broken
            // XML is not reported as a template without one.
            ok = ok && intact();
            if (ok && !havePage)
                ok = fail(QStringLiteral("模板缺少 <page>"));
            ok = ok && nothingAfterRoot();
        }
    } else {
        ok = false;
    }
    // A message from the checks is more exact than the stream's and wins; this one is for XML that
    // broke while no check had failed.
    if (m_xml.hasError() && m_error.isEmpty()) {
        // Where the reader stopped.
        m_error = QStringLiteral("第 %1 行：文件不完整或不是有效的 XML（%2）")
                      .arg(m_xml.lineNumber())
                      .arg(m_xml.errorString());
        ok = false;
    }
    if (!ok) {
        if (error)
            *error = m_error;
        return false;
    }
    *t = result;
    return true;
}

// Fifteen significant digits write 0.1 as 0.1, where seventeen would give 0.10000000000000001.
QString num(double v)
{
    return QString::number(v, 'g', 15);
}

// The reverse of alignmentOf(): an alignment with neither flag set is written as left.
QString alignName(Qt::Alignment a)
{
    return a & Qt::AlignHCenter ? QStringLiteral("center")
           : a & Qt::AlignRight ? QStringLiteral("right")
                                : QStringLiteral("left");
}

QString valignName(Qt::Alignment a)
{
    return a & Qt::AlignVCenter  ? QStringLiteral("center")
           : a & Qt::AlignBottom ? QStringLiteral("bottom")
                                 : QStringLiteral("top");
}

// The three styles are written only when on, because flag() leaves a missing one at its default of
// false. name() gives the color as #rrggbb, a form that colour() reads.
void writeFont(QXmlStreamWriter &w, const Font &f)
{
    w.writeStartElement(QStringLiteral("font"));
    w.writeAttribute(QStringLiteral("family"), f.family);
    w.writeAttribute(QStringLiteral("size"), num(f.pixelSize));
    if (f.bold)
        w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
    if (f.italic)
        w.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
    if (f.underline)
        w.writeAttribute(QStringLiteral("underline"), QStringLiteral("true"));
    w.writeAttribute(QStringLiteral("color"), f.color.name());
    w.writeEndElement();
}

void writeFrame(QXmlStreamWriter &w, const Frame &f)
{
    // A frame equal to the default is left out, and the reader then keeps the default. One with no
    // sides but a width of 2 is still written, so that its width is not lost.
    if (!f.any() && f.width == 1 && f.color == Qt::black)
        return;
    w.writeStartElement(QStringLiteral("frame"));
    for (const auto &[name, on] : {std::pair{"left", f.left}, std::pair{"top", f.top},
                                   std::pair{"right", f.right}, std::pair{"bottom", f.bottom}})
        if (on)
            w.writeAttribute(QLatin1String(name), QStringLiteral("true"));
    w.writeAttribute(QStringLiteral("width"), num(f.width));
    w.writeAttribute(QStringLiteral("color"), f.color.name());
    w.writeEndElement();
}

// Has to be called before the element gets any child, since attributes belong to the start tag.
// Reader::rect() requires all four.
void writeRect(QXmlStreamWriter &w, const QRectF &r)
{
    w.writeAttribute(QStringLiteral("left"), num(r.left()));
    w.writeAttribute(QStringLiteral("top"), num(r.top()));
    w.writeAttribute(QStringLiteral("width"), num(r.width()));
    w.writeAttribute(QStringLiteral("height"), num(r.height()));
}

} // namespace

bool TemplateFile::read(const QByteArray &xml, Template *t, QString *error)
{
    return Reader(xml).read(t, error);
}

bool TemplateFile::load(const QString &path, Template *t, QString *error)
{
    QByteArray xml;
    if (!RegularFile::read(path, &xml, error))
        return false;
    return read(xml, t, error);
}

QByteArray TemplateFile::write(const Template &t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The line breaks and indents fall between elements, where nextStartElement() passes over
    // blanks; the text inside a content element is not touched.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(t.paperMm.width()));
    w.writeAttribute(QStringLiteral("height"), num(t.paperMm.height()));
    w.writeAttribute(QStringLiteral("orientation"),
                     t.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), num(t.marginLeftMm));
    w.writeAttribute(QStringLiteral("top"), num(t.marginTopMm));
    w.writeAttribute(QStringLiteral("right"), num(t.marginRightMm));
    w.writeAttribute(QStringLiteral("bottom"), num(t.marginBottomMm));
    writeFont(w, t.defaultFont);
    w.writeStartElement(QStringLiteral("band"));
    w.writeAttribute(QStringLiteral("name"), t.band.name);
    writeRect(w, t.band.rect);
    for (const Object &o : t.band.objects) {
        // These names are the ones Reader::band() looks for, so a new kind needs a branch in both
        // places; without one here it would be written as a picture.
        w.writeStartElement(o.kind == ObjectKind::Text   ? QStringLiteral("text")
                            : o.kind == ObjectKind::Line ? QStringLiteral("line")
                                                         : QStringLiteral("picture"));
        w.writeAttribute(QStringLiteral("name"), o.name);
        writeRect(w, o.rect);
        if (o.kind == ObjectKind::Text) {
            w.writeAttribute(QStringLiteral("align"), alignName(o.alignment));
            w.writeAttribute(QStringLiteral("valign"), valignName(o.alignment));
            w.writeAttribute(QStringLiteral("wrap"),
                             o.wordWrap ? QStringLiteral("true") : QStringLiteral("false"));
        } else if (o.kind == ObjectKind::Picture && o.keepAspect) {
            w.writeAttribute(QStringLiteral("keepaspect"), QStringLiteral("true"));
        }
        if (o.kind == ObjectKind::Text)
            writeFont(w, o.font);
        writeFrame(w, o.frame);
        if (o.kind == ObjectKind::Text)
            w.writeTextElement(QStringLiteral("content"), o.text);
        w.writeEndElement();
    }
    w.writeEndElement(); // band
    w.writeEndElement(); // page
    w.writeStartElement(QStringLiteral("variables"));
    w.writeAttribute(QStringLiteral("category"), t.variableCategory);
    // The writer escapes special characters in attributes, so an expression such as 'A & B' comes
    // back as it was.
    for (const Variable &v : t.variables) {
        w.writeStartElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v.name);
        w.writeAttribute(QStringLiteral("expression"), v.expression);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement(); // report
    w.writeEndDocument();
    return out;
}

bool TemplateFile::save(const QString &path, const Template &t, QString *error)
{
    // What the reader would refuse is never written: the file stays as it was.
    if (const QString why = Report::problem(t); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    const QByteArray data = write(t);
    // Read back as a trial, and the result is thrown away. It catches what Report::problem() does
    // not look at, such as an object without a name or two names that differ only in case.
    Template check;
    if (!read(data, &check, error))
        return false;
    // Unbuffered, so a short write (a full disk) fails here: a buffered one
    // can be lost unnoticed and commit() still replace the file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The order counts: a short write skips commit(), the temporary file behind f is then dropped,
    // and the old file at path stays.
    if (f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
