#pragma once

class Connection;
class Messages;
struct Session;

// Registers the statistics windows with the main window's navigation.
namespace Statistics {
void registerWindows(Connection &c, Session &session, Messages &messages);
}
