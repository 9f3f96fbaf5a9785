/*
 * Gives the navigation one callback for each window of the shell part. A window lives on the
 * callback's stack: it is built when the item is opened, runs modally and is destroyed on return,
 * so nothing in the window object carries over to the next opening.
 */
#include "shell/shellwindows.h"

#include "app/ui/look.h"
#include "app/ui/navigation.h"
#include "core/appdir.h"
#include "report/reportdesigner.h"
#include "shell/backupwindow.h"
#include "shell/infopage.h"
#include "shell/passwordwindow.h"

namespace {
template <typename Window> void showModal(Window &w, bool maximised)
{
    // Must come before exec(), which blocks until the window closes.
    if (maximised)
        Look::maximise(&w);
    w.exec();
}
} // namespace

// The registered callbacks hold references to both arguments, so c and messages must outlive them.
void Shell::registerWindows(Connection &c, Messages &messages)
{
    using Navigation::Item;
    Navigation::registerWindow(Item::Manual, [](QWidget *p) {
        InstructionsPage w(p);
        showModal(w, true);
    });
    Navigation::registerWindow(Item::Knowledge, [](QWidget *p) {
        GrowthKnowledgePage w(p);
        showModal(w, true);
    });
    // The template of the assessment report, the one "报表" prints; a
    // template it cannot read was said when it opened.
    Navigation::registerWindow(Item::ReportDesign, [&messages](QWidget *p) {
        ReportDesigner w(AppDir::editable(QStringLiteral("CPReport.fr3")), messages, p);
        if (w.isLoaded())
            w.exec();
    });
    Navigation::registerWindow(Item::Backup, [&c, &messages](QWidget *p) {
        BackupWindow w(c, messages, p);
        showModal(w, false);
    });
    Navigation::registerWindow(Item::Password, [&c, &messages](QWidget *p) {
        PasswordWindow w(c, messages, p);
        showModal(w, false);
    });
}
