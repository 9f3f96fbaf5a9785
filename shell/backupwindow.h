#pragma once

#include "shell/backuplogic.h"

#include <QDialog>

class Messages;
class QLineEdit;
class QPushButton;

// "数据库备份": copies the database file to a path the operator names.
class TForm1 : public QDialog
{
    Q_OBJECT
public:
    TForm1(Connection &c, Messages &messages, QWidget *parent = nullptr);

public slots:
    void bsSkinButton3Click();
    void bsSkinButton1Click();
    void bsSkinButton2Click();

private:
    QLineEdit *bsSkinMemo1 = nullptr;     // backup path
    QPushButton *bsSkinButton3 = nullptr; // "浏览"
    QPushButton *bsSkinButton1 = nullptr; // "备份"
    QPushButton *bsSkinButton2 = nullptr; // "取消"

    Messages &m_messages;
    BackupLogic m_logic;
};
