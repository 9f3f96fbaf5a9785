#include "app/program.h"

#include "app/exitlog.h"
#include "app/session.h"
#include "app/ui/look.h"
#include "app/ui/messages.h"
#include "app/ui/qtmessages.h"
#include "assessment/assessmentwindows.h"
#include "charts/chartwindows.h"
#include "core/appdir.h"
#include "db/database.h"
#include "records/recordswindows.h"
#include "shell/firstrunwindow.h"
#include "shell/loginwindow.h"
#include "shell/shellwindows.h"
#include "statistics/statisticswindows.h"

#include <QApplication>

int Program::run(QApplication &app, bool shiftAtStart)
{
    // The log lives in the data folder; without one yet, it opens once the
    // first-run window has made it (with what was written before).
    const auto openLog = [] {
        if (!ExitLog::isOpen())
            ExitLog::open(AppDir::file(QString::fromLatin1(ExitLog::kFileName)));
    };
    openLog();
    // A box or window closing while no other shows (a message box without an
    // owner, the file dialog handing back) would otherwise end the program
    // without a word.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        if (ExitLog::reason().isEmpty())
            ExitLog::setReason(QStringLiteral("quit asked for by the desktop session"));
    });

    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    Look::useChinese(app);
    Look::apply(app);

    // The one set of boxes of the run, handed to every window.
    QtMessages messages;

    // No database yet: made, carried over or found on the server first.
    if (FirstRunLogic().needed()) {
        FirstRunWindow first(messages);
        if (first.exec() != QDialog::Accepted) {
            ExitLog::setReason(QStringLiteral("no database, and the first-run window was cancelled"));
            ExitLog::ending(0);
            return 0;
        }
        openLog();
    }

    Database data;
    const QString startupProblem = data.openAtStartup();
    if (!startupProblem.isEmpty())
        messages.error(startupProblem);
    // Without its database (a file that could not be opened or upgraded, a
    // server out of reach, a [Database] section it cannot follow) a
    // workstation can do nothing: it ends after saying why, offering no login.
    if (data.endsProgram()) {
        ExitLog::setReason(QStringLiteral("the database could not be used at start"));
        ExitLog::ending(1);
        return 1;
    }
    Session session;

    Connection &db = data.connection;
    Shell::registerWindows(db, messages);
    Records::registerWindows(db, session, messages);
    Assessment::registerWindows(db, session, messages);
    Charts::registerWindows(db, session, messages);
    Statistics::registerWindows(db, session, messages);

    int rc = 0;
    {
        LoginWindow login(db, session, messages);
        QObject::connect(&login, &LoginWindow::programEnds, &app, [](const QString &reason) {
            ExitLog::setReason(reason);
            // Only the loops end: every window is closed by now.
            QCoreApplication::exit(0);
        });
        if (shiftAtStart)
            login.logic().holdBackAutoLogin();
        login.show();
        rc = QApplication::exec();
    }
    ExitLog::ending(rc);
    return rc;
}
