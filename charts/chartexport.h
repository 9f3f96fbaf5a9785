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

// What an export writes: a name that ends in .bmp, .png or .pdf (in any
// letter case) is written under that name in that format, whatever the
// filter; any other name gets the chosen filter's extension and format.
struct Target
{
    QString path;
    Format format;
};
Target target(const QString &typed, Format chosen);

// Why a file cannot be written at path, in the operator's words, as far as
// the file system tells: the folder does not exist, is read-only, ...
QString whyNotWritable(const QString &path);
// What a failed export says: kExportFailed, then the file and the reason
// ("导出出现错误！无法写入 /tmp/a/x.png：文件夹不存在").
QString failedText(const QString &path, const QString &reason);

// Writes the picture as BMP or PNG; false with the reason (in Chinese, for
// failedText) when it could not be written.
bool write(const QImage &picture, const QString &path, Format format, QString *error = nullptr);

// Writes the chart as PDF: drawn as vectors on a page of the chart's own
// size, with the caption (the baby's name, code and the date) on a line
// under it. False with the reason as write() gives it.
bool writePdf(QWidget *chart, const QString &caption, const QString &path, QString *error = nullptr);
// The caption under an exported chart: the baby's name and code, the date
// of the assessed visit (left out when invalid) and the day of the export.
QString caption(const QString &name, const QString &code, const QDate &date,
                const QDate &visitDate = QDate());

extern const char *const kExportFailed; // "导出出现错误！"
// The reasons of whyNotWritable and of a write that failed on its way.
extern const char *const kNoFolder;       // "文件夹不存在"
extern const char *const kFolderDenied;   // "没有打开该文件夹的权限"
extern const char *const kReadOnlyFolder; // "文件夹是只读的，没有写入权限"
extern const char *const kReadOnlyFile;   // "文件是只读的"
extern const char *const kIsAFolder;      // "已有同名的文件夹"
extern const char *const kCannotCreate;   // "无法创建文件"
extern const char *const kWriteFailed;    // "写入时出错，磁盘空间可能不足"

} // namespace ChartExport
