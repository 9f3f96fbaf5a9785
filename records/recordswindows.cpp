#include "records/recordswindows.h"

#include "app/datamodule.h"
#include "records/settingswindow.h"
#include "app/ui/navigation.h"

namespace {
void openSettings(SettingsWindowLogic::Mode mode, QWidget *parent)
{
    // The item is hidden from ordinary operators; the right is checked here as well.
    if (!SettingsWindowLogic::mayOpen(mode))
        return;
    TfrmBBInFor w(frmData(), mode, parent);
    w.exec();
}
} // namespace

void Records::registerWindows()
{
    Navigation::registerWindow(QStringLiteral("建立宝宝信息"), [](QWidget *parent) {
        openSettings(SettingsWindowLogic::RegisterMode, parent);
    });
    Navigation::registerWindow(QStringLiteral("用户设置"), [](QWidget *parent) {
        openSettings(SettingsWindowLogic::AdministrationMode, parent);
    });
}
