/*
 * Sets the program up when it has no database to open, in one of three ways: a new database file,
 * one filled from an older installation, or a ZIRiru.ini that points at a PostgreSQL server.
 * needed() tells from the ini file and the database file whether this is due. Each command checks
 * its input first, stops at the first failure with a warning in the Outcome, and provides the
 * report template only after its main work succeeded.
 */
#include "shell/firstrunlogic.h"

#include "core/appdir.h"
#include "core/inifile.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/databasecheck.h"
#include "db/pgconninfo.h"
#include "setup/legacyimport.h"
#include "setup/setupdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// These are UTF-8 bytes, so each use goes through QString::fromUtf8. The 8 in the text does not
// follow kMinimumPassword by itself; change both together.
const char *const FirstRunLogic::kTooShort = "密码至少要8个字符！";
const char *const FirstRunLogic::kMismatch = "两次输入的密码不一致！";
const char *const FirstRunLogic::kNoOldFile = "请选择旧版的数据库文件 ZIRiru.mdb。";
const char *const FirstRunLogic::kNoConnection = "请输入服务器的连接参数，例如 host=… dbname=ziriru user=…";

namespace {
QString iniPath(const QString &folder)
{
    return folder + QStringLiteral("ZIRiru.ini");
}
} // namespace

// File names are appended to m_folder directly, so it has to end in a slash. cleanPath drops a
// trailing one and exactly one is put back: "/tmp/x" and "/tmp/x/" both give "/tmp/x/".
FirstRunLogic::FirstRunLogic(const QString &dataFolder)
    : m_folder(dataFolder.isEmpty() ? AppDir::path() : QDir::cleanPath(dataFolder) + QLatin1Char('/'))
{
}

QString FirstRunLogic::databasePath() const
{
    return m_folder + QLatin1String(kDatabaseFileName);
}

// A missing or blank Engine counts as SQLite, and the case of the letters does not matter. With
// any other value the answer is false, even when there is no database file.
bool FirstRunLogic::needed() const
{
    const IniFile ini(iniPath(m_folder));
    const QString engine =
        ini.readString(QStringLiteral("Database"), QStringLiteral("Engine"), QString()).trimmed();
    if (!engine.isEmpty() && engine.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
        return false; // the server, or a section the start-up explains
    return !QFileInfo::exists(databasePath());
}

FirstRunLogic::Strength FirstRunLogic::strength(const QString &password)
{
    if (password.isEmpty())
        return Strength::None;
    // Characters without case, such as Chinese ones, count as the fourth kind along with
    // punctuation and blanks.
    bool lower = false, upper = false, digit = false, other = false;
    for (const QChar c : password) {
        if (c.isLower())
            lower = true;
        else if (c.isUpper())
            upper = true;
        else if (c.isDigit())
            digit = true;
        else
            other = true;
    }
    const int kinds = int(lower) + int(upper) + int(digit) + int(other);
    // Counts code points, not QChars, as passwordProblem() does: four emoji outside the basic
    // plane have a size() of 8 but a length of 4.
    const int length = int(password.toUcs4().size());
    // "abcdefgh" is long enough but has one kind, so Weak; "abcdefg1" has two, so Medium;
    // "Abcdefghijk1" has 12 characters of three kinds, so Strong.
    if (length < kMinimumPassword || kinds < 2)
        return Strength::Weak;
    if (length >= 12 && kinds >= 3)
        return Strength::Strong;
    return Strength::Medium;
}

QString FirstRunLogic::strengthText(Strength s)
{
    switch (s) {
    case Strength::Weak:
        return QStringLiteral("弱");
    case Strength::Medium:
        return QStringLiteral("中");
    case Strength::Strong:
        return QStringLiteral("强");
    case Strength::None:
        break;
    }
    return QString();
}

// Length is judged first, so a short password with a differing confirmation is told as too short.
// strength() has no say here: a Weak password of 8 characters passes.
QString FirstRunLogic::passwordProblem(const QString &password, const QString &confirmation)
{
    if (password.toUcs4().size() < kMinimumPassword)
        return QString::fromUtf8(kTooShort);
    if (password != confirmation)
        return QString::fromUtf8(kMismatch);
    return QString();
}

bool FirstRunLogic::prepareFolder(Outcome &out)
{
    // mkpath also makes missing parent folders, and succeeds when the folder is already there.
    if (QDir().mkpath(m_folder))
        return true;
    out.warning(
        QStringLiteral("无法建立数据文件夹 %1。\n请确认当前用户可以写入它（安装版请把用户加入 ziriru 组）。")
            .arg(QDir::toNativeSeparators(m_folder)));
    return false;
}

bool FirstRunLogic::ready(Outcome &out, const QString &password, const QString &confirmation)
{
    // The password comes before the folder, so a refused one leaves no new folder behind.
    const QString problem = passwordProblem(password, confirmation);
    if (!problem.isEmpty()) {
        out.warning(problem);
        return false;
    }
    return prepareFolder(out);
}

void FirstRunLogic::provideTemplate()
{
    // The editable report template starts as the shipped one.
    AppDir::provide(m_folder, QStringLiteral("CPReport.fr3"));
}

bool FirstRunLogic::create(Outcome &out, const QString &password, const QString &confirmation)
{
    if (!ready(out, password, confirmation))
        return false;
    QString error;
    if (!SetupDb::create(databasePath(), password, &error)) {
        // Both values go into one arg() call, so a "%2" inside the path is not taken for a
        // placeholder.
        out.warning(
            QStringLiteral("无法建立数据库 %1：%2").arg(QDir::toNativeSeparators(databasePath()), error));
        return false;
    }
    provideTemplate();
    return true;
}

bool FirstRunLogic::carryOver(Outcome &out, const QString &oldFile, const QString &password,
                              const QString &confirmation, const Progress &progress)
{
    // isFile() turns down a folder as well as a missing path.
    if (oldFile.trimmed().isEmpty() || !QFileInfo(oldFile).isFile()) {
        out.warning(QString::fromUtf8(kNoOldFile));
        return false;
    }
    if (!ready(out, password, confirmation))
        return false;
    LegacyImport::Result r;
    QString error;
    if (!LegacyImport::run(oldFile, databasePath(), password, &r, &error, progress)) {
        out.warning(QStringLiteral("旧数据没有转入：%1").arg(error));
        return false;
    }
    provideTemplate();
    // Set only after a successful import. The merged visits are taken off the total: with 120
    // visits of which 5 merged, this says 115 and the sentence below names the 5.
    m_carried = QStringLiteral("已转入操作员 %1 个、宝宝 %2 个、测评记录 %3 条。")
                    .arg(r.operators)
                    .arg(r.babies)
                    .arg(r.visits - r.visitsMerged);
    if (r.visitsMerged)
        m_carried +=
            QStringLiteral("同一宝宝同一天龄的 %1 条重复记录只保留了较晚的一条。").arg(r.visitsMerged);
    return true;
}

bool FirstRunLogic::connectServer(Outcome &out, const QString &conninfo)
{
    // The trimmed text is what gets checked, tried and stored, so the ini file holds the very
    // string that worked.
    const QString text = conninfo.trimmed();
    if (text.isEmpty()) {
        out.warning(QString::fromUtf8(kNoConnection));
        return false;
    }
    // As at every start: a password is not kept in the clear beside the data.
    if (const QString secret = PgConnInfo::secretForm(text); !secret.isEmpty()) {
        out.warning(QStringLiteral("连接参数中不能写密码（这里写了 %1）。\n").arg(secret) +
                    PgConnInfo::secretAdvice());
        return false;
    }
    {
        // A trial connection that lives only in this block; it is gone before the folder and the
        // ini file are touched.
        Connection probe;
        probe.setPostgres(text);
        if (!probe.open()) {
            out.warning(QStringLiteral("无法使用 %1：%2")
                            .arg(DatabaseCheck::shortened(PgConnInfo::describe(text)),
                                 DatabaseCheck::shortened(PgConnInfo::mask(probe.lastError()))));
            return false;
        }
    }
    if (!prepareFolder(out))
        return false;
    IniFile ini(iniPath(m_folder));
    QString why;
    // Reached only after the server has answered, so a failed trial leaves an earlier ini file as
    // it was. With this Engine stored, needed() returns false from then on.
    if (!ini.writeStrings(
            QStringLiteral("Database"),
            {{QStringLiteral("Engine"), QStringLiteral("PostgreSQL")}, {QStringLiteral("Connection"), text}},
            &why)) {
        out.warning(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(ini.path()), why));
        return false;
    }
    provideTemplate();
    return true;
}
