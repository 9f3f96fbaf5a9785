#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

class QApplication;
class QPixmap;
class QWidget;

// The common look of every window: CJK fonts standing in for the Windows
// font names the screens were designed with, and one style sheet with its
// pictures in the resources (resources/style.qss).
namespace Look {
// Registers the program's own Chinese faces (fonts/ beside the program) and
// maps the Windows font names onto the installed faces.
void mapFonts();
// The sans face Chinese is drawn in: the program's own (its text copies out
// of a PDF as the same characters), else the installed Noto face; empty when
// neither is there.
QString chineseSans();
// The first installed family of the wanted ones, or empty.
QString pickFamily(const QStringList &wanted);
void apply(QApplication &app);
// Chinese for the widgets whatever the machine's language: the locale (month
// and weekday names of the calendars) and Qt's own translations of its
// dialogs and buttons, from a "translations" folder beside the program or
// else Qt's installed ones. False when no translation could be loaded.
bool useChinese(QApplication &app);
// The one style sheet of every window (resources/style.qss).
QString styleSheet();

// The family that stands for a Windows font name once mapFonts() ran
// (the name itself when nothing stands for it).
QString familyFor(const QString &windowsName);

// The palette's colours, for pictures the program draws itself (the
// artwork of the information pages).
QColor accent(); // title bars, active sections
QColor window(); // window background

// A flat rounded tile with one character on it: navigation items and the
// application's icon.
QPixmap glyphTile(const QString &glyph, const QColor &color, int size);
QIcon glyphIcon(const QString &glyph, const QColor &color);
QIcon appIcon();

// The design carries the maker's brand in some plain labels; the windows
// empty them when they open. True for a caption with both 朗 and 瑞, or
// "LANGRUI".
bool showsBrand(const QString &caption);
// Empties every plain label (not a subclass) of the window showing the brand.
void clearLogoLabels(QWidget *window);

// Marks a result label with what its word says ("normal", "abnormal",
// "outside" or ""); the style sheet colours it by that.
void setResultState(QWidget *label, const char *state);

// Opens a window maximised, and fills the screen even where no window
// manager maximises it.
void maximise(QWidget *w);
} // namespace Look
