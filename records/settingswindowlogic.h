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

    // Window creation: both pages' rows read, both inner tabs on "浏览",
    // the buttons for browsing. False when a set could not be read (told).
    bool create(Outcome &out);
    // Window show: what the serial page shows.
    CommSettings show() const { return serial.fill(); }
    // Window close: whatever was not saved is dropped; nothing is written.
    void close();

    Mode mode() const { return m_mode; }
    QString caption() const;
    Page activePage() const;
    bool isPageVisible(Page page) const;
    InnerTab tab(Page page) const { return m_tabs[page == BabyPage ? 0 : 1]; }

    void setPageButtons(bool editing);
    const PageButtons &buttons(Page page) const { return m_buttons[page == BabyPage ? 0 : 1]; }
    const PageButtons &babyButtons() const { return buttons(BabyPage); }
    const PageButtons &userButtons() const { return buttons(UserPage); }

    // The register page behind a page of the window (the serial page has none).
    RegisterPage &page(Page page);

    // The operator switched an inner tab: only the buttons change.
    void tabChanged(Page page, InnerTab tab);

    // The commands of both register pages. What they have to tell the
    // operator goes into out; a command that stopped at a question runs
    // again with its answer (app/outcome.h).
    void add(Outcome &out, Page page);
    void modify(Outcome &out, Page page); // also the grid's double click and Enter
    void cancel(Page page);
    void save(Outcome &out, Page page);
    void remove(Outcome &out, Page page);
    void move(Outcome &out, Page page, const std::function<bool(RegisterModel &)> &step);
    void exportBabies(Outcome &out, const Progress &progress = {}); // "导出" of the baby page
    // A title click in either grid.
    void sortGrid(Outcome &out, RegisterModel &grid, const QString &field);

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
    // What the hooks of both pages say goes into out while one lives.
    struct Telling
    {
        Telling(SettingsWindowLogic &w, Outcome &out) : babies(w.babies, out), users(w.users, out) {}
        RegisterPage::Telling babies, users;
    };

    void switchTo(Page page, InnerTab tab);

    Session &m_session;
    Mode m_mode;
    InnerTab m_tabs[2] = {BrowseTab, BrowseTab};
    PageButtons m_buttons[2];
    bool m_rowEditing[2] = {false, false}; // a row of the page is in editing
};
