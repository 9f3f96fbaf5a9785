#pragma once

#include "app/session.h"
#include "app/ui/navigation.h"

#include <QDialog>
#include <QPixmap>

class Connection;
class Messages;
class QLabel;
class QStatusBar;
class QTimer;
class QToolBox;
class QToolButton;

// The picture area of the main window: Main.jpg stretched to its size.
class MainPicture : public QWidget
{
public:
    using QWidget::QWidget;
    void setPicture(const QPixmap &p)
    {
        m_picture = p;
        update();
    }
    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap m_picture;
};

// The main window of a logged-in run: navigation bar, greeting, status line.
class MainWindow : public QDialog
{
    Q_OBJECT
public:
    MainWindow(Connection &c, Session &session, Messages &messages, QWidget *parent = nullptr);

    // True after "退出系统" was confirmed: the program ends.
    bool exitRequested() const { return m_exitRequested; }

    QString greeting() const;
    QString statusText() const;
    // Section captions, and item captions section by section, as shown.
    QStringList sectionCaptions() const;
    QStringList itemCaptions(int section) const;
    QToolButton *item(const QString &caption) const;

public slots:
    void refreshGreeting();
    void onClockTick();

    void openBabyRegister();
    void openAssessment();
    void openNutritionStatistics();
    void openInstructions();
    void openGrowthKnowledge();
    void openUserSettings();
    void openReportDesigner();
    void openBackup();
    void openPasswordChange();
    void exitProgram();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QToolBox *navBar = nullptr;
    MainPicture *picture = nullptr;
    QLabel *greetingLabel = nullptr;
    QStatusBar *statusBar = nullptr;
    QTimer *clockTimer = nullptr;

    // Opens the window of an item; the focus then comes back here.
    void openItem(Navigation::Item item);
    QToolButton *makeItem(Navigation::Item item, QWidget *page);

    Connection &m_conn;
    Session &m_session;
    Messages &m_messages;
    QLabel *m_status = nullptr;
    bool m_exitRequested = false;
    bool m_shown = false;
};
