// The nutrition statistics on a small clinic whose counts are worked out by
// hand below: the last visit in the range per child, the age groups at their
// boundaries, the lying/standing correction, a flagged value left out and
// counted, Wilson's interval, and the table written as .xlsx.
#include "assessment/referencelines.h"
#include "statistics/nutritionstatistics.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace NutritionStatistics;

namespace {
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);

// Boys 'A..', girls 'B..', unknown sex 'C..'. The z-scores in the comments are
// those of WHO's tables at the age and (corrected) length, to the decimals
// that matter; none lies near a threshold. Groups by completed months
// (days / 30.4375): 182 d is 5 months, 183 d 6, 365 d 11, 366 d 12, 730 d 23,
// 731 d 24, 1095 d 35, 1096 d 36, 1460 d 47, 1461 d 48, 1826 d 59, 1827 d 60.
//
//  child  last visit in March   group   what counts
//  A01    182 d 67.6 cm 7.9 kg   0–5    nothing (the visit at 170 d, 5.5 kg,
//                                       WAZ −3.06, is earlier in the range; the
//                                       one at 200 d after it)
//  A02    183 d 64.0 cm 6.1 kg   6–11   低体重 (WAZ −2.37; LAZ −1.70, WHZ −1.76);
//                                       an earlier visit in February
//  A03    365 d 69.0 cm 8.4 kg   6–11   生长迟缓 (LAZ −2.84), seen on the range's
//                                       last day in the afternoon
//  A04    366 d 76.0 cm 9.6 kg   12–23  nothing, seen on the range's first day;
//                                       a second row of that day at 300 d
//                                       (5.5 kg, WAZ below −3) yields to the
//                                       later age
//  A05    730 d 81.2 cm 立位      12–23  nothing: 81.9 cm lying, LAZ −1.93
//                                       (uncorrected −2.16 would be 生长迟缓)
//  A06    731 d 81.5 cm 卧位      24–35  生长迟缓: 80.8 cm standing, LAZ −2.07
//                                       (uncorrected −1.84); WHZ +0.08
//  A07    1827 d                 —      left out, 60 months (its visit at
//                                       1820 d earlier in the range does not count)
//  A08    February and April     —      not seen in the range
//  B01    1095 d 92.0 cm 16.8 kg 24–35  超重 (WHZ +2.63)
//  B02    1096 d 93.0 cm 19.5 kg 36–47  超重 and 肥胖 (WHZ +4.04; WAZ +2.51)
//  B03    1460 d 101 cm 12.5 kg  36–47  消瘦 (WHZ −2.47; WAZ −1.89)
//  B04    1461 d 75.0 cm 16.0 kg 48–59  LAZ −6.44 and WHZ +6.17 flagged, left
//                                       out of those two; WAZ −0.03 counts
//  B05    1826 d 109 cm 18.2 kg  48–59  nothing (a visit at 1850 d in April)
//  B06    10 d, 2.2 kg, no length 0–5   低体重 (WAZ −2.90); no LAZ, no WHZ
//  B07    no age in days         —      left out, no age
//  C01    no sex registered      —      left out, sex unknown
const char *const kBabies =
    "insert into BBInfor(BBCode,BBBigName,BBBirDay,Gender) values "
    "('A01','甲一','2023-09-20 00:00:00','男'),('A02','甲二','2023-09-14 00:00:00','男'),"
    "('A03','甲三','2023-04-01 00:00:00','男'),('A04','甲四','2023-03-01 00:00:00','男'),"
    "('A05','甲五','2022-03-11 00:00:00','男'),('A06','甲六','2022-03-11 00:00:00','男'),"
    "('A07','甲七','2019-03-12 00:00:00','男'),('A08','甲八','2023-01-25 00:00:00','男'),"
    "('B01','乙一','2021-03-06 00:00:00','女'),('B02','乙二','2021-03-06 00:00:00','女'),"
    "('B03','乙三','2020-03-08 00:00:00','女'),('B04','乙四','2020-03-08 00:00:00','女'),"
    "('B05','乙五','2019-03-10 00:00:00','女'),('B06','乙六','2024-03-10 00:00:00','女'),"
    "('B07','乙七',null,'女'),('C01','丙一','2023-02-16 00:00:00',null)";
const char *const kVisits =
    "insert into CpFx(BBCode,Bday,VistDate,Length,Weight,Position) values "
    "('A01',170,'2024-03-08 00:00:00',66.5,5.5,null),('A01',182,'2024-03-20 00:00:00',67.6,7.9,null),"
    "('A01',200,'2024-04-07 00:00:00',68.5,5.6,null),"
    "('A02',150,'2024-02-11 00:00:00',63.0,6.8,null),('A02',183,'2024-03-15 00:00:00',64.0,6.1,null),"
    "('A03',365,'2024-03-31 16:30:00',69.0,8.4,null),"
    "('A04',300,'2024-03-01 00:00:00',70.0,5.5,null),('A04',366,'2024-03-01 00:00:00',76.0,9.6,null),"
    "('A05',730,'2024-03-10 00:00:00',81.2,10.5,'立位'),"
    "('A06',731,'2024-03-11 00:00:00',81.5,10.8,'卧位'),"
    "('A07',1820,'2024-03-05 00:00:00',110.0,18.5,null),('A07',1827,'2024-03-12 00:00:00',110.0,18.5,null),"
    "('A08',400,'2024-02-29 00:00:00',75.0,9.5,null),('A08',432,'2024-04-01 00:00:00',76.0,9.7,null),"
    "('B01',1095,'2024-03-05 00:00:00',92.0,16.8,null),"
    "('B02',1096,'2024-03-06 00:00:00',93.0,19.5,null),"
    "('B03',1460,'2024-03-07 00:00:00',101.0,12.5,null),"
    "('B04',1461,'2024-03-08 00:00:00',75.0,16.0,null),"
    "('B05',1826,'2024-03-09 00:00:00',109.0,18.2,null),('B05',1850,'2024-04-02 00:00:00',110.0,18.4,null),"
    "('B06',10,'2024-03-20 00:00:00',null,2.2,null),"
    "('B07',null,'2024-03-21 00:00:00',80.0,10.0,null),"
    "('C01',400,'2024-03-22 00:00:00',75.0,9.0,null)";

// A cell as "examined | 低体重 生长迟缓 消瘦 超重 肥胖 | usable WAZ LAZ WHZ | flagged WAZ LAZ WHZ".
QString cellText(const Cell &c)
{
    return QStringLiteral("%1 | %2 %3 %4 %5 %6 | %7 %8 %9 | %10 %11 %12")
        .arg(c.examined)
        .arg(c.cases[Underweight])
        .arg(c.cases[Stunting])
        .arg(c.cases[Wasting])
        .arg(c.cases[Overweight])
        .arg(c.cases[Obesity])
        .arg(c.usable[WeightForAge])
        .arg(c.usable[LengthForAge])
        .arg(c.usable[WeightForLength])
        .arg(c.flagged[WeightForAge])
        .arg(c.flagged[LengthForAge])
        .arg(c.flagged[WeightForLength]);
}
} // namespace

class TestNutritionStatistics : public QObject
{
    Q_OBJECT
private slots:
    void wilson_data();
    void wilson();
    void ageGroups_data();
    void ageGroups();
    void fixtureCells_data();
    void fixtureCells();
    void fixtureLeftOutAndTable();
    void rangeOutsideTheVisits();
    void rangeEndingBeforeItBegins();
    void spreadsheet();
    void spreadsheetFailureLeavesNothing();

private:
    bool fill(TestDb &db);
};

void TestNutritionStatistics::wilson_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("low");  // per cent
    QTest::addColumn<double>("high"); // per cent
    // Wilson: (p + z²/2n ± z·√(p(1−p)/n + z²/4n²)) / (1 + z²/n), z = 1.959964.
    QTest::newRow("10 of 100") << 10 << 100 << 5.52 << 17.44;
    QTest::newRow("0 of 10: from 0") << 0 << 10 << 0.0 << 27.75;
    QTest::newRow("10 of 10: up to 100") << 10 << 10 << 72.25 << 100.0;
    QTest::newRow("1 of 2") << 1 << 2 << 9.45 << 90.55;
    QTest::newRow("0 of 1") << 0 << 1 << 0.0 << 79.35;
    QTest::newRow("2 of 12") << 2 << 12 << 4.70 << 44.80;
}

void TestNutritionStatistics::wilson()
{
    QFETCH(int, k);
    QFETCH(int, n);
    QFETCH(double, low);
    QFETCH(double, high);
    const Interval i = NutritionStatistics::wilson(k, n);
    QVERIFY2(std::fabs(100 * i.low - low) < 0.005, qPrintable(QString::number(100 * i.low, 'f', 4)));
    QVERIFY2(std::fabs(100 * i.high - high) < 0.005, qPrintable(QString::number(100 * i.high, 'f', 4)));
    QVERIFY(i.low >= 0 && i.high <= 1);
    // No children, no interval.
    QVERIFY(std::isnan(NutritionStatistics::wilson(0, 0).low));
}

void TestNutritionStatistics::ageGroups_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("group");
    QTest::newRow("birth") << 0 << 0;
    QTest::newRow("5 months, 182 d") << 182 << 0;
    QTest::newRow("6 months, 183 d") << 183 << 1;
    QTest::newRow("11 months, 365 d") << 365 << 1;
    QTest::newRow("12 months, 366 d") << 366 << 2;
    QTest::newRow("23 months, 730 d") << 730 << 2;
    QTest::newRow("24 months, 731 d") << 731 << 3;
    QTest::newRow("35 months, 1095 d") << 1095 << 3;
    QTest::newRow("36 months, 1096 d") << 1096 << 4;
    QTest::newRow("47 months, 1460 d") << 1460 << 4;
    QTest::newRow("48 months, 1461 d") << 1461 << 5;
    QTest::newRow("59 months, 1826 d") << 1826 << 5;
    QTest::newRow("60 months, 1827 d: none") << 1827 << -1;
    QTest::newRow("before birth: none") << -1 << -1;
}

void TestNutritionStatistics::ageGroups()
{
    QFETCH(int, days);
    QFETCH(int, group);
    QCOMPARE(ageGroup(days), group);
}

bool TestNutritionStatistics::fill(TestDb &db)
{
    return db.ok() && db.exec(QString::fromUtf8(kBabies)) && db.exec(QString::fromUtf8(kVisits));
}

void TestNutritionStatistics::fixtureCells_data()
{
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("cell");
    // Boys: A01 (0–5), A02 低体重 and A03 生长迟缓 (6–11), A04 and A05
    // (12–23), A06 生长迟缓 (24–35); six examined, every z-score usable.
    QTest::newRow("boys 0-5") << int(Boys) << 0 << "1 | 0 0 0 0 0 | 1 1 1 | 0 0 0";
    QTest::newRow("boys 6-11") << int(Boys) << 1 << "2 | 1 1 0 0 0 | 2 2 2 | 0 0 0";
    QTest::newRow("boys 12-23") << int(Boys) << 2 << "2 | 0 0 0 0 0 | 2 2 2 | 0 0 0";
    QTest::newRow("boys 24-35") << int(Boys) << 3 << "1 | 0 1 0 0 0 | 1 1 1 | 0 0 0";
    QTest::newRow("boys 36-47") << int(Boys) << 4 << "0 | 0 0 0 0 0 | 0 0 0 | 0 0 0";
    QTest::newRow("boys 48-59") << int(Boys) << 5 << "0 | 0 0 0 0 0 | 0 0 0 | 0 0 0";
    QTest::newRow("boys") << int(Boys) << kAllAges << "6 | 1 2 0 0 0 | 6 6 6 | 0 0 0";
    // Girls: B06 低体重 with a weight only (0–5), B01 超重 (24–35), B02 超重
    // and 肥胖, B03 消瘦 (36–47), B04 flagged twice and B05 (48–59).
    QTest::newRow("girls 0-5") << int(Girls) << 0 << "1 | 1 0 0 0 0 | 1 0 0 | 0 0 0";
    QTest::newRow("girls 24-35") << int(Girls) << 3 << "1 | 0 0 0 1 0 | 1 1 1 | 0 0 0";
    QTest::newRow("girls 36-47") << int(Girls) << 4 << "2 | 0 0 1 1 1 | 2 2 2 | 0 0 0";
    QTest::newRow("girls 48-59") << int(Girls) << 5 << "2 | 0 0 0 0 0 | 2 1 1 | 0 1 1";
    QTest::newRow("girls") << int(Girls) << kAllAges << "6 | 1 0 1 2 1 | 6 4 4 | 0 1 1";
    // Both: two children in every group.
    QTest::newRow("all 0-5") << int(BothSexes) << 0 << "2 | 1 0 0 0 0 | 2 1 1 | 0 0 0";
    QTest::newRow("all 6-11") << int(BothSexes) << 1 << "2 | 1 1 0 0 0 | 2 2 2 | 0 0 0";
    QTest::newRow("all 12-23") << int(BothSexes) << 2 << "2 | 0 0 0 0 0 | 2 2 2 | 0 0 0";
    QTest::newRow("all 24-35") << int(BothSexes) << 3 << "2 | 0 1 0 1 0 | 2 2 2 | 0 0 0";
    QTest::newRow("all 36-47") << int(BothSexes) << 4 << "2 | 0 0 1 1 1 | 2 2 2 | 0 0 0";
    QTest::newRow("all 48-59") << int(BothSexes) << 5 << "2 | 0 0 0 0 0 | 2 1 1 | 0 1 1";
    QTest::newRow("all") << int(BothSexes) << kAllAges << "12 | 2 2 1 2 1 | 12 10 10 | 0 1 1";
}

void TestNutritionStatistics::fixtureCells()
{
    QFETCH(int, sex);
    QFETCH(int, group);
    QFETCH(QString, cell);
    TestDb db;
    QVERIFY(fill(db));
    ReferenceLines lines(db.connection());
    NutritionStatisticsLogic logic(db.connection(), lines);
    Outcome said;
    QVERIFY2(logic.count(said, kFrom, kTo), qPrintable(said.texts().join('|')));
    QVERIFY(said.isEmpty());
    QCOMPARE(cellText(logic.result().cells[sex][group]), cell);
}

void TestNutritionStatistics::fixtureLeftOutAndTable()
{
    TestDb db;
    QVERIFY(fill(db));
    ReferenceLines lines(db.connection());
    NutritionStatisticsLogic logic(db.connection(), lines);
    Outcome said;
    QVERIFY(logic.count(said, kFrom, kTo));
    const Result &r = logic.result();
    // Fifteen seen (A08 not), twelve counted: A07 at 60 months, B07 without
    // an age, C01 without a sex left out.
    QCOMPARE(r.children, 15);
    QCOMPARE(r.counted(), 12);
    QCOMPARE(r.older, 1);
    QCOMPARE(r.noAge, 1);
    QCOMPARE(r.noSex, 1);
    QVERIFY(logic.summary().startsWith(QStringLiteral("统计范围：2024-03-01 至 2024-03-31，检查儿童 15 人")));
    QVERIFY(logic.summary().contains(QStringLiteral("未计入：满60月龄 1 人，无月龄 1 人，性别不明 1 人")));

    // The table's rows: 男, 女, 合计, each by group and a total.
    const QVector<QStringList> rows = logic.rows();
    QCOMPARE(rows.size(), 21);
    QCOMPARE(rows.at(0).mid(0, 2), (QStringList{"男", "0–5月"}));
    QCOMPARE(rows.at(6).mid(0, 2), (QStringList{"男", "小计"}));
    // All children: 低体重 2 of 12 usable weights, 16.67 % (4.70–44.80);
    // 生长迟缓 2 of 10 lengths (B04 flagged, B06 not measured), 20.00 %
    // (5.67–50.98); 消瘦 1 of 10, 10.00 % (1.79–40.42); 超重 2 of 10 (B02's
    // 肥胖 included), 20.00 %; 肥胖 1 of 10; flagged 0, 1, 1.
    QCOMPARE(rows.at(20), (QStringList{"合计", "合计",  "12",         "2", "16.67", "4.70–44.80",
                                       "2",    "20.00", "5.67–50.98", "1", "10.00", "1.79–40.42",
                                       "2",    "20.00", "5.67–50.98", "1", "10.00", "1.79–40.42",
                                       "0",    "1",     "1"}));
    // Girls 0–5: B06 alone, weighed but not measured: 1 of 1 低体重
    // (20.65–100.00); no length, so no percentage for the rest.
    QCOMPARE(rows.at(7), (QStringList{"女", "0–5月", "1", "1", "100.00", "20.65–100.00",
                                      "0",  "—",     "—", "0", "—",      "—",
                                      "0",  "—",     "—", "0", "—",      "—",
                                      "0",  "0",     "0"}));
    // Boys 36–47: nobody.
    QCOMPARE(rows.at(4).at(2), QStringLiteral("0"));
    QCOMPARE(rows.at(4).at(4), QStringLiteral("—"));

    // The chart's percentages, both sexes, by group.
    QCOMPARE(logic.groupPercents(Underweight), (QVector<double>{50, 50, 0, 0, 0, 0}));
    QCOMPARE(logic.groupPercents(Stunting), (QVector<double>{0, 50, 0, 50, 0, 0}));
    QCOMPARE(logic.groupPercents(Obesity), (QVector<double>{0, 0, 0, 0, 50, 0}));
}

void TestNutritionStatistics::rangeOutsideTheVisits()
{
    // February alone: A02's and A08's visits of the 11th and the 29th; the
    // 29th's visit counts to the end of its day.
    TestDb db;
    QVERIFY(fill(db));
    ReferenceLines lines(db.connection());
    NutritionStatisticsLogic logic(db.connection(), lines);
    Outcome said;
    QVERIFY(logic.count(said, QDate(2024, 2, 1), QDate(2024, 2, 29)));
    QCOMPARE(logic.result().children, 2);
    QCOMPARE(logic.result().counted(), 2);
    // Nobody in a range without visits: an empty table, no percentage.
    QVERIFY(logic.count(said, QDate(2030, 1, 1), QDate(2030, 1, 31)));
    QCOMPARE(logic.result().children, 0);
    QCOMPARE(logic.rows().at(20).at(4), QStringLiteral("—"));
    QVERIFY(said.isEmpty());
}

void TestNutritionStatistics::rangeEndingBeforeItBegins()
{
    TestDb db;
    QVERIFY(fill(db));
    ReferenceLines lines(db.connection());
    NutritionStatisticsLogic logic(db.connection(), lines);
    Outcome said;
    QVERIFY(logic.count(said, kFrom, kTo));
    Outcome refused;
    QVERIFY(!logic.count(refused, kTo, kFrom));
    QCOMPARE(refused.texts(), QStringList{QStringLiteral("结束日期不能早于开始日期！")});
    QCOMPARE(logic.result().counted(), 12); // the last result stays
}

void TestNutritionStatistics::spreadsheet()
{
    TestDb db;
    QVERIFY(fill(db));
    ReferenceLines lines(db.connection());
    NutritionStatisticsLogic logic(db.connection(), lines);
    Outcome said;
    QVERIFY(logic.count(said, kFrom, kTo));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("统计.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier file");
    old.close();
    QString error;
    QVERIFY2(logic.writeSpreadsheet(path, &error), qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("统计.xlsx")});
    QVERIFY(TestDb::fileContents(path).startsWith("PK")); // replaced by the workbook

    // Read back by an independent reader, when it is installed: the grand
    // total's row under the two heading rows.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\ntry:\n import openpyxl\nexcept ImportError:\n sys.exit(3)\n"
                            "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                            "print('|'.join(str(ws.cell(row=26,column=c).value) for c in range(1,8)))\n"
                            "print(ws['A1'].value, ws['D4'].value, ws['D5'].value)"),
             path});
    if (!p.waitForFinished(60000) || p.exitCode() == 3)
        QSKIP("python3-openpyxl is not available to read the file back");
    QCOMPARE(p.exitCode(), 0);
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    QCOMPARE(out.value(0), QStringLiteral("合计|合计|12|2|16.67|4.70–44.80|2"));
    QCOMPARE(out.value(1), QStringLiteral("营养评价统计 低体重 人数"));
}

void TestNutritionStatistics::spreadsheetFailureLeavesNothing()
{
    TestDb db;
    QVERIFY(fill(db));
    ReferenceLines lines(db.connection());
    NutritionStatisticsLogic logic(db.connection(), lines);
    Outcome said;
    QVERIFY(logic.count(said, kFrom, kTo));
    QTemporaryDir dir;
    // A destination that is a folder: the rename fails, the temporary file goes.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.xlsx")));
    QString error;
    QVERIFY(!logic.writeSpreadsheet(dir.filePath(QStringLiteral("taken.xlsx")), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // A folder that does not exist.
    QVERIFY(!logic.writeSpreadsheet(dir.filePath(QStringLiteral("none/统计.xlsx")), &error));
}

QTEST_MAIN(TestNutritionStatistics)
#include "tst_nutritionstatistics.moc"
