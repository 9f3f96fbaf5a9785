#pragma once

#include "app/outcome.h"

#include <QString>

#include <functional>

// The program started without a database: make one, carry an older
// installation's file over, or point the program at the clinic's server.
// Each command says what went wrong in out and leaves nothing half made: a
// new database appears only when complete, and ZIRiru.ini is written only
// once the server answered.
class FirstRunLogic
{
public:
    enum class Strength { None, Weak, Medium, Strong };

    // The data folder (AppDir) by default; a test names its own.
    explicit FirstRunLogic(const QString &dataFolder = QString());

    // No database to open: ZIRiru.ini chooses the local file (or nothing)
    // and there is none.
    bool needed() const;
    QString databasePath() const;
    QString dataFolder() const { return m_folder; }

    // How hard the password is to guess: length and kinds of character.
    static Strength strength(const QString &password);
    static QString strengthText(Strength s); // "弱", "中", "强"; "" for None
    // The refusal of a password and its confirmation, empty when fine.
    static QString passwordProblem(const QString &password, const QString &confirmation);
    static constexpr int kMinimumPassword = 8;

    // "新建数据库": a new database with Admin's password.
    bool create(Outcome &out, const QString &password, const QString &confirmation);

    // Rows done of all, now and then; false cancels.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // "转入旧数据": an older installation's ZIRiru.mdb carried into a new
    // database; Admin gets the password when the old file has no Admin.
    bool carryOver(Outcome &out, const QString &oldFile, const QString &password, const QString &confirmation,
                   const Progress &progress = Progress());
    // What the carry-over brought, for the window's last word.
    QString carriedText() const { return m_carried; }

    // "连接诊所服务器": the server of a libpq connection string (no password
    // in it) answers with a database of this program's version; then it is
    // written to ZIRiru.ini.
    bool connectServer(Outcome &out, const QString &conninfo);

    static const char *const kTooShort;  // "密码至少要8个字符！"
    static const char *const kMismatch;  // "两次输入的密码不一致！"
    static const char *const kNoOldFile; // "请选择旧版的数据库文件 ZIRiru.mdb。"
    static const char *const kNoConnection; // "请输入服务器的连接参数，例如 host=… dbname=ziriru user=…"

private:
    bool prepareFolder(Outcome &out);
    // Admin's password acceptable and the data folder there.
    bool ready(Outcome &out, const QString &password, const QString &confirmation);
    void provideTemplate();

    QString m_folder;
    QString m_carried;
};
