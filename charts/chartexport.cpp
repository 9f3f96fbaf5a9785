#include "charts/chartexport.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace ChartExport {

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

bool write(const QImage &picture, const QString &path, Format format, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (picture.isNull())
        return fail(QStringLiteral("no picture"));
    if (format == Format::Pdf) {
        // The chart on a landscape A4 page, as large as it fits.
        {
            QPdfWriter pdf(path);
            pdf.setResolution(150);
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                          QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
            QPainter p;
            if (!p.begin(&pdf))
                return fail(QStringLiteral("cannot write %1").arg(path));
            const QRect area = pdf.pageLayout().paintRectPixels(pdf.resolution());
            const QSize size = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(QPoint(0, 0), size), picture);
            if (!p.end())
                return fail(QStringLiteral("cannot write %1").arg(path));
        }
        if (!QFile::exists(path))
            return fail(QStringLiteral("cannot write %1").arg(path));
        return true;
    }
    // The name stays exactly as entered: the format is named, not guessed
    // from a missing or other extension.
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

} // namespace ChartExport
