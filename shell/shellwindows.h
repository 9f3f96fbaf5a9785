#pragma once

class Connection;
class Messages;

// Registers the windows of the shell part (information pages, backup,
// password change) with the main window's navigation.
namespace Shell {
void registerWindows(Connection &c, Messages &messages);
}
