#include "records/recordswindows.h"

#include "app/ui/navigation.h"
#include "records/settingswindow.h"

namespace {
void openSettings(Connection &c, Session &session, SettingsWindowLogic::Mode mode, QWidget *parent)
{
    // The item is hidden from ordinary operators; the right is checked here as well.
    if (!SettingsWindowLogic::mayOpen(mode, session))
        return;
    SettingsWindow w(c, session, mode, parent);
    w.exec();
}
} // namespace

void Records::registerWindows(Connection &c, Session &session)
{
    Navigation::registerWindow(Navigation::Item::BabyRegister, [&c, &session](QWidget *parent) {
        openSettings(c, session, SettingsWindowLogic::RegisterMode, parent);
    });
    Navigation::registerWindow(Navigation::Item::UserSettings, [&c, &session](QWidget *parent) {
        openSettings(c, session, SettingsWindowLogic::AdministrationMode, parent);
    });
}
