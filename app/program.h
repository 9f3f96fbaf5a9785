#pragma once

class QApplication;

// The whole program once QApplication exists: the exit log next to the
// database, the Chinese look, the real message boxes, the data module, the
// windows of every part and the login window. Returns the exit code when the
// login window has closed.
//
// The program ends when the login window closes ("退出系统", "取消" or its
// frame), never because no window of it happens to show for a moment: Qt's
// quit on the last window closed is off.
namespace Program {
int run(QApplication &app, bool shiftAtStart);
} // namespace Program
