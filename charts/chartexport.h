#pragma once

#include <QDate>
#include <QImage>
#include <QString>

class QWidget;

// The export of the main chart: BMP (the first filter), PNG or PDF.
namespace ChartExport {

enum class Format { Bmp, Png, Pdf };

// The save dialog's filters, BMP first.
QStringList filters();
Format formatOfFilter(const QString &filter);
// The file name to write: the name as entered, with the chosen type's
// extension added when it ends in none of the offered types' extensions
// ("生长曲线" -> "生长曲线.png", "乐乐 2024.6.1" -> "乐乐 2024.6.1.pdf",
// "a.PNG" stays).
QString withExtension(const QString &path, Format format);

// Writes the picture as BMP or PNG; false with the reason when it could not
// be written.
bool write(const QImage &picture, const QString &path, Format format, QString *error = nullptr);

// Writes the chart as PDF: drawn as vectors on a page of the chart's own
// size, with the caption (the baby's name, code and the date) on a line
// under it.
bool writePdf(QWidget *chart, const QString &caption, const QString &path, QString *error = nullptr);
// The caption under an exported chart: the baby's name and code, the date
// of the assessed visit (left out when invalid) and the day of the export.
QString caption(const QString &name, const QString &code, const QDate &date,
                const QDate &visitDate = QDate());

extern const char *const kExportFailed; // "导出出现错误！"

} // namespace ChartExport
