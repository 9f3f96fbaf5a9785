#include "records/registerpage.h"

#include <QtGlobal>

RegisterPage::RegisterPage(Connection &c, const QString &table, const QString &selectSql, QObject *parent)
    : QObject(parent), m_conn(c), m_rows(c, table)
{
    m_rows.setSelectSql(selectSql);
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
    return m_out ? *m_out : m_untold;
}

bool RegisterPage::open(Outcome &out)
{
    const Telling telling(*this, out);
    if (m_rows.open())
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
    const Telling telling(*this, out);
    if (m_rows.post())
        return true;
    tellError(out);
    return false;
}

bool RegisterPage::leaveRow(Outcome &out)
{
    if (!m_rows.isEditing())
        return true;
    if (m_rows.modified()) {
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
    const bool wasEditing = m_rows.state() == DataSet::Edit;
    m_rows.cancel();
    if (wasEditing)
        afterCancel();
}

bool RegisterPage::move(Outcome &out, const std::function<bool(DataSet &)> &step)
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
    if (m_rows.state() == DataSet::Insert) {
        m_rows.cancel(); // never written: nothing to delete
        return true;
    }
    if (m_rows.state() == DataSet::Edit)
        m_rows.cancel();
    if (m_rows.isEmpty()) {
        m_rows.remove(); // says why
        tellError(out);
        return false;
    }
    return deleteCurrent(out);
}

bool RegisterPage::deleteCurrent(Outcome &out)
{
    if (m_rows.remove())
        return true;
    tellError(out);
    return false;
}
