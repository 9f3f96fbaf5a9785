// The chart window's statements on the database: the reference and measured
// queries with their day ranges, the visits, the last visit's day and the
// milestone points; weight against length and head circumference as the
// chart window's logic reads them.
#include "assessment/referencequery.h"
#include "charts/chartqueries.h"
#include "charts/chartwindowlogic.h"
#include "core/clock.h"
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
    void milestonePoints();
    void newKindsLinesAreWhos_data();
    void newKindsLinesAreWhos();
    void weightForLengthPointsAtCorrectedLengths_data();
    void weightForLengthPointsAtCorrectedLengths();
    void headPointsOnlyWhereMeasured();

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

void TestChartQueries::milestonePoints()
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
}

namespace {
// B01, a boy born 1 January 2022, and B02, a girl born the same day, without
// visits. Around the second birthday B01 has visits not recorded, measured
// lying and measured standing; a weighing without a length; head
// circumference at some visits only.
const QDate kBorn(2022, 1, 1);

CurrentBabyRecord baby(const QString &code, const QString &sex)
{
    CurrentBabyRecord b;
    b.code = code;
    b.smallName = QStringLiteral("乐乐");
    b.sex = sex;
    b.birthday = kBorn.startOfDay();
    return b;
}

ChartSnapshot atAge(int days)
{
    ChartSnapshot s;
    s.ageDays = QString::number(days);
    return s;
}

// The point of a line at x, or NaN.
double yAt(const QVector<QPointF> &line, double x)
{
    for (const QPointF &p : line)
        if (qAbs(p.x() - x) < 1e-9)
            return p.y();
    return qQNaN();
}
} // namespace

void TestChartQueries::newKindsLinesAreWhos_data()
{
    // WHO's published tables (one decimal) at a length, a height or a day:
    // -3, -2, median, +2, +3 SD. The table follows the age of the visit shown.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<int>("age");
    QTest::addColumn<double>("x");
    QTest::addColumn<QList<double>>("who");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("axis");
    const int wfl = int(CurveKind::WeightForLength), head = int(CurveKind::Head);
    QTest::newRow("boys weight-for-length 60.0 cm")
        << wfl << "男" << 100 << 60.0 << QList<double>{4.7, 5.1, 6.0, 7.1, 7.8} << "体重-身长（0–2岁，卧位）"
        << "身长(cm)";
    QTest::newRow("girls weight-for-length 80.0 cm, day 730")
        << wfl << "女" << 730 << 80.0 << QList<double>{7.8, 8.5, 10.1, 12.1, 13.4}
        << "体重-身长（0–2岁，卧位）"
        << "身长(cm)";
    QTest::newRow("boys weight-for-height 90.0 cm, day 731")
        << wfl << "男" << 731 << 90.0 << QList<double>{10.2, 11.0, 12.9, 15.2, 16.6}
        << "体重-身高（2–5岁，立位）"
        << "身高(cm)";
    QTest::newRow("girls weight-for-height 110.0 cm")
        << wfl << "女" << 1500 << 110.0 << QList<double>{14.2, 15.5, 18.6, 22.6, 25.1}
        << "体重-身高（2–5岁，立位）"
        << "身高(cm)";
    QTest::newRow("boys head circumference at birth")
        << head << "男" << 100 << 0.0 << QList<double>{30.7, 31.9, 34.5, 37.0, 38.3} << "头围--年龄"
        << "年龄(月)";
    QTest::newRow("girls head circumference at day 365")
        << head << "女" << 100 << 365.0 << QList<double>{40.8, 42.2, 44.9, 47.6, 49.0} << "头围--年龄"
        << "年龄(月)";
}

void TestChartQueries::newKindsLinesAreWhos()
{
    QFETCH(int, kind);
    QFETCH(QString, sex);
    QFETCH(int, age);
    QFETCH(double, x);
    QFETCH(QList<double>, who);
    QFETCH(QString, title);
    QFETCH(QString, axis);
    ChartWindowLogic logic(m_db->connection(), baby(QStringLiteral("B02"), sex), atAge(age));
    logic.windowOpened();
    Outcome out;
    logic.showCurveKind(out, CurveKind(kind), false);
    QVERIFY2(out.texts().isEmpty(), qPrintable(out.texts().join(QLatin1Char('|'))));
    const ChartContent c = logic.content(ChartId::Main);
    QCOMPARE(c.title, title);
    QCOMPARE(logic.ageGrid(ChartId::Main, AgeAxis{0, 731, [](double v) { return v; }}).title, axis);
    // Series 0 to 4 are +3, +2, median, -2, -3 SD.
    for (int i = 0; i < 5; ++i) {
        const double y = yAt(c.series[i], x), published = who.at(4 - i);
        QVERIFY2(qAbs(y - published) <= 0.05 + 1e-9,
                 qPrintable(QStringLiteral("series %1: %2, WHO %3").arg(i).arg(y).arg(published)));
    }
    if (kind == int(CurveKind::WeightForLength)) {
        // The whole table, whatever the ages: 45.0-110.0 cm lying, 65.0-120.0 cm standing.
        const bool height = title.contains(QStringLiteral("身高"));
        QCOMPARE(c.series[2].first().x(), height ? 65.0 : 45.0);
        QCOMPARE(c.series[2].last().x(), height ? 120.0 : 110.0);
        QCOMPARE(c.series[2].size(), height ? 551 : 651);
    }
}

void TestChartQueries::weightForLengthPointsAtCorrectedLengths_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<QVector<QPointF>>("points");
    // Below 731 days the lying lengths: standing adds 0.7 cm. From 731 days
    // the standing ones: lying takes 0.7 cm off. Not recorded: the usual
    // position of the age, as measured. The other age group's visits and the
    // weighing without a length are not on the chart.
    QTest::newRow("day 730: weight-for-length")
        << 730 << QVector<QPointF>{{80.0, 10.0}, {82.1, 10.3}, {81.7, 10.2}};
    QTest::newRow("day 731: weight-for-height")
        << 731 << QVector<QPointF>{{81.3, 10.4}, {82.9, 10.5}, {83.0, 10.6}};
}

void TestChartQueries::weightForLengthPointsAtCorrectedLengths()
{
    QFETCH(int, age);
    QFETCH(QVector<QPointF>, points);
    QVERIFY(m_db->exec(QStringLiteral(
        "insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI,Position) values "
        "('B01',700,'2023-12-02 00:00:00',80,10,0,null),('B01',710,'2023-12-12 00:00:00',82.1,10.3,0,'卧位'),"
        "('B01',720,'2023-12-22 00:00:00',0,10.25,0,null),('B01',730,'2024-01-01 00:00:00',81,10.2,0,'立位'),"
        "('B01',731,'2024-01-02 00:00:00',82,10.4,0,'卧位'),('B01',740,'2024-01-11 "
        "00:00:00',82.9,10.5,0,'立位'),"
        "('B01',760,'2024-01-31 00:00:00',83,10.6,0,null)")));
    ChartWindowLogic logic(m_db->connection(), baby(QStringLiteral("B01"), QStringLiteral("男")), atAge(age));
    logic.windowOpened();
    Outcome out;
    logic.showCurveKind(out, CurveKind::WeightForLength, false);
    QVERIFY(m_db->exec(QStringLiteral("delete from CpFx where BBCode='B01'")));
    QVERIFY2(out.texts().isEmpty(), qPrintable(out.texts().join(QLatin1Char('|'))));
    const QVector<QPointF> shown = logic.content(ChartId::Main).series[5];
    QCOMPARE(shown.size(), points.size());
    for (int i = 0; i < shown.size(); ++i)
        QVERIFY2(
            qAbs(shown.at(i).x() - points.at(i).x()) < 1e-9 && shown.at(i).y() == points.at(i).y(),
            qPrintable(QStringLiteral("%1: %2 cm %3 kg").arg(i).arg(shown.at(i).x()).arg(shown.at(i).y())));
    // No milestones and no age ranges on a length axis.
    QVERIFY(logic.markers(ChartId::Main, {800, 40, 130, 0}).isEmpty());
    logic.windowActivated();
    logic.treeSelectionChanged(out, AgeNode{AgeNode::Month, 3});
    QVERIFY(out.texts().isEmpty());
    QCOMPARE(logic.content(ChartId::Main).series[5], shown);
    // The tool tip names the visit, its corrected length and what was measured.
    const QString tip = logic.pointTip(ChartId::Main, shown.at(2).x(), shown.at(2).y());
    QVERIFY2(tip.startsWith(age == 730 ? QStringLiteral("2024-01-01\n") : QStringLiteral("2024-01-31\n")),
             qPrintable(tip));
    QVERIFY2(tip.contains(age == 730 ? QStringLiteral("体重 10.2 kg  身长 81.7 cm（立位 81 cm）  正常\nZ值 ")
                                     : QStringLiteral("体重 10.6 kg  身高 83 cm  正常\nZ值 ")),
             qPrintable(tip));
}

void TestChartQueries::headPointsOnlyWhereMeasured()
{
    QVERIFY(m_db->exec(QStringLiteral(
        "insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI,HeadCirc) values "
        "('B03',0,'2022-01-01 00:00:00',50,3.3,0,34.5),('B03',100,'2022-04-11 00:00:00',61,6.3,0,null),"
        "('B03',200,'2022-07-20 00:00:00',68,8,0,43.2),('B03',800,'2024-03-11 00:00:00',88,12.5,0,49)")));
    ChartWindowLogic logic(m_db->connection(), baby(QStringLiteral("B03"), QStringLiteral("男")), atAge(200));
    logic.windowOpened();
    Outcome out;
    logic.showCurveKind(out, CurveKind::Head, false);
    QVERIFY2(out.texts().isEmpty(), qPrintable(out.texts().join(QLatin1Char('|'))));
    // The view of the latest visit (day 800), the five years: the visit
    // without head circumference has no point.
    QCOMPARE(logic.axisMode(), AxisMode::FiveYears);
    QCOMPARE(logic.content(ChartId::Main).series[5], (QVector<QPointF>{{0, 34.5}, {200, 43.2}, {800, 49}}));
    QCOMPARE(logic.markerColumn(), QStringLiteral("HeadCirc"));
    // The age tree's ranges apply: year 3 holds day 800.
    logic.windowActivated();
    logic.treeSelectionChanged(out, AgeNode{AgeNode::Year, 3});
    QVERIFY2(out.texts().isEmpty(), qPrintable(out.texts().join(QLatin1Char('|'))));
    QCOMPARE(logic.content(ChartId::Main).series[5], (QVector<QPointF>{{800, 49}}));
    QCOMPARE(logic.content(ChartId::Main).series[2].first().x(), 730.0);
    // The tool tip: head circumference, its word, z-score and percentile
    // against WHO's boys at day 800.
    const QString tip = logic.pointTip(ChartId::Main, 800, 49);
    QVERIFY2(tip.startsWith(QStringLiteral("2024-03-11\n")), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("\n头围 49 cm  正常\nZ值 ")), qPrintable(tip));
    QVERIFY(m_db->exec(QStringLiteral("delete from CpFx where BBCode='B03'")));
}

QTEST_GUILESS_MAIN(TestChartQueries)
#include "tst_chartqueries.moc"
