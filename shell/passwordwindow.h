#pragma once

#include "shell/passwordlogic.h"

#include <QDialog>

class Connection;
class QLineEdit;
class QPushButton;

// Password change of any operator account.
class PasswordWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordWindow(Connection &c, QWidget *parent = nullptr);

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
    PasswordLogic m_logic;
};
