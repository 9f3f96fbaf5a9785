#pragma once

#include "shell/loginlogic.h"

#include <QWidget>

class Messages;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The login window: the application's main window, alive for the whole run.
class LoginWindow : public QWidget
{
    Q_OBJECT
public:
    // opener shows the main window modally; the default opens MainWindow.
    LoginWindow(Connection &c, Session &session, Messages &messages, LoginLogic::MainWindowOpener opener = {},
                QWidget *parent = nullptr);

    LoginLogic &logic() { return m_logic; }

    // Opens the main window: MainWindow, maximised and modal; true when the
    // operator ended the program there.
    static bool openMainWindow(Connection &c, Session &session, Messages &messages, QWidget *loginWindow);

signals:
    // The window has closed: the program ends, for this reason.
    void programEnds(const QString &reason);

public slots:
    void onOk();
    void onCancel();
    void onActivated(); // the window is active again after one of ours

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QLineEdit *userCodeBox = nullptr;
    QLineEdit *passwordBox = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QCheckBox *rememberBox = nullptr;  // "记住密码"
    QCheckBox *autoLoginBox = nullptr; // "自动登录"

    void showFields();
    void afterLogic();

    Messages &m_messages;
    LoginLogic m_logic;
    bool m_shown = false;
    QString m_closeReason; // what closes the window, when the program closes it
};
