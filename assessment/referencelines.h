#pragma once

#include "assessment/referencequery.h"

#include <QString>
#include <QVector>

#include <utility>

class Connection;

namespace Growth {

// One day's lines of one measure.
struct Band
{
    double sd3neg = 0, sd2neg = 0, sd0 = 0, sd2 = 0, sd3 = 0;
};

// The Box-Cox parameters the lines come from.
struct Lms
{
    double L = 0, M = 0, S = 0;
};

// LMS rows at a step of one key unit: a millimetre of length for the
// weight-for-length/height tables, a day of age for head circumference.
class LmsTable
{
public:
    LmsTable() = default;
    LmsTable(int firstKey, QVector<Lms> rows) : m_first(firstKey), m_rows(std::move(rows)) {}

    int firstKey() const { return m_first; }
    int lastKey() const { return m_first + int(m_rows.size()) - 1; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QVector<Lms> &rows() const { return m_rows; }

    enum class Place {
        Inside, // lms holds the parameters
        Below,  // the key is below the first row
        Above,  // the key is above the last row
        None,   // an empty table, or a key that is not a number
    };
    struct Lookup
    {
        Place place = Place::None;
        Lms lms;
        bool found() const { return place == Place::Inside; }
    };

    // The parameters at a key: a key on a row (within a millionth of a key
    // unit, so that 45.8 − 0.7 cm, 45.099999999999994 in binary, is the row
    // of 45.1 cm) takes that row; one between two rows L, M and S each
    // interpolated linearly between them.
    Lookup at(double key) const;

private:
    int m_first = 0;
    QVector<Lms> m_rows;
};

// Everything the reference tables hold for one sex and day.
struct ReferenceRow
{
    Band length, weight, bmi;
    Lms lengthLms, weightLms, bmiLms;
};

} // namespace Growth

// The growth reference lines, read once per connection into memory. They
// never change while the program runs; the next open of the connection (after
// a backup, say) reads them again. A day has lines when all three tables of
// the sex have a row for it, as the reference query's inner join has them.
class ReferenceLines
{
public:
    explicit ReferenceLines(Connection &c) : m_conn(c) {}

    // The lines of one day; *found is false for a day without lines. False on
    // a database error (*error holds the engine's text).
    bool row(ReferenceQuery::Sex sex, int day, Growth::ReferenceRow *row, bool *found, QString *error);

    // The tables keyed by length or by day beyond the daily three.
    enum class Table {
        WeightForLength, // by millimetre of length lying, 45.0-110.0 cm
        WeightForHeight, // by millimetre of height standing, 65.0-120.0 cm
        HeadForAge,      // head circumference by day
    };
    // The table of a sex, read on first use; false on a database error.
    bool table(ReferenceQuery::Sex sex, Table which, const Growth::LmsTable **table, QString *error);

    // Forgets what was read: the next use reads the tables again.
    void reload()
    {
        m_generation = 0;
        m_tablesGeneration = 0;
    }

private:
    bool ensureLoaded(QString *error);
    bool ensureTables(QString *error);

    Connection &m_conn;
    quint64 m_generation = 0; // of the connection the lines were read on; 0: none
    // By sex (boys, girls), then day; an entry without lines has present false.
    struct Entry
    {
        bool present = false;
        Growth::ReferenceRow row;
    };
    QVector<Entry> m_days[2];
    quint64 m_tablesGeneration = 0;
    Growth::LmsTable m_tables[2][3]; // by sex, then Table
};
