// Start-up: the windowing layer and its title, the data module with the one
// database connection, then the login window, which is the main window of
// the application.
#include "assessmentwindows.h"
#include "datamodule.h"
#include "look.h"
#include "messages.h"
#include "qtmessages.h"
#include "recordswindows.h"
#include "shellwindows.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    Look::apply(app);

    QtMessages messages;
    Messages::install(&messages);

    TfrmData data;
    data.DataModuleCreate();

    Shell::registerWindows();
    Records::registerWindows();
    Assessment::registerWindows();

    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8(kAppTitle));
    auto *label = new QLabel(QString::fromUtf8(kAppTitle), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(640, 400);
    window.show();

    const int rc = app.exec();
    Messages::install(nullptr);
    return rc;
}
