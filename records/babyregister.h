#pragma once

#include "app/dataset.h"

#include <QDate>
#include <QObject>

class Connection;

// The register page's data and rules: the babies in code order, the new-baby
// defaults and code, the unbound birthday picker, the one-baby front-page
// rule and the deletion of a baby with its visits.
class BabyRegister : public QObject
{
    Q_OBJECT
public:
    explicit BabyRegister(Connection &c, QObject *parent = nullptr);

    DataSet adoqr_bbInFor;

    bool open(); // shows the engine's error

    // The birthday picker is not bound to BBBirDay: it is copied into the
    // row before every save and follows the current row while browsing.
    QDate birthday() const { return m_birthday; }
    void setBirthday(const QDate &d);
    // Sets the picker from the current row (the after-scroll hook's work).
    void syncPicker();

    // What a bound control writes into the current row.
    void setField(const QString &field, const QVariant &value);

    QString NextBabyCode();

    // Posts a row in editing (the before-save hook decides); false when the
    // hook abandoned it or the engine refused (the error is shown).
    bool post();
    // Runs a navigator move, which first saves a changed row.
    bool move(const std::function<bool(DataSet &)> &step);
    // "删除": after the confirmation, the baby's visits and its row go together.
    bool deleteBaby();

    // The birthday as the grid and the export show it.
    static QString dateText(const QVariant &v);

signals:
    void birthdayChanged(const QDate &d);

private:
    void onAfterInsert(DataSet &ds);
    bool onBeforePost(DataSet &ds);
    void onAfterPost(DataSet &ds);
    void showPicker(const QDate &d);

    Connection &m_conn;
    QDate m_birthday;
    bool m_frontPageTaken = false;
};
