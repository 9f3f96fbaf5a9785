#pragma once

class Connection;
class Messages;
struct Session;

// The assessment window's four curve buttons open the chart window: it is
// created, switched to the button's curve kind, shown maximised and modal,
// and freed.
namespace Charts {
void registerWindows(Connection &c, Session &session, Messages &messages);
}
