// Z-scores and percentiles: the WHO anthro test cases through Classify on the
// shipped reference tables, the restricted form beyond ±3 against sums done
// here from the tables' own L, M, S, and the texts shown.
#include "assessment/classification.h"
#include "assessment/referencelines.h"
#include "assessment/referencequery.h"
#include "assessment/zscore.h"
#include "support/testdb.h"

#include <QtTest>

#include <cmath>

using namespace Growth;

namespace {
// Day 0 of the ages used here: run() dates a visit by adding days to it, so day 1000 is 26
// November 2022.
const QDate kBirthday(2020, 3, 1);

// Puts U+2212, the typographic minus of the shown texts, before the digits. It goes in as a QChar
// because Latin-1 has no such character. The plain texts for files use the ASCII hyphen instead,
// so their expected values are written out directly.
QString minus(const char *digits)
{
    return QChar(0x2212) + QLatin1String(digits);
}
} // namespace

// Each _data slot fills the table for the test of the same name, which runs once per row. Tests on
// reference data go through run() to Classify and compare with expectations either written in the
// row or computed from lmsOf(); formula() and texts() call the arithmetic and the formatting
// directly and need no database.
class TestZScore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void whoTestCases_data();
    void whoTestCases();
    void beyondThree_data();
    void beyondThree();
    void bmiFromTheUnroundedValue_data();
    void bmiFromTheUnroundedValue();
    void formula_data();
    void formula();
    void texts_data();
    void texts();
    void noZScore_data();
    void noZScore();

private:
    Classification run(const QString &sex, int day, MeasureKind kind, const QString &length,
                       const QString &weight);
    Lms lmsOf(const QString &table, int day);
    // Declared before m_lines so that it is destroyed after it: m_lines is built on this
    // database's connection.
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<ReferenceLines> m_lines;
};

// Qt Test calls this once before the first test. If the database does not open, QVERIFY2 returns
// before m_lines is made, and Qt Test then runs none of the tests that would dereference it.
void TestZScore::initTestCase()
{
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_lines = std::make_unique<ReferenceLines>(m_db->connection());
}

// Classifies one visit from texts, as a user would type them, with default flags. A negative day
// is allowed and puts the visit before the birthday, which noZScore() relies on.
Classification TestZScore::run(const QString &sex, int day, MeasureKind kind, const QString &length,
                               const QString &weight)
{
    MeasureFlags flags;
    ClassifyInput in;
    in.lengthText = length;
    in.weightText = weight;
    in.sex = sex;
    in.birthday = kBirthday;
    in.visitDate = kBirthday.addDays(day);
    return Classify(*m_lines, flags, kind, in);
}

// Reads the parameters straight from the table instead of through ReferenceLines, so the expected
// values do not depend on the code being tested. The table name is pasted into the statement
// because SQL cannot bind an identifier as a parameter.
Lms TestZScore::lmsOf(const QString &table, int day)
{
    const QString from = QStringLiteral(" from %1 where day=%2").arg(table).arg(day);
    return Lms{m_db->scalar(QStringLiteral("select L") + from).toDouble(),
               m_db->scalar(QStringLiteral("select M") + from).toDouble(),
               m_db->scalar(QStringLiteral("select S") + from).toDouble()};
}

// The cases WHO's anthro software publishes for checking an implementation;
// BMI from the measured values.
void TestZScore::whoTestCases_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<int>("day");
    // The measure kind travels as an int and is cast back in the test, so the enum needs no
    // metatype declaration.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("z");
    QTest::addColumn<QString>("percentile");

    QTest::newRow("boy 1000 d, 100 cm") << "男" << 1000 << int(mkLength) << "100"
                                        << "15"
                                        << "+1.70"
                                        << "95.5";
    // The percentile comes from the unrounded z-score: 0.69 exactly would give 75.5, while the
    // value behind the text, slightly larger, gives 75.6. The BMI row shows the same, as -0.58
    // exactly would give 28.1.
    QTest::newRow("boy 1000 d, 15 kg") << "男" << 1000 << int(mkWeight) << "100"
                                       << "15"
                                       << "+0.69"
                                       << "75.6";
    QTest::newRow("boy 1000 d, BMI 15") << "男" << 1000 << int(mkBmi) << "100"
                                        << "15" << minus("0.58") << "28.0";
    QTest::newRow("girl 1522 d, 17 kg") << "女" << 1522 << int(mkWeight) << "105"
                                        << "17"
                                        << "+0.24"
                                        << "59.5";
}

void TestZScore::whoTestCases()
{
    QFETCH(QString, sex);
    QFETCH(int, day);
    QFETCH(int, kind);
    QFETCH(QString, length);
    QFETCH(QString, weight);
    QFETCH(QString, z);
    QFETCH(QString, percentile);
    const Classification c = run(sex, day, MeasureKind(kind), length, weight);
    QCOMPARE(c.status, Classification::Done);
    QCOMPARE(c.zText, z);
    QCOMPARE(c.percentileText, percentile);
    QCOMPARE(c.zState, ResultState::None); // inside ±3: not coloured
}

// Beyond ±3 weight and BMI are measured in steps of the outermost SD
// interval; length keeps the plain formula. Length 100 cm makes the BMI the
// weight.
void TestZScore::beyondThree_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("percentile");

    // The tables named here must be the boys' ones, because beyondThree() classifies every row as
    // a boy. For the length rows the weight plays no part in the expected value.
    QTest::newRow("weight above +3") << "BoyWei" << int(mkWeight) << "100"
                                     << "25"
                                     << ">99.9";
    QTest::newRow("weight below -3") << "BoyWei" << int(mkWeight) << "100"
                                     << "7"
                                     << "<0.1";
    QTest::newRow("BMI above +3") << "BoyBMI" << int(mkBmi) << "100"
                                  << "25"
                                  << ">99.9";
    QTest::newRow("BMI below -3") << "BoyBMI" << int(mkBmi) << "100"
                                  << "10"
                                  << "<0.1";
    QTest::newRow("length above +3") << "BoyLen" << int(mkLength) << "120"
                                     << "15"
                                     << ">99.9";
    QTest::newRow("length below -3") << "BoyLen" << int(mkLength) << "75"
                                     << "15"
                                     << "<0.1";
}

void TestZScore::beyondThree()
{
    QFETCH(QString, table);
    QFETCH(int, kind);
    QFETCH(QString, length);
    QFETCH(QString, weight);
    QFETCH(QString, percentile);
    const int day = 1000;
    // One L, M, S triple serves both the plain z-score and the SD lines below. The sums divide by
    // L, so they hold only for L other than 0; formula() covers that case.
    const Lms p = lmsOf(table, day);
    const double y = kind == mkLength ? length.toDouble() : weight.toDouble();
    // By hand: the plain z, and the SD lines of the same L, M, S.
    const double plain = (std::pow(y / p.M, p.L) - 1) / (p.L * p.S);
    // The plain formula solved for the value: the measurement whose z-score is k.
    auto line = [&p](double k) { return p.M * std::pow(1 + k * p.L * p.S, 1 / p.L); };
    // Guards the rows themselves: a value inside ±3 would never reach the restricted form and the
    // test would prove nothing.
    QVERIFY(std::fabs(plain) > 3);
    double expected = plain;
    // Past the third line each further unit of z is as wide as the last interval. With lines at 20
    // (+2) and 22 (+3), a value of 25 would give 3 + 3/2 = 4.5. Below -3 the numerator is
    // negative, so the result moves further down from -3.
    if (kind != mkLength)
        expected =
            plain > 0 ? 3 + (y - line(3)) / (line(3) - line(2)) : -3 + (y - line(-3)) / (line(-2) - line(-3));

    const Classification c = run(QStringLiteral("男"), day, MeasureKind(kind), length, weight);
    QCOMPARE(c.status, Classification::Done);
    QVERIFY2(std::fabs(c.z - expected) < 1e-9, qPrintable(QStringLiteral("%1 vs %2").arg(c.z).arg(expected)));
    if (kind != mkLength) // the restricted form really differs here
        QVERIFY(std::fabs(c.z - plain) > 0.3);
    QCOMPARE(c.zText, zText(expected));
    QCOMPARE(c.percentileText, percentile);
    // Shown in its word's colour.
    QCOMPARE(c.zState, c.state);
    // The comparison before this one would also pass if both states were None, so the absence of a
    // colour is ruled out separately.
    QVERIFY(c.zState != ResultState::None);
}

// BMI's z-score and percentile come from weight / length² itself, as WHO's
// own calculation does; the word and deviation from the BMI shown (two
// decimals). Cases where rounding the BMI first moves the z-score.
void TestZScore::bmiFromTheUnroundedValue_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("weight");

    // 14.62 / 1.02² is 14.0523, shown as 14.05. The z-score has to follow the first number and the
    // deviation the second.
    QTest::newRow("boy 1000 d, BMI 14.0523") << "男" << 1000 << "102.0"
                                             << "14.62";
    QTest::newRow("boy 1000 d, BMI 15.3647") << "男" << 1000 << "89.4"
                                             << "12.28";
    QTest::newRow("girl 400 d, BMI 16.2766") << "女" << 400 << "83.1"
                                             << "11.24";
    QTest::newRow("girl 1522 d, BMI 17.5737") << "女" << 1522 << "105.5"
                                              << "19.56";
    // The two rows below -3 send the unrounded BMI, here 4.43 / 0.585² = 12.9447, through the
    // restricted form as well, where it enters the sum a second time.
    QTest::newRow("boy 100 d, below -3") << "男" << 100 << "58.5"
                                         << "4.43";
    QTest::newRow("girl 200 d, below -3") << "女" << 200 << "62.1"
                                          << "4.93";
}

void TestZScore::bmiFromTheUnroundedValue()
{
    QFETCH(QString, sex);
    QFETCH(int, day);
    QFETCH(QString, length);
    QFETCH(QString, weight);
    const Lms p =
        lmsOf(sex == QStringLiteral("男") ? QStringLiteral("BoyBMI") : QStringLiteral("GirBMI"), day);
    const double metres = length.toDouble() / 100;
    const double bmi = weight.toDouble() / (metres * metres);
    // By hand from L, M, S: the plain z, restricted beyond ±3.
    auto line = [&p](double k) { return p.M * std::pow(1 + k * p.L * p.S, 1 / p.L); };
    double expected = (std::pow(bmi / p.M, p.L) - 1) / (p.L * p.S);
    if (expected > 3)
        expected = 3 + (bmi - line(3)) / (line(3) - line(2));
    else if (expected < -3)
        expected = -3 + (bmi - line(-3)) / (line(-2) - line(-3));
    // The normal distribution function written with erfc, which keeps its precision far below the
    // median where 1 + erf would cancel. At z = 0, erfc(0) is 1 and the result is 50.
    const double pct = 100 * 0.5 * std::erfc(-expected / std::sqrt(2.0));

    const Classification c = run(sex, day, mkBmi, length, weight);
    QCOMPARE(c.status, Classification::Done);
    QVERIFY2(std::fabs(c.z - expected) < 1e-9, qPrintable(QStringLiteral("%1 vs %2").arg(c.z).arg(expected)));
    // The shown texts are compared through the formatters that texts() pins to literal strings;
    // percentilePlain() has no such table, so its two decimals are checked against the sum done
    // here.
    QCOMPARE(c.zText, zText(expected));
    QCOMPARE(c.percentileText, percentileText(expected));
    QCOMPARE(percentilePlain(c.z), QString::number(pct, 'f', 2));
    // The BMI shown stays rounded, and the deviation is taken from it.
    QCOMPARE(c.bmi, QString::number(bmi, 'f', 2));
    ReferenceRow row;
    bool found = false;
    QString error;
    // Requiring found as well stops the test at a day without reference lines, before the row is
    // used for the deviation.
    QVERIFY(m_lines->row(ReferenceQuery::sexOf(sex), day, &row, &found, &error) && found);
    // Parses the BMI text back to a number, so the expected deviation starts from the two decimals
    // on show and not from bmi above.
    QCOMPARE(c.deviation, deviationText(mkBmi, classifyValue(mkBmi, c.bmi.toDouble(), row.bmi).deviation));
}

// The formula on made-up parameters, including L = 0 (the logarithm).
void TestZScore::formula_data()
{
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("M");
    QTest::addColumn<double>("S");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<double>("z");

    // With L = 1 the formula is linear: (52/50 - 1) / 0.04 = 1.
    QTest::newRow("L 1, one S above") << 1.0 << 50.0 << 0.04 << 52.0 << false << 1.0;
    QTest::newRow("L 0, one S above") << 0.0 << 10.0 << 0.1 << 10 * std::exp(0.1) << false << 1.0;
    QTest::newRow("L 0, two S below") << 0.0 << 10.0 << 0.1 << 10 * std::exp(-0.2) << true << -2.0;
    QTest::newRow("on the median") << -0.35 << 15.7 << 0.08 << 15.7 << true << 0.0;
    // L 0 beyond +3: SD3 = M e^(3S), SD2 = M e^(2S); half a step past SD3.
    const double sd3 = 10 * std::exp(0.3), sd2 = 10 * std::exp(0.2);
    // The lines lie at 13.4986 and 12.2140, so the value is 14.1409 and the restricted z exactly
    // 3.5. The next row gives the same value to the plain formula, which yields about 3.465.
    QTest::newRow("L 0, restricted") << 0.0 << 10.0 << 0.1 << sd3 + (sd3 - sd2) / 2 << true << 3.5;
    QTest::newRow("L 0, plain") << 0.0 << 10.0 << 0.1 << sd3 + (sd3 - sd2) / 2 << false
                                << std::log((sd3 + (sd3 - sd2) / 2) / 10) / 0.1;
}

void TestZScore::formula()
{
    QFETCH(double, L);
    QFETCH(double, M);
    QFETCH(double, S);
    QFETCH(double, y);
    QFETCH(bool, restricted);
    QFETCH(double, z);
    // The restricted flag matters only beyond ±3; the rows that set it inside that range expect
    // the plain result. The check back through lmsValue() is likewise limited to ±3, since a
    // restricted z does not lie on the plain line of the same number.
    const double got = zScore(y, Lms{L, M, S}, restricted);
    // Seventeen significant digits identify a double exactly, so a failure shows even a difference
    // in the last place.
    QVERIFY2(std::fabs(got - z) < 1e-12, qPrintable(QString::number(got, 'g', 17)));
    // The line of that z gives the value back inside ±3.
    if (std::fabs(z) <= 3)
        QVERIFY(std::fabs(lmsValue(Lms{L, M, S}, got) - y) < 1e-9);
}

void TestZScore::texts_data()
{
    QTest::addColumn<double>("z");
    QTest::addColumn<QString>("zShown");
    QTest::addColumn<QString>("percentileShown");
    QTest::addColumn<QString>("zInFiles");

    QTest::newRow("median") << 0.0 << "0.00"
                            << "50.0"
                            << "0.00";
    QTest::newRow("+1.96") << 1.96 << "+1.96"
                           << "97.5"
                           << "1.96";
    QTest::newRow("-1.96") << -1.96 << minus("1.96") << "2.5"
                           << "-1.96";
    // The normal share below +3 is 99.865 percent, which still rounds to 99.9. At +3.3 it is
    // 99.95, which would round to 100.0, so the text becomes a bound; below the median, 0.135 and
    // 0.048 percent part in the same way.
    QTest::newRow("+3") << 3.0 << "+3.00"
                        << "99.9"
                        << "3.00";
    QTest::newRow("-3") << -3.0 << minus("3.00") << "0.1"
                        << "-3.00";
    QTest::newRow("far below") << -3.3 << minus("3.30") << "<0.1"
                               << "-3.30";
    QTest::newRow("far above") << 3.3 << "+3.30"
                               << ">99.9"
                               << "3.30";
    // A z-score that rounds to zero loses its sign in both texts, while the percentile still uses
    // -0.004 and falls to 49.8.
    QTest::newRow("just below zero") << -0.004 << "0.00"
                                     << "49.8"
                                     << "0.00";
    QTest::newRow("half rounded away") << 1.695 << "+1.70"
                                       << "95.5"
                                       << "1.70";
    // NaN stands for "no z-score" and turns into empty text in all three formats.
    QTest::newRow("none") << std::nan("") << ""
                          << ""
                          << "";
}

void TestZScore::texts()
{
    QFETCH(double, z);
    QFETCH(QString, zShown);
    QFETCH(QString, percentileShown);
    QFETCH(QString, zInFiles);
    QCOMPARE(zText(z), zShown);
    QCOMPARE(percentileText(z), percentileShown);
    QCOMPARE(zPlain(z), zInFiles);
}

// No z-score where there is no place to give: a value that is not positive
// (an untared scale's reading), an age without reference lines.
void TestZScore::noZScore_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<int>("status");

    // A measurement of zero or less still counts as classified, so the status stays Done and only
    // the z-score is missing. In the two rows after these the age has no reference lines, and the
    // status itself says so.
    QTest::newRow("negative weight") << 100 << int(mkWeight) << "-0.62" << int(Classification::Done);
    QTest::newRow("zero weight, BMI 0") << 100 << int(mkBmi) << "0" << int(Classification::Done);
    QTest::newRow("past the last reference day")
        << 2000 << int(mkWeight) << "15" << int(Classification::OutOfRange);
    QTest::newRow("before the birthday") << -3 << int(mkLength) << "15" << int(Classification::OutOfRange);
}

void TestZScore::noZScore()
{
    QFETCH(int, day);
    QFETCH(int, kind);
    QFETCH(QString, weight);
    QFETCH(int, status);
    const Classification c = run(QStringLiteral("女"), day, MeasureKind(kind), QStringLiteral("60"), weight);
    QCOMPARE(int(c.status), status);
    // std::isnan is needed because NaN is unequal even to itself.
    QVERIFY(std::isnan(c.z));
    QVERIFY(c.zText.isEmpty());
    QVERIFY(c.percentileText.isEmpty());
    QCOMPARE(c.zState, ResultState::None);
}

// The class with Q_OBJECT lives in this source file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TestZScore)
#include "tst_zscore.moc"
