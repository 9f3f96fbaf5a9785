#pragma once

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVector>

class Connection;

// One baby of the register, as the windows that only read it need it.
struct BabySummary
{
    QString code;
    QString bigName;
    QString smallName;
    QDate birthDate; // invalid when none is stored
    QTime birthTime;
    QString gender;
};

// The statements on BBInfor outside the register page's own result set.
// Every call runs on a query of its own; false means a database error, whose
// text is in *error.
class BabyStore
{
public:
    explicit BabyStore(Connection &c) : m_conn(c) {}

    // Every baby, in the order they were added.
    bool list(QVector<BabySummary> *babies, QString *error) const;
    // The baby recommended to the front page; *found false when there is none.
    bool frontPage(BabySummary *baby, bool *found, QString *error) const;
    // One baby by its code; *found false when there is no such baby.
    bool find(const QString &code, BabySummary *baby, bool *found, QString *error) const;
    // The name of a baby ("" when there is no such baby).
    bool nameOf(const QString &code, QString *name, QString *error) const;
    bool codes(QStringList *codes, QString *error) const;
    // Takes the recommendation from whichever baby has it.
    bool clearFrontPage(QString *error);
    // A baby's visits, deleted before the baby itself.
    bool deleteVisitsOf(const QString &code, QString *error);

    // Why the visits of a baby cannot follow a new birthday: the visit
    // dates that would come before it, and the groups of visit dates that
    // would share one age in days.
    struct RekeyRefusal
    {
        QStringList beforeBirth;
        QVector<QStringList> sameDay;
        bool isEmpty() const { return beforeBirth.isEmpty() && sameDay.isEmpty(); }
    };
    // Keys the visits of a baby (CpFx.Bday, the age in days) from a new
    // birthday: each visit's age is counted again from the birthday's date
    // to its visit date; a visit without a date keeps its day in time (the
    // old birthday plus its age). When a visit would come before the new
    // birthday or two would share an age, nothing is written and *refused
    // says which. Run it inside the transaction that stores the birthday.
    bool rekeyVisits(const QString &code, const QDate &oldBirthday, const QDate &newBirthday,
                     RekeyRefusal *refused, QString *error);

private:
    Connection &m_conn;
};
