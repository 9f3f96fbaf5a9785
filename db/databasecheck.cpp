#include "db/databasecheck.h"

#include "db/pgconninfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace DatabaseCheck {

bool isAccessFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Jet and ACE files: 00 01 00 00, then "Standard Jet DB" or "Standard ACE DB".
    const QByteArray head = f.read(19);
    return head.size() == 19 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
           (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

QString startupMessage(const QString &path, const QString &engineError, bool versionProblem)
{
    const QString file = QDir::toNativeSeparators(path);
    QString lead;
    if (!QFileInfo::exists(path)) {
        lead = QStringLiteral("找不到数据库文件 %1。\n"
                              "请把最近的备份复制到该位置并命名为 ZIRiru.mdb；新安装请先运行 ziriru-setup "
                              "创建数据库。")
                   .arg(file);
    } else if (isAccessFile(path)) {
        lead = QStringLiteral("数据库文件 %1 是旧版程序的 Access 数据库，本程序不能直接使用。\n"
                              "请先把它改名（例如 ZIRiru-old.mdb），再在程序所在文件夹运行\n"
                              "    ziriru-setup --import-legacy ZIRiru-old.mdb\n"
                              "把其中的操作员、宝宝和测评记录转入新的数据库（见 README）。")
                   .arg(file);
    } else if (versionProblem) {
        lead = QStringLiteral("数据库文件 %1 的版本与本程序不符，无法使用。\n"
                              "请用与该文件配套的程序版本打开它，或用最近的备份覆盖该文件后重新启动。")
                   .arg(file);
    } else if (engineError.contains(QLatin1String("locked"), Qt::CaseInsensitive) ||
               engineError.contains(QLatin1String("busy"), Qt::CaseInsensitive)) {
        lead = QStringLiteral("数据库文件 %1 正被其他程序占用，暂时无法打开。\n"
                              "请关闭使用该文件的其他程序后重新启动。")
                   .arg(file);
    } else {
        lead = QStringLiteral("数据库文件 %1 已损坏或不是本程序的数据库，无法使用。\n"
                              "请关闭程序，用最近的备份覆盖该文件后重新启动。")
                   .arg(file);
    }
    return lead + QStringLiteral("\n\n数据库的出错信息：") + shortened(engineError);
}

QString serverStartupMessage(const QString &where, const QString &engineError, bool versionProblem)
{
    QString lead;
    if (versionProblem)
        lead = QStringLiteral("数据库服务器上的数据库（%1）的版本与本程序不符，无法使用。\n"
                              "请让各工作站使用与该数据库配套的程序版本。")
                   .arg(shortened(where));
    else
        lead = QStringLiteral("无法连接数据库服务器（%1）。\n请检查：\n"
                              "1. 本机与服务器之间的网络是否连通；\n"
                              "2. 服务器上的 PostgreSQL 服务是否正在运行；\n"
                              "3. 本机的 PostgreSQL 密码文件（~/.pgpass）或服务文件（~/.pg_service.conf）"
                              "中是否有该服务器的用户和密码；\n"
                              "4. ZIRiru.ini 的 [Database] 一节中的 Connection 是否正确。")
                   .arg(shortened(where));
    return lead + QStringLiteral("\n\n数据库的出错信息：") + shortened(PgConnInfo::mask(engineError));
}

QString shortened(const QString &text)
{
    constexpr int kShown = 300;
    if (text.size() <= kShown)
        return text;
    // Never half a character.
    const int cut = text.at(kShown - 1).isHighSurrogate() ? kShown - 1 : kShown;
    return text.left(cut) + QStringLiteral("…");
}

QString readOnlyWarning(const QString &path)
{
    // SQLite writes a journal beside the file, so the folder must be writable too.
    const QString folder = QFileInfo(path).absolutePath();
    const bool fileWritable = ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    const bool folderWritable = ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    if (fileWritable && folderWritable)
        return QString();
    const QString what =
        !fileWritable
            ? QStringLiteral("数据库文件 %1 是只读的").arg(QDir::toNativeSeparators(path))
            : QStringLiteral("数据库文件所在的文件夹 %1 是只读的").arg(QDir::toNativeSeparators(folder));
    return what + QStringLiteral("，程序无法保存任何数据，也无法登录。\n"
                                 "请为该文件及其所在文件夹设置写入权限后重新启动程序。");
}

} // namespace DatabaseCheck
