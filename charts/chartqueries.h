#pragma once

#include "charts/rangehint.h"

#include "assessment/classification.h"
#include "assessment/referencequery.h"
#include "assessment/whoindicators.h"

#include <QHash>
#include <QPointF>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class Connection;

// The statements of the chart window (the connection prepares each text
// once): the reference query and the measured query with their day ranges,
// whose rows are kept while the chart shows them, the milestone point
// queries and the baby's visits. BBCode is always the baby's
// code; no statement text holds operator input.
class ChartQueries
{
public:
    ChartQueries(Connection &c, const QString &babyCode);

    // The base text followed by a range piece, with the piece's parameters.
    bool openReference(const QString &text, const QVariantMap &params, QString *error);
    bool openMeasured(const QString &text, const QVariantMap &params, QString *error);

    // (day, value) of a column, in the rows' order; rows where it is NULL are
    // left out. Column names compare without regard to case.
    QVector<QPointF> referencePoints(const QString &column) const;
    QVector<QPointF> measuredPoints(const QString &column) const;
    // A column of the reference row of a day; nothing when the day is not shown.
    bool referenceValue(int day, const QString &column, double *value) const;
    int referenceRows() const { return int(m_reference.rows.size()); }

    // The head circumference lines of a sex by day (columns day, SD3, SD2,
    // SD0, SD2neg, SD3neg), left-joined with the baby's visits as Bvalue:
    // the full form every day, the measured form the days with a head
    // circumference. The range pieces of the reference query apply as they are.
    static QString headText(ReferenceQuery::Sex sex, ReferenceQuery::Form form);

    // The baby's visits, day -> length.
    bool visits(RangeHint::Visits *visits, QString *error) const;
    // The baby's visits with a length and a weight, by day.
    struct WeighedVisit
    {
        int day = 0;
        double lengthCm = 0; // as measured
        double weightKg = 0;
        Growth::Position position = Growth::Position::NotRecorded;
    };
    bool weighedVisits(QVector<WeighedVisit> *visits, QString *error) const;
    // The largest Bday of the baby's visits, 0 without any.
    bool maxVisitDay(int *day, QString *error) const;
    // The value of a column of a day-form text for one day; 0 when it is NULL
    // or the day has no row.
    bool pointValue(const QString &text, const QString &column, int day, double *value, QString *error) const;

private:
    // A select's result read whole.
    struct Rows
    {
        QStringList fields;
        QVector<QVector<QVariant>> rows;
    };
    bool open(Rows *into, const QString &text, const QVariantMap &params, QString *error);
    static QVector<QPointF> points(const Rows &q, const QString &column);

    Connection &m_conn;
    QString m_code;
    Rows m_reference;
    Rows m_measured;
    QHash<int, int> m_referenceRowOfDay;
};
