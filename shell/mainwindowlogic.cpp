#include "shell/mainwindowlogic.h"

#include "app/datamodule.h"
#include "app/messages.h"

const char *const MainWindowLogic::kUserSettings = "用户设置";
const char *const MainWindowLogic::kExit = "退出系统";

QList<MainWindowLogic::Section> MainWindowLogic::navigation(const QString &operatorRight)
{
    auto s = [](const char *t) { return QString::fromUtf8(t); };
    QList<Section> nav{
        {s("测评分析"), {s("建立宝宝信息"), s("开始测评分析"), s("使用说明")}},
        {s("专业知识"), {s("生长发育知识")}},
        {s("系统管理"), {s(kUserSettings), s("备份数据"), s("修改密码"), s(kExit)}},
    };
    if (operatorRight != s("系统管理员"))
        nav[2].items.removeFirst();
    return nav;
}

QString MainWindowLogic::greetingFor(bool found, const QString &smallName, const QString &bigName)
{
    if (!found)
        return QStringLiteral("祝 您的宝宝 健康成长！");
    return QStringLiteral("祝 ") + (smallName.isEmpty() ? bigName : smallName) +
           QStringLiteral(" 健康成长！");
}

bool MainWindowLogic::RefreshGreeting(QString *greeting)
{
    Query &tmp = frmData().tmp;
    tmp.close();
    tmp.setSql(QStringLiteral("select BBSmallname,BBBigName from BBInFor where FirPage='是'"));
    if (!tmp.open()) {
        Messages::get().error(tmp.lastError());
        return false;
    }
    *greeting = greetingFor(!tmp.isEmpty(), tmp.asString(QStringLiteral("BBSmallName")),
                            tmp.asString(QStringLiteral("BBBigName")));
    return true;
}

QString MainWindowLogic::statusLine(const QString &operatorName, const QDateTime &now)
{
    return QStringLiteral("  操作员：") + operatorName + QString(27, QLatin1Char(' ')) +
           QStringLiteral("日期：") + now.toString(QStringLiteral("yyyy-MM-dd")) +
           QString(32, QLatin1Char(' ')) + QStringLiteral("时间：") +
           now.toString(QStringLiteral("hh:mm:ss"));
}

bool MainWindowLogic::confirmExit()
{
    return Messages::get().confirm(QStringLiteral("确定要退出系统吗？"));
}
