#pragma once

#include "records/settingswindowlogic.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class Messages;
class RegisterPageView;
class QStatusBar;
class QTabWidget;

// The settings window: the baby register, the operator accounts and the
// serial settings, in the mode the main window opened it in. Its controls
// carry the names the pages know them by.
class SettingsWindow : public QDialog
{
    Q_OBJECT
public:
    using Mode = SettingsWindowLogic::Mode;

    SettingsWindow(Connection &c, Session &session, Messages &messages, Mode mode, QWidget *parent = nullptr);
    ~SettingsWindow() override;

    SettingsWindowLogic &logic() { return m_logic; }

    // Empties every plain label of the window that shows the brand.
    void clearLogoLabels();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBabyFields();
    QWidget *buildUserFields();
    QWidget *buildSerialPage();
    void wire();
    void showButtons();
    void showTab(SettingsWindowLogic::Page page, SettingsWindowLogic::InnerTab tab);
    void showBaby();
    void showUser(bool withPassword);
    void fillSerialPage();
    RegisterPageView *view(SettingsWindowLogic::Page page) const;

    Messages &m_messages;
    SettingsWindowLogic m_logic;
    QLabel *m_logo = nullptr;
    QLabel *m_logoLatin = nullptr;
    QTabWidget *m_pages = nullptr;
    RegisterPageView *m_babyView = nullptr;
    RegisterPageView *m_userView = nullptr;

    // The baby page's fields.
    QLineEdit *m_babyCode = nullptr;
    QLineEdit *m_babyName = nullptr;
    QLineEdit *m_babyPetName = nullptr;
    QDateEdit *m_babyBirthday = nullptr;
    class VisitHistoryModel *m_visits = nullptr; // the baby's visits
    class QTableView *m_visitsView = nullptr;
    QButtonGroup *m_babyFeed = nullptr;
    QButtonGroup *m_babyGender = nullptr;
    QButtonGroup *m_babyFirstPage = nullptr;
    // The operator page's fields.
    QLineEdit *m_userCode = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_userPassword = nullptr;
    QComboBox *m_userRight = nullptr;
    // The serial page.
    QComboBox *portBox = nullptr;
    QLineEdit *baudBox = nullptr;
    QLineEdit *readTimeOutBox = nullptr;
    QPushButton *serialSave = nullptr;
    QCheckBox *autoOpenBox = nullptr;
    QLabel *m_serialNote = nullptr;

    bool m_updating = false;
    bool m_passwordPristine = true; // the password box shows the mask, not typing
};
