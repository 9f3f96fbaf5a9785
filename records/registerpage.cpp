#include "records/registerpage.h"

#include "app/messages.h"

RegisterPage::RegisterPage(Connection &c, const QString &table, const QString &selectSql, QObject *parent)
    : QObject(parent), m_conn(c), m_rows(c, table)
{
    m_rows.setSelectSql(selectSql);
}

void RegisterPage::showError() const
{
    if (!m_rows.lastError().isEmpty())
        Messages::get().error(m_rows.lastError());
}

bool RegisterPage::open()
{
    if (m_rows.open())
        return true;
    showError();
    return false;
}

void RegisterPage::setField(const QString &field, const QVariant &value)
{
    m_rows.setValue(field, value);
}

bool RegisterPage::post()
{
    if (m_rows.post())
        return true;
    showError();
    return false;
}

bool RegisterPage::leaveRow()
{
    if (!m_rows.isEditing())
        return true;
    if (m_rows.modified() && Messages::get().confirm(QStringLiteral("是否保存修改？")))
        return post();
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

bool RegisterPage::move(const std::function<bool(DataSet &)> &step)
{
    if (!leaveRow())
        return false;
    if (step(m_rows))
        return true;
    showError();
    return false;
}

bool RegisterPage::remove()
{
    if (!Messages::get().confirm(deleteQuestion()))
        return false;
    if (m_rows.state() == DataSet::Insert) {
        m_rows.cancel(); // never written: nothing to delete
        return true;
    }
    if (m_rows.state() == DataSet::Edit)
        m_rows.cancel();
    if (m_rows.isEmpty()) {
        m_rows.remove(); // says why
        showError();
        return false;
    }
    return deleteCurrent();
}

bool RegisterPage::deleteCurrent()
{
    if (m_rows.remove())
        return true;
    showError();
    return false;
}
