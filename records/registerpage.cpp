/*
 * Runs the commands of a register page on its rows: open, save, move and delete. A command puts a
 * Telling in place first, so what the rows' hooks ask or report lands in the caller's Outcome. A
 * false result may come with an error or with a question still unanswered. Moving goes through
 * leaveRow, which settles a row in editing by post or dropChanges before the step runs.
 */
#include "records/registerpage.h"

#include "db/conflict.h"

#include <QtGlobal>

RegisterPage::RegisterPage(Connection &c, const QString &table, QObject *parent)
    : QObject(parent), m_conn(c), m_rows(c, table)
{
    // Asked inside the save or delete, which changes nothing until the answer
    // is there: OK writes this workstation's row, Cancel reads the stored one.
    m_rows.onConflict = [this](RegisterModel &) {
        const std::optional<bool> overwrite = told().confirm(Conflict::changedElsewhere());
        // No value means the question is not answered yet: the save stops and the row is neither
        // written nor read again.
        if (!overwrite)
            return RegisterModel::ConflictChoice::Stop;
        return *overwrite ? RegisterModel::ConflictChoice::Overwrite : RegisterModel::ConflictChoice::Reread;
    };
}

void RegisterPage::tellError(Outcome &out) const
{
    if (!m_rows.lastError().isEmpty())
        out.error(m_rows.lastError());
}

Outcome &RegisterPage::told()
{
    Q_ASSERT_X(m_out, "RegisterPage", "a hook of the rows ran outside a command");
    if (!m_out)
        qCritical("register page: a hook of the rows ran outside a command; its message is lost");
    // Where the assertion is compiled out, the hook still gets an object to write to.
    return m_out ? *m_out : m_untold;
}

bool RegisterPage::open(Outcome &out)
{
    const Telling telling(*this, out);
    if (m_rows.select())
        return true;
    tellError(out);
    return false;
}

void RegisterPage::setField(const QString &field, const QVariant &value)
{
    m_rows.setValue(field, value);
}

bool RegisterPage::post(Outcome &out)
{
    // This may run inside move, which has a Telling of its own; the former Outcome comes back when
    // this one ends.
    const Telling telling(*this, out);
    if (m_rows.submit())
        return true;
    tellError(out);
    return false;
}

bool RegisterPage::leaveRow(Outcome &out)
{
    if (!m_rows.isEditing())
        return true;
    if (m_rows.isModified()) {
        const std::optional<bool> save = out.confirm(QStringLiteral("是否保存修改？"));
        if (!save)
            return false;
        if (*save)
            return post(out);
    }
    dropChanges();
    return true;
}

void RegisterPage::dropChanges()
{
    // Read before the revert, which ends the editing. A dropped new row does not call afterCancel.
    const bool wasEditing = m_rows.state() == RegisterModel::Edit;
    m_rows.revert();
    if (wasEditing)
        afterCancel();
}

bool RegisterPage::move(Outcome &out, const std::function<bool(RegisterModel &)> &step)
{
    const Telling telling(*this, out);
    if (!leaveRow(out))
        return false;
    if (step(m_rows))
        return true;
    tellError(out);
    return false;
}

bool RegisterPage::remove(Outcome &out)
{
    const Telling telling(*this, out);
    const std::optional<bool> sure = out.confirm(deleteQuestion());
    if (!sure || !*sure)
        return false;
    if (m_rows.state() == RegisterModel::Insert) {
        m_rows.revert(); // never written: nothing to delete
        return true;
    }
    // Typed changes go first, so the delete starts from the row as it was read.
    if (m_rows.state() == RegisterModel::Edit)
        m_rows.revert();
    if (m_rows.isEmpty()) {
        m_rows.removeRows(m_rows.currentRow(), 1); // says why
        tellError(out);
        return false;
    }
    return deleteCurrent(out);
}

bool RegisterPage::deleteCurrent(Outcome &out)
{
    if (m_rows.removeRows(m_rows.currentRow(), 1))
        return true;
    tellError(out);
    return false;
}
