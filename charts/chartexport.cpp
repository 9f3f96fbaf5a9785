#include "charts/chartexport.h"

#include "app/ui/look.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

namespace ChartExport {

namespace {
// The PDF's unit is the screen's pixel: the chart keeps its proportions and
// its lettering its size.
constexpr int kPdfResolution = 96;
constexpr int kCaptionHeight = 30; // pixels under the chart
constexpr int kCaptionPixels = 14;

const char *extensionOf(Format format)
{
    switch (format) {
    case Format::Png:
        return "png";
    case Format::Pdf:
        return "pdf";
    case Format::Bmp:
        break;
    }
    return "bmp";
}
} // namespace

const char *const kExportFailed = "导出出现错误！";

QStringList filters()
{
    return {QStringLiteral("All files (*.bmp)"), QStringLiteral("PNG (*.png)"),
            QStringLiteral("PDF (*.pdf)")};
}

Format formatOfFilter(const QString &filter)
{
    if (filter.contains(QLatin1String("*.png")))
        return Format::Png;
    if (filter.contains(QLatin1String("*.pdf")))
        return Format::Pdf;
    return Format::Bmp;
}

QString withExtension(const QString &path, Format format)
{
    const QString suffix = QFileInfo(path).suffix();
    for (Format f : {Format::Bmp, Format::Png, Format::Pdf})
        if (suffix.compare(QLatin1String(extensionOf(f)), Qt::CaseInsensitive) == 0)
            return path;
    return path + QLatin1Char('.') + QLatin1String(extensionOf(format));
}

QString caption(const QString &name, const QString &code, const QDate &date, const QDate &visitDate)
{
    const QString gap(6, QLatin1Char(' '));
    QString line = QStringLiteral("姓名：") + name + gap + QStringLiteral("编号：") + code + gap;
    if (visitDate.isValid())
        line += QStringLiteral("测评日期：") + visitDate.toString(QStringLiteral("yyyy-MM-dd")) + gap;
    return line + QStringLiteral("导出日期：") + date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool write(const QImage &picture, const QString &path, Format format, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (picture.isNull())
        return fail(QStringLiteral("no picture"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    if (!picture.save(&f, format == Format::Png ? "PNG" : "BMP") || !f.flush()) {
        f.close();
        f.remove();
        return fail(f.errorString());
    }
    return true;
}

bool writePdf(QWidget *chart, const QString &caption, const QString &path, QString *error)
{
    auto fail = [error, &path]() {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    };
    const QSize chartSize = chart->size();
    if (chartSize.isEmpty())
        return fail();
    {
        QPdfWriter pdf(path);
        pdf.setCreator(QStringLiteral("测评分析曲线图"));
        pdf.setResolution(kPdfResolution);
        const QSizeF points =
            QSizeF(chartSize.width(), chartSize.height() + kCaptionHeight) * 72.0 / kPdfResolution;
        pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p;
        if (!p.begin(&pdf))
            return fail();
        // The widget draws itself on the page: lines, dots and lettering stay
        // vectors and text, not a picture of the screen.
        chart->render(&p);
        // Latin letters and digits in the face whose digits copy out of a PDF
        // intact, Chinese in the window's serif.
        QFont f;
        f.setFamilies({Look::familyFor(QStringLiteral("Arial")), Look::familyFor(QStringLiteral("宋体"))});
        f.setPixelSize(kCaptionPixels);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(8, chartSize.height(), chartSize.width() - 16, kCaptionHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, caption);
        if (!p.end())
            return fail();
    }
    if (!QFile::exists(path))
        return fail();
    return true;
}

} // namespace ChartExport
