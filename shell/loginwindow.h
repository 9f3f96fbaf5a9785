#pragma once

#include "shell/loginlogic.h"

#include <QWidget>

class Messages;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The login window: the application's main window, alive for the whole run.
class TfrmLogin : public QWidget
{
    Q_OBJECT
public:
    // opener shows the main window modally; the default opens TfrmYYMain.
    TfrmLogin(Connection &c, Session &session, Messages &messages, LoginLogic::MainWindowOpener opener = {},
              QWidget *parent = nullptr);

    LoginLogic &logic() { return m_logic; }

    // Opens the main window: TfrmYYMain, maximised and modal; true when the
    // operator ended the program there.
    static bool openMainWindow(Connection &c, Session &session, Messages &messages, QWidget *loginWindow);

signals:
    // The window has closed: the program ends, for this reason.
    void programEnds(const QString &reason);

public slots:
    void btnOkClick();
    void btnCancelClick();
    void FormActivate(); // the window is active again after one of ours

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QLineEdit *Eduser = nullptr;
    QLineEdit *EdPassWd = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QCheckBox *cbRemember = nullptr;  // "记住密码"
    QCheckBox *cbAutoLogin = nullptr; // "自动登录"

    void showFields();
    void afterLogic();

    Messages &m_messages;
    LoginLogic m_logic;
    bool m_shown = false;
    QString m_closeReason; // what closes the window, when the program closes it
};
