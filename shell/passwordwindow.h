/*
 * Declares a dialog with four line edits and two buttons that keeps its own PasswordLogic and
 * works with a Messages object lent by the caller.
 */
#pragma once

#include "shell/passwordlogic.h"

#include <QDialog>

class Connection;
class Messages;
class QLineEdit;
class QPushButton;

// Password change of any operator account.
class PasswordWindow : public QDialog
{
    Q_OBJECT
public:
    PasswordWindow(Connection &c, Messages &messages, QWidget *parent = nullptr);

public slots:
    void onOk();
    void onCancel();

private:
    QLineEdit *userCodeBox = nullptr;
    QLineEdit *passwordBox = nullptr;
    QLineEdit *newPasswordBox = nullptr;
    QLineEdit *confirmPasswordBox = nullptr;
    QPushButton *okButton = nullptr;     // "确定"
    QPushButton *cancelButton = nullptr; // "取消"

    void finishSetUp();
    // Held by reference, so it must outlive the window.
    Messages &m_messages;
    PasswordLogic m_logic;
};
