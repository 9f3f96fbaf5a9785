// Weight-for-length/height, head circumference-for-age, the lying/standing
// correction, WHO's flags and rounding: against WHO's published SD lines
// from a few rows of its LMS tables copied here, against small made-up tables
// where a case needs exact numbers, and (when ../shared holds them) against
// every row of WHO's source tables.
#include "assessment/classification.h"
#include "assessment/whoindicators.h"
#include "assessment/zscore.h"
#include "core/numfmt.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <optional>

using namespace Growth;

// Test tables carry their cells by meta-type, so the enum and optional types used as columns are
// declared here. The macro has to stand outside any namespace, which is why the names are
// qualified.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(Growth::Position)
Q_DECLARE_METATYPE(Growth::WeightTable)
Q_DECLARE_METATYPE(Growth::Indicator)
Q_DECLARE_METATYPE(Growth::IndicatorResult::Status)
Q_DECLARE_METATYPE(Growth::LmsTable::Place)

namespace {
// Stands for "no value" in the expected columns. NaN is unequal to itself, so the test bodies ask
// std::isnan before they compare.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// An empty optional of the column's exact type. A data row checks the type of each cell against
// its column, so a bare std::nullopt would not fit.
const std::optional<int> kNoAge;

// Rows given flat as L, M, S, L, M, S...
LmsTable tableOf(int firstKey, const QVector<double> &flat)
{
    // The rows take consecutive keys: the first belongs to firstKey, the next to firstKey + 1, and
    // so on. The loop condition drops an incomplete triple at the end, and an empty list gives no
    // rows.
    QVector<Lms> rows;
    for (qsizetype i = 0; i + 2 < flat.size(); i += 3)
        rows.append(Lms{flat.at(i), flat.at(i + 1), flat.at(i + 2)});
    return LmsTable(firstKey, rows);
}

// Made-up weight tables whose median is easy to tell apart: a tenth of the
// length in cm for length (45.0–80.0 cm), a fifth of it for height
// (65.0–120.0 cm), so the weight at the median says which table was read at
// which length.
LmsTable madeUpTable(int firstMm, int lastMm, double kgPerCm)
{
    // The key is in mm and the rate in kg per cm, hence the division by 10: 700 mm at 0.1 gives a
    // median of 7.0 kg. L and S stay constant, so rows differ in their median alone.
    QVector<Lms> rows;
    // Both ends are included. The tests at 80.0 cm and 65.0 cm rely on those last and first rows
    // being there.
    for (int mm = firstMm; mm <= lastMm; ++mm)
        rows.append(Lms{-0.35, kgPerCm * mm / 10, 0.08});
    return LmsTable(firstMm, rows);
}
const LmsTable &madeUpForLength()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // between data rows.
    static const LmsTable t = madeUpTable(450, 800, 0.1);
    return t;
}
const LmsTable &madeUpForHeight()
{
    // From 65.0 to 80.0 cm both tables have rows, and there the median tells them apart: at 70.0
    // cm this one gives 14.0 kg, the length table 7.0 kg.
    static const LmsTable t = madeUpTable(650, 1200, 0.2);
    return t;
}

// L = 1, M = 10, S = 0.1: z = weight − 10, also beyond ±3 (the SD steps are 1 kg).
const LmsTable &evenTable()
{
    // Two equal rows cover 45.0 to 45.1 cm. With L = 1 the score is (weight / 10 − 1) / 0.1, so
    // 12.01 kg gives 2.01.
    static const LmsTable t = tableOf(450, {1, 10, 0.1, 1, 10, 0.1});
    return t;
}

// Sets what the weight and length indicators need. Head circumference and oedema keep the defaults
// of Measurement, and tests that need them set them on the returned object.
Measurement measured(std::optional<int> age, double lengthCm, Position position, double weightKg)
{
    Measurement m;
    m.ageDays = age;
    m.lengthCm = lengthCm;
    m.position = position;
    m.weightKg = weightKg;
    return m;
}

// Formats to text so that computed lines are compared as they are printed, without the binary tail
// of a rounded double.
QString oneDecimal(double v)
{
    return NumFmt::fixed(v, 1);
}
} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data: that one builds the
// table, then the test slot runs once per row. Slots without such a partner run once. The class
// holds no fields, so no test depends on another having run before it.
class TestWhoIndicators : public QObject
{
    Q_OBJECT
private slots:
    void publishedLines_data();
    void publishedLines();
    void interpolation_data();
    void interpolation();
    void tableEnds_data();
    void tableEnds();
    void correction_data();
    void correction();
    void weightTableSwitch_data();
    void weightTableSwitch();
    void wastingWords_data();
    void wastingWords();
    void restrictedBeyondThree_data();
    void restrictedBeyondThree();
    void headWords_data();
    void headWords();
    void flags_data();
    void flags();
    void flaggedResults();
    void oedema();
    void rounding_data();
    void rounding();
    void whoSourceTables();
};

// WHO's published weight-for-length/height and head circumference-for-age
// tables (−3, −2, median, +2, +3 SD to one decimal) from the LMS rows of its
// source files at those points.
void TestWhoIndicators::publishedLines_data()
{
    // Column names and types must match the QFETCH lines in publishedLines(), and each row must
    // supply its cells in this order. The key repeats firstKey because each table here has a
    // single row.
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<QVector<double>>("rows");
    QTest::addColumn<double>("key");
    QTest::addColumn<QStringList>("lines");

    // Weight-for-length (key mm), kg.
    QTest::newRow("boys 45.0 cm lying") << 450 << QVector<double>{-0.3521, 2.441, 0.09182} << 450.0
                                        << QStringList{"1.9", "2.0", "2.4", "3.0", "3.3"};
    // Worked through for +2 SD: 1 − 0.3833 × 0.09029 × 2 is about 0.9308; raised to 1 / −0.3833
    // and multiplied by 2.4607 it gives about 2.967 kg, printed as 3.0. The median 2.4607 prints
    // as 2.5.
    QTest::newRow("girls 45.0 cm lying") << 450 << QVector<double>{-0.3833, 2.4607, 0.09029} << 450.0
                                         << QStringList{"1.9", "2.1", "2.5", "3.0", "3.3"};
    QTest::newRow("boys 60.0 cm lying") << 600 << QVector<double>{-0.3521, 5.9907, 0.08342} << 600.0
                                        << QStringList{"4.7", "5.1", "6.0", "7.1", "7.8"};
    QTest::newRow("girls 60.0 cm lying") << 600 << QVector<double>{-0.3833, 5.8742, 0.09136} << 600.0
                                         << QStringList{"4.5", "4.9", "5.9", "7.1", "7.8"};
    QTest::newRow("boys 80.0 cm lying") << 800 << QVector<double>{-0.3521, 10.4475, 0.08308} << 800.0
                                        << QStringList{"8.2", "8.9", "10.4", "12.4", "13.6"};
    QTest::newRow("girls 80.0 cm lying") << 800 << QVector<double>{-0.3833, 10.0891, 0.0894} << 800.0
                                         << QStringList{"7.8", "8.5", "10.1", "12.1", "13.4"};
    // Weight-for-height.
    QTest::newRow("boys 87.0 cm standing") << 870 << QVector<double>{-0.3521, 12.1645, 0.0809} << 870.0
                                           << QStringList{"9.6", "10.4", "12.2", "14.4", "15.7"};
    QTest::newRow("girls 87.0 cm standing") << 870 << QVector<double>{-0.3833, 11.8965, 0.08896} << 870.0
                                            << QStringList{"9.2", "10.0", "11.9", "14.3", "15.8"};
    QTest::newRow("boys 110.0 cm standing") << 1100 << QVector<double>{-0.3521, 18.5158, 0.088} << 1100.0
                                            << QStringList{"14.4", "15.6", "18.5", "22.2", "24.4"};
    QTest::newRow("girls 110.0 cm standing") << 1100 << QVector<double>{-0.3833, 18.6043, 0.09428} << 1100.0
                                             << QStringList{"14.2", "15.5", "18.6", "22.6", "25.1"};
    // Head circumference (key day), cm.
    QTest::newRow("boys head at birth") << 0 << QVector<double>{1, 34.4618, 0.03686} << 0.0
                                        << QStringList{"30.7", "31.9", "34.5", "37.0", "38.3"};
    // With L = 1 the lines are evenly spaced: one SD is 33.8787 × 0.03496, about 1.184 cm, so −3
    // SD is about 30.33 (30.3) and +3 SD about 37.43 (37.4).
    QTest::newRow("girls head at birth") << 0 << QVector<double>{1, 33.8787, 0.03496} << 0.0
                                         << QStringList{"30.3", "31.5", "33.9", "36.2", "37.4"};
    QTest::newRow("boys head 365 d") << 365 << QVector<double>{1, 46.0637, 0.02789} << 365.0
                                     << QStringList{"42.2", "43.5", "46.1", "48.6", "49.9"};
    QTest::newRow("girls head 1826 d") << 1826 << QVector<double>{1, 49.9225, 0.0285} << 1826.0
                                       << QStringList{"45.7", "47.1", "49.9", "52.8", "54.2"};
}

void TestWhoIndicators::publishedLines()
{
    QFETCH(int, firstKey);
    QFETCH(QVector<double>, rows);
    QFETCH(double, key);
    QFETCH(QStringList, lines);

    const LmsTable table = tableOf(firstKey, rows);
    // A table of one row has a value at exactly that row's key, with no neighbour to interpolate
    // towards.
    const LmsTable::Lookup at = table.at(key);
    QVERIFY(at.found());
    // The order must match the strings in the lines column. The range stops at ±3, where the
    // restricted scoring takes over from the plain formula and both still agree, so the way back
    // from value to score can expect these same numbers.
    const double zs[] = {-3, -2, 0, 2, 3};
    QStringList got;
    for (double z : zs)
        got << oneDecimal(lmsValue(at.lms, z));
    QCOMPARE(got, lines);
    // And a value on each line scores that line, restricted or not.
    for (double z : zs)
        QCOMPARE(roundZ(zScore(lmsValue(at.lms, z), at.lms, true)), z);
}

// Between two 0.1 cm rows L, M and S are each interpolated: WHO's boys' and
// girls' weight-for-length rows at 65.0 and 65.1 cm, and a made-up pair whose
// L differs.
void TestWhoIndicators::interpolation_data()
{
    QTest::addColumn<QVector<double>>("rows"); // 65.0 and 65.1 cm
    QTest::addColumn<double>("lengthCm");
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("M");
    QTest::addColumn<double>("S");

    // The key 650.5 lies halfway between the rows, so M is (7.2666 + 7.2905) / 2 = 7.27855. At
    // 65.04 cm the fraction is 0.4: 7.2666 + 0.4 × 0.0239 = 7.27616, and S is 0.08223 − 0.4 ×
    // 0.00001 = 0.082226.
    const QVector<double> boys{-0.3521, 7.2666, 0.08223, -0.3521, 7.2905, 0.08222};
    const QVector<double> girls{-0.3833, 7.0812, 0.09119, -0.3833, 7.1041, 0.09118};
    QTest::newRow("boys 65.05") << boys << 65.05 << -0.3521 << 7.27855 << 0.082225;
    QTest::newRow("boys 65.04") << boys << 65.04 << -0.3521 << 7.27616 << 0.082226;
    // Lengths that fall on a row must give that row's own numbers, at the lower end of the pair as
    // well as at the upper one.
    QTest::newRow("boys 65.0 is its row") << boys << 65.0 << -0.3521 << 7.2666 << 0.08223;
    QTest::newRow("boys 65.1 is its row") << boys << 65.1 << -0.3521 << 7.2905 << 0.08222;
    QTest::newRow("girls 65.05") << girls << 65.05 << -0.3833 << 7.09265 << 0.091185;
    QTest::newRow("girls 65.04") << girls << 65.04 << -0.3833 << 7.09036 << 0.091186;
    // The fraction is 0.25 here, and the rows differ in all three parameters: L goes from 0 to
    // 0.25, M from 10 to 10.5 and S from 0.1 to 0.125. Taking L from the nearest row would go
    // unnoticed in the WHO pairs, whose L is constant.
    QTest::newRow("L too") << QVector<double>{0, 10, 0.1, 1, 12, 0.2} << 65.025 << 0.25 << 10.5 << 0.125;
}

void TestWhoIndicators::interpolation()
{
    QFETCH(QVector<double>, rows);
    QFETCH(double, lengthCm);
    QFETCH(double, L);
    QFETCH(double, M);
    QFETCH(double, S);

    const LmsTable table = tableOf(650, rows);
    // lengthKey() turns cm into the table's mm scale, so 65.05 cm is looked up at 650.5, between
    // the rows 650 and 651.
    const LmsTable::Lookup at = table.at(lengthKey(lengthCm));
    QVERIFY(at.found());
    // Lengths such as 65.05 have no exact binary form, so the fraction between the rows carries a
    // tiny error and the checks allow for it. On failure the message shows 17 digits, enough to
    // see such a difference.
    QVERIFY2(std::fabs(at.lms.L - L) < 1e-9, qPrintable(QString::number(at.lms.L, 'g', 17)));
    QVERIFY2(std::fabs(at.lms.M - M) < 1e-9, qPrintable(QString::number(at.lms.M, 'g', 17)));
    QVERIFY2(std::fabs(at.lms.S - S) < 1e-9, qPrintable(QString::number(at.lms.S, 'g', 17)));

    // Weight-for-length reads the same parameters: the interpolated median
    // weighs z 0 (the row below would give about −0.03 at 65.05 cm).
    const IndicatorResult r = weightForLength(measured(300, lengthCm, Position::Lying, M), table, LmsTable());
    // At 300 days, lying, the length is not corrected and the first table is the one to read. The
    // height table passed in is empty, so a lookup in it could not have produced a score.
    QCOMPARE(r.status, IndicatorResult::Done);
    QVERIFY2(std::fabs(r.z) < 1e-9, qPrintable(QString::number(r.z, 'g', 17)));
}

// Outside the rows there is no value, and the caller learns which side.
void TestWhoIndicators::tableEnds_data()
{
    // M is checked for rows whose place is Inside; the other rows carry NaN to show that no value
    // is expected.
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<double>("key");
    QTest::addColumn<LmsTable::Place>("place");
    QTest::addColumn<double>("M");

    // Rows 45.1, 45.2, 45.3 cm with M 1, 2, 3.
    QTest::newRow("below") << 451 << lengthKey(45.09) << LmsTable::Place::Below << kNaN;
    QTest::newRow("first row") << 451 << lengthKey(45.1) << LmsTable::Place::Inside << 1.0;
    QTest::newRow("last row") << 451 << lengthKey(45.3) << LmsTable::Place::Inside << 3.0;
    // 45.301 cm is 453.01 on the key scale, just 0.01 past the last row at 453, and already counts
    // as outside. The allowance for binary noise that the next row needs must therefore stay far
    // smaller than that.
    QTest::newRow("above") << 451 << lengthKey(45.301) << LmsTable::Place::Above << kNaN;
    // 45.8 − 0.7 is 45.099999999999994: still the first row, not below it.
    QTest::newRow("45.8 - 0.7") << 451 << lengthKey(45.8 - 0.7) << LmsTable::Place::Inside << 1.0;
    // NaN lies on neither side of the table, so the answer is None and not Below or Above.
    QTest::newRow("not a number") << 451 << kNaN << LmsTable::Place::None << kNaN;
    // With firstKey 0 the same three rows stand for the days 0, 1 and 2, so −1 and 3 are the
    // nearest whole days outside.
    QTest::newRow("day before the first") << 0 << -1.0 << LmsTable::Place::Below << kNaN;
    QTest::newRow("day after the last") << 0 << 3.0 << LmsTable::Place::Above << kNaN;
}

void TestWhoIndicators::tableEnds()
{
    QFETCH(int, firstKey);
    QFETCH(double, key);
    QFETCH(LmsTable::Place, place);
    QFETCH(double, M);

    const LmsTable table = tableOf(firstKey, {1, 1, 0.1, 1, 2, 0.1, 1, 3, 0.1});
    const LmsTable::Lookup at = table.at(key);
    QCOMPARE(at.place, place);
    if (at.found())
        QCOMPARE(at.lms.M, M);
    // A table without rows has no ends to be below or above, so it answers None for an ordinary
    // key too.
    QCOMPARE(LmsTable().at(450).place, LmsTable::Place::None);
}

// Standing before 731 days adds 0.7 cm, lying from 731 days takes 0.7 cm
// off; the usual position for the age (also when not recorded) and an
// unknown age change nothing. Length-for-age and BMI-for-age compare the
// corrected length.
void TestWhoIndicators::correction_data()
{
    // "corrected" is the length after the 0.7 cm rule. "counted" is the position the measurement
    // is taken to have been made in, not the one it is converted to: standing at 730 days stays
    // Standing although the length becomes a lying one.
    QTest::addColumn<std::optional<int>>("age");
    QTest::addColumn<Position>("position");
    QTest::addColumn<double>("corrected");
    QTest::addColumn<Position>("counted");

    // The two ages on either side of the switch from lying to standing length.
    const std::optional<int> d730 = 730, d731 = 731;
    QTest::newRow("730 d standing") << d730 << Position::Standing << 80.7 << Position::Standing;
    QTest::newRow("730 d lying") << d730 << Position::Lying << 80.0 << Position::Lying;
    // A position that was not recorded counts as the usual one for the age, Lying here and
    // Standing from 731 days, which is why no 0.7 cm is applied.
    QTest::newRow("730 d not recorded") << d730 << Position::NotRecorded << 80.0 << Position::Lying;
    QTest::newRow("731 d lying") << d731 << Position::Lying << 79.3 << Position::Lying;
    QTest::newRow("731 d standing") << d731 << Position::Standing << 80.0 << Position::Standing;
    QTest::newRow("731 d not recorded") << d731 << Position::NotRecorded << 80.0 << Position::Standing;
    QTest::newRow("no age, standing") << kNoAge << Position::Standing << 80.0 << Position::Standing;
    QTest::newRow("no age, lying") << kNoAge << Position::Lying << 80.0 << Position::Lying;
    // With neither age nor position there is nothing to infer from, so the position stays
    // NotRecorded and the length stays as measured.
    QTest::newRow("no age, not recorded") << kNoAge << Position::NotRecorded << 80.0 << Position::NotRecorded;
}

void TestWhoIndicators::correction()
{
    QFETCH(std::optional<int>, age);
    QFETCH(Position, position);
    QFETCH(double, corrected);
    QFETCH(Position, counted);

    // QCOMPARE allows doubles a small relative difference, so results such as 80.0 − 0.7 need not
    // match the literal 79.3 to the last bit.
    QCOMPARE(correctedLength(80.0, position, age), corrected);
    QCOMPARE(measuredPosition(position, age), counted);

    const Measurement m = measured(age, 80.0, position, 10.0);
    // Made-up references for a child of 80 cm and 10 kg. The expected scores below come from
    // zScore() itself, so what is tested is which length reaches it and whether the restricted
    // form is asked for: not for length, but for BMI.
    const Lms length{1, 80, 0.04}, bmi{-0.5, 16, 0.08};
    const IndicatorResult lfa = lengthForAge(m, length);
    QCOMPARE(lfa.status, IndicatorResult::Done);
    QCOMPARE(lfa.comparedValue, corrected);
    QCOMPARE(lfa.z, zScore(corrected, length, false));
    const IndicatorResult b = bmiForAge(m, bmi);
    QCOMPARE(b.status, IndicatorResult::Done);
    // Weight over the square of the corrected length in metres. For 80.0 cm this is 10 / 0.64 =
    // 15.625; standing at 730 days it is 10 / 0.807², about 15.36. Using the uncorrected length
    // would show up here.
    QCOMPARE(b.comparedValue, 10.0 / (corrected / 100 * corrected / 100));
    QCOMPARE(b.z, zScore(b.comparedValue, bmi, true));
}

// Weight-for-length below 731 days, weight-for-height from 731 days, each at
// the corrected length; without an age the position measured decides.
void TestWhoIndicators::weightTableSwitch_data()
{
    // The table column is checked on its own and again in the result; medianKg is NaN where no
    // score is expected.
    QTest::addColumn<std::optional<int>>("age");
    QTest::addColumn<Position>("position");
    QTest::addColumn<double>("lengthCm");
    QTest::addColumn<WeightTable>("table");
    QTest::addColumn<IndicatorResult::Status>("status");
    QTest::addColumn<double>("medianKg"); // of the table at the corrected length
    QTest::addColumn<QString>("word");

    const std::optional<int> d730 = 730, d731 = 731;
    const auto done = IndicatorResult::Done;
    QTest::newRow("730 d not recorded")
        << d730 << Position::NotRecorded << 70.0 << WeightTable::ForLength << done << 7.0 << "正常";
    QTest::newRow("731 d not recorded")
        << d731 << Position::NotRecorded << 70.0 << WeightTable::ForHeight << done << 14.0 << "正常";
    // 70.0 + 0.7 = 70.7 cm, and the length table gives a tenth of that, 7.07 kg. Without the
    // correction the median would be 7.0 and the score no longer 0.
    QTest::newRow("730 d standing") << d730 << Position::Standing << 70.0 << WeightTable::ForLength << done
                                    << 7.07 << "正常";
    // 70.0 − 0.7 = 69.3 cm, and the height table gives a fifth of that, 13.86 kg.
    QTest::newRow("731 d lying") << d731 << Position::Lying << 70.0 << WeightTable::ForHeight << done << 13.86
                                 << "正常";
    QTest::newRow("no age, lying") << kNoAge << Position::Lying << 70.0 << WeightTable::ForLength << done
                                   << 7.0 << "正常";
    QTest::newRow("no age, standing")
        << kNoAge << Position::Standing << 70.0 << WeightTable::ForHeight << done << 14.0 << "正常";
    // Without age or position neither table can be chosen. The status is NoTable rather than a
    // lookup outside a table, and the word gives that reason.
    QTest::newRow("no age, not recorded") << kNoAge << Position::NotRecorded << 70.0 << WeightTable::Unknown
                                          << IndicatorResult::NoTable << kNaN << "无年龄且未记录测量姿势";
    // The table's ends are those of the corrected length.
    QTest::newRow("730 d standing 79.3: last row")
        << d730 << Position::Standing << 79.3 << WeightTable::ForLength << done << 8.0 << "正常";
    // 79.4 + 0.7 = 80.1 cm lies past the last length row at 80.0. The height table has a row
    // there, but the age decides the table and there is no falling back to the other one.
    QTest::newRow("730 d standing 79.4: above")
        << d730 << Position::Standing << 79.4 << WeightTable::ForLength << IndicatorResult::AboveTable << kNaN
        << "身长超出参考范围";
    QTest::newRow("731 d lying 65.7: first row")
        << d731 << Position::Lying << 65.7 << WeightTable::ForHeight << done << 13.0 << "正常";
    // 65.6 − 0.7 = 64.9 cm lies below the first height row at 65.0, although the length measured
    // is inside it. The word speaks of height (身高) here and of length (身长) where the length table
    // was chosen.
    QTest::newRow("731 d lying 65.6: below") << d731 << Position::Lying << 65.6 << WeightTable::ForHeight
                                             << IndicatorResult::BelowTable << kNaN << "身高超出参考范围";
    QTest::newRow("200 d 44.9: below")
        << std::optional<int>(200) << Position::Lying << 44.9 << WeightTable::ForLength
        << IndicatorResult::BelowTable << kNaN << "身长超出参考范围";
    QTest::newRow("1000 d 120.1: above")
        << std::optional<int>(1000) << Position::Standing << 120.1 << WeightTable::ForHeight
        << IndicatorResult::AboveTable << kNaN << "身高超出参考范围";
}

void TestWhoIndicators::weightTableSwitch()
{
    QFETCH(std::optional<int>, age);
    QFETCH(Position, position);
    QFETCH(double, lengthCm);
    QFETCH(WeightTable, table);
    QFETCH(IndicatorResult::Status, status);
    QFETCH(double, medianKg);
    QFETCH(QString, word);

    QCOMPARE(weightTableFor(position, age), table);
    // Weighing the expected median shows the table and length read.
    const double weight = std::isnan(medianKg) ? 10.0 : medianKg;
    // Rows without an expected median weigh 10 kg, an ordinary weight, so the missing score comes
    // from the table choice or the lookup and not from a missing weight.
    const IndicatorResult r =
        weightForLength(measured(age, lengthCm, position, weight), madeUpForLength(), madeUpForHeight());
    QCOMPARE(r.status, status);
    QCOMPARE(r.table, table);
    QCOMPARE(r.word, word);
    if (status == IndicatorResult::Done) {
        // A z of 0 needs both the right table and the right corrected length, since the medians
        // grow with length and differ between the tables.
        QVERIFY2(std::fabs(r.z) < 1e-9, qPrintable(QString::number(r.z, 'g', 17)));
    } else {
        // A result without a score must say so in all its numbers, and must not be flagged: a
        // missing value is not an implausible one.
        QVERIFY(std::isnan(r.z));
        QVERIFY(std::isnan(r.reportedZ));
        QVERIFY(std::isnan(r.percentile));
        QVERIFY(!r.implausible);
    }
}

// The words go by the z-score as reported: exactly −2.00 is still "正常",
// exactly −3.00 still "消瘦"; a z of −2.004 reads −2.00 and "正常".
void TestWhoIndicators::wastingWords_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("reportedZ");
    QTest::addColumn<QString>("word");

    // The score is the weight minus 10, so 6.99 kg gives −3.01. The rows step across each limit by
    // 0.01, the smallest step a reported score can show.
    QTest::newRow("-3.01") << 6.99 << -3.01 << "重度消瘦";
    QTest::newRow("-3.00") << 7.0 << -3.0 << "消瘦";
    QTest::newRow("-2.01") << 7.99 << -2.01 << "消瘦";
    // 7.996 − 10 = −2.004 is below −2 before rounding, but is reported as −2.00; the word has to
    // follow the reported number.
    QTest::newRow("-2.004 reads -2.00") << 7.996 << -2.0 << "正常";
    QTest::newRow("-2.00") << 8.0 << -2.0 << "正常";
    QTest::newRow("0") << 10.0 << 0.0 << "正常";
    QTest::newRow("+2.00") << 12.0 << 2.0 << "正常";
    QTest::newRow("+2.01") << 12.01 << 2.01 << "超重";
    QTest::newRow("+3.00") << 13.0 << 3.0 << "超重";
    QTest::newRow("+3.01") << 13.01 << 3.01 << "肥胖";
}

void TestWhoIndicators::wastingWords()
{
    QFETCH(double, weight);
    QFETCH(double, reportedZ);
    QFETCH(QString, word);

    // At 100 days, lying, no correction applies, so 45.0 cm reads the first row of evenTable(). A
    // shift of 0.7 cm would fall outside its two rows.
    const IndicatorResult r =
        weightForLength(measured(100, 45.0, Position::Lying, weight), evenTable(), LmsTable());
    QCOMPARE(r.status, IndicatorResult::Done);
    QCOMPARE(r.reportedZ, reportedZ);
    QCOMPARE(r.word, word);
    // The percentile comes from the unrounded z, unlike the word: for 7.996 kg it is that of
    // −2.004, not of −2.00.
    QCOMPARE(r.percentile, percentile(r.z));
}

// Beyond ±3 weight-for-length counts in units of the outermost SD step, as
// for weight: boys at 60.0 cm (WHO's row), where the plain formula would give
// 4.55, −5.20 (implausible) and −7.09.
void TestWhoIndicators::restrictedBeyondThree_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("reportedZ");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("implausible");

    // The +3 SD line is at about 7.785 kg and the +2 SD line at about 7.115, a step of 0.670 kg.
    // 9.0 kg lies 1.215 kg above the +3 line, so z is 3 + 1.215 / 0.670, about 4.81.
    QTest::newRow("9.0 kg") << 9.0 << 4.81 << "肥胖" << false;
    // Below the median the step is smaller: the lines at −3 and −2 SD are about 4.713 and 5.094
    // kg, 0.381 apart. So 4.0 kg gives −3 − 0.713 / 0.381, about −4.87, which stays within the
    // limit of −5.
    QTest::newRow("4.0 kg") << 4.0 << -4.87 << "重度消瘦" << false;
    QTest::newRow("3.5 kg") << 3.5 << -6.18 << "重度消瘦" << true;
}

void TestWhoIndicators::restrictedBeyondThree()
{
    QFETCH(double, weight);
    QFETCH(double, reportedZ);
    QFETCH(QString, word);
    QFETCH(bool, implausible);

    // A single row at 600, so the measurement must be at exactly 60.0 cm and in the usual position
    // for its age, or the lookup finds nothing.
    const LmsTable boys60 = tableOf(600, {-0.3521, 5.9907, 0.08342});
    const IndicatorResult r =
        weightForLength(measured(100, 60.0, Position::Lying, weight), boys60, LmsTable());
    QCOMPARE(r.status, IndicatorResult::Done);
    QCOMPARE(r.reportedZ, reportedZ);
    QCOMPARE(r.word, word);
    QCOMPARE(r.implausible, implausible);
    QCOMPARE(r.percentile, percentile(r.z));
}

void TestWhoIndicators::headWords_data()
{
    QTest::addColumn<std::optional<int>>("age");
    QTest::addColumn<double>("headCm");
    QTest::addColumn<IndicatorResult::Status>("status");
    QTest::addColumn<double>("reportedZ");
    QTest::addColumn<QString>("word");

    // L = 1, M = 40, S = 0.025 on days 0 to 2: z = head − 40, beyond ±3 too.
    const auto done = IndicatorResult::Done;
    const std::optional<int> d1 = 1;
    // One SD is 40 × 0.025 = 1 cm, so 36.5 cm gives −3.5. Head circumference has a single word on
    // each side, with no further grade beyond ±3.
    QTest::newRow("-3.50") << d1 << 36.5 << done << -3.5 << "头围偏小";
    QTest::newRow("-2.01") << d1 << 37.99 << done << -2.01 << "头围偏小";
    QTest::newRow("-2.00") << d1 << 38.0 << done << -2.0 << "正常";
    QTest::newRow("+2.00") << d1 << 42.0 << done << 2.0 << "正常";
    QTest::newRow("+2.01") << d1 << 42.01 << done << 2.01 << "头围偏大";
    QTest::newRow("+3.50") << d1 << 43.5 << done << 3.5 << "头围偏大";
    QTest::newRow("last day") << std::optional<int>(2) << 40.0 << done << 0.0 << "正常";
    QTest::newRow("after the last day")
        << std::optional<int>(3) << 40.0 << IndicatorResult::AboveTable << kNaN << "超出参考范围";
    QTest::newRow("before birth") << std::optional<int>(-1) << 40.0 << IndicatorResult::BelowTable << kNaN
                                  << "超出参考范围";
    // A missing age or head gives NoMeasurement and an empty word, unlike an age outside the
    // table, which is a finding to report and has a word.
    QTest::newRow("no age") << kNoAge << 40.0 << IndicatorResult::NoMeasurement << kNaN << "";
    QTest::newRow("no head") << d1 << kNaN << IndicatorResult::NoMeasurement << kNaN << "";
    // Zero counts as not measured; scored, it would come out as an extreme −40.
    QTest::newRow("head 0") << d1 << 0.0 << IndicatorResult::NoMeasurement << kNaN << "";
}

void TestWhoIndicators::headWords()
{
    QFETCH(std::optional<int>, age);
    QFETCH(double, headCm);
    QFETCH(IndicatorResult::Status, status);
    QFETCH(double, reportedZ);
    QFETCH(QString, word);

    // Length, weight and position are left unset, since head circumference-for-age must do without
    // them.
    Measurement m;
    m.ageDays = age;
    m.headCm = headCm;
    const IndicatorResult r = headForAge(m, tableOf(0, {1, 40, 0.025, 1, 40, 0.025, 1, 40, 0.025}));
    QCOMPARE(r.status, status);
    QCOMPARE(r.word, word);
    // Rows without a score expect NaN, which is tested by itself; the others compare the
    // two-decimal score.
    if (std::isnan(reportedZ))
        QVERIFY(std::isnan(r.reportedZ));
    else
        QCOMPARE(r.reportedZ, reportedZ);
}

// Beyond a limit is implausible, on it is not; the z-score is taken as
// reported (two decimals).
void TestWhoIndicators::flags_data()
{
    QTest::addColumn<Indicator>("indicator");
    QTest::addColumn<double>("z");
    QTest::addColumn<bool>("implausible");

    // The limits are written out per indicator, and the loop derives the same nine cases from each
    // pair. The limits themselves count as plausible.
    struct
    {
        const char *name;
        Indicator indicator;
        double low, high;
    } const limits[] = {
        {"length", Indicator::LengthForAge, -6, 6},     {"weight", Indicator::WeightForAge, -6, 5},
        {"wfl/wfh", Indicator::WeightForLength, -5, 5}, {"BMI", Indicator::BmiForAge, -5, 5},
        {"head", Indicator::HeadForAge, -5, 5},
    };
    for (const auto &l : limits) {
        QTest::addRow("%s at low", l.name) << l.indicator << l.low << false;
        QTest::addRow("%s just below low", l.name) << l.indicator << l.low - 0.01 << true;
        // The score is rounded before it is compared: −6.004 becomes −6.00 and is on the limit,
        // while −6.005 in the next row becomes −6.01 and is beyond it.
        QTest::addRow("%s low - 0.004 reads low", l.name) << l.indicator << l.low - 0.004 << false;
        QTest::addRow("%s low - 0.005 reads low - 0.01", l.name) << l.indicator << l.low - 0.005 << true;
        QTest::addRow("%s at high", l.name) << l.indicator << l.high << false;
        QTest::addRow("%s just above high", l.name) << l.indicator << l.high + 0.01 << true;
        QTest::addRow("%s high + 0.004 reads high", l.name) << l.indicator << l.high + 0.004 << false;
        QTest::addRow("%s high + 0.005 reads high + 0.01", l.name) << l.indicator << l.high + 0.005 << true;
        // No score means no flag, which matches the results that end without a z.
        QTest::addRow("%s NaN", l.name) << l.indicator << kNaN << false;
    }
    // Weight-for-age alone is asymmetric: +5.5 is implausible, −5.5 not.
    QTest::newRow("weight -5.5") << Indicator::WeightForAge << -5.5 << false;
    QTest::newRow("weight +5.5") << Indicator::WeightForAge << 5.5 << true;
    QTest::newRow("length +5.5") << Indicator::LengthForAge << 5.5 << false;
}

void TestWhoIndicators::flags()
{
    QFETCH(Indicator, indicator);
    QFETCH(double, z);
    QFETCH(bool, implausible);

    // The raw z goes in, so the rounding to two decimals has to happen inside isImplausible().
    QCOMPARE(isImplausible(indicator, z), implausible);
}

// Each indicator's result carries its own flag.
void TestWhoIndicators::flaggedResults()
{
    const Lms even{1, 10, 0.1}; // z = value − 10, restricted or not
    // The same 15.5 serves as length, weight and head circumference, so against a median of 10
    // with an SD of 1 each of them scores 5.5. Lying at 100 days keeps the length uncorrected.
    Measurement m = measured(100, 15.5, Position::Lying, 15.5);
    m.headCm = 15.5;
    // z 5.5: only length-for-age (limit 6) stays plausible.
    QVERIFY(!lengthForAge(m, even).implausible);
    QVERIFY(weightForAge(m, even).implausible);
    // The only row is for day 100, the age of the measurement.
    QVERIFY(headForAge(m, LmsTable(100, {even})).implausible);
    // 15.5 cm is the key 155, so the table's single row has to start there.
    QVERIFY(weightForLength(m, tableOf(155, {1, 10, 0.1}), LmsTable()).implausible);
    // BMI 15.5 / 0.155² = 645: far beyond.
    QVERIFY(bmiForAge(m, even).implausible);
    // All three values now equal the median, so z is 0 and the flags must be gone.
    m.weightKg = m.lengthCm = m.headCm = 10;
    QVERIFY(!weightForAge(m, even).implausible);
    QVERIFY(!headForAge(m, LmsTable(100, {even})).implausible);
}

// With oedema the weight-based indicators have no z-score; length and head
// circumference keep theirs.
void TestWhoIndicators::oedema()
{
    const Lms even{1, 10, 0.1};
    // Weight and head circumference of 11 lie one SD above the median of 10, so wherever a score
    // is given for them it is exactly 1.
    Measurement m = measured(100, 45.0, Position::Lying, 11);
    m.headCm = 11;
    m.oedema = true;
    const QString word = QStringLiteral("有水肿，不计算Z值");
    const IndicatorResult results[] = {weightForAge(m, even), bmiForAge(m, even),
                                       weightForLength(m, evenTable(), LmsTable())};
    for (const IndicatorResult &r : results) {
        QCOMPARE(r.status, IndicatorResult::Oedema);
        QCOMPARE(r.word, word);
        QVERIFY(std::isnan(r.z));
        QVERIFY(std::isnan(r.reportedZ));
        QVERIFY(std::isnan(r.percentile));
    }
    // 45 cm against a median of 40 with an SD of 4 scores 1.25; oedema does not affect a length.
    QCOMPARE(lengthForAge(m, Lms{1, 40, 0.1}).status, IndicatorResult::Done);
    QCOMPARE(headForAge(m, LmsTable(100, {even})).reportedZ, 1.0);

    // The same measurement with just the flag cleared is scored again, which shows that the flag
    // alone held the scores back.
    m.oedema = false;
    QCOMPARE(weightForAge(m, even).reportedZ, 1.0);
    QCOMPARE(weightForLength(m, evenTable(), LmsTable()).reportedZ, 1.0);
    // 11 / 0.45² is about 54.32, the median used here, so the BMI is an ordinary value for this
    // reference.
    QCOMPARE(bmiForAge(m, Lms{1, 54.32, 0.1}).status, IndicatorResult::Done);
}

// Two decimals, halves away from zero on the decimal value: 1.005 is
// 1.00499999999999989… in binary, which std::round(z * 100) / 100 takes to 1.
void TestWhoIndicators::rounding_data()
{
    QTest::addColumn<double>("z");
    QTest::addColumn<QString>("rounded");

    QTest::newRow("1.005") << 1.005 << "1.01";
    QTest::newRow("-1.005") << -1.005 << "-1.01";
    QTest::newRow("2.675") << 2.675 << "2.68";
    QTest::newRow("-2.345") << -2.345 << "-2.35";
    // 0.125 is exact in binary and so a true half, which must go away from zero to 0.13 and not to
    // the even digit 0.12.
    QTest::newRow("0.125") << 0.125 << "0.13";
    // The expected text is the shortest form of the rounded number, so 1.00 appears as 1.
    QTest::newRow("1.0049") << 1.0049 << "1";
    QTest::newRow("5.004") << 5.004 << "5";
    // A small negative score rounds to a plain 0 without a minus sign, while −0.005 in the next
    // row is a half and goes to −0.01.
    QTest::newRow("-0.004") << -0.004 << "0";
    QTest::newRow("-0.005") << -0.005 << "-0.01";
    QTest::newRow("1 - 0.995 (0.0050000000000000044)") << 1 - 0.995 << "0.01";
    QTest::newRow("NaN") << kNaN << "nan";
}

void TestWhoIndicators::rounding()
{
    QFETCH(double, z);
    QFETCH(QString, rounded);

    const double r = roundZ(z);
    // Text is compared instead of doubles because QCOMPARE tolerates small differences. The
    // shortest form shows any leftover digits, so the result has to be the very double that the
    // two-decimal number denotes.
    QCOMPARE(QString::number(r, 'g', QLocale::FloatingPointShortest), rounded);
}

// Every row of WHO's source tables read back through LmsTable, and the
// midpoints between rows interpolated; weight-for-height is WHO's own
// weight-for-length 0.7 cm further on, the correction the lookup relies on.
void TestWhoIndicators::whoSourceTables()
{
    // ZR_SHARED_DIR must be a string literal supplied by the build, as it is joined to the path at
    // compile time. The presence of the first file alone decides about skipping: once it exists,
    // the other two must open as well or the test fails.
    const QString dir = QStringLiteral(ZR_SHARED_DIR "/data/who-growth-standards/");
    if (!QFile::exists(dir + QStringLiteral("wflanthro.txt")))
        QSKIP("WHO source tables not present");

    struct Row
    {
        // In table units: mm for lengths, days for head circumference.
        double key;
        Lms lms;
    };
    // By sex (1, 2): the rows and the table made from them.
    auto read = [&](const char *name, double keyScale, QVector<Row> rows[2], LmsTable tables[2]) {
        // The QVERIFY macros in here return from the lambda alone, not from the test, so the
        // caller has to ask afterwards whether a check failed.
        QFile f(dir + QLatin1String(name));
        QVERIFY2(f.open(QIODevice::ReadOnly), name);
        f.readLine(); // header
        while (!f.atEnd()) {
            // The fields are tab-separated: sex, key, L, M, S. Further fields are ignored, and a
            // line with fewer than five fails the test.
            const QList<QByteArray> p = f.readLine().trimmed().split('\t');
            QVERIFY2(p.size() >= 5, name);
            const int sex = p.at(0).toInt();
            QVERIFY(sex == 1 || sex == 2);
            // Sex 1 and 2 become index 0 and 1. keyScale is 10 for files in cm, giving mm, and 1
            // for files in days.
            rows[sex - 1].append(Row{p.at(1).toDouble() * keyScale,
                                     Lms{p.at(2).toDouble(), p.at(3).toDouble(), p.at(4).toDouble()}});
        }
        for (int s = 0; s < 2; ++s) {
            QVERIFY2(!rows[s].isEmpty(), name);
            QVector<Lms> lms;
            for (const Row &r : rows[s])
                lms.append(r.lms);
            // Only the first key is handed over; the table numbers the rest upwards by one, so the
            // rows must be in ascending order without gaps. Rounding is needed because a length in
            // cm times 10 can end just below the whole number, and a plain cast would then give
            // the key before it.
            tables[s] = LmsTable(int(std::lround(rows[s].first().key)), lms);
        }
    };
    QVector<Row> wflRows[2], wfhRows[2], hcRows[2];
    LmsTable wfl[2], wfh[2], hc[2];
    read("wflanthro.txt", 10, wflRows, wfl);
    read("wfhanthro.txt", 10, wfhRows, wfh);
    read("hcanthro.txt", 1, hcRows, hc);
    // Stops here if reading failed, since the tables may then be empty and the checks below would
    // go on with them.
    if (QTest::currentTestFailed())
        return;

    for (int s = 0; s < 2; ++s) {
        for (const QVector<Row> *rows : {&wflRows[s], &wfhRows[s], &hcRows[s]}) {
            // The loop runs over pointers, so comparing addresses tells which table belongs to the
            // rows at hand.
            const LmsTable &table = rows == &wflRows[s] ? wfl[s] : rows == &wfhRows[s] ? wfh[s] : hc[s];
            for (qsizetype i = 0; i < rows->size(); ++i) {
                const Row &r = rows->at(i);
                const LmsTable::Lookup at = table.at(r.key);
                QVERIFY2(at.found(), qPrintable(QString::number(r.key)));
                QCOMPARE(at.lms.M, r.lms.M);
                QCOMPARE(at.lms.S, r.lms.S);
                if (i + 1 < rows->size()) {
                    const Row &next = rows->at(i + 1);
                    // Halfway between two neighbouring rows the interpolated value must be their
                    // mean, up to rounding noise in the last digits.
                    const LmsTable::Lookup mid = table.at((r.key + next.key) / 2);
                    QVERIFY(mid.found());
                    QVERIFY(std::fabs(mid.lms.M - (r.lms.M + next.lms.M) / 2) < 1e-12);
                    QVERIFY(std::fabs(mid.lms.S - (r.lms.S + next.lms.S) / 2) < 1e-12);
                }
            }
            // One whole key outside either end must be refused on the correct side.
            QCOMPARE(table.at(rows->first().key - 1).place, LmsTable::Place::Below);
            QCOMPARE(table.at(rows->last().key + 1).place, LmsTable::Place::Above);
        }
        // A child 65.0–109.3 cm tall scores the same standing at 731 days as
        // lying 0.7 cm longer at 730 days.
        for (const Row &h : wfhRows[s]) {
            const double cm = h.key / 10;
            // Beyond 110.0 cm the comparison with the length table ends. The small allowance keeps
            // the row at 109.3 cm, whose sum with 0.7 may come out a trace above 110. Leaving the
            // loop at once relies on the rows being in ascending order.
            if (cm + kStandingOffset > 110.0 + 1e-9)
                break;
            // The weight at z 1.5 is computed from the height row alone, so the lying score can
            // match it only if the length row 0.7 cm further on has the same parameters.
            const double weight = lmsValue(h.lms, 1.5);
            const IndicatorResult standing =
                weightForLength(measured(731, cm, Position::Standing, weight), wfl[s], wfh[s]);
            const IndicatorResult lying =
                weightForLength(measured(730, cm + kStandingOffset, Position::Lying, weight), wfl[s], wfh[s]);
            // Both positions are the usual ones for their age, so neither length is corrected and
            // each call reads a different table. Without this check the equal scores could come
            // from one table read twice.
            QCOMPARE(standing.table, WeightTable::ForHeight);
            QCOMPARE(lying.table, WeightTable::ForLength);
            QCOMPARE(standing.reportedZ, 1.5);
            QCOMPARE(lying.reportedZ, 1.5);
        }
    }
}

// Generates a main() with a core application and no GUI, so the test runs without a display. The
// include after it is needed because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestWhoIndicators)
#include "tst_whoindicators.moc"
