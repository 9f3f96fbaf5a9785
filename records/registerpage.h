#pragma once

#include "app/outcome.h"
#include "db/registermodel.h"

#include <QObject>

#include <functional>

class Connection;

// What the baby and operator pages have in common: the rows of one table in
// a table model, the navigator, saving, and deleting after a question; a row
// another workstation changed since it was read is written over only after
// the question of Conflict::changedElsewhere(). Each page adds its own rules through the hooks of its rows
// and the few virtual steps here. Every command returns what it has to tell the operator in the Outcome it is
// given, the rows' hooks included.
class RegisterPage : public QObject
{
    Q_OBJECT
public:
    RegisterPage(Connection &c, const QString &table, QObject *parent = nullptr);

    RegisterModel &rows() { return m_rows; }
    const RegisterModel &rows() const { return m_rows; }

    // While one lives, what the rows' hooks have to say goes into out: a
    // command that inserts, moves or saves rows directly runs inside one.
    class Telling
    {
    public:
        Telling(RegisterPage &page, Outcome &out) : m_page(page), m_previous(page.m_out)
        {
            page.m_out = &out;
        }
        ~Telling() { m_page.m_out = m_previous; }
        Telling(const Telling &) = delete;
        Telling &operator=(const Telling &) = delete;

    private:
        RegisterPage &m_page;
        Outcome *m_previous;
    };

    bool open(Outcome &out); // tells the engine's error

    // What a bound control writes into the current row.
    void setField(const QString &field, const QVariant &value);
    // Posts a row in editing (the before-save hook decides); false when the
    // hook abandoned it, asks a question first, or the engine refused (the
    // error is told).
    bool post(Outcome &out);
    // Runs a navigator move after leaving the row in editing (leaveRow).
    bool move(Outcome &out, const std::function<bool(RegisterModel &)> &step);
    // Before the current row changes under a row in editing: a changed row
    // is saved or dropped as the operator answers "是否保存修改？", an
    // unchanged one is dropped. False when the save failed or its hook
    // abandoned it (the row then stays in editing), or while the question
    // waits for its answer.
    bool leaveRow(Outcome &out);
    // "取消": drops what was typed (a new row disappears).
    void dropChanges();
    // "删除": after the page's question, the current row goes. A row never
    // saved is only dropped.
    bool remove(Outcome &out);

    // "保存" reads the rows again afterwards (the baby page does).
    virtual bool rereadAfterSave() const { return false; }
    // Runs after "取消" dropped what was typed.
    virtual void afterCancel() {}

protected:
    virtual QString deleteQuestion() const = 0;
    // Deletes the current saved row; tells its own errors.
    virtual bool deleteCurrent(Outcome &out);
    // Tells the rows' last engine error, if any.
    void tellError(Outcome &out) const;
    // The outcome of the command running now, for the rows' hooks.
    Outcome &told();

    Connection &m_conn;
    RegisterModel m_rows;

private:
    Outcome *m_out = nullptr;
    Outcome m_untold; // a hook that ran outside every command (a fault)
};
