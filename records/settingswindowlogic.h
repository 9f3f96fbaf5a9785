#pragma once

#include "app/session.h"
#include "records/babylistexport.h"
#include "records/babyregister.h"
#include "records/operatoraccounts.h"
#include "records/serialsettingspage.h"

#include <QObject>


// Which buttons of a register page can be pressed.
struct PageButtons
{
    bool add = true;
    bool modify = true;
    bool cancel = false;
    bool remove = true;
    bool exportList = true; // the register page only
    bool save = false;
};

// The settings window without its widgets: the mode, the pages and their
// inner tabs, the buttons of both register pages, and every command of the
// baby and operator pages. The window shows what it holds and passes the
// operator's actions in.
class SettingsWindowLogic : public QObject
{
    Q_OBJECT
public:
    enum Mode { RegisterMode, AdministrationMode };
    enum Page { BabyPage, UserPage, SerialPage };
    enum InnerTab { EditTab, BrowseTab };

    SettingsWindowLogic(Connection &c, Session &session, Mode mode, QObject *parent = nullptr);

    // The administration mode is for administrators only.
    static bool mayOpen(Mode mode, const Session &session);

    // Window creation: both result sets opened, both inner tabs on "浏览",
    // the buttons for browsing. False when a set could not be read (shown).
    bool create();
    // Window show: what the serial page shows.
    CommSettings show() const { return serial.fill(); }
    // Window close: whatever was not saved is dropped; nothing is written.
    void close();

    Mode mode() const { return m_mode; }
    QString caption() const;
    Page activePage() const;
    bool isPageVisible(Page page) const;
    InnerTab babyTab() const { return m_babyTab; }
    InnerTab userTab() const { return m_userTab; }

    void SetPageButtons(bool editing);
    const PageButtons &babyButtons() const { return m_babyButtons; }
    const PageButtons &userButtons() const { return m_userButtons; }

    // The operator switched an inner tab: only the buttons change.
    void babyTabChanged(InnerTab tab);
    void userTabChanged(InnerTab tab);

    // Register page.
    void babyAdd();
    void babyModify(); // also the grid's double click and Enter
    void babyCancel();
    void babySave();
    void babyDelete();
    void babyMove(const std::function<bool(DataSet &)> &step);
    void bsSkinButton12Click(); // "导出"
    // Operator page.
    void userAdd();
    void userModify();
    void userCancel();
    void userSave();
    void userDelete();
    void userMove(const std::function<bool(DataSet &)> &step);
    // A title click in either grid.
    void sortGrid(DataSet &grid, const QString &field);


    BabyRegister babies;
    OperatorAccounts users;
    SerialSettingsPage serial;
    // How the exported list is opened; the window sets the desktop's.
    BabyListExport::Opener openFile;

signals:
    void buttonsChanged();
    void tabRequested(SettingsWindowLogic::Page page, SettingsWindowLogic::InnerTab tab);
    void focusCode(SettingsWindowLogic::Page page);

private:
    void switchTo(Page page, InnerTab tab);

    Session &m_session;
    Mode m_mode;
    InnerTab m_babyTab = BrowseTab;
    InnerTab m_userTab = BrowseTab;
    PageButtons m_babyButtons;
    PageButtons m_userButtons;
};
