// The chart window's statements on the database: the reference and measured
// queries with their day ranges, the visits, the last visit's day, the
// milestone points and the Box-Cox parameters.
#include "assessment/referencequery.h"
#include "charts/chartqueries.h"
#include "support/testdb.h"

#include <QtTest>

using namespace ReferenceQuery;

class TestChartQueries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void referenceAndMeasuredRanges();
    void visitsAndLastDay_data();
    void visitsAndLastDay();
    void pointsAndParameters();

private:
    std::unique_ptr<TestDb> m_db;
};

void TestChartQueries::initTestCase()
{
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // A01: a measured visit, a weight-only visit with length 0, one without a length.
    QVERIFY(m_db->exec(QStringLiteral(
        "insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
        "('A01',10,'2024-01-11 00:00:00',60,6,16.667),('A01',20,'2024-01-21 00:00:00',0,5,null),"
        "('A01',30,'2024-01-31 00:00:00',null,5.5,null),('A02',12,'2024-03-11 00:00:00',61,6.2,16.662)")));
}

void TestChartQueries::referenceAndMeasuredRanges()
{
    ChartQueries q(m_db->connection(), QStringLiteral("a01"));
    QString error;
    const QVariantMap range{{QStringLiteral("beginday"), 5}, {QStringLiteral("endday"), 40}};
    QVERIFY2(q.openReference(
                 variant(Variant::Bmi, Sex::Boys, Form::Full) +
                     rangeBetweenParams(Form::Full, QStringLiteral("beginday"), QStringLiteral("endday")),
                 range, &error),
             qPrintable(error));
    QCOMPARE(q.referenceRows(), 36);
    const QVector<QPointF> median = q.referencePoints(QStringLiteral("SD0"));
    QCOMPARE(median.size(), 36);
    QCOMPARE(median.first().x(), 5.0);
    double sd0 = 0;
    QVERIFY(q.referenceValue(10, QStringLiteral("sd0"), &sd0));
    QCOMPARE(sd0, median.at(5).y());
    QVERIFY(!q.referenceValue(41, QStringLiteral("sd0"), &sd0));
    // The full form has every visit: BMI only where there is a length.
    QCOMPARE(q.referencePoints(QStringLiteral("Bvalue")), (QVector<QPointF>{{10, 6.0 / 0.36}}));
    QCOMPARE(q.referencePoints(QStringLiteral("weight")), (QVector<QPointF>{{10, 6}, {20, 5}, {30, 5.5}}));

    // The measured form only the visits with a length.
    QVERIFY2(q.openMeasured(variant(Variant::Length, Sex::Boys, Form::MeasuredOnly) +
                                rangeBetweenParams(Form::MeasuredOnly, QStringLiteral("beginday"),
                                                   QStringLiteral("endday")),
                            range, &error),
             qPrintable(error));
    QCOMPARE(q.measuredPoints(QStringLiteral("Bvalue")), (QVector<QPointF>{{10, 60}}));
}

void TestChartQueries::visitsAndLastDay_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<int>("last");
    QTest::newRow("three visits") << "A01" << QList<int>{10, 20, 30} << 30;
    QTest::newRow("code in small letters") << "a02" << QList<int>{12} << 12;
    QTest::newRow("no visits") << "A09" << QList<int>{} << 0;
}

void TestChartQueries::visitsAndLastDay()
{
    QFETCH(QString, code);
    QFETCH(QList<int>, days);
    QFETCH(int, last);
    ChartQueries q(m_db->connection(), code);
    RangeHint::Visits visits;
    QString error;
    QVERIFY2(q.visits(&visits, &error), qPrintable(error));
    QCOMPARE(visits.keys(), days);
    int day = -1;
    QVERIFY2(q.maxVisitDay(&day, &error), qPrintable(error));
    QCOMPARE(day, last);
}

void TestChartQueries::pointsAndParameters()
{
    ChartQueries q(m_db->connection(), QStringLiteral("A01"));
    QString error;
    double v = -1;
    QVERIFY2(q.pointValue(variant(Variant::AnniversaryPoint, Sex::Girls, Form::Day, QStringLiteral("BMI")),
                          QStringLiteral("Bvalue"), 10, &v, &error),
             qPrintable(error));
    QCOMPARE(v, 16.667);
    // A day without a visit, or beyond the tables, reads as 0.
    QVERIFY(
        q.pointValue(variant(Variant::Day, Sex::Girls, Form::Day), QStringLiteral("length"), 11, &v, &error));
    QCOMPARE(v, 0.0);
    QVERIFY(q.pointValue(variant(Variant::Day, Sex::Girls, Form::Day), QStringLiteral("sd0len"), 9999, &v,
                         &error));
    QCOMPARE(v, 0.0);

    // WHO length-for-age of boys at birth: L 1, M 49.8842, S 0.03795.
    Growth::Lms lms;
    QVERIFY(q.lms(Sex::Boys, Growth::mkLength, 0, &lms));
    QCOMPARE(lms.L, 1.0);
    QCOMPARE(lms.M, 49.8842);
    QCOMPARE(lms.S, 0.03795);
    QVERIFY(!q.lms(Sex::Girls, Growth::mkWeight, 99999, &lms));
}

QTEST_GUILESS_MAIN(TestChartQueries)
#include "tst_chartqueries.moc"
