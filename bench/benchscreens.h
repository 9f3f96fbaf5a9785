#pragma once

#include <QSize>

class QScreen;
class QWidget;

// The screens benchmark windows open on, side by side: 1920×1080, 1366×768
// and 1024×768. The off-screen platform takes them from a file named before
// the application starts (unless QT_QPA_PLATFORM names another platform).
namespace BenchScreens {
constexpr QSize kSizes[] = {{1920, 1080}, {1366, 768}, {1024, 768}};
constexpr int kCount = int(sizeof(kSizes) / sizeof(kSizes[0]));

// The screen of that size, or the primary one on another platform.
QScreen *screen(int index);

// As the program opens its windows: maximised on that screen.
void maximiseOn(QWidget *w, int index);

// The program's look and language, applied once per run as the program applies them.
void applyLook();
} // namespace BenchScreens
