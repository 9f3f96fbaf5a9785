#pragma once

#include "records/registerpage.h"

#include <QDate>
#include <QObject>

class Connection;

// The register page's data and rules: the babies in code order, the new-baby
// defaults and code (taken again when another workstation saved a baby with
// it first), the unbound birthday picker, the one-baby front-page rule and
// the deletion of a baby with its visits.
class BabyRegister : public RegisterPage
{
    Q_OBJECT
public:
    explicit BabyRegister(Connection &c, QObject *parent = nullptr);

    // The birthday picker is not bound to BBBirDay: it is copied into the
    // row before every save and follows the current row while browsing.
    QDate birthday() const { return m_birthday; }
    void setBirthday(const QDate &d);
    // Sets the picker from the current row (the after-scroll hook's work).
    void syncPicker();

    // The lowest free code; empty after a database error (told in out).
    QString nextBabyCode(Outcome &out);

    bool rereadAfterSave() const override { return true; }
    void afterCancel() override { syncPicker(); }

    // The birthday as the grid and the export show it.
    static QString dateText(const QVariant &v);

signals:
    void birthdayChanged(const QDate &d);

protected:
    QString deleteQuestion() const override;
    // The baby's visits and its row go together.
    bool deleteCurrent(Outcome &out) override;

private:
    void onAfterInsert(RegisterModel &ds);
    bool onBeforePost(RegisterModel &ds);
    // A new baby refused by the engine: when the code the page gave it was
    // saved by another workstation meanwhile, the lowest free code now.
    bool onInsertRefused(RegisterModel &ds);
    // A changed birthday takes the baby's visits along (their ages in days
    // are counted again) in the save's transaction; false, with a warning
    // naming the visit dates, when they cannot follow.
    bool followBirthday(RegisterModel &ds, Outcome &out);
    void onAfterPost(RegisterModel &ds);
    void showPicker(const QDate &d);

    QDate m_birthday;
    bool m_frontPageTaken = false;
    QString m_givenCode;     // the code the page gave the new row
    QString m_codeTakenNote; // said once the new row is saved
};
