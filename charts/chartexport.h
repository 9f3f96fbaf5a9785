#pragma once

#include <QImage>
#include <QString>

// The export of the main chart: the picture written under the name exactly
// as entered, as BMP (the first filter), PNG or PDF.
namespace ChartExport {

enum class Format { Bmp, Png, Pdf };

// The save dialog's filters, BMP first.
QStringList filters();
Format formatOfFilter(const QString &filter);

// Writes the picture; false with the reason when it could not be written.
bool write(const QImage &picture, const QString &path, Format format, QString *error = nullptr);

extern const char *const kExportFailed; // "导出出现错误！"

} // namespace ChartExport
