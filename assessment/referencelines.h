#pragma once

#include "assessment/referencequery.h"

#include <QString>
#include <QVector>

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

    // Forgets what was read: the next use reads the tables again.
    void reload() { m_generation = 0; }

private:
    bool ensureLoaded(QString *error);

    Connection &m_conn;
    quint64 m_generation = 0; // of the connection the lines were read on; 0: none
    // By sex (boys, girls), then day; an entry without lines has present false.
    struct Entry
    {
        bool present = false;
        Growth::ReferenceRow row;
    };
    QVector<Entry> m_days[2];
};
