// Start-up: the windowing layer and its title, the data module with the one
// database connection, then the login window, which is the main window of
// the application: when it closes, the program ends.
#include "app/datamodule.h"
#include "app/messages.h"
#include "app/session.h"
#include "app/ui/look.h"
#include "app/ui/qtmessages.h"
#include "assessment/assessmentwindows.h"
#include "charts/chartwindows.h"
#include "records/recordswindows.h"
#include "shell/loginwindow.h"
#include "shell/shellwindows.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Shift held at start: the login window waits instead of logging in automatically.
    const bool shiftAtStart = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    Look::useChinese(app);
    Look::apply(app);

    QtMessages messages;
    Messages::install(&messages);

    TfrmData data;
    data.DataModuleCreate();
    Session session;

    Connection &db = data.ADOConnection1;
    Shell::registerWindows(db);
    Records::registerWindows(db, session);
    Assessment::registerWindows(db, session);
    Charts::registerWindows(db, session);

    int rc = 0;
    {
        TfrmLogin login(db, session);
        if (shiftAtStart)
            login.logic().holdBackAutoLogin();
        login.show();
        rc = app.exec();
    }
    Messages::install(nullptr);
    return rc;
}
