/*
 * Runs the commands of the two register pages and keeps the inner tab and button state that goes
 * with them. A command usually brings its page's edit tab forward, works on the page's rows, and
 * then sets the buttons, with signals telling the listener what to redraw. Failures go into the
 * caller's Outcome, and an early return leaves the buttons as the steps before it set them. Row
 * state changes also drive the buttons, so edits begun or ended outside these commands are
 * followed too.
 */
#include "records/settingswindowlogic.h"

SettingsWindowLogic::SettingsWindowLogic(Connection &c, Session &session, Mode mode, QObject *parent)
    : QObject(parent), babies(c), users(c), m_session(session), m_mode(mode)
{
    // Typing into a page's fields starts an edit of the current row; the
    // buttons show it at once, so "取消" can undo it. They also follow the
    // end of an edit that a navigator move or a title click brought.
    for (Page p : {BabyPage, UserPage})
        connect(&page(p).rows(), &RegisterModel::stateChanged, this, [this, p](RegisterModel::State s) {
            const bool editing = s == RegisterModel::Edit || s == RegisterModel::Insert;
            // A reference, so the assignment below updates the stored flag. Edit to Insert counts
            // as no change and leaves the buttons alone.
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

bool SettingsWindowLogic::create(Outcome &out)
{
    // The operators are not read when the babies fail; tabs and buttons are still set up either
    // way.
    const bool ok = babies.open(out) && users.open(out);
    switchTo(BabyPage, BrowseTab);
    switchTo(UserPage, BrowseTab);
    setPageButtons(false);
    return ok;
}

void SettingsWindowLogic::close()
{
    babies.rows().revert();
    users.rows().revert();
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
    // Both pages get the same set, whichever page caused the change.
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
    // Index 1 serves every page but the baby page, so the serial page shares the operators' slot.
    m_tabs[page == BabyPage ? 0 : 1] = tab;
    emit tabRequested(page, tab);
}

void SettingsWindowLogic::tabChanged(Page page, InnerTab tab)
{
    m_tabs[page == BabyPage ? 0 : 1] = tab;
    // The edit tab counts as editing here even when no row is being edited.
    setPageButtons(tab == EditTab);
}

namespace {
void tellError(const RegisterModel &ds, Outcome &out)
{
    // A model that failed without an error text adds no message here.
    if (!ds.lastError().isEmpty())
        out.error(ds.lastError());
}
} // namespace

void SettingsWindowLogic::add(Outcome &out, Page p)
{
    const Telling telling(*this, out);
    RegisterPage &pg = page(p);
    RegisterModel &ds = pg.rows();
    switchTo(p, EditTab);
    // The row in editing must be left before a new one is inserted. On refusal the edit tab stays
    // in front.
    if (!pg.leaveRow(out))
        return;
    if (!ds.insertRow(ds.rowCount())) {
        tellError(ds, out);
        return;
    }
    emit focusCode(p);
    setPageButtons(true);
    // Must follow setPageButtons, which turns add back on for both pages.
    m_buttons[p == BabyPage ? 0 : 1].add = false;
    emit buttonsChanged();
}

void SettingsWindowLogic::modify(Outcome &out, Page p)
{
    const Telling telling(*this, out);
    RegisterModel &ds = page(p).rows();
    switchTo(p, EditTab);
    // With nobody registered, modifying starts a new row.
    if (!(ds.isEmpty() ? ds.insertRow(ds.rowCount()) : ds.edit())) {
        tellError(ds, out);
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

void SettingsWindowLogic::save(Outcome &out, Page p)
{
    const Telling telling(*this, out);
    RegisterPage &pg = page(p);
    RegisterModel &ds = pg.rows();
    // A failed post returns with the buttons untouched, so the edit can go on or be cancelled.
    if (ds.isEditing() && !pg.post(out))
        return;
    // The reread also happens when no row was in editing.
    if (pg.rereadAfterSave() && !ds.reselect()) {
        tellError(ds, out);
        return;
    }
    setPageButtons(false);
}

void SettingsWindowLogic::remove(Outcome &out, Page p)
{
    page(p).remove(out);
}

void SettingsWindowLogic::move(Outcome &out, Page p, const std::function<bool(RegisterModel &)> &step)
{
    const Telling telling(*this, out);
    page(p).move(out, step);
}

void SettingsWindowLogic::exportBabies(Outcome &out, const Progress &progress)
{
    // A row in editing is saved first: its rules speak through out.
    const Telling telling(*this, out);
    BabyListExport::run(babies.rows(), openFile, out, progress);
}

void SettingsWindowLogic::sortGrid(Outcome &out, RegisterModel &grid, const QString &field)
{
    const Telling telling(*this, out);
    // Sorting moves the rows under a row in editing: it is left first.
    for (RegisterPage *pg : {static_cast<RegisterPage *>(&babies), static_cast<RegisterPage *>(&users)})
        if (&pg->rows() == &grid && !pg->leaveRow(out))
            return;
    if (!grid.sortBy(field, !m_session.sortDescNext)) {
        tellError(grid, out);
        return;
    }
    // Flipped only after a successful sort, and shared by both grids: if false, this click passes
    // true to sortBy and the next click, on any column, passes false.
    m_session.sortDescNext = !m_session.sortDescNext;
}
