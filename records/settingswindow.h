#pragma once

#include "records/settingswindowlogic.h"

#include <QDialog>

class DataSetModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolButton;

// The settings window: the baby register, the operator accounts and the
// serial settings, in the mode the main window opened it in.
class TfrmBBInFor : public QDialog
{
    Q_OBJECT
public:
    using Mode = SettingsWindowLogic::Mode;

    TfrmBBInFor(Connection &c, Session &session, Mode mode, QWidget *parent = nullptr);
    ~TfrmBBInFor() override;

    SettingsWindowLogic &logic() { return m_logic; }

    // Empties every plain label of the window that shows the brand.
    void ClearLogoLabels();

    // The controls, named as the pages know them.
    QLabel *lblLogo = nullptr;
    QLabel *lblLogoLatin = nullptr;
    QTabWidget *pages = nullptr;
    QPushButton *btnClose = nullptr;
    QStatusBar *statusLine = nullptr;

    struct RegisterPage
    {
        QTabWidget *tabs = nullptr;
        QTableView *grid = nullptr;
        QLineEdit *code = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *petName = nullptr;
        QDateEdit *birthday = nullptr;
        QButtonGroup *feed = nullptr;
        QButtonGroup *gender = nullptr;
        QButtonGroup *firstPage = nullptr;
        QPushButton *add = nullptr, *modify = nullptr, *cancel = nullptr, *remove = nullptr, *save = nullptr;
        QPushButton *bsSkinButton12 = nullptr; // "导出"
        QToolButton *first = nullptr, *prior = nullptr, *next = nullptr, *last = nullptr;
    } baby;

    struct OperatorPage
    {
        QTabWidget *tabs = nullptr;
        QTableView *grid = nullptr;
        QLineEdit *code = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *password = nullptr;
        QComboBox *right = nullptr;
        QPushButton *add = nullptr, *modify = nullptr, *cancel = nullptr, *remove = nullptr, *save = nullptr;
        QToolButton *first = nullptr, *prior = nullptr, *next = nullptr, *last = nullptr;
    } user;

    QComboBox *editComm = nullptr;
    QLineEdit *editBau = nullptr;
    QLineEdit *editReadTimeOut = nullptr;
    QPushButton *btnSave = nullptr;
    QCheckBox *ChkIsAutoOpen = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBabyPage();
    QWidget *buildUserPage();
    QWidget *buildSerialPage();
    void wire();
    void showButtons();
    void showTab(SettingsWindowLogic::Page page, SettingsWindowLogic::InnerTab tab);
    void showBaby();
    void showUser(bool withPassword);
    void selectRow(QTableView *grid, int row);
    void fillSerialPage();

    SettingsWindowLogic m_logic;
    DataSetModel *m_babyModel = nullptr;
    DataSetModel *m_userModel = nullptr;
    bool m_updating = false;
    bool m_passwordPristine = true; // the password box shows the mask, not typing
};
