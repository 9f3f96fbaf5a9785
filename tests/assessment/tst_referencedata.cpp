// The growth reference tables: WHO published values, coverage and ordering,
// and the committed data matching its generator (the WHO source tables are
// beside the project only in its own checkout; a few of their rows are
// typed in here so that every clone checks them).
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "support/testdb.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <iterator>

namespace {
const char *const kLines[] = {"sd3neg", "sd2neg", "sd0", "sd2", "sd3"};
} // namespace

class TestReferenceData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void publishedSdTables_data();
    void publishedSdTables();
    void publishedSdTablesByLength_data();
    void publishedSdTablesByLength();
    void whoLmsByDay_data();
    void whoLmsByDay();
    void extendedPastWhoDaysLinearly();
    void everyDayPresentAndOrdered();
    void generatorReproducesCommittedData();

private:
    std::unique_ptr<TestDb> m_db;
};

void TestReferenceData::initTestCase()
{
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestReferenceData::publishedSdTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("month");
    QTest::addColumn<QList<double>>("published"); // -3, -2, 0, +2, +3 SD
    QTest::newRow("weight boys birth") << "BoyWei" << 0 << QList<double>{2.1, 2.5, 3.3, 4.4, 5.0};
    QTest::newRow("weight boys 60 m") << "BoyWei" << 60 << QList<double>{12.4, 14.1, 18.3, 24.2, 27.9};
    QTest::newRow("length girls 12 m") << "GirLen" << 12 << QList<double>{66.3, 68.9, 74.0, 79.2, 81.7};
    QTest::newRow("bmi girls 60 m") << "GirBMI" << 60 << QList<double>{11.6, 12.7, 15.3, 18.8, 21.1};
    QTest::newRow("length boys birth") << "BoyLen" << 0 << QList<double>{44.2, 46.1, 49.9, 53.7, 55.6};
    QTest::newRow("weight girls 24 m") << "GirWei" << 24 << QList<double>{8.1, 9.0, 11.5, 14.8, 17.0};
    // WHO's head circumference-for-age z-score tables (its percentile tables
    // give 32.1 and 36.9 at birth for the 3rd and 97th percentile instead).
    QTest::newRow("head boys birth") << "BoyHc" << 0 << QList<double>{30.7, 31.9, 34.5, 37.0, 38.3};
    QTest::newRow("head girls 12 m") << "GirHc" << 12 << QList<double>{40.8, 42.2, 44.9, 47.6, 49.0};
}

void TestReferenceData::publishedSdTables()
{
    QFETCH(QString, table);
    QFETCH(int, month);
    QFETCH(QList<double>, published);
    const int day = qRound(month * 30.4375);
    SqlStatement q(m_db->data().connection, QStringLiteral("select * from %1 where day=:day").arg(table));
    q.bind(QStringLiteral("day"), day);
    QVERIFY(q.exec() && q.next());
    const char *cols[] = {"sd3neg", "sd2neg", "sd0", "sd2", "sd3"};
    for (int i = 0; i < 5; ++i) {
        const double v = q.value(QLatin1String(cols[i])).toDouble();
        QVERIFY2(qAbs(v - published.at(i)) <= 0.05 + 1e-9, qPrintable(QStringLiteral("%1 day %2 %3: %4 vs %5")
                                                                          .arg(table)
                                                                          .arg(day)
                                                                          .arg(QLatin1String(cols[i]))
                                                                          .arg(v)
                                                                          .arg(published.at(i))));
    }
}

// WHO's weight-for-length and weight-for-height tables, by length or height.
void TestReferenceData::publishedSdTablesByLength_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("mm");
    QTest::addColumn<QList<double>>("published"); // -3, -2, 0, +2, +3 SD
    QTest::newRow("for length boys 60.0") << "BoyWfl" << 600 << QList<double>{4.7, 5.1, 6.0, 7.1, 7.8};
    QTest::newRow("for length boys 80.0") << "BoyWfl" << 800 << QList<double>{8.2, 8.9, 10.4, 12.4, 13.6};
    QTest::newRow("for length girls 70.0") << "GirWfl" << 700 << QList<double>{6.3, 6.9, 8.2, 9.9, 10.9};
    QTest::newRow("for height boys 100.0") << "BoyWfh" << 1000 << QList<double>{12.1, 13.1, 15.4, 18.2, 19.9};
}

void TestReferenceData::publishedSdTablesByLength()
{
    QFETCH(QString, table);
    QFETCH(int, mm);
    QFETCH(QList<double>, published);
    SqlStatement q(m_db->data().connection, QStringLiteral("select * from %1 where mm=:mm").arg(table));
    q.bind(QStringLiteral("mm"), mm);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.error()));
    for (int i = 0; i < 5; ++i) {
        const double v = q.value(QLatin1String(kLines[i])).toDouble();
        QVERIFY2(qAbs(v - published.at(i)) <= 0.05 + 1e-9, qPrintable(QStringLiteral("%1 %2 mm %3: %4 vs %5")
                                                                          .arg(table)
                                                                          .arg(mm)
                                                                          .arg(QLatin1String(kLines[i]))
                                                                          .arg(v)
                                                                          .arg(published.at(i))));
    }
}

namespace {
struct WhoLms
{
    const char *table;
    int day; // the length or height in mm for BoyWfl, GirWfh...
    double l, m, s;
};

// L, M and S by age in days of the WHO Child Growth Standards (2006), typed
// from WHO's LMS tables by day: lenanthro.txt (length-for-age to day 730,
// height-for-age from day 731), weianthro.txt (weight-for-age) and
// bmianthro.txt (BMI-for-age; length-based to day 730), sex 1 boys, 2 girls.
// Days 730 and 731 straddle the switch from length to height; 1825 and 1826
// are the tables' last two days. Head circumference-for-age
// (hcanthro.txt) by day as well; weight-for-length (wflanthro.txt,
// 45.0-110.0 cm) and weight-for-height (wfhanthro.txt, 65.0-120.0 cm) by
// length or height, at each table's first and last row.
const WhoLms kWho[] = {
    {"BoyLen", 0, 1, 49.8842, 0.03795},          {"BoyLen", 365, 1, 75.7391, 0.03137},
    {"BoyLen", 730, 1, 87.8018, 0.03479},        {"BoyLen", 731, 1, 87.1303, 0.03508},
    {"BoyLen", 1825, 1, 109.9414, 0.04214},      {"BoyLen", 1826, 1, 109.9593, 0.04214},
    {"GirLen", 0, 1, 49.1477, 0.0379},           {"GirLen", 365, 1, 74.0049, 0.03479},
    {"GirLen", 730, 1, 86.4008, 0.03733},        {"GirLen", 731, 1, 85.7299, 0.03764},
    {"GirLen", 1825, 1, 109.4016, 0.04346},      {"GirLen", 1826, 1, 109.4189, 0.04346},
    {"BoyWei", 0, 0.3487, 3.3464, 0.14602},      {"BoyWei", 365, 0.0645, 9.646, 0.10925},
    {"BoyWei", 730, -0.0136, 12.1482, 0.11425},  {"BoyWei", 731, -0.0137, 12.1548, 0.11427},
    {"BoyWei", 1825, -0.1505, 18.3298, 0.13515}, {"BoyWei", 1826, -0.1506, 18.3352, 0.13517},
    {"GirWei", 0, 0.3809, 3.2322, 0.14171},      {"GirWei", 365, -0.2022, 8.9462, 0.12267},
    {"GirWei", 730, -0.294, 11.4741, 0.12389},   {"GirWei", 731, -0.2942, 11.4809, 0.1239},
    {"GirWei", 1825, -0.3518, 18.2122, 0.14818}, {"GirWei", 1826, -0.3518, 18.2179, 0.14821},
    {"BoyBMI", 0, -0.3053, 13.4069, 0.0956},     {"BoyBMI", 365, -0.4113, 16.7992, 0.08009},
    {"BoyBMI", 730, -0.6473, 15.7356, 0.07771},  {"BoyBMI", 731, -0.6187, 16.0189, 0.07785},
    {"BoyBMI", 1825, -0.6878, 15.192, 0.08698},  {"BoyBMI", 1826, -0.6889, 15.1917, 0.08699},
    {"GirBMI", 0, -0.0631, 13.3363, 0.09272},    {"GirBMI", 365, -0.3665, 16.3578, 0.08797},
    {"GirBMI", 730, -0.5989, 15.4052, 0.08545},  {"GirBMI", 731, -0.5684, 15.6881, 0.08454},
    {"GirBMI", 1825, -0.5684, 15.2745, 0.09787}, {"GirBMI", 1826, -0.5684, 15.2747, 0.09789},
    {"BoyHc", 0, 1, 34.4618, 0.03686},           {"GirHc", 365, 1, 44.894, 0.03027},
    {"BoyHc", 1825, 1, 50.7359, 0.02945},        {"BoyHc", 1826, 1, 50.7372, 0.02945},
    {"GirHc", 1825, 1, 49.9211, 0.0285},         {"GirHc", 1826, 1, 49.9225, 0.0285},
    {"BoyWfl", 450, -0.3521, 2.441, 0.09182},    {"GirWfl", 1100, -0.3833, 18.3324, 0.09401},
    {"BoyWfh", 650, -0.3521, 7.4327, 0.08217},   {"GirWfh", 1200, -0.3833, 22.8173, 0.09828},
};

// The line at z: M(1 + LSz)^(1/L), or M·exp(Sz) when L is 0.
double lineAt(double l, double m, double s, double z)
{
    return l == 0 ? m * std::exp(s * z) : m * std::pow(1 + l * s * z, 1 / l);
}

const double kLineZ[] = {-3, -2, 0, 2, 3};
} // namespace

// The committed tables hold WHO's L, M and S, and the five lines drawn from
// them (to the five decimals they are kept with).
void TestReferenceData::whoLmsByDay_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("l");
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("s");
    for (const WhoLms &w : kWho)
        QTest::addRow("%s day %d", w.table, w.day)
            << QString::fromLatin1(w.table) << w.day << w.l << w.m << w.s;
}

void TestReferenceData::whoLmsByDay()
{
    QFETCH(QString, table);
    QFETCH(int, day);
    QFETCH(double, l);
    QFETCH(double, m);
    QFETCH(double, s);
    const QString key = Schema::referenceKey(table);
    SqlStatement q(m_db->data().connection, QStringLiteral("select * from %1 where %2=:key").arg(table, key));
    q.bind(QStringLiteral("key"), day);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.error()));
    QCOMPARE(q.value(QStringLiteral("L")).toDouble(), l);
    QCOMPARE(q.value(QStringLiteral("M")).toDouble(), m);
    QCOMPARE(q.value(QStringLiteral("S")).toDouble(), s);
    for (int i = 0; i < 5; ++i) {
        const double v = q.value(QLatin1String(kLines[i])).toDouble(), expected = lineAt(l, m, s, kLineZ[i]);
        QVERIFY2(
            qAbs(v - expected) <= 0.5e-5 + 1e-9,
            qPrintable(QStringLiteral("%1: %2 vs %3").arg(QLatin1String(kLines[i])).arg(v).arg(expected)));
    }
}

// Past WHO's last day (1826) each series goes on to day 1856 in a straight
// line through its last two days, in L, M and S alike.
void TestReferenceData::extendedPastWhoDaysLinearly()
{
    for (int i = 0; i + 1 < int(std::size(kWho)); ++i) {
        const WhoLms &before = kWho[i], &last = kWho[i + 1];
        if (last.day != 1826)
            continue;
        const QString table = QLatin1String(last.table);
        QCOMPARE(m_db->scalar(QStringLiteral("select max(day) from %1").arg(table)).toInt(), 1856);
        for (int day : {1827, 1856}) {
            SqlStatement q(m_db->data().connection,
                           QStringLiteral("select L, M, S from %1 where day=:day").arg(table));
            q.bind(QStringLiteral("day"), day);
            QVERIFY(q.exec() && q.next());
            const int steps = day - 1826;
            const double l = last.l + steps * (last.l - before.l), m = last.m + steps * (last.m - before.m),
                         s = last.s + steps * (last.s - before.s);
            const QString where = QStringLiteral("%1 day %2").arg(table).arg(day);
            // L and M are kept with four decimals, S with five.
            QVERIFY2(qAbs(q.value(QStringLiteral("L")).toDouble() - l) <= 0.5e-4 + 1e-9, qPrintable(where));
            QVERIFY2(qAbs(q.value(QStringLiteral("M")).toDouble() - m) <= 0.5e-4 + 1e-9, qPrintable(where));
            QVERIFY2(qAbs(q.value(QStringLiteral("S")).toDouble() - s) <= 0.5e-5 + 1e-9, qPrintable(where));
        }
    }
}

// Every day from birth on, or every millimetre of WHO's length and height
// range, with the lines in order.
void TestReferenceData::everyDayPresentAndOrdered()
{
    for (const QString &table : Schema::referenceTables()) {
        const QString key = Schema::referenceKey(table);
        const bool byLength = key == QLatin1String("mm");
        const int first = !byLength ? 0 : table.endsWith(QLatin1String("Wfl")) ? 450 : 650;
        const int last = !byLength ? 1856 : table.endsWith(QLatin1String("Wfl")) ? 1100 : 1200;
        SqlStatement q(m_db->data().connection,
                       QStringLiteral("select * from %1 order by %2").arg(table, key));
        QVERIFY2(q.exec(), qPrintable(q.error()));
        int expected = first;
        for (; q.next(); ++expected) {
            QCOMPARE(q.value(key).toInt(), expected);
            const double a = q.value("sd3neg").toDouble(), b = q.value("sd2neg").toDouble(),
                         c = q.value("sd0").toDouble(), d = q.value("sd2").toDouble(),
                         e = q.value("sd3").toDouble();
            QVERIFY2(a > 0 && a <= b && b <= c && c <= d && d <= e, qPrintable(table));
            QVERIFY(!q.value(QStringLiteral("sd")).isNull());
            QCOMPARE(q.value(QStringLiteral("sd")).toDouble(), q.value(QStringLiteral("S")).toDouble());
        }
        QVERIFY2(expected == last + 1,
                 qPrintable(QStringLiteral("%1 ends at %2").arg(table).arg(expected - 1)));
    }
    // The three tables of one sex hold the same days.
    QCOMPARE(m_db->scalar("select count(*) from BoyBMI a inner join BoyLen a1 on a.day=a1.day "
                          "inner join BoyWei a2 on a.day=a2.day")
                 .toInt(),
             m_db->scalar("select count(*) from BoyLen").toInt());
}

void TestReferenceData::generatorReproducesCommittedData()
{
    const QString source = QStringLiteral(ZR_SHARED_DIR "/data/who-growth-standards");
    if (!QFile::exists(source + QStringLiteral("/lenanthro.txt")))
        QSKIP("WHO source tables not present");
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 not found");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("reference.csv"));
    QProcess p;
    p.start(python, {QStringLiteral(ZR_SOURCE_DIR "/tools/gen_reference.py"), source, out});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    QFile generated(out), committed(QStringLiteral(ZR_SOURCE_DIR "/data/reference.csv"));
    QVERIFY(generated.open(QIODevice::ReadOnly));
    QVERIFY(committed.open(QIODevice::ReadOnly));
    QVERIFY2(generated.readAll() == committed.readAll(),
             "data/reference.csv differs from its generator's output");
}

QTEST_GUILESS_MAIN(TestReferenceData)
#include "tst_referencedata.moc"
