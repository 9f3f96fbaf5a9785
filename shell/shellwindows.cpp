#include "shell/shellwindows.h"

#include "app/ui/look.h"
#include "app/ui/navigation.h"
#include "shell/backupwindow.h"
#include "shell/infopage.h"
#include "shell/passwordwindow.h"

namespace {
template <typename Window> void showModal(Window &w, bool maximised)
{
    if (maximised)
        Look::maximise(&w);
    w.exec();
}
} // namespace

void Shell::registerWindows(Connection &c)
{
    using Navigation::Item;
    Navigation::registerWindow(Item::Manual, [](QWidget *p) {
        TfrmUseInfor w(p);
        showModal(w, true);
    });
    Navigation::registerWindow(Item::Knowledge, [](QWidget *p) {
        TfrmProffInfor w(p);
        showModal(w, true);
    });
    Navigation::registerWindow(Item::Backup, [&c](QWidget *p) {
        TForm1 w(c, p);
        showModal(w, false);
    });
    Navigation::registerWindow(Item::Password, [&c](QWidget *p) {
        TfrmPassWd w(c, p);
        showModal(w, false);
    });
}
