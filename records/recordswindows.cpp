/*
 * Ties two navigation entries to the same settings window, each opening it in its own mode after a
 * check of the operator's right.
 */
#include "records/recordswindows.h"

#include "app/ui/navigation.h"
#include "records/settingswindow.h"

namespace {
void openSettings(Connection &c, Session &session, Messages &messages, SettingsWindowLogic::Mode mode,
                  QWidget *parent)
{
    // The item is hidden from ordinary operators; the right is checked here as well.
    if (!SettingsWindowLogic::mayOpen(mode, session))
        return;
    SettingsWindow w(c, session, messages, mode, parent);
    // Blocks until the window is closed, so it can live on the stack.
    w.exec();
}
} // namespace

void Records::registerWindows(Connection &c, Session &session, Messages &messages)
{
    // The handlers keep references: connection, session and messages must outlive the
    // registration.
    Navigation::registerWindow(Navigation::Item::BabyRegister, [&c, &session, &messages](QWidget *parent) {
        openSettings(c, session, messages, SettingsWindowLogic::RegisterMode, parent);
    });
    Navigation::registerWindow(Navigation::Item::UserSettings, [&c, &session, &messages](QWidget *parent) {
        openSettings(c, session, messages, SettingsWindowLogic::AdministrationMode, parent);
    });
}
