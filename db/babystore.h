#pragma once

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVector>

class Connection;

// One baby of the register, as the windows that only read it need it.
struct BabySummary
{
    qint64 id = 0; // the row's ID; 0 when not read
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

    // The baby recommended to the front page; *found false when there is none.
    bool frontPage(BabySummary *baby, bool *found, QString *error) const;
    // How many babies there are.
    bool count(int *n, QString *error) const;
    // Babies are listed in the order they were added (by ID).
    // Where the baby of that ID stands in that order, without reading the
    // babies before it.
    bool rowOf(qint64 id, int *row, QString *error) const;
    // Up to limit babies in that order from the row'th on.
    bool page(int row, int limit, QVector<BabySummary> *babies, QString *error) const;
    // The highest ID of a baby (0 without babies).
    bool lastId(qint64 *id, QString *error) const;
    // The first babies (at most limit) of IDs after afterId up to uptoId, in
    // that order, whose code or name contains text in either case.
    bool search(const QString &text, qint64 afterId, qint64 uptoId, int limit, QVector<BabySummary> *babies,
                QString *error) const;
    // One baby by its code; *found false when there is no such baby.
    bool find(const QString &code, BabySummary *baby, bool *found, QString *error) const;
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
