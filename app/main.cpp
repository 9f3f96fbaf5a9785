// Start-up: the exit log first (so that even a failing start is written
// down), then the windowing layer and the program, whose login window is the
// main window of the application: when it closes, the program ends.
#include "app/exitlog.h"
#include "app/program.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char **argv)
{
    // The executable's folder, before QApplication can tell it: a display
    // that cannot be reached ends the program inside QApplication.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty() &&
        ExitLog::open(QFileInfo(exe).absoluteDir().filePath(QString::fromLatin1(ExitLog::kFileName))))
        ExitLog::write(QStringLiteral("start: ") + exe);

    QApplication app(argc, argv);
    // Shift held at start: the login window waits instead of logging in automatically.
    const bool shiftAtStart = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    return Program::run(app, shiftAtStart);
}
