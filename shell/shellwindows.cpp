#include "shell/shellwindows.h"

#include "shell/backupwindow.h"
#include "shell/passwordwindow.h"
#include "shell/infopage.h"
#include "app/ui/look.h"
#include "app/ui/navigation.h"

namespace {
template <typename Window> void showModal(QWidget *parent, bool maximised)
{
    Window w(parent);
    if (maximised)
        Look::maximise(&w);
    w.exec();
}
} // namespace

void Shell::registerWindows()
{
    Navigation::registerWindow(QStringLiteral("使用说明"),
                               [](QWidget *p) { showModal<TfrmUseInfor>(p, true); });
    Navigation::registerWindow(QStringLiteral("生长发育知识"),
                               [](QWidget *p) { showModal<TfrmProffInfor>(p, true); });
    Navigation::registerWindow(QStringLiteral("备份数据"), [](QWidget *p) { showModal<TForm1>(p, false); });
    Navigation::registerWindow(QStringLiteral("修改密码"),
                               [](QWidget *p) { showModal<TfrmPassWd>(p, false); });
}
