/*
 * Works out what the main window shows without touching a widget: the bar for an operator's right,
 * the greeting and the status line. No state is kept between calls, and errors and questions go
 * through the caller's Outcome.
 */
#include "shell/mainwindowlogic.h"

#include "app/session.h"
#include "db/babystore.h"

QList<MainWindowLogic::Section> MainWindowLogic::navigation(const QString &operatorRight)
{
    QList<Section> nav;
    for (const QString &caption : Navigation::sectionCaptions())
        nav.append({caption, {}});
    const bool administrator = operatorRight == QString::fromUtf8(kAdministratorRight);
    // An item's section is an index into nav, so it must be below the number of captions. A
    // section whose items are all withheld still appears, empty.
    for (const Navigation::ItemInfo &i : Navigation::items())
        if (administrator || !administratorsOnly(i.item))
            nav[i.section].items << i.item;
    return nav;
}

bool MainWindowLogic::administratorsOnly(Navigation::Item item)
{
    return item == Navigation::Item::UserSettings || item == Navigation::Item::ReportDesign;
}

QString MainWindowLogic::greetingFor(bool found, const QString &smallName, const QString &bigName)
{
    if (!found)
        return QStringLiteral("祝 您的宝宝 健康成长！");
    // The small name wins when both are set: "乐乐" gives "祝 乐乐 健康成长！". The big name is used only
    // when the small one is empty.
    return QStringLiteral("祝 ") + (smallName.isEmpty() ? bigName : smallName) +
           QStringLiteral(" 健康成长！");
}

bool MainWindowLogic::refreshGreeting(Connection &c, QString *greeting, Outcome &out)
{
    BabySummary baby;
    bool found = false;
    QString error;
    if (!BabyStore(c).frontPage(&baby, &found, &error)) {
        out.error(error);
        return false;
    }
    *greeting = greetingFor(found, baby.smallName, baby.bigName);
    return true;
}

QString MainWindowLogic::statusLine(const QString &operatorName, const QDateTime &now)
{
    return QStringLiteral("  操作员：") + operatorName + QString(27, QLatin1Char(' ')) +
           QStringLiteral("日期：") + now.toString(QStringLiteral("yyyy-MM-dd")) +
           QString(32, QLatin1Char(' ')) + QStringLiteral("时间：") +
           now.toString(QStringLiteral("hh:mm:ss"));
}

bool MainWindowLogic::confirmExit(Outcome &out)
{
    return out.confirm(QStringLiteral("确定要退出系统吗？")).value_or(false);
}
