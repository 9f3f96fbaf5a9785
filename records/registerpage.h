#pragma once

#include "db/dataset.h"

#include <QObject>

#include <functional>

class Connection;

// What the baby and operator pages have in common: the rows of one table in
// an editable result set, the navigator, saving, and deleting after a
// question. Each page adds its own rules through the hooks of its rows and
// the few virtual steps here.
class RegisterPage : public QObject
{
    Q_OBJECT
public:
    RegisterPage(Connection &c, const QString &table, const QString &selectSql, QObject *parent = nullptr);

    DataSet &rows() { return m_rows; }
    const DataSet &rows() const { return m_rows; }

    bool open(); // shows the engine's error

    // What a bound control writes into the current row.
    void setField(const QString &field, const QVariant &value);
    // Posts a row in editing (the before-save hook decides); false when the
    // hook abandoned it or the engine refused (the error is shown).
    bool post();
    // Runs a navigator move after leaving the row in editing (leaveRow).
    bool move(const std::function<bool(DataSet &)> &step);
    // Before the current row changes under a row in editing: a changed row
    // is saved or dropped as the operator answers "是否保存修改？", an
    // unchanged one is dropped. False when the save failed or its hook
    // abandoned it; the row then stays in editing.
    bool leaveRow();
    // "取消": drops what was typed (a new row disappears).
    void dropChanges();
    // "删除": after the page's question, the current row goes. A row never
    // saved is only dropped.
    bool remove();

    // "保存" reads the rows again afterwards (the baby page does).
    virtual bool rereadAfterSave() const { return false; }
    // Runs after "取消" dropped what was typed.
    virtual void afterCancel() {}

protected:
    virtual QString deleteQuestion() const = 0;
    // Deletes the current saved row; shows its own errors.
    virtual bool deleteCurrent();
    // Shows the rows' last engine error, if any.
    void showError() const;

    Connection &m_conn;
    DataSet m_rows;
};
