#pragma once

#include <QString>

class QFileDialog;
class QFileInfo;
class QWidget;

// The program's file dialogs are Qt's own, in Chinese whatever the machine's
// language: Qt's translations give the buttons and captions; the kind of each
// entry and its date, which Qt takes from the machine's language, are the
// program's ("文件夹", "BMP 文件", dates as the program writes them).
namespace FileDialogs {
// Makes d Qt's own dialog (not the desktop's, which speaks the desktop's
// language) with the program's kinds and dates.
void localize(QFileDialog &d);
// The kind shown for an entry: "文件夹", "PDF 文件" (by its extension), "文件".
QString kindOf(const QFileInfo &info);
// A save dialog's path, localized; empty when cancelled.
QString saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
// An open dialog's path, localized; empty when cancelled.
QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filters);
} // namespace FileDialogs
