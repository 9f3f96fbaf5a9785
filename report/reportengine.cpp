#include "report/reportengine.h"

#include "report/templatefile.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

using namespace Report;

void ReportEngine::clear()
{
    m_template = Template();
    m_template.band.objects.clear();
    m_fileName.clear();
    m_loaded = false;
    m_prepared = false;
    m_values.clear();
}

bool ReportEngine::loadFromFile(const QString &path, QString *error)
{
    clear();
    m_fileName = path;
    Template t;
    if (!TemplateFile::load(path, &t, error))
        return false;
    m_template = t;
    m_loaded = true;
    return true;
}

Object *ReportEngine::findObject(const QString &name)
{
    return m_template.object(name);
}

bool ReportEngine::setPicture(const QString &name, const QImage &image, const QPicture &drawing)
{
    Object *o = m_template.object(name);
    if (!o || o->kind != ObjectKind::Picture)
        return false;
    o->picture = image;
    o->drawing = drawing;
    return true;
}

void ReportEngine::setVariable(const QString &name, const QString &expression)
{
    if (Variable *v = m_template.variable(name)) {
        v->expression = expression;
        return;
    }
    m_template.variables.append({name, expression});
}

QString ReportEngine::quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString ReportEngine::evaluate(const QString &expression)
{
    const QString e = expression.trimmed();
    if (e.size() >= 2 && e.startsWith(QLatin1Char('\'')) && e.endsWith(QLatin1Char('\''))) {
        // A literal: inside it a quote stands only doubled.
        const QString inner = e.mid(1, e.size() - 2);
        QString out;
        for (int i = 0; i < inner.size(); ++i) {
            if (inner.at(i) == QLatin1Char('\'')) {
                if (i + 1 < inner.size() && inner.at(i + 1) == QLatin1Char('\'')) {
                    out += QLatin1Char('\'');
                    ++i;
                    continue;
                }
                return expression; // not one literal
            }
            out += inner.at(i);
        }
        return out;
    }
    return expression;
}

QString ReportEngine::expand(const QString &text, const QHash<QString, QString> &values)
{
    static const QRegularExpression ref(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QString out;
    int at = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        out += values.value(m.captured(1).trimmed().toLower());
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

void ReportEngine::prepare()
{
    m_values.clear();
    m_blocks.clear();
    m_prepared = false;
    if (!m_loaded)
        return;
    for (const Variable &v : m_template.variables)
        m_values.insert(v.name.toLower(), evaluate(v.expression));
    // The texts are laid out here, once, for every device they are drawn on.
    for (const Object &o : m_template.band.objects)
        m_blocks.append(o.kind == ObjectKind::Text ? layoutText(o, expand(o.text, m_values)) : TextBlock());
    m_prepared = true;
}

const TextBlock *ReportEngine::textBlock(const QString &name) const
{
    const QList<Object> &objects = m_template.band.objects;
    for (int i = 0; i < objects.size() && i < m_blocks.size(); ++i)
        if (objects.at(i).kind == ObjectKind::Text &&
            objects.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return &m_blocks.at(i);
    return nullptr;
}

void ReportEngine::paintPage(QPainter &p, int page, double dotsPerUnit) const
{
    if (page != 0 || !m_prepared)
        return;
    paintTemplate(p, m_template, m_values, dotsPerUnit, &m_blocks);
}

QString ReportEngine::problem() const
{
    if (!m_loaded)
        return QStringLiteral("没有载入报表模板");
    if (!m_prepared)
        return QStringLiteral("报表还没有准备好");
    return Report::problem(m_template);
}

double ReportEngine::maxImageDpi() const
{
    const QSizeF units = pageSizeUnits();
    // A hair below the limit, so that rounding the size up stays within it.
    return 96.0 * std::sqrt(double(kMaxImagePixels) / (units.width() * units.height())) * 0.999;
}

QImage ReportEngine::pageImage(int page, double dpi) const
{
    if (!problem().isEmpty() || !(dpi > 0 && dpi <= maxImageDpi()))
        return QImage();
    const double dpu = dpi / 96.0;
    const QSizeF size = pageSizeUnits() * dpu;
    QImage img(size.toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, dpu);
    return img;
}

bool ReportEngine::print(QPagedPaintDevice &device) const
{
    if (!problem().isEmpty())
        return false;
    device.setPageLayout(QPageLayout(QPageSize(m_template.paperMm, QPageSize::Millimeter),
                                     m_template.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&device))
        return false;
    const double dpu = device.logicalDpiX() / 96.0;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        paintPage(p, i, dpu);
    }
    return p.end();
}

bool ReportEngine::exportPdf(const QString &path, QString *error) const
{
    // Refused before the writer opens the file, so none is left behind.
    if (const QString why = problem(); !why.isEmpty()) {
        if (error)
            *error = QStringLiteral("报表无法输出：%1").arg(why);
        return false;
    }
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("ziriru"));
    if (!print(pdf)) {
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
    return true;
}

namespace Report {

namespace {
// The face Chinese text falls back to when the object's font has no Chinese
// glyphs (the report's Arial), rather than whatever the system picks.
const QString &chineseFallback()
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char *wanted : {"ZR Sans CJK SC", "Noto Sans CJK SC", "Noto Sans CJK",
                                   "WenQuanYi Micro Hei", "Noto Serif CJK SC"})
            for (const QString &f : installed)
                if (f.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
                    return f;
        return QString();
    }();
    return family;
}

// Line ends in a text break its line there.
QString withLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// The object's font at a size in layout units. Unhinted, so that its
// advances are those of the design and scale with it.
QFont layoutFont(const Font &f, int layoutPixels)
{
    QFont q(f.family);
    if (!chineseFallback().isEmpty())
        q.setFamilies({QFont::substitute(f.family).isEmpty() ? f.family : QFont::substitute(f.family),
                       chineseFallback()});
    q.setPixelSize(std::max(1, layoutPixels));
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

// The text laid out at one size, in layout units; false when it does not fit.
bool layoutAt(TextBlock &b, const Object &o, int layoutPixels)
{
    auto layout = std::make_shared<QTextLayout>(b.text, layoutFont(o.font, layoutPixels));
    QTextOption option;
    option.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(o.alignment & Qt::AlignHorizontal_Mask);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    const double width = b.box.width() * kLayoutScale;
    // Every line as high as the object's face and the Chinese face together,
    // with its baseline in the same place, whether or not it holds Chinese:
    // texts side by side stand on one baseline.
    double ascent = 0, descent = 0;
    for (const QString &family : layout->font().families()) {
        QFont face = layout->font();
        face.setFamilies({family});
        const QFontMetricsF m(face);
        ascent = std::max(ascent, m.ascent());
        descent = std::max(descent, m.descent());
    }
    double y = 0, widest = 0;
    b.lines.clear();
    b.lineStarts.clear();
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        const double a = std::max(ascent, line.ascent()), d = std::max(descent, line.descent());
        line.setPosition(QPointF(0, y + a - line.ascent()));
        y += a + d;
        widest = std::max(widest, line.naturalTextWidth());
        b.lineStarts.append(line.textStart());
    }
    layout->endLayout();
    // A hair of slack for the sums of the line heights.
    const double slack = 0.01 * kLayoutScale;
    b.fits = y <= b.box.height() * kLayoutScale + slack && widest <= width + slack;
    b.pixelSize = layoutPixels / kLayoutScale;
    const double height = y / kLayoutScale;
    b.top = (o.alignment & Qt::AlignBottom)    ? b.box.height() - height
            : (o.alignment & Qt::AlignVCenter) ? (b.box.height() - height) / 2
                                               : 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QRectF r = layout->lineAt(i).naturalTextRect();
        b.lines.append(QRectF(r.left() / kLayoutScale, r.top() / kLayoutScale + b.top,
                              r.width() / kLayoutScale, r.height() / kLayoutScale));
    }
    b.layout = layout;
    return b.fits;
}

void paintFrame(QPainter &p, const QRectF &r, const Frame &f, double dpu)
{
    if (!f.any())
        return;
    p.setPen(QPen(f.color, std::max(1.0, f.width * dpu), Qt::SolidLine, Qt::FlatCap));
    if (f.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (f.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (f.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (f.right)
        p.drawLine(r.topRight(), r.bottomRight());
}

// The laid-out text scaled onto the device, clipped to its box so that even a
// text too long for the smallest font never runs into a neighbour.
void paintText(QPainter &p, const QRectF &box, const TextBlock &b, const Object &o, double dpu)
{
    if (!b.layout || b.text.isEmpty())
        return;
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.translate(box.topLeft());
    p.scale(dpu / kLayoutScale, dpu / kLayoutScale);
    p.setPen(o.font.color);
    b.layout->draw(&p, QPointF(0, b.top * kLayoutScale));
    p.restore();
}

void paintPicture(QPainter &p, const QRectF &box, const Object &o)
{
    const QSizeF source =
        !o.drawing.isNull() ? QSizeF(o.drawing.boundingRect().size()) : QSizeF(o.picture.size());
    if (source.isEmpty())
        return;
    p.save();
    QRectF target = box;
    if (o.keepAspect)
        target = QRectF(box.topLeft(), source.scaled(box.size(), Qt::KeepAspectRatio));
    if (!o.drawing.isNull()) {
        // The drawing scaled into the box, as vector on every device.
        p.setClipRect(target, Qt::IntersectClip);
        p.translate(target.topLeft());
        p.scale(target.width() / source.width(), target.height() / source.height());
        p.translate(-o.drawing.boundingRect().topLeft());
        // A picture plays itself larger on a device of a higher resolution
        // than its own; the box has already taken the device's size.
        if (const QPaintDevice *device = p.device(); device && device->logicalDpiX() > 0)
            p.scale(double(o.drawing.logicalDpiX()) / device->logicalDpiX(),
                    double(o.drawing.logicalDpiY()) / device->logicalDpiY());
        p.drawPicture(0, 0, o.drawing);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, o.picture);
    }
    p.restore();
}
} // namespace

TextBlock layoutText(const Object &o, const QString &content)
{
    TextBlock b;
    b.text = withLineBreaks(content);
    b.box = o.rect.size();
    const int full = qRound(o.font.pixelSize * kLayoutScale);
    if (layoutAt(b, o, full) || b.text.isEmpty())
        return b;
    // The largest size that fits, down to the smallest a font may have.
    int low = qRound(kMinFontSize * kLayoutScale), high = full - 1;
    int best = low;
    while (low <= high) {
        const int mid = (low + high) / 2;
        TextBlock trial = b;
        if (layoutAt(trial, o, mid)) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    layoutAt(b, o, best);
    return b;
}

void paintTemplate(QPainter &p, const Template &t, const QHash<QString, QString> &values, double dpu,
                   const QList<TextBlock> *blocks)
{
    const QRectF band = t.bandOnPage();
    for (int i = 0; i < t.band.objects.size(); ++i) {
        const Object &o = t.band.objects.at(i);
        const QRectF box(band.left() + o.rect.left() * 1, band.top() + o.rect.top(), o.rect.width(),
                         o.rect.height());
        const QRectF dev(box.left() * dpu, box.top() * dpu, box.width() * dpu, box.height() * dpu);
        switch (o.kind) {
        case ObjectKind::Text: {
            const QString text = ReportEngine::expand(o.text, values);
            const TextBlock *ready = blocks && i < blocks->size() ? &blocks->at(i) : nullptr;
            if (ready && ready->box == o.rect.size() && ready->text == withLineBreaks(text))
                paintText(p, dev, *ready, o, dpu);
            else
                paintText(p, dev, layoutText(o, text), o, dpu);
            paintFrame(p, dev, o.frame, dpu);
            break;
        }
        case ObjectKind::Line: {
            // A line is its top frame line across its width.
            Frame f = o.frame;
            if (!f.any())
                f.top = true;
            paintFrame(p, dev, f, dpu);
            break;
        }
        case ObjectKind::Picture:
            paintPicture(p, dev, o);
            paintFrame(p, dev, o.frame, dpu);
            break;
        }
    }
}

} // namespace Report
