/*
 * Turns a database that failed at start-up into a message for the operator. For a file,
 * startupMessage() asks diagnose() for a single cause and builds the text from it; diagnose()
 * weighs the version check's result, the engine's error text and its own look at the file and its
 * disk. For a server there is no file to look at, so serverStartupMessage() chooses between two
 * texts. readOnlyWarning() is for a database that did open. The functions keep no state between
 * calls.
 */
#include "db/databasecheck.h"

#include "db/pgconninfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

namespace DatabaseCheck {

bool isAccessFile(const QString &path)
{
    // A file that cannot be opened counts as not being an Access file, so diagnose() goes on to
    // its permission tests.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Jet and ACE files: 00 01 00 00, then "Standard Jet DB" or "Standard ACE DB".
    const QByteArray head = f.read(19);
    // The length 4 is given because the signature holds zero bytes, at which a plain C string
    // would end. 4 bytes and a 15-character name make the 19 read; a shorter file fails the size
    // test.
    return head.size() == 19 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
           (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

namespace {
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    // The words are read as UTF-8, so the Chinese phrase for a full disk matches as well as the
    // English ones.
    for (const char *w : words)
        if (text.contains(QString::fromUtf8(w), Qt::CaseInsensitive))
            return true;
    return false;
}

bool canAccess(const QString &path, int how)
{
    // access() answers for the real user of the process, so group membership and read-only mounts
    // count, not just the mode bits.
    return ::access(QFile::encodeName(path).constData(), how) == 0;
}

// Room an upgrade needs beside the file: its copy, the journal and the new
// tables.
qint64 roomNeeded(const QString &path)
{
    // A 10 MB file needs 2 * 10 + 16 = 36 MB.
    return 2 * QFileInfo(path).size() + 16 * 1024 * 1024;
}

// Below 1 MB the size is cut down to whole KB, and a negative size (unknown to QStorageInfo) shows
// as 0 KB. From 1 MB on it is rounded up, so that the room asked for is never understated: 36.2 MB
// shows as 37 MB.
QString sizeText(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(qMax<qint64>(0, bytes) / 1024);
    return QStringLiteral("%1 MB").arg((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}
} // namespace

// The first test that fits wins, so the order matters. A missing file would also fail the access
// tests, and an Access file would otherwise end up as Damaged. The file system is asked where it
// can answer, the engine's text where only the engine knows.
FileProblem diagnose(const QString &path, const QString &engineError, Schema::VersionCheck check)
{
    if (!QFileInfo::exists(path))
        return FileProblem::Missing;
    if (isAccessFile(path))
        return FileProblem::OldAccessFile;
    // Decided before permissions and disk room, since no change to those makes an unknown version
    // usable.
    if (check == Schema::VersionCheck::Unknown)
        return FileProblem::UnknownVersion;
    const QString folder = QFileInfo(path).absolutePath();
    // SQLite says "database or disk is full"; a copy that ran out of room
    // may say no more than "Unknown error", so the disk is asked too.
    if (containsAny(engineError, {"disk is full", "no space left", "disk full", "磁盘空间不足"}))
        return FileProblem::NoRoom;
    if (check == Schema::VersionCheck::NotUpgraded) {
        // The disk is asked only after a failed upgrade, because only an upgrade needs this much
        // room. With a 10 MB file and 30 MB free the answer is NoRoom, whatever the engine said.
        // An invalid disk or a negative figure decides nothing.
        const QStorageInfo disk(folder);
        if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < roomNeeded(path))
            return FileProblem::NoRoom;
    }
    if (!canAccess(path, R_OK))
        return FileProblem::NoReading;
    // Writing matters to an upgrade; a file that did not open says so itself.
    if ((check == Schema::VersionCheck::NotUpgraded &&
         (!canAccess(path, W_OK) || !canAccess(folder, W_OK))) ||
        containsAny(engineError, {"readonly", "read-only", "permission denied"}))
        return FileProblem::ReadOnly;
    if (containsAny(engineError, {"locked", "busy"}))
        return FileProblem::Busy;
    // What is left has no recognised cause. After a failed upgrade the file is still good, so it
    // must not be reported as Damaged, whose message tells the operator to put a backup over it.
    if (check == Schema::VersionCheck::NotUpgraded)
        return FileProblem::NotUpgraded;
    return FileProblem::Damaged;
}

QString startupMessage(const QString &path, const QString &engineError, Schema::VersionCheck check)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // An upgrade that did not happen left the file as it was: nothing to restore.
    const bool upgrading = check == Schema::VersionCheck::NotUpgraded;
    const QString unchanged = QStringLiteral("数据库文件没有改动，其中的数据都还在；不要用备份覆盖它。\n");
    // Completes the phrase "程序无法…" in the messages that serve both a failed upgrade and a failed
    // opening.
    const QString opening = upgrading ? QStringLiteral("升级到本程序的版本") : QStringLiteral("打开");
    QString lead;
    // There is no default label, so a compiler that checks switches over enums can point out a
    // FileProblem added without a message.
    switch (diagnose(path, engineError, check)) {
    case FileProblem::Missing:
        lead = QStringLiteral("找不到数据库文件 %1。\n"
                              "请把最近的备份复制到该位置并命名为 ZIRiru.mdb；新安装请先运行 ziriru-setup "
                              "创建数据库。")
                   .arg(file);
        break;
    case FileProblem::OldAccessFile:
        lead = QStringLiteral("数据库文件 %1 是旧版程序的 Access 数据库，本程序不能直接使用。\n"
                              "请先把它改名（例如 ZIRiru-old.mdb），再在程序所在文件夹运行\n"
                              "    ziriru-setup --import-legacy ZIRiru-old.mdb\n"
                              "把其中的操作员、宝宝和测评记录转入新的数据库（见 README）。")
                   .arg(file);
        break;
    case FileProblem::UnknownVersion:
        lead = QStringLiteral("数据库文件 %1 的版本与本程序不符，无法使用。\n"
                              "请用与该文件配套的程序版本打开它，或用最近的备份覆盖该文件后重新启动。")
                   .arg(file);
        break;
    case FileProblem::NoRoom: {
        // diagnose() returns only the cause, so the free space is read again for the text.
        const QStorageInfo disk(QFileInfo(path).absolutePath());
        // Passing all the strings to one arg() call replaces the markers in a single pass; with
        // chained calls a "%2" in the file's path would be taken for a marker.
        lead = QStringLiteral("数据库文件 %1 所在的磁盘空间不足（剩余 %2），程序无法%3。\n")
                   .arg(file, sizeText(disk.bytesAvailable()), opening) +
               unchanged +
               QStringLiteral("请删除或移走该磁盘上不需要的文件，腾出至少 %1 的空间后重新启动程序。")
                   .arg(sizeText(roomNeeded(path)));
        break;
    }
    case FileProblem::NoReading:
        lead =
            QStringLiteral("当前用户没有读取数据库文件 %1 的权限，程序无法打开它。\n"
                           "请让管理员把当前用户加入 ziriru 组（sudo adduser 用户名 ziriru，然后重新登录），"
                           "或为该文件设置读写权限。")
                .arg(file);
        break;
    case FileProblem::ReadOnly:
        lead = QStringLiteral("数据库文件 %1 或其所在的文件夹 %2 不可写入（只读，或当前用户没有写入权限），"
                              "程序无法%3。\n")
                   .arg(file, folder, opening) +
               unchanged +
               QStringLiteral("请为该文件及其所在文件夹设置写入权限（安装版请确认当前用户在 ziriru 组中）后"
                              "重新启动程序。");
        break;
    case FileProblem::Busy:
        // Only after a failed upgrade is the operator told that the file is unchanged; a file that
        // was merely busy on opening raises no such doubt.
        lead = QStringLiteral("数据库文件 %1 正被其他程序占用，暂时无法%2。\n").arg(file, opening) +
               (upgrading ? unchanged : QString()) + QStringLiteral("请关闭使用该文件的其他程序后重新启动。");
        break;
    case FileProblem::NotUpgraded:
        lead = QStringLiteral("数据库文件 %1 无法升级到本程序的版本。\n").arg(file) + unchanged +
               QStringLiteral("请把下面的出错信息告诉技术支持；在此之前可以用原来版本的程序继续使用该文件。");
        break;
    case FileProblem::Damaged:
        lead = QStringLiteral("数据库文件 %1 已损坏或不是本程序的数据库，无法使用。\n"
                              "请关闭程序，用最近的备份覆盖该文件后重新启动。")
                   .arg(file);
        break;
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
    // Sizes count UTF-16 units. 300 units pass whole and 301 become 300 and "…"; when the unit at
    // index 299 opens a surrogate pair, only 299 are kept.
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
    // When both are read-only the file is named; the closing advice covers the folder too.
    const QString what =
        !fileWritable
            ? QStringLiteral("数据库文件 %1 是只读的").arg(QDir::toNativeSeparators(path))
            : QStringLiteral("数据库文件所在的文件夹 %1 是只读的").arg(QDir::toNativeSeparators(folder));
    return what + QStringLiteral("，程序无法保存任何数据，也无法登录。\n"
                                 "请为该文件及其所在文件夹设置写入权限后重新启动程序。");
}

} // namespace DatabaseCheck
