#pragma once

class Connection;
class Messages;
struct Session;

// Registers the windows of the records part with the main window's navigation.
namespace Records {
void registerWindows(Connection &c, Session &session, Messages &messages);
}
