#include "records/settingswindowlogic.h"

#include "app/messages.h"

SettingsWindowLogic::SettingsWindowLogic(Connection &c, Session &session, Mode mode, QObject *parent)
    : QObject(parent), babies(c), users(c), m_session(session), m_mode(mode)
{
    // Typing into a page's fields starts an edit of the current row; the
    // buttons show it at once, so "取消" can undo it. They also follow the
    // end of an edit that a navigator move or a title click brought.
    for (Page p : {BabyPage, UserPage})
        connect(&page(p).rows(), &DataSet::stateChanged, this, [this, p](DataSet::State s) {
            const bool editing = s == DataSet::Edit || s == DataSet::Insert;
            bool &was = m_rowEditing[p == BabyPage ? 0 : 1];
            if (editing != was) {
                was = editing;
                setPageButtons(editing);
            }
        });
}

bool SettingsWindowLogic::mayOpen(Mode mode, const Session &session)
{
    return mode == RegisterMode || session.isAdministrator();
}

bool SettingsWindowLogic::create()
{
    const bool ok = babies.open() && users.open();
    switchTo(BabyPage, BrowseTab);
    switchTo(UserPage, BrowseTab);
    setPageButtons(false);
    return ok;
}

void SettingsWindowLogic::close()
{
    babies.rows().cancel();
    users.rows().cancel();
}

QString SettingsWindowLogic::caption() const
{
    return m_mode == RegisterMode ? QStringLiteral("宝宝基本资料设置") : QStringLiteral("用户设置");
}

SettingsWindowLogic::Page SettingsWindowLogic::activePage() const
{
    return m_mode == RegisterMode ? BabyPage : UserPage;
}

bool SettingsWindowLogic::isPageVisible(Page page) const
{
    return m_mode == RegisterMode ? page == BabyPage : page != BabyPage;
}

void SettingsWindowLogic::setPageButtons(bool editing)
{
    for (PageButtons &b : m_buttons) {
        b.add = true;
        b.modify = !editing;
        b.cancel = editing;
        b.remove = !editing;
        b.exportList = !editing;
        b.save = editing;
    }
    emit buttonsChanged();
}

RegisterPage &SettingsWindowLogic::page(Page page)
{
    if (page == BabyPage)
        return babies;
    return users;
}

void SettingsWindowLogic::switchTo(Page page, InnerTab tab)
{
    m_tabs[page == BabyPage ? 0 : 1] = tab;
    emit tabRequested(page, tab);
}

void SettingsWindowLogic::tabChanged(Page page, InnerTab tab)
{
    m_tabs[page == BabyPage ? 0 : 1] = tab;
    setPageButtons(tab == EditTab);
}

namespace {
void showError(const DataSet &ds)
{
    if (!ds.lastError().isEmpty())
        Messages::get().error(ds.lastError());
}
} // namespace

void SettingsWindowLogic::add(Page p)
{
    RegisterPage &pg = page(p);
    DataSet &ds = pg.rows();
    switchTo(p, EditTab);
    if (!pg.leaveRow())
        return;
    if (!ds.append()) {
        showError(ds);
        return;
    }
    emit focusCode(p);
    setPageButtons(true);
    m_buttons[p == BabyPage ? 0 : 1].add = false;
    emit buttonsChanged();
}

void SettingsWindowLogic::modify(Page p)
{
    DataSet &ds = page(p).rows();
    switchTo(p, EditTab);
    // With nobody registered, modifying starts a new row.
    if (!(ds.isEmpty() ? ds.append() : ds.edit())) {
        showError(ds);
        return;
    }
    emit focusCode(p);
    setPageButtons(true);
}

void SettingsWindowLogic::cancel(Page p)
{
    page(p).dropChanges();
    setPageButtons(false);
}

void SettingsWindowLogic::save(Page p)
{
    RegisterPage &pg = page(p);
    DataSet &ds = pg.rows();
    if (ds.isEditing() && !pg.post())
        return;
    if (pg.rereadAfterSave() && !ds.refresh()) {
        showError(ds);
        return;
    }
    setPageButtons(false);
}

void SettingsWindowLogic::remove(Page p)
{
    page(p).remove();
}

void SettingsWindowLogic::move(Page p, const std::function<bool(DataSet &)> &step)
{
    page(p).move(step);
}

void SettingsWindowLogic::exportBabies()
{
    BabyListExport::run(babies.rows(), openFile);
}

void SettingsWindowLogic::sortGrid(DataSet &grid, const QString &field)
{
    // Sorting moves the rows under a row in editing: it is left first.
    for (RegisterPage *pg : {static_cast<RegisterPage *>(&babies), static_cast<RegisterPage *>(&users)})
        if (&pg->rows() == &grid && !pg->leaveRow())
            return;
    if (!grid.sort(field, !m_session.sortDescNext)) {
        showError(grid);
        return;
    }
    m_session.sortDescNext = !m_session.sortDescNext;
}
