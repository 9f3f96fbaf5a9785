#pragma once

#include "app/navigationitems.h"
#include "app/outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// The main window's logic: the navigation bar's contents for an operator,
// the greeting of the front-page baby and the status line.
class MainWindowLogic
{
public:
    struct Section
    {
        QString caption;
        QList<Navigation::Item> items;
    };

    // Sections and items in the order shown. "用户设置" and "报表设计" only
    // for the right "系统管理员", compared exactly.
    static QList<Section> navigation(const QString &operatorRight);
    static bool administratorsOnly(Navigation::Item item);

    static QString greetingFor(bool found, const QString &smallName, const QString &bigName);
    // Reads the front-page baby; false after a database error (told in out
    // for the standard error box), with *greeting left as it was.
    static bool refreshGreeting(Connection &c, QString *greeting, Outcome &out);

    static QString statusLine(const QString &operatorName, const QDateTime &now);

    // "退出系统": true when the operator confirms; false too while the
    // question waits for its answer.
    static bool confirmExit(Outcome &out);
};
