#include "report/reportengine.h"

#include "report/templatefile.h"

#include <QFontDatabase>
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

bool ReportEngine::setPicture(const QString &name, const QImage &image)
{
    Object *o = m_template.object(name);
    if (!o || o->kind != ObjectKind::Picture)
        return false;
    o->picture = image;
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
    m_prepared = false;
    if (!m_loaded)
        return;
    for (const Variable &v : m_template.variables)
        m_values.insert(v.name.toLower(), evaluate(v.expression));
    m_prepared = true;
}

void ReportEngine::paintPage(QPainter &p, int page, double dotsPerUnit) const
{
    if (page != 0 || !m_prepared)
        return;
    paintTemplate(p, m_template, m_values, dotsPerUnit);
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

// The font at its exact size on the device: a pixel size rounded to a whole
// device pixel would make text wider than the box it was laid out for.
QFont fontOf(const Font &f, double dotsPerUnit, const QPaintDevice *device)
{
    QFont q(f.family);
    if (!chineseFallback().isEmpty())
        q.setFamilies({QFont::substitute(f.family).isEmpty() ? f.family : QFont::substitute(f.family),
                       chineseFallback()});
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    q.setPointSizeF(std::max(0.5, f.pixelSize * dotsPerUnit * 72.0 / dpi));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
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

// Text laid out in its box with the box's font, wrapped at its width when
// asked, clipped to the box so it never runs into a neighbour.
void paintText(QPainter &p, const QRectF &box, const QString &text, const Object &o, double dpu)
{
    p.save();
    p.setClipRect(box);
    p.setFont(fontOf(o.font, dpu, p.device()));
    p.setPen(o.font.color);
    int flags = int(o.alignment);
    if (o.wordWrap)
        flags |= Qt::TextWordWrap;
    p.drawText(box, flags, text);
    p.restore();
}

void paintPicture(QPainter &p, const QRectF &box, const Object &o)
{
    if (o.picture.isNull())
        return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF target = box;
    if (o.keepAspect) {
        const QSizeF s = QSizeF(o.picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(box.topLeft(), s);
    }
    p.drawImage(target, o.picture);
    p.restore();
}
} // namespace

void paintTemplate(QPainter &p, const Template &t, const QHash<QString, QString> &values, double dpu)
{
    const QRectF band = t.bandOnPage();
    for (const Object &o : t.band.objects) {
        const QRectF box(band.left() + o.rect.left() * 1, band.top() + o.rect.top(), o.rect.width(),
                         o.rect.height());
        const QRectF dev(box.left() * dpu, box.top() * dpu, box.width() * dpu, box.height() * dpu);
        switch (o.kind) {
        case ObjectKind::Text:
            paintText(p, dev, ReportEngine::expand(o.text, values), o, dpu);
            paintFrame(p, dev, o.frame, dpu);
            break;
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
