#include "records/settingswindowlogic.h"

#include "app/messages.h"

SettingsWindowLogic::SettingsWindowLogic(Connection &c, Session &session, Mode mode, QObject *parent)
    : QObject(parent), babies(c), users(c), m_session(session), m_mode(mode)
{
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
    SetPageButtons(false);
    return ok;
}

void SettingsWindowLogic::close()
{
    babies.adoqr_bbInFor.cancel();
    users.adoqr_user.cancel();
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

void SettingsWindowLogic::SetPageButtons(bool editing)
{
    for (PageButtons *b : {&m_babyButtons, &m_userButtons}) {
        b->add = true;
        b->modify = !editing;
        b->cancel = editing;
        b->remove = !editing;
        b->exportList = !editing;
        b->save = editing;
    }
    emit buttonsChanged();
}

void SettingsWindowLogic::switchTo(Page page, InnerTab tab)
{
    (page == BabyPage ? m_babyTab : m_userTab) = tab;
    emit tabRequested(page, tab);
}

void SettingsWindowLogic::babyTabChanged(InnerTab tab)
{
    m_babyTab = tab;
    SetPageButtons(tab == EditTab);
}

void SettingsWindowLogic::userTabChanged(InnerTab tab)
{
    m_userTab = tab;
    SetPageButtons(tab == EditTab);
}

namespace {
void showError(const DataSet &ds)
{
    if (!ds.lastError().isEmpty())
        Messages::get().error(ds.lastError());
}
} // namespace

void SettingsWindowLogic::babyAdd()
{
    DataSet &ds = babies.adoqr_bbInFor;
    switchTo(BabyPage, EditTab);
    if (!ds.append()) {
        showError(ds);
        return;
    }
    emit focusCode(BabyPage);
    SetPageButtons(true);
    m_babyButtons.add = false;
    emit buttonsChanged();
}

void SettingsWindowLogic::babyModify()
{
    DataSet &ds = babies.adoqr_bbInFor;
    switchTo(BabyPage, EditTab);
    // With nobody registered, modifying starts a new baby.
    if (!(ds.isEmpty() ? ds.append() : ds.edit())) {
        showError(ds);
        return;
    }
    emit focusCode(BabyPage);
    SetPageButtons(true);
}

void SettingsWindowLogic::babyCancel()
{
    const bool wasEditing = babies.adoqr_bbInFor.state() == DataSet::Edit;
    babies.adoqr_bbInFor.cancel();
    if (wasEditing)
        babies.syncPicker();
    SetPageButtons(false);
}

void SettingsWindowLogic::babySave()
{
    DataSet &ds = babies.adoqr_bbInFor;
    if (ds.isEditing() && !babies.post())
        return;
    if (!ds.refresh()) {
        showError(ds);
        return;
    }
    SetPageButtons(false);
}

void SettingsWindowLogic::babyDelete()
{
    babies.deleteBaby();
}

void SettingsWindowLogic::babyMove(const std::function<bool(DataSet &)> &step)
{
    babies.move(step);
}

void SettingsWindowLogic::bsSkinButton12Click()
{
    BabyListExport::run(babies.adoqr_bbInFor, openFile);
}

void SettingsWindowLogic::userAdd()
{
    DataSet &ds = users.adoqr_user;
    switchTo(UserPage, EditTab);
    if (!ds.append()) {
        showError(ds);
        return;
    }
    emit focusCode(UserPage);
    SetPageButtons(true);
    m_userButtons.add = false;
    emit buttonsChanged();
}

void SettingsWindowLogic::userModify()
{
    DataSet &ds = users.adoqr_user;
    switchTo(UserPage, EditTab);
    if (!(ds.isEmpty() ? ds.append() : ds.edit())) {
        showError(ds);
        return;
    }
    emit focusCode(UserPage);
    SetPageButtons(true);
}

void SettingsWindowLogic::userCancel()
{
    users.adoqr_user.cancel();
    SetPageButtons(false);
}

void SettingsWindowLogic::userSave()
{
    DataSet &ds = users.adoqr_user;
    if (ds.isEditing() && !users.post())
        return;
    SetPageButtons(false);
}

void SettingsWindowLogic::userDelete()
{
    users.deleteOperator();
}

void SettingsWindowLogic::userMove(const std::function<bool(DataSet &)> &step)
{
    users.move(step);
}

void SettingsWindowLogic::sortGrid(DataSet &grid, const QString &field)
{
    if (!grid.sort(field, !m_session.sortDescNext)) {
        showError(grid);
        return;
    }
    m_session.sortDescNext = !m_session.sortDescNext;
}
