#pragma once

#include "shell/firstrunlogic.h"

#include <QDialog>

#include <functional>

class Messages;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

// The window of a program started without a database: "新建数据库" (Admin's
// password twice, its strength shown), "转入旧版数据" (an older
// installation's file, with progress) or "连接诊所服务器". Accepted once the
// database is there; cancelled, nothing is made.
class FirstRunWindow : public QDialog
{
    Q_OBJECT
public:
    explicit FirstRunWindow(Messages &messages, const QString &dataFolder = QString(),
                            QWidget *parent = nullptr);
    ~FirstRunWindow() override;

    FirstRunLogic &logic() { return m_logic; }
    // The file dialog of "浏览…": a test answers it.
    void setFileChooser(std::function<QString(QWidget *)> chooser) { m_chooseFile = std::move(chooser); }

public slots:
    void onOk();
    void onCancel();
    void onBrowse();
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choiceChanged();
    void passwordEdited();
    bool runCarryOver(Outcome &out);

    Messages &m_messages;
    FirstRunLogic m_logic;
    std::function<QString(QWidget *)> m_chooseFile;
    bool m_running = false;
    bool m_cancelAsked = false;

    QRadioButton *newChoice = nullptr;
    QRadioButton *carryChoice = nullptr;
    QRadioButton *serverChoice = nullptr;
    QStackedWidget *pages = nullptr;
    QLineEdit *oldFileBox = nullptr;
    QPushButton *browseButton = nullptr;
    QProgressBar *carryProgress = nullptr;
    QLineEdit *connectionBox = nullptr;
    QWidget *passwordPanel = nullptr;
    QLineEdit *passwordBox = nullptr;
    QLineEdit *confirmBox = nullptr;
    QLabel *strengthLabel = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
};
