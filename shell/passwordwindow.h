#pragma once

#include "shell/passwordlogic.h"

#include <QDialog>

class Connection;
class Messages;
class QLineEdit;
class QPushButton;

// Password change of any operator account.
class TfrmPassWd : public QDialog
{
    Q_OBJECT
public:
    TfrmPassWd(Connection &c, Messages &messages, QWidget *parent = nullptr);

public slots:
    void bsSkinButton1Click();
    void bsSkinButton2Click();

private:
    QLineEdit *Eduser = nullptr;
    QLineEdit *EdPassWd = nullptr;
    QLineEdit *EdPassWdN = nullptr;
    QLineEdit *EdCoPassWdN = nullptr;
    QPushButton *bsSkinButton1 = nullptr; // "确定"
    QPushButton *bsSkinButton2 = nullptr; // "取消"

    void FormCreate();
    Messages &m_messages;
    PasswordLogic m_logic;
};
