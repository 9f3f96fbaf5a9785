#pragma once

#include "app/navigationitems.h"

#include <functional>

class QWidget;

// The main window's navigation items open windows that live in other parts
// of the program. Each part registers, at start-up, how to open the windows
// of its items; the main window only asks for them. An opener creates its
// window, shows it modally and destroys it.
namespace Navigation {

using Opener = std::function<void(QWidget *parent)>;
void registerWindow(Item item, Opener opener);
bool has(Item item);
bool open(Item item, QWidget *parent); // false when nothing is registered
void clear();

} // namespace Navigation
