// Classification of one visit against the day's reference row.
#include "assessment/classification.h"
#include "assessment/referencelines.h"
#include "assessment/referencequery.h"
#include "db/sqlstatement.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Growth;

namespace {
// Day 100 of the girls' tables gets round lines, day 101 a BMI band whose
// -2 SD line is the BMI shown for 10 kg and 75 cm.
const QDate kBirthday(2024, 1, 1);
// 2024-01-01 plus 100 days is 2024-04-10; a visit on that date with this birthday asks for the
// reference row of day 100.
const QDate kDay100 = kBirthday.addDays(100);
const QDate kDay101 = kBirthday.addDays(101);
} // namespace

// The database and the lines are built once for the run and shared by the tests, while the flags
// start anew before each test row. A test that changes the shared tables has to put them back and
// reload the lines, as databaseErrorKeepsTheBmi does; linesInMemoryAreTheTables works on a
// database of its own instead.
class TestClassification : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void band_data();
    void band();
    void bmiClassifiedIsTheOneShown();
    void overallWord_data();
    void overallWord();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void ageWithoutReferenceRow_data();
    void ageWithoutReferenceRow();
    void sexSelectsTables();
    void databaseErrorKeepsTheBmi();
    void linesInMemoryAreTheTables();

private:
    Classification run(MeasureKind kind, const QString &length, const QString &weight,
                       const QDate &visit = kDay100, const QString &sex = QStringLiteral("女"));
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<ReferenceLines> m_lines;
    // Handed to Classify by reference, so what one call leaves here counts in the overall word of
    // the next.
    MeasureFlags m_flags;
};

void TestClassification::initTestCase()
{
    // The flags belong to the run and start false.
    const Session fresh;
    QVERIFY(!fresh.measures.lengthOk && !fresh.measures.weightOk && !fresh.measures.bmiOk);
    QCOMPARE(Growth::overallWord(fresh.measures), QStringLiteral("异常"));

    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY(m_db->exec(
        QStringLiteral("update GirLen set sd3neg=60,sd2neg=62,sd0=66,sd2=70,sd3=72 where day=100")));
    QVERIFY(
        m_db->exec(QStringLiteral("update GirWei set sd3neg=6,sd2neg=7,sd0=8,sd2=10,sd3=11 where day=100")));
    QVERIFY(m_db->exec(
        QStringLiteral("update GirBMI set sd3neg=12,sd2neg=13,sd0=15,sd2=17,sd3=18 where day=100")));
    QVERIFY(m_db->exec(
        QStringLiteral("update GirBMI set sd3neg=17,sd2neg=17.78,sd0=18,sd2=19,sd3=20 where day=101")));
    // Made after the updates above: the lines are kept in memory once read, so a later change to a
    // table does not show without reload() or a reopened connection.
    m_lines = std::make_unique<ReferenceLines>(m_db->connection());
}

// Qt Test calls this before each row of a data-driven test as well, so no row sees the flags left
// by the row before it.
void TestClassification::init()
{
    m_flags = MeasureFlags();
}

Classification TestClassification::run(MeasureKind kind, const QString &length, const QString &weight,
                                       const QDate &visit, const QString &sex)
{
    ClassifyInput in;
    in.lengthText = length;
    in.weightText = weight;
    in.sex = sex;
    in.birthday = kBirthday;
    in.visitDate = visit;
    return Classify(*m_lines, m_flags, kind, in);
}

void TestClassification::band_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("deviation");
    QTest::addColumn<bool>("ok");

    // The column is of type int and Qt Test wants the streamed type to match it exactly, so the
    // enum values are taken as int here; band() casts them back.
    const int len = mkLength, wei = mkWeight, bmi = mkBmi;
    // Length: lines 60, 62, 66, 70, 72. Above +2 SD still counts as normal.
    QTest::newRow("len above +3") << len << "72.5"
                                  << "8"
                                  << "非常高大"
                                  << "2.5" << true;
    // A value on a line belongs to the band nearer the middle: 72.0 is not above 72, so the word
    // is 高大 and not 非常高大. Outside the normal band the deviation is counted from the 2 SD line,
    // here 72.0 - 70 = 2.0.
    QTest::newRow("len on +3") << len << "72.0"
                               << "8"
                               << "高大"
                               << "2.0" << true;
    // Within the normal band the deviation is counted from the median instead, so it jumps at the
    // edge: 70.0 - 66 = 4.0, while the taller 72.0 gives 2.0.
    QTest::newRow("len on +2") << len << "70.0"
                               << "8"
                               << "正常"
                               << "4.0" << true;
    QTest::newRow("len inside") << len << "66.5"
                                << "8"
                                << "正常"
                                << "0.5" << true;
    QTest::newRow("len on -2") << len << "62.0"
                               << "8"
                               << "正常"
                               << "-4.0" << true;
    // Below the band the -2 SD line is the base: 61.0 - 62 = -1.0. Here the length flag turns
    // false, though the tall rows keep it true.
    QTest::newRow("len below -2") << len << "61.0"
                                  << "8"
                                  << "矮小"
                                  << "-1.0" << false;
    QTest::newRow("len below -3") << len << "59.0"
                                  << "8"
                                  << "严重矮小"
                                  << "-3.0" << false;
    QTest::newRow("len on -3") << len << "60"
                               << "8"
                               << "矮小"
                               << "-2.0" << false;
    // Weight: lines 6, 7, 8, 10, 11. Above +2 SD is not normal.
    QTest::newRow("wei above +3") << wei << "66"
                                  << "11.5"
                                  << "严重超重"
                                  << "1.5" << false;
    QTest::newRow("wei on +3") << wei << "66"
                               << "11"
                               << "体重过重"
                               << "1.0" << false;
    QTest::newRow("wei on +2") << wei << "66"
                               << "10"
                               << "正常"
                               << "2.0" << true;
    // 8.45 - 8 is 0.45, expected as 0.5. As doubles the difference falls just short of 0.45, so
    // plain formatting with one decimal would give 0.4; the row holds the rounding to the decimal
    // value.
    QTest::newRow("wei inside") << wei << "66"
                                << "8.45"
                                << "正常"
                                << "0.5" << true;
    QTest::newRow("wei on -2") << wei << "66"
                               << "7"
                               << "正常"
                               << "-1.0" << true;
    QTest::newRow("wei below -2") << wei << "66"
                                  << "6.5"
                                  << "体重不足"
                                  << "-0.5" << false;
    // The same -1.0 as on the -2 SD line, yet another band: here it is 6 - 7, there 7 - 8. The
    // deviation alone does not tell the band.
    QTest::newRow("wei on -3") << wei << "66"
                               << "6"
                               << "体重不足"
                               << "-1.0" << false;
    QTest::newRow("wei below -3") << wei << "66"
                                  << "5.5"
                                  << "严重体重不足"
                                  << "-1.5" << false;
    // BMI: lines 12, 13, 15, 17, 18; at 100 cm the BMI is the weight.
    QTest::newRow("bmi above +3") << bmi << "100"
                                  << "18.5"
                                  << "肥胖"
                                  << "1.50" << false;
    QTest::newRow("bmi on +3") << bmi << "100"
                               << "18"
                               << "超重"
                               << "1.00" << false;
    QTest::newRow("bmi on +2") << bmi << "100"
                               << "17"
                               << "正常"
                               << "2.00" << true;
    // BMI deviations have two decimals where length and weight have one: 15.25 - 15 = 0.25.
    QTest::newRow("bmi inside") << bmi << "100"
                                << "15.25"
                                << "正常"
                                << "0.25" << true;
    QTest::newRow("bmi on -2") << bmi << "100"
                               << "13"
                               << "正常"
                               << "-2.00" << true;
    QTest::newRow("bmi below -2") << bmi << "100"
                                  << "12.5"
                                  << "消瘦"
                                  << "-0.50" << false;
    QTest::newRow("bmi below -3") << bmi << "100"
                                  << "11"
                                  << "严重消瘦"
                                  << "-2.00" << false;
}

void TestClassification::band()
{
    QFETCH(int, kind);
    QFETCH(QString, length);
    QFETCH(QString, weight);
    QFETCH(QString, word);
    QFETCH(QString, deviation);
    QFETCH(bool, ok);

    // Start from the opposite flag so that a flag left alone shows.
    bool &flag = kind == mkLength ? m_flags.lengthOk : kind == mkWeight ? m_flags.weightOk : m_flags.bmiOk;
    flag = !ok;
    const Classification c = run(MeasureKind(kind), length, weight);
    QCOMPARE(c.status, Classification::Done);
    QCOMPARE(c.word, word);
    QCOMPARE(c.deviation, deviation);
    QCOMPARE(flag, ok);
    // The word carries what it says, for the window to show it by.
    QCOMPARE(c.state, ok ? ResultState::Normal : ResultState::NotNormal);
}

void TestClassification::bmiClassifiedIsTheOneShown()
{
    // 10 / 0.75² = 17.777…, shown as 17.78, which lies on the -2 SD line of
    // day 101 and so is normal; the unrounded value would be below it.
    const Classification c = run(mkBmi, QStringLiteral("75"), QStringLiteral("10"), kDay101);
    QCOMPARE(c.bmi, QStringLiteral("17.78"));
    QCOMPARE(c.word, QStringLiteral("正常"));
    // 17.78 counts as inside the band, so the deviation is taken from the median: 17.78 - 18 =
    // -0.22.
    QCOMPARE(c.deviation, QStringLiteral("-0.22"));
    QVERIFY(m_flags.bmiOk);
}

void TestClassification::overallWord_data()
{
    // Calls in order: kind, length, weight; the overall word after the last.
    QTest::addColumn<QList<int>>("kinds");
    // The three lists run in step, one entry per call; overallWord() indexes the texts by the
    // position in kinds, so a row needs lists of equal length.
    QTest::addColumn<QStringList>("lengths");
    QTest::addColumn<QStringList>("weights");
    QTest::addColumn<QString>("overall");

    const int L = mkLength, W = mkWeight, B = mkBmi;
    // 72.5 is above the +3 SD line, but that still sets the length flag; 8 kg is normal and 8 /
    // 0.725² = 15.22 lies between 13 and 17, so all three flags are true.
    QTest::newRow("tall, normal weight")
        << QList<int>{L, W, B} << QStringList{"72.5", "72.5", "72.5"} << QStringList{"8", "8", "8"} << "正常";
    QTest::newRow("tall, heavy") << QList<int>{L, W, B} << QStringList{"72.5", "72.5", "72.5"}
                                 << QStringList{"10.5", "10.5", "10.5"} << "异常";
    QTest::newRow("short") << QList<int>{L, W, B} << QStringList{"61", "61", "61"}
                           << QStringList{"7.5", "7.5", "7.5"} << "异常";
    // Length 70 and BMI 8 / 0.70² = 16.33 are normal; the weight flag is false since init() and no
    // call here sets it.
    QTest::newRow("one measure not yet classified")
        << QList<int>{L, B} << QStringList{"70", "70"} << QStringList{"8", "8"} << "异常";
    // A length change renews length and BMI only; the heavy weight stays.
    QTest::newRow("stale heavy weight")
        << QList<int>{W, L, B} << QStringList{"70", "70", "70"} << QStringList{"11.5", "8", "8"} << "异常";
    // The fourth call classifies 8 kg over the earlier 11.5 and sets the weight flag, the last one
    // missing.
    QTest::newRow("weight renewed") << QList<int>{W, L, B, W} << QStringList{"70", "70", "70", "70"}
                                    << QStringList{"11.5", "8", "8", "8"} << "正常";
}

void TestClassification::overallWord()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QStringList, lengths);
    QFETCH(QStringList, weights);
    QFETCH(QString, overall);
    Classification c;
    // Each result replaces the one before; the calls are tied together by m_flags, from which the
    // last one takes its overall word.
    for (int i = 0; i < kinds.size(); ++i)
        c = run(MeasureKind(kinds.at(i)), lengths.at(i), weights.at(i));
    QCOMPARE(c.overall, overall);
    QCOMPARE(c.overallState,
             overall == QStringLiteral("正常") ? ResultState::Normal : ResultState::NotNormal);
}

void TestClassification::badInputChangesNothing_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const int nan = Classification::NotANumber, zero = Classification::ZeroLength;
    QTest::newRow("length letters") << "abc"
                                    << "8" << nan << QString::fromUtf8(kLengthNotANumber);
    QTest::newRow("length empty") << ""
                                  << "8" << nan << QString::fromUtf8(kLengthNotANumber);
    QTest::newRow("length two points") << "7.5.1"
                                       << "8" << nan << QString::fromUtf8(kLengthNotANumber);
    QTest::newRow("weight letters") << "66"
                                    << "kg" << nan << QString::fromUtf8(kWeightNotANumber);
    QTest::newRow("weight lone minus") << "66"
                                       << "-" << nan << QString::fromUtf8(kWeightNotANumber);
    QTest::newRow("length zero") << "0"
                                 << "8" << zero << QString::fromUtf8(kLengthZero);
    // Blanks around the text are ignored, and zero is told by value and not by spelling. A zero
    // length cannot go on to the BMI, which divides by the length squared.
    QTest::newRow("length 0.00") << " 0.00 "
                                 << "8" << zero << QString::fromUtf8(kLengthZero);
}

void TestClassification::badInputChangesNothing()
{
    QFETCH(QString, length);
    QFETCH(QString, weight);
    QFETCH(int, status);
    QFETCH(QString, message);
    // All true, so that a call clearing a flag on bad input is caught by the check at the end.
    m_flags = {true, true, true};
    // The expected status is the same for each kind: both texts have to be numbers whichever
    // measure is asked for, so a bad weight stops the length classification too.
    for (MeasureKind kind : {mkLength, mkWeight, mkBmi}) {
        const Classification c = run(kind, length, weight);
        QCOMPARE(int(c.status), status);
        QCOMPARE(c.message, message);
        QVERIFY(c.bmi.isEmpty());
        QVERIFY(c.word.isEmpty());
    }
    QVERIFY(m_flags.lengthOk && m_flags.weightOk && m_flags.bmiOk);
}

void TestClassification::ageWithoutReferenceRow_data()
{
    QTest::addColumn<QDate>("visit");
    QTest::newRow("beyond the last reference day") << kBirthday.addDays(4000);
    QTest::newRow("before the birthday") << kBirthday.addDays(-1);
    // An invalid date marks the row without a baby: the test then leaves the birthday null and
    // takes kDay100 as the visit.
    QTest::newRow("no baby") << QDate();
}

void TestClassification::ageWithoutReferenceRow()
{
    // Not "非常高大" against lines of zero: the age is said to be outside the range.
    QFETCH(QDate, visit);
    // All true at first, to show that the call clears the flag of its own measure and leaves the
    // other two.
    m_flags = {true, true, true};
    ClassifyInput in;
    in.lengthText = QStringLiteral("80");
    in.weightText = QStringLiteral("10");
    in.sex = QStringLiteral("男");
    in.birthday = visit.isValid() ? kBirthday : QDate();
    in.visitDate = visit.isValid() ? visit : kDay100;
    const Classification c = Classify(*m_lines, m_flags, mkLength, in);
    QCOMPARE(c.status, Classification::OutOfRange);
    QCOMPARE(c.state, ResultState::OutOfRange);
    // The BMI needs no reference row: 10 / 0.80² = 15.625, shown rounded up as 15.63.
    QCOMPARE(c.bmi, QStringLiteral("15.63"));
    QCOMPARE(c.word, QString::fromUtf8(kOutOfRange));
    QCOMPARE(c.deviation, QString());
    // The overall word is neither 正常 nor 异常 here, although two flags are still true.
    QCOMPARE(c.overall, QString::fromUtf8(kOutOfRange));
    QVERIFY(!m_flags.lengthOk);
    QVERIFY(m_flags.weightOk && m_flags.bmiOk);
}

void TestClassification::sexSelectsTables()
{
    // Only the girls' day 100 has the test lines; "男" reads the boys' WHO row.
    const Classification girl = run(mkLength, QStringLiteral("72.5"), QStringLiteral("8"));
    const Classification boy =
        run(mkLength, QStringLiteral("72.5"), QStringLiteral("8"), kDay100, QStringLiteral("男"));
    QCOMPARE(girl.word, QStringLiteral("非常高大"));
    QCOMPARE(boy.word, QStringLiteral("非常高大"));
    // Both words are the same, so the deviation is what shows that another table was read; the
    // girl's is 72.5 - 70 = 2.5.
    QVERIFY(girl.deviation != boy.deviation);
    // A baby with no sex entered is measured against the girls' tables.
    const Classification other =
        run(mkLength, QStringLiteral("72.5"), QStringLiteral("8"), kDay100, QString());
    QCOMPARE(other.deviation, girl.deviation);
}

void TestClassification::databaseErrorKeepsTheBmi()
{
    // The table goes for this test only; the lines are read anew.
    QSqlQuery broken(m_db->connection().database());
    QVERIFY(broken.exec(QStringLiteral("alter table GirLen rename to GirLenAway")));
    // Drops the lines already in memory; without it the call below could be answered from them and
    // the missing table would go unnoticed.
    m_lines->reload();
    ClassifyInput in;
    in.lengthText = QStringLiteral("75");
    in.weightText = QStringLiteral("10");
    in.sex = QStringLiteral("女");
    in.birthday = kBirthday;
    in.visitDate = kDay100;
    const Classification c = Classify(*m_lines, m_flags, mkLength, in);
    QCOMPARE(c.status, Classification::DatabaseError);
    QVERIFY(c.message.contains(QStringLiteral("GirLen"), Qt::CaseInsensitive));
    // The name is put back and the lines are read anew, because the database is shared by the
    // whole class.
    QVERIFY(broken.exec(QStringLiteral("alter table GirLenAway rename to GirLen")));
    m_lines->reload();
    // The BMI is worked out without the tables, so it is there though the lookup failed; the word
    // is not.
    QCOMPARE(c.bmi, QStringLiteral("17.78"));
    QVERIFY(c.word.isEmpty());
}

void TestClassification::linesInMemoryAreTheTables()
{
    // The lines kept in memory are the tables' values, and a day has lines
    // exactly when the reference query's inner join finds it.
    TestDb db;
    QVERIFY(db.ok());
    // One of the three girls' tables loses day 500, which is enough for the inner join to drop the
    // day.
    QVERIFY(db.exec(QStringLiteral("delete from GirWei where day=500")));
    QVERIFY(db.exec(QStringLiteral("update BoyBMI set sd2=99.5 where day=7")));
    ReferenceLines lines(db.connection());
    using namespace ReferenceQuery;
    for (const Sex sex : {Sex::Boys, Sex::Girls}) {
        // Day 500 is the one deleted for the girls, with 499 beside it; -1 is an age before birth.
        // No expected result is written down: the query's answer decides for each day.
        for (const int day : {0, 7, 100, 499, 500, 1826, 1856, 1857, -1}) {
            SqlStatement q(db.connection(), variant(Variant::Day, sex, Form::Day));
            q.bind(QStringLiteral("BBCode"), QString());
            q.bind(QStringLiteral("day"), day);
            QVERIFY(q.exec());
            const bool hasRow = q.next();
            ReferenceRow row;
            bool found = false;
            QString error;
            const QString at = QStringLiteral("sex %1 day %2").arg(int(sex)).arg(day);
            // The return value tells of a database error; a day without lines is a success with
            // found at false.
            QVERIFY2(lines.row(sex, day, &row, &found, &error), qPrintable(error));
            QVERIFY2(found == hasRow, qPrintable(at));
            if (!found)
                continue;
            // Compared with == and no tolerance: the values in memory have to be the very doubles
            // the query gives.
            QVERIFY2(row.length.sd0 == q.value(QStringLiteral("sd0len")).toDouble(), qPrintable(at));
            QVERIFY2(row.length.sd3neg == q.value(QStringLiteral("sd3neglen")).toDouble(), qPrintable(at));
            QVERIFY2(row.weight.sd2 == q.value(QStringLiteral("sd2wei")).toDouble(), qPrintable(at));
            QVERIFY2(row.weight.sd2neg == q.value(QStringLiteral("sd2negwei")).toDouble(), qPrintable(at));
            QVERIFY2(row.bmi.sd2 == q.value(QStringLiteral("sd2bmi")).toDouble(), qPrintable(at));
            QVERIFY2(row.bmi.sd3 == q.value(QStringLiteral("sd3bmi")).toDouble(), qPrintable(at));
        }
    }
    ReferenceRow row;
    bool found = false;
    QString error;
    QVERIFY(lines.row(Sex::Girls, 500, &row, &found, &error));
    QVERIFY(!found); // one table lacks the day
    QVERIFY(lines.row(Sex::Boys, 7, &row, &found, &error) && found);
    QCOMPARE(row.bmi.sd2, 99.5);

    // Read once per opening of the connection: a reopen (after a backup) reads anew.
    QVERIFY(db.exec(QStringLiteral("update BoyBMI set sd2=88.5 where day=7")));
    QVERIFY(lines.row(Sex::Boys, 7, &row, &found, &error));
    QCOMPARE(row.bmi.sd2, 99.5);
    // The same connection is closed and opened; the lines notice it by themselves, with no call to
    // reload().
    db.connection().close();
    QVERIFY(db.connection().open());
    QVERIFY(lines.row(Sex::Boys, 7, &row, &found, &error));
    QCOMPARE(row.bmi.sd2, 88.5);
}

QTEST_GUILESS_MAIN(TestClassification)
#include "tst_classification.moc"
