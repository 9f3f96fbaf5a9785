#pragma once

#include "app/outcome.h"
#include "app/session.h"
#include "db/operatorstore.h"

#include <QString>
#include <Qt>

#include <functional>

// What the login window shows, as the login logic sees it.
struct LoginFields
{
    QString code;     // userCodeBox
    QString password; // passwordBox
    // passwordBox holds the placeholder of a remembered credential and the
    // operator has not touched it since it was filled in.
    bool passwordRemembered = false;
    bool remember = false;  // "记住密码"
    bool autoLogin = false; // "自动登录"
};

// The login window's logic: manual login, the automatic login on every
// activation, and the rules of the two check boxes. A login sets the
// session's operator.
//
// Passwords are never read back into the window: a remembered password shows
// as a placeholder, which logs in only while untouched and only for the
// operator it was filled in for, as long as that operator still has FJzmm 1
// (or FZddl 1, when Shift held the automatic login back).
class LoginLogic
{
public:
    // Shows the main window modally and destroys it; true when the operator
    // ended the program there.
    using MainWindowOpener = std::function<bool()>;

    LoginLogic(Connection &c, Session &session, MainWindowOpener opener);

    LoginFields fields;

    // Called whenever the logic changes fields, so the window can show them.
    std::function<void()> fieldsChanged;
    // Asks the window to put the focus into the code box.
    std::function<void()> focusCode;
    // Asks the window to put the focus into the password box.
    std::function<void()> focusPassword;
    // The keyboard's modifiers at this moment; the window asks the windowing
    // system, tests answer themselves. Empty: none held.
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;

    // Shift held while the program starts or while the main window closes
    // keeps the automatic login back: the window waits, showing the stored
    // choices, until the operator logs in with "确定". main() calls this when
    // Shift was down at the very start.
    void holdBackAutoLogin() { m_holdBack = true; }

    // "确定". What it has to tell the operator goes into out; once the window
    // has shown that, it calls boxesClosed.
    void loginClicked(Outcome &out);
    // The boxes of loginClicked have closed and the login window is active
    // again: the automatic login runs as after any box of the login window
    // (not after one of its own), then the focus goes where the refusal
    // puts it. What the automatic login tells goes into out.
    void boxesClosed(Outcome &out);
    // Runs when the login window becomes active again after one of the
    // program's own windows: first show, main window closed. Its database
    // errors go into out.
    void autoLogin(Outcome &out);
    // A click on "自动登录" that leaves it ticked ticks "记住密码" as well.
    void autoLoginClicked(bool ticked);
    // The operator typed into the password box.
    void passwordEdited(const QString &text);

    bool programEnding() const { return m_ending; }
    int mainWindowsOpened() const { return m_opened; }

    // Stands in the password box for a remembered password (six characters,
    // the box's limit).
    static QString placeholder();
    // "yyyy-mm-dd hh:mm:ss" of Clock::now(), as FInDate stores it.
    static QString loginTimeText();

private:
    // One pass of the automatic login; true when the main window should open.
    bool autoLoginStep(Outcome &out);
    void openMainWindow();
    bool shiftHeld() const;
    // Replaces an old plain password of the operator in fields.code by its hash.
    bool rehashPlainPassword(const QString &stored, QString *error);
    void notify();

    OperatorStore m_operators;
    Session &m_session;
    MainWindowOpener m_opener;
    QString m_rememberedCode; // whose credential the placeholder stands for
    // What follows the boxes of a refused login, once they have closed.
    std::function<void()> m_afterBoxes;
    bool m_ending = false;
    bool m_inAutoLogin = false;
    bool m_mainWindowOpen = false; // one main window at a time
    bool m_holdBack = false;       // the automatic login waits for a login through "确定"
    int m_opened = 0;
};
