#pragma once

#include <QString>

#include <functional>

class QWidget;

// The main window's navigation items open windows that live in other parts
// of the program. Each part registers, at start-up, how to open the windows
// of its items (by the item's caption); the main window only asks for them.
// An opener creates its window, shows it modally and destroys it.
namespace Navigation {
using Opener = std::function<void(QWidget *parent)>;
void registerWindow(const QString &item, Opener opener);
bool has(const QString &item);
bool open(const QString &item, QWidget *parent); // false when nothing is registered
void clear();
} // namespace Navigation
