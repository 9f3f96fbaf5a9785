#include "shell/loginlogic.h"

#include "core/clock.h"
#include "core/password.h"

#include <utility>

namespace {
const char *const kEmptyCode = "用户名不能为空！";
const char *const kWrongLogin = "您输入的用户名或密码错误！";
} // namespace

LoginLogic::LoginLogic(Connection &c, Session &session, MainWindowOpener opener)
    : m_operators(c), m_session(session), m_opener(std::move(opener))
{
}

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

void LoginLogic::boxesClosed(Outcome &out)
{
    // Boxes shown by the automatic login itself do not start it again (no
    // m_afterBoxes then): a database that cannot be read would otherwise
    // never let go.
    const std::function<void()> after = std::exchange(m_afterBoxes, nullptr);
    if (!after)
        return;
    autoLogin(out);
    after();
}

bool LoginLogic::shiftHeld() const
{
    return keyboardModifiers && keyboardModifiers().testFlag(Qt::ShiftModifier);
}

void LoginLogic::openMainWindow()
{
    ++m_opened;
    notify();
    m_mainWindowOpen = true;
    const bool exitRequested = !m_opener || m_opener();
    m_mainWindowOpen = false;
    if (exitRequested) {
        m_ending = true;
        return;
    }
    // Logged out: whoever sits down next types the password again, unless
    // the operator filled in below has it remembered.
    fields.password.clear();
    fields.passwordRemembered = false;
}

void LoginLogic::loginClicked(Outcome &out)
{
    m_afterBoxes = nullptr;
    auto nothing = [] {};
    if (fields.code.isEmpty()) {
        out.warning(QString::fromUtf8(kEmptyCode));
        m_afterBoxes = [this] {
            if (focusCode)
                focusCode();
        };
        return;
    }

    OperatorRow op;
    bool found = false;
    QString error;
    if (!m_operators.find(fields.code, &op, &found, &error)) {
        out.error(error);
        m_afterBoxes = nothing;
        return;
    }
    // The placeholder is the remembered credential of one operator only. An
    // operator with the automatic login held back by Shift gets in with it as
    // the automatic login would have let them.
    const bool remembered = found && fields.passwordRemembered &&
                            (op.rememberPassword == 1 || op.autoLogin == 1) &&
                            m_rememberedCode.compare(fields.code, Qt::CaseInsensitive) == 0;
    bool accepted = remembered;
    if (!found)
        Password::verifyUnknown(fields.password); // as slow as a known code: existence stays unseen
    else if (!remembered)
        accepted = Password::verify(op.password, fields.password);
    if (!accepted) {
        out.warning(QString::fromUtf8(kWrongLogin));
        m_afterBoxes = [this] {
            // The next try starts from an empty password box.
            fields.password.clear();
            fields.passwordRemembered = false;
            notify();
            if (focusPassword)
                focusPassword();
        };
        return;
    }
    m_session.operatorName = op.name;
    m_session.operatorRight = op.right;

    if (!rehashPlainPassword(op.password, &error) ||
        !m_operators.recordLogin(fields.code, fields.autoLogin, fields.remember, loginTimeText(), &error)) {
        out.error(error);
        m_afterBoxes = nothing;
        return;
    }

    m_holdBack = false; // the stored choices are the operator's own again
    openMainWindow();
    if (!m_ending)
        autoLogin(out); // the login window is active again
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
    return m_operators.setPassword(fields.code, *hashed, error);
}

void LoginLogic::autoLogin(Outcome &out)
{
    // An activation of the login window that arrives while the main window
    // is open (the first one, when the operator was quicker than it) must
    // not open a second main window inside the first.
    if (m_inAutoLogin || m_ending || m_mainWindowOpen)
        return;
    m_inAutoLogin = true;
    // Closing the main window through its frame activates this window again,
    // which logs the same operator in again while FZddl is 1.
    while (!m_ending && autoLoginStep(out))
        openMainWindow();
    m_inAutoLogin = false;
    notify();
}

bool LoginLogic::autoLoginStep(Outcome &out)
{
    QString error;
    QString code;
    if (!m_operators.mostRecentCode(&code, &error)) {
        out.error(error);
        return false;
    }
    fields.code = code;
    OperatorRow op;
    bool found = false;
    if (!m_operators.find(fields.code, &op, &found, &error)) {
        out.error(error);
        notify();
        return false;
    }
    // No row reads as all flags 0.
    auto fillRemembered = [&] {
        if (!op.loggedInBefore)
            return;
        // An empty stored password is shown as it is: empty.
        fields.password = op.password.isEmpty() ? QString() : placeholder();
        fields.passwordRemembered = !op.password.isEmpty();
        m_rememberedCode = fields.code;
    };

    if (op.rememberPassword == 1) {
        fillRemembered();
        fields.remember = true;
    }
    if (op.autoLogin != 1) {
        notify();
        return false;
    }
    fillRemembered();
    fields.autoLogin = true;
    fields.remember = true;
    if (m_holdBack || shiftHeld()) {
        // Shown as stored, so that the operator can untick it and log in.
        m_holdBack = true;
        notify();
        return false;
    }
    m_session.operatorName = op.name;
    m_session.operatorRight = op.right;
    // Nothing else is written on this path; a failure is retried next time.
    rehashPlainPassword(op.password, nullptr);
    return true;
}
