/*
 * Settles the name and format of an exported chart, writes it as a picture or a PDF page, and
 * words the reason when that fails. target() comes first, since the writers use the path as given
 * and add no extension. write() encodes a finished image, while writePdf() has the widget draw
 * itself again on the page. Both return false with a reason, found by whyNotWritable() when the
 * file could not be opened, and failedText() makes the full message of it.
 */
#include "charts/chartexport.h"

#include "app/ui/look.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

#include <optional>

namespace ChartExport {

namespace {
// The PDF's unit is the screen's pixel: the chart keeps its proportions and
// its lettering its size.
constexpr int kPdfResolution = 96;
constexpr int kCaptionHeight = 30; // pixels under the chart
constexpr int kCaptionPixels = 14;

const char *extensionOf(Format format)
{
    // Bmp leaves the switch for the return below it, so a value is returned on every path.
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

// The format of a name's extension among the three offered, in any letter case.
std::optional<Format> formatOfName(const QString &path)
{
    // suffix() is the text after the last dot: "乐乐 2024.6.1" gives "1", which matches none of the
    // three.
    const QString suffix = QFileInfo(path).suffix();
    for (Format f : {Format::Bmp, Format::Png, Format::Pdf})
        if (suffix.compare(QLatin1String(extensionOf(f)), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}
} // namespace

const char *const kExportFailed = "导出出现错误！";
const char *const kNoFolder = "文件夹不存在";
const char *const kFolderDenied = "没有打开该文件夹的权限";
const char *const kReadOnlyFolder = "文件夹是只读的，没有写入权限";
const char *const kReadOnlyFile = "文件是只读的";
const char *const kIsAFolder = "已有同名的文件夹";
const char *const kCannotCreate = "无法创建文件";
const char *const kWriteFailed = "写入时出错，磁盘空间可能不足";
const char *const kNothingDrawn = "图表是空的";

QStringList filters()
{
    return {QStringLiteral("BMP 图片 (*.bmp)"), QStringLiteral("PNG 图片 (*.png)"),
            QStringLiteral("PDF 文件 (*.pdf)")};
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
    // The test asks whether a format was found, not which one: a found Bmp counts although it is
    // the first enumerator.
    return formatOfName(path) ? path : path + QLatin1Char('.') + QLatin1String(extensionOf(format));
}

Target target(const QString &typed, Format chosen)
{
    // "a.PDF" typed with the PNG filter keeps its name and becomes Pdf; "a" becomes "a.png" and
    // Png.
    return {withExtension(typed, chosen), formatOfName(typed).value_or(chosen)};
}

QString whyNotWritable(const QString &path)
{
    const QFileInfo file(path);
    // Tested before the folder's permissions, since a folder of that name rules the file out
    // whatever they are.
    if (file.isDir())
        return QString::fromUtf8(kIsAFolder);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
        // A folder above that the user may not enter hides whether the rest
        // exists: the nearest one that can be seen tells.
        QFileInfo above(folder.absolutePath());
        // Climbs one folder at a time; the root ends the loop even when nothing on the way can be
        // seen.
        while (!above.exists() && !above.isRoot())
            above.setFile(above.absolutePath());
        return QString::fromUtf8(above.isDir() && !above.isExecutable() ? kFolderDenied : kNoFolder);
    }
    if (!folder.isExecutable())
        return QString::fromUtf8(kFolderDenied);
    // For an existing file its own permission is reported; the folder's matters only when the file
    // would have to be created.
    if (file.exists())
        return QString::fromUtf8(file.isWritable() ? kCannotCreate : kReadOnlyFile);
    return QString::fromUtf8(folder.isWritable() ? kCannotCreate : kReadOnlyFolder);
}

QString failedText(const QString &path, const QString &reason)
{
    QString text =
        QString::fromUtf8(kExportFailed) + QStringLiteral("无法写入 ") + QDir::toNativeSeparators(path);
    if (!reason.isEmpty())
        text += QStringLiteral("：") + reason;
    return text;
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
    // Checked before the file is opened, because opening for writing empties a file already there.
    if (picture.isNull())
        return fail(QString::fromUtf8(kNothingDrawn));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(whyNotWritable(path));
    // The flush brings out errors of bytes still buffered, such as a full disk, while they can
    // still be reported.
    if (!picture.save(&f, format == Format::Png ? "PNG" : "BMP") || !f.flush()) {
        f.close();
        // What was written so far is no usable picture, so it is not left under the chosen name.
        f.remove();
        return fail(QString::fromUtf8(kWriteFailed));
    }
    return true;
}

bool writePdf(QWidget *chart, const QString &caption, const QString &path, QString *error)
{
    auto fail = [error](const char *why) {
        if (error)
            *error = QString::fromUtf8(why);
        return false;
    };
    auto notWritable = [error, &path]() {
        if (error)
            *error = whyNotWritable(path);
        return false;
    };
    const QSize chartSize = chart->size();
    if (chartSize.isEmpty())
        return fail(kNothingDrawn);
    {
        // The writer lives in this inner block so that it is gone, and its file finished, before
        // the check for the file below.
        QPdfWriter pdf(path);
        pdf.setCreator(QStringLiteral("测评分析曲线图"));
        pdf.setResolution(kPdfResolution);
        // Pixels to points, 72 to the inch: a chart of 903×558 with the caption's 30 makes 903×588
        // pixels, or 677.25×441 points.
        const QSizeF points =
            QSizeF(chartSize.width(), chartSize.height() + kCaptionHeight) * 72.0 / kPdfResolution;
        // ExactMatch keeps the computed size from being swapped for a standard paper size close to
        // it; without margins the chart starts at the page's corner.
        pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p;
        if (!p.begin(&pdf))
            return notWritable();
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
        // The rectangle starts where the chart ends and fills the band that was added to the
        // page's height.
        p.drawText(QRect(8, chartSize.height(), chartSize.width() - 16, kCaptionHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, caption);
        if (!p.end())
            return fail(kWriteFailed);
    }
    if (!QFile::exists(path))
        return notWritable();
    return true;
}

} // namespace ChartExport
