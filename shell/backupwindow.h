#pragma once

#include "shell/backuplogic.h"

#include <QDialog>

class Messages;
class QLineEdit;
class QPushButton;

// "数据库备份": copies the database file to a path the operator names.
class BackupWindow : public QDialog
{
    Q_OBJECT
public:
    BackupWindow(Connection &c, Messages &messages, QWidget *parent = nullptr);

public slots:
    void onBrowse();
    void onBackup();
    void onCancel();

private:
    QLineEdit *pathBox = nullptr;        // backup path
    QPushButton *browseButton = nullptr; // "浏览"
    QPushButton *backupButton = nullptr; // "备份"
    QPushButton *cancelButton = nullptr; // "取消"

    Messages &m_messages;
    BackupLogic m_logic;
};
