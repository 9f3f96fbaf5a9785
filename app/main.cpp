// Start-up: the exit log first (so that even a failing start is written
// down), then the windowing layer and the program, whose login window is the
// main window of the application: when it closes, the program ends.
#include "app/exitlog.h"
#include "app/program.h"
#include "core/appdir.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char **argv)
{
    // What the program makes in the data folder is for the clinic's
    // operators only, the log included.
    AppDir::restrictNewFiles();
    // The log lives in the data folder, opened before QApplication: a display
    // that cannot be reached ends the program inside it. Without a data
    // folder yet, the line waits for the log the first-run window opens.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString folder = AppDir::path();
    if (QFileInfo(folder).isDir())
        ExitLog::open(AppDir::file(QString::fromLatin1(ExitLog::kFileName)));
    ExitLog::write(QStringLiteral("start: ") + exe + QStringLiteral(", data folder ") + folder);

    QApplication app(argc, argv);
    // Shift held at start: the login window waits instead of logging in automatically.
    const bool shiftAtStart = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    return Program::run(app, shiftAtStart);
}
