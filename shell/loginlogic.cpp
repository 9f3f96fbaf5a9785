#include "shell/loginlogic.h"

#include "app/clock.h"
#include "app/datamodule.h"
#include "app/messages.h"
#include "app/password.h"
#include "app/session.h"

namespace {
const char *const kEmptyCode = "用户名不能为空！";
const char *const kWrongLogin = "您输入的用户名或密码错误！";
} // namespace

LoginLogic::LoginLogic(MainWindowOpener opener) : m_opener(std::move(opener)) {}

QString LoginLogic::placeholder()
{
    // Private-use characters: nobody types them, and the box masks them anyway.
    return QString(6, QChar(0xE000));
}

QString LoginLogic::loginTimeText()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void LoginLogic::notify()
{
    if (fieldsChanged)
        fieldsChanged();
}

void LoginLogic::autoLoginClicked(bool ticked)
{
    fields.autoLogin = ticked;
    if (ticked)
        fields.remember = true;
    notify();
}

void LoginLogic::passwordEdited(const QString &text)
{
    fields.password = text;
    fields.passwordRemembered = false;
}

void LoginLogic::boxClosed()
{
    // Boxes shown by the automatic login itself do not start it again:
    // a database that cannot be read would otherwise never let go.
    if (!m_inAutoLogin)
        AutoLogin();
}

void LoginLogic::openMainWindow()
{
    ++m_opened;
    notify();
    if (!m_opener || m_opener())
        m_ending = true;
}

void LoginLogic::loginClicked()
{
    if (fields.code.isEmpty()) {
        Messages::get().warning(QString::fromUtf8(kEmptyCode));
        boxClosed();
        if (focusCode)
            focusCode();
        return;
    }

    Query &tmp = frmData().tmp;
    tmp.close();
    tmp.setSql(QStringLiteral("select * from TUser where FUserCode=:FUserCode "));
    tmp.setParam(QStringLiteral("FUserCode"), fields.code);
    if (!tmp.open()) {
        Messages::get().error(tmp.lastError());
        boxClosed();
        return;
    }
    const bool found = !tmp.isEmpty();
    const QString stored = tmp.asString(QStringLiteral("FUserPassWd"));
    // The placeholder is the remembered credential of one operator only.
    const bool remembered = found && fields.passwordRemembered && tmp.asInt(QStringLiteral("FJzmm")) == 1 &&
                            m_rememberedCode.compare(fields.code, Qt::CaseInsensitive) == 0;
    bool accepted = remembered;
    if (!found)
        Password::verifyUnknown(fields.password); // as slow as a known code: existence stays unseen
    else if (!remembered)
        accepted = Password::verify(stored, fields.password);
    if (!accepted) {
        Messages::get().warning(QString::fromUtf8(kWrongLogin));
        boxClosed();
        return;
    }
    OperatorName = tmp.asString(QStringLiteral("FUserName"));
    OperatorRight = tmp.asString(QStringLiteral("FUserRight"));

    QString error;
    if (!rehashPlainPassword(stored, &error)) {
        Messages::get().error(error);
        boxClosed();
        return;
    }

    tmp.close();
    tmp.setSql(QStringLiteral(
        "update TUser set FZddl=:FZddl,FJzmm=:FJzmm,FInDate=:FInDate where FUserCode=:FUserCode"));
    tmp.setParam(QStringLiteral("FZddl"), fields.autoLogin ? 1 : 0);
    tmp.setParam(QStringLiteral("FJzmm"), fields.remember ? 1 : 0);
    tmp.setParam(QStringLiteral("FInDate"), loginTimeText());
    tmp.setParam(QStringLiteral("FUserCode"), fields.code);
    if (!tmp.exec()) {
        Messages::get().error(tmp.lastError());
        boxClosed();
        return;
    }

    openMainWindow();
    if (!m_ending)
        AutoLogin(); // the login window is active again
}

bool LoginLogic::rehashPlainPassword(const QString &stored, QString *error)
{
    if (!Password::needsRehash(stored))
        return true;
    // A plain password from an older database: keep only its hash from now on.
    // Without a hash (no memory) the plain one stays until the next login.
    const std::optional<QString> hashed = Password::toStored(stored);
    if (!hashed)
        return true;
    Query &tmp = frmData().tmp;
    tmp.close();
    tmp.setSql(QStringLiteral("update TUser set FUserPassWd=:FUserPassWd where FUserCode=:FUserCode"));
    tmp.setParam(QStringLiteral("FUserPassWd"), *hashed);
    tmp.setParam(QStringLiteral("FUserCode"), fields.code);
    const bool ok = tmp.exec();
    if (!ok && error)
        *error = tmp.lastError();
    tmp.close();
    return ok;
}

void LoginLogic::AutoLogin()
{
    if (m_inAutoLogin || m_ending)
        return;
    m_inAutoLogin = true;
    // Closing the main window through its frame activates this window again,
    // which logs the same operator in again while FZddl is 1.
    while (!m_ending && autoLoginStep())
        openMainWindow();
    m_inAutoLogin = false;
    notify();
}

bool LoginLogic::autoLoginStep()
{
    Query &tmp = frmData().tmp;
    tmp.close();
    tmp.setSql(QStringLiteral("select top 1 FUserCode from TUser order by FInDate Desc"));
    if (!tmp.open()) {
        Messages::get().error(tmp.lastError());
        return false;
    }
    fields.code = tmp.isEmpty() ? QString() : tmp.asString(QStringLiteral("FUserCode"));

    tmp.close();
    tmp.setSql(QStringLiteral("select FZddl,FJzmm,FUserName,FUserRight,FUserPassWd,FInDate from TUser "
                              "where FUserCode=:FUserCode"));
    tmp.setParam(QStringLiteral("FUserCode"), fields.code);
    if (!tmp.open()) {
        Messages::get().error(tmp.lastError());
        notify();
        return false;
    }
    // No row reads as all flags 0.
    const int zddl = tmp.asInt(QStringLiteral("FZddl"));
    const int jzmm = tmp.asInt(QStringLiteral("FJzmm"));
    const QString name = tmp.asString(QStringLiteral("FUserName"));
    const QString right = tmp.asString(QStringLiteral("FUserRight"));
    const QString stored = tmp.asString(QStringLiteral("FUserPassWd"));
    const bool loggedInBefore = !tmp.asString(QStringLiteral("FInDate")).isEmpty();

    auto fillRemembered = [&] {
        if (!loggedInBefore)
            return;
        // An empty stored password is shown as it is: empty.
        fields.password = stored.isEmpty() ? QString() : placeholder();
        fields.passwordRemembered = !stored.isEmpty();
        m_rememberedCode = fields.code;
    };

    if (jzmm == 1) {
        fillRemembered();
        fields.remember = true;
    }
    if (zddl != 1) {
        notify();
        return false;
    }
    fillRemembered();
    fields.autoLogin = true;
    fields.remember = true;
    OperatorName = name;
    OperatorRight = right;

    // Nothing else is written on this path; a failure is retried next time.
    rehashPlainPassword(stored, nullptr);
    return true;
}
