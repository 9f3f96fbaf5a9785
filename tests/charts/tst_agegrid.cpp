// The age grid under the growth charts, the curves' legend words and the
// milestone dots with their legend.
#include "charts/agegrid.h"
#include "charts/chartdays.h"
#include "charts/chartkinds.h"
#include "charts/milestones.h"

#include <QtTest>

// Lets the enums be stored in a QVariant, which the columns of a test table need. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(AxisMode)
Q_DECLARE_METATYPE(CurveKind)

namespace {

// A plot 903 pixels wide starting at column 40.
AgeAxis axis(double min, double max)
{
    AgeAxis a;
    a.min = min;
    a.max = max;
    // Maps min to pixel 40 and max to pixel 943. On an axis from 365 to 700 a day is about 2.7
    // pixels wide, so day 700.5 lands near 944.3, just past the end. The limits are captured by
    // value because the function outlives this call.
    a.toPixel = [min, max](double v) { return 40 + (v - min) * 903 / (max - min); };
    return a;
}

QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

QList<double> lineDays(const AgeGrid &g)
{
    QList<double> out;
    for (const GridLine &l : g.lines)
        out.append(l.day);
    return out;
}

QStringList lineLabels(const AgeGrid &g)
{
    QStringList out;
    for (const GridLine &l : g.lines)
        out.append(l.label);
    return out;
}

// Both ends are included: numbers(0, 24, 12) gives "0", "12", "24".
QStringList numbers(int from, int to, int step = 1)
{
    QStringList out;
    for (int i = from; i <= to; i += step)
        out.append(QString::number(i));
    return out;
}

// The numbers drawn after thinLabels.
QStringList drawnLabels(const AgeGrid &g)
{
    QStringList out;
    for (const GridLine &l : g.lines)
        if (l.labelled)
            out.append(l.label);
    return out;
}

// Compares line positions to a millionth of a day: they are fractions.
bool sameDays(const QList<double> &actual, const QList<double> &expected)
{
    // Lists of different length are unequal; checking this first also keeps the loop from reading
    // past the shorter one.
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i)
        if (std::abs(actual[i] - expected[i]) > 1e-6)
            return false;
    return true;
}

QString show(const QList<double> &v)
{
    QStringList s;
    for (double d : v)
        s.append(QString::number(d, 'g', 10));
    return s.join(QLatin1Char(' '));
}

// A macro rather than a function, so that a failure is reported at the calling line and leaves the
// calling test. Both arguments appear twice in the expansion and must have no side effects.
#define COMPARE_DAYS(actual, expected)                                                                       \
    QVERIFY2(sameDays(actual, expected), qPrintable(show(actual) + QStringLiteral(" != ") + show(expected)))

} // namespace

// Holds no state: each test builds its own axis or chart state, hands it to the rules and compares
// the returned lines, labels, dots or legend with its rows. Thinning is the one step that works on
// an existing grid, so there compute() has to come first.
class TestAgeGrid : public QObject
{
    Q_OBJECT
private slots:
    void titleAndFont_data();
    void titleAndFont();
    void twoYears_data();
    void twoYears();
    void fiveYears();
    void oneYear_data();
    void oneYear();
    void custom_data();
    void custom();
    void daysModeDrawsNoLines();
    void ticksOnTheLines_data();
    void ticksOnTheLines();
    void numbersThinnedWhereTheyWouldRunTogether_data();
    void numbersThinnedWhereTheyWouldRunTogether();
    void curveLegendsInWords_data();
    void curveLegendsInWords();

    void milestoneDays_data();
    void milestoneDays();
    void dotDrawn_data();
    void dotDrawn();
    void nothingDrawnWithoutVisits();
    void dotRect();
    void dotsOnOnePointSideBySide_data();
    void dotsOnOnePointSideBySide();
    void legend();
};

void TestAgeGrid::titleAndFont_data()
{
    QTest::addColumn<AxisMode>("mode");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("font");

    QTest::newRow("two years") << AxisMode::TwoYears << false << "年龄(月)" << 9;
    // Of the modes listed, the two-year view alone gets smaller numbers on a small chart, 7 points
    // instead of 9. The rows after it pin the other modes to 9 even when the chart is small.
    QTest::newRow("two years, small chart") << AxisMode::TwoYears << true << "年龄(月)" << 7;
    QTest::newRow("five years, small chart") << AxisMode::FiveYears << true << "年龄(年)" << 9;
    QTest::newRow("one year, small chart") << AxisMode::OneYear << true << "年龄(月)" << 9;
    QTest::newRow("custom months, small chart") << AxisMode::CustomMonths << true << "年龄(月)" << 9;
    QTest::newRow("custom years, small chart") << AxisMode::CustomYears << true << "年龄(年)" << 9;
    QTest::newRow("days, small chart") << AxisMode::Days << true << "年龄(天)" << 9;
}

void TestAgeGrid::titleAndFont()
{
    QFETCH(AxisMode, mode);
    QFETCH(bool, small);
    QFETCH(QString, title);
    QFETCH(int, font);
    // One birthday, year, start date and axis serve all modes, since only the title, the font and
    // who draws the numbers are checked here.
    const AgeGrid g =
        AgeGridRules::compute(mode, at(2020, 1, 1), 1, QDate(2020, 3, 1), axis(60, 1200), small);
    QCOMPARE(g.title, title);
    QCOMPARE(g.fontPoints, font);
    // In days mode the chart engine writes the numbers, so the grid has to leave them to it;
    // daysModeDrawsNoLines() checks the other half, that no lines come back.
    QCOMPARE(g.engineLabels, mode == AxisMode::Days);
}

void TestAgeGrid::twoYears_data()
{
    QTest::addColumn<QDateTime>("birthday");

    // Two years of 730 and of 731 days: the view is the lying table's two
    // years, days 0 to 730, and its 24th month ends there.
    QTest::newRow("born 29 Feb 2008") << at(2008, 2, 29);
    // 2020 is a leap year, so this second birthday falls on day 731; the last line is nevertheless
    // expected at 730.
    QTest::newRow("born 1 Jan 2020") << at(2020, 1, 1);
}

void TestAgeGrid::twoYears()
{
    QFETCH(QDateTime, birthday);
    // Every line is drawn, even outside a narrow axis, from the left edge's on.
    const AgeGrid g = AgeGridRules::compute(AxisMode::TwoYears, birthday, 0, QDate(), axis(0, 100), false);
    QList<double> expected;
    for (int i = 0; i <= 24; ++i)
        expected.append(730.0 / 24 * i);
    COMPARE_DAYS(lineDays(g), expected);
    QCOMPARE(lineLabels(g), numbers(0, 24));
}

void TestAgeGrid::fiveYears()
{
    // 1827 days to the fifth birthday; the left edge is numbered too.
    const AgeGrid g =
        AgeGridRules::compute(AxisMode::FiveYears, at(2020, 1, 1), 0, QDate(), axis(0, 100), false);
    // 2020 and 2024 are leap years, which makes the 1827 days; ten half years of 182.7 days put
    // the label "2.5" at day 913.5.
    QList<double> expected;
    for (int i = 0; i <= 10; ++i)
        expected.append(182.7 * i);
    COMPARE_DAYS(lineDays(g), expected);
    QCOMPARE(lineLabels(g), QStringList({"0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"}));
}

void TestAgeGrid::oneYear_data()
{
    QTest::addColumn<QDateTime>("birthday");
    QTest::addColumn<int>("year");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QList<double>>("expectedDays");
    QTest::addColumn<QStringList>("expectedLabels");

    // The index counts months within the year, so a range that starts later keeps its positions.
    // With base 0 and step 30.5, index 4 is day 122, the first line on an axis from day 100, as
    // index 3 is day 91.5.
    auto steps = [](double base, double step, int from, int to) {
        QList<double> out;
        for (int i = from; i <= to; ++i)
            out.append(base + step * i);
        return out;
    };
    // Lines step by a twelfth of year N's length from its first day, the
    // view's left edge, which is numbered too.
    QTest::newRow("year 1, last at the first birthday")
        << at(2023, 6, 15) << 1 << 0.0 << 366.0 << steps(0, 30.5, 0, 12) << numbers(0, 12);
    // Two years of 731 days: year 3 starts on day 731, not 730.
    QTest::newRow("year 3") << at(2020, 1, 1) << 3 << 731.0 << 1096.0 << steps(731, 365.0 / 12, 0, 12)
                            << numbers(24, 36);
    // Born 1 Mar 2022: the first year has 365 days, the second 366.
    QTest::newRow("year 2, 365 + 366 days")
        << at(2022, 3, 1) << 2 << 365.0 << 731.0 << steps(365, 30.5, 0, 12) << numbers(12, 24);
    // Day 700.5 lies a pixel column past an axis that ends at 700.
    QTest::newRow("year 2, axis to 700")
        << at(2022, 3, 1) << 2 << 365.0 << 700.0 << steps(365, 30.5, 0, 10) << numbers(12, 22);
    // Lines left of the axis are not drawn; the others keep their months.
    QTest::newRow("year 1, axis from day 100")
        << at(2023, 6, 15) << 1 << 100.0 << 366.0 << steps(0, 30.5, 4, 12) << numbers(4, 12);
}

void TestAgeGrid::oneYear()
{
    QFETCH(QDateTime, birthday);
    QFETCH(int, year);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QList<double>, expectedDays);
    QFETCH(QStringList, expectedLabels);
    // No start date is given: the expected lines follow from the birthday, the year number and the
    // ends of the axis.
    const AgeGrid g =
        AgeGridRules::compute(AxisMode::OneYear, birthday, year, QDate(), axis(min, max), false);
    COMPARE_DAYS(lineDays(g), expectedDays);
    QCOMPARE(lineLabels(g), expectedLabels);
}

void TestAgeGrid::custom_data()
{
    QTest::addColumn<AxisMode>("mode");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QList<double>>("expectedDays");
    QTest::addColumn<QStringList>("expectedLabels");

    // Born 1 Jan 2020.
    const QDate born(2020, 1, 1);
    // The 300-day line moves to 304.375, past the axis end.
    QTest::newRow("months from day 45")
        << AxisMode::CustomMonths << born.addDays(45) << 45.0 << 300.0
        << QList<double>{60.875, 91.3125, 121.75, 152.1875, 182.625, 213.0625, 243.5, 273.9375}
        << numbers(2, 9);
    // Lines again lie 30.4375 days apart, a twelfth of 365.25, and here the first is 30 + 30.4375
    // = 60.4375. After 182.1875 the next would be 212.625, past the axis end at 200.
    QTest::newRow("months from day 60")
        << AxisMode::CustomMonths << born.addDays(60) << 60.0 << 200.0
        << QList<double>{60.4375, 90.875, 121.3125, 151.75, 182.1875} << numbers(1, 5);
    // Year lines are multiples of 365.25 days. Year 1 at 365.25 lies left of the axis and year 4
    // at 1461 right of it, which leaves years 2 and 3.
    QTest::newRow("years from day 400") << AxisMode::CustomYears << born.addDays(400) << 400.0 << 1200.0
                                        << QList<double>{730.5, 1095.75} << numbers(2, 3);
}

void TestAgeGrid::custom()
{
    QFETCH(AxisMode, mode);
    QFETCH(QDate, start);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QList<double>, expectedDays);
    QFETCH(QStringList, expectedLabels);
    const AgeGrid g = AgeGridRules::compute(mode, at(2020, 1, 1), 0, start, axis(min, max), false);
    COMPARE_DAYS(lineDays(g), expectedDays);
    QCOMPARE(lineLabels(g), expectedLabels);
}

void TestAgeGrid::daysModeDrawsNoLines()
{
    // The engine numbers the days itself (see titleAndFont).
    const AgeGrid g =
        AgeGridRules::compute(AxisMode::Days, at(2020, 1, 1), 1, QDate(2020, 3, 1), axis(0, 30), false);
    QVERIFY(g.lines.isEmpty());
}

void TestAgeGrid::ticksOnTheLines_data()
{
    QTest::addColumn<AxisMode>("mode");
    QTest::addColumn<int>("year");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    QTest::newRow("two years") << AxisMode::TwoYears << 0 << 0.0 << 730.0;
    // The axis runs a month past the fifth birthday.
    QTest::newRow("five years") << AxisMode::FiveYears << 0 << 0.0 << 1856.0;
    QTest::newRow("year 3") << AxisMode::OneYear << 3 << 731.0 << 1096.0;
    QTest::newRow("custom months") << AxisMode::CustomMonths << 0 << 45.0 << 300.0;
    QTest::newRow("custom years") << AxisMode::CustomYears << 0 << 400.0 << 1200.0;
    // Up to day 800 only the line at 730.5 remains, so there is no second line to take a spacing
    // from; the interval must still be positive and wide enough to put no other tick on the axis.
    QTest::newRow("one line") << AxisMode::CustomYears << 0 << 400.0 << 800.0;
    // The first line would be at day 60.875, past the end, so no tick may fall between 45 and 55
    // either.
    QTest::newRow("no line") << AxisMode::CustomMonths << 0 << 45.0 << 55.0;
}

void TestAgeGrid::ticksOnTheLines()
{
    // The axis's ticks stand on the grid's lines inside the axis, one on
    // each: on the five-year view's half years, not at round numbers of days.
    QFETCH(AxisMode, mode);
    QFETCH(int, year);
    QFETCH(double, min);
    QFETCH(double, max);
    const AgeGrid g = AgeGridRules::compute(mode, at(2020, 1, 1), year, QDate(2020, 1, 1).addDays(int(min)),
                                            axis(min, max), false);
    const AgeGridRules::Ticks t = AgeGridRules::ticks(g, min, max);
    // Checked before the loop, which divides by the interval and steps by it: zero would never
    // reach max.
    QVERIFY(t.interval > 0);
    QList<double> ticks;
    // Walks from the anchor in whole steps to the first tick at or after min, whichever side the
    // anchor is on. With anchor 0, interval 30.5 and min 100, floor(-3.28) is -4, so the loop
    // starts at day 122. The small margins keep a tick that rounding pushes just over an end.
    for (double v = t.anchor - std::floor((t.anchor - min) / t.interval) * t.interval; v <= max + 1e-6;
         v += t.interval)
        if (v >= min - 1e-6)
            ticks.append(v);
    // The grid may hold lines outside the axis, as twoYears() shows, and ticks cannot stand there,
    // so only the lines inside are compared.
    QList<double> lines;
    for (const GridLine &l : g.lines)
        if (l.day >= min && l.day <= max)
            lines.append(l.day);
    COMPARE_DAYS(ticks, lines);
}

void TestAgeGrid::numbersThinnedWhereTheyWouldRunTogether_data()
{
    QTest::addColumn<AxisMode>("mode");
    QTest::addColumn<int>("year");
    QTest::addColumn<double>("plotWidth");
    QTest::addColumn<QStringList>("drawn");

    // Numbers 5 pixels a character, at least 4 pixels apart.
    QTest::newRow("two years, the window's main chart") << AxisMode::TwoYears << 0 << 903.0 << numbers(0, 24);
    // 24 months over 300 pixels: 12.5 a month, 14 needed between "10" and "11".
    QTest::newRow("two years, the report's chart") << AxisMode::TwoYears << 0 << 300.0 << numbers(0, 24, 2);
    // A month is 6.25 pixels wide. Two-digit numbers need 14 pixels from centre to centre: every
    // second month gives 12.5, too little, and every third gives 18.75.
    QTest::newRow("two years, 150 pixels") << AxisMode::TwoYears << 0 << 150.0 << numbers(0, 24, 3);
    // Even a step of 12 months leaves only 10 pixels between numbers that need 14, so no step
    // fits; the first, middle and last numbers are still drawn.
    QTest::newRow("two years, no room") << AxisMode::TwoYears << 0 << 20.0 << numbers(0, 24, 12);
    QTest::newRow("five years, 903 pixels")
        << AxisMode::FiveYears << 0 << 903.0
        << QStringList({"0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"});
    // Half years lie about 11.8 pixels apart, but "0.5" beside "1" needs 7.5 + 2.5 + 4 = 14. Whole
    // years are about 23.6 pixels apart and need 9.
    QTest::newRow("five years, 120 pixels")
        << AxisMode::FiveYears << 0 << 120.0 << QStringList({"0", "1", "2", "3", "4", "5"});
    // Twelve months on 150 pixels are 12.5 each, less than the 14 two digits need, so every second
    // number is kept, counted from the first, 12.
    QTest::newRow("year 2, 150 pixels") << AxisMode::OneYear << 2 << 150.0 << numbers(12, 24, 2);
}

void TestAgeGrid::numbersThinnedWhereTheyWouldRunTogether()
{
    QFETCH(AxisMode, mode);
    QFETCH(int, year);
    QFETCH(double, plotWidth);
    QFETCH(QStringList, drawn);
    const QDateTime born = at(2020, 1, 1);
    // The axis of the view: days 0 to 730, 0 to 1856, or year N.
    const double min = mode == AxisMode::OneYear ? ChartDays::yearDay(born, year - 1) : 0;
    const double max = mode == AxisMode::OneYear    ? ChartDays::yearDay(born, year)
                       : mode == AxisMode::TwoYears ? 730
                                                    : 1856;
    // Built by hand because axis() always spans 903 pixels and the width is what varies here.
    AgeAxis a;
    a.min = min;
    a.max = max;
    a.toPixel = [=](double v) { return 40 + (v - min) * plotWidth / (max - min); };
    AgeGrid g = AgeGridRules::compute(mode, born, year, QDate(), a, true);
    const int lines = g.lines.size();
    // A fixed width per character instead of real font metrics, so the result does not depend on
    // the fonts installed: "10" is 10 pixels wide.
    const auto width = [](const QString &t) { return 5.0 * t.size(); };
    // Changes the grid in place. Lines lose their labelled mark but are not removed, which is why
    // their number is taken beforehand.
    AgeGridRules::thinLabels(g, a, width);
    QCOMPARE(drawnLabels(g), drawn);
    QCOMPARE(g.lines.size(), lines); // every line stays
    // No two numbers drawn closer than the gap, unless there is no room at all.
    double right = -1e9;
    // Numbers are centred on their lines, so each one reaches half its width to either side. The
    // far negative start lets the first number pass, and unlabelled lines are skipped without
    // moving the right edge. The limit of 100 pixels leaves out just the row without room.
    for (const GridLine &l : g.lines) {
        if (!l.labelled)
            continue;
        const double x = a.toPixel(l.day);
        if (plotWidth > 100)
            QVERIFY2(x - width(l.label) / 2 - right >= AgeGridRules::kLabelGap, qPrintable(l.label));
        right = x + width(l.label) / 2;
    }
}

void TestAgeGrid::curveLegendsInWords_data()
{
    QTest::addColumn<CurveKind>("kind");
    QTest::newRow("length") << CurveKind::Length;
    QTest::newRow("weight") << CurveKind::Weight;
    QTest::newRow("BMI") << CurveKind::Bmi;
    QTest::newRow("weight against length") << CurveKind::WeightForLength;
    QTest::newRow("head circumference") << CurveKind::Head;
}

void TestAgeGrid::curveLegendsInWords()
{
    // Every kind's legend says what its lines mean in the same kind of
    // words: Chinese, the median "标准值", the visits "实测值", and the ±3 SD
    // lines words of their own, not "+3SD".
    QFETCH(CurveKind, kind);
    // The positions are fixed: index 2 is the median and index 5 the visits, whatever the kind of
    // curve.
    const QStringList titles = CurveKinds::seriesTitles(kind);
    QCOMPARE(titles.size(), 6);
    QCOMPARE(titles.at(2), QStringLiteral("标准值"));
    QCOMPARE(titles.at(5), QStringLiteral("实测值"));
    // A set drops duplicates, so a size of 6 means that no two lines share a legend.
    QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), 6);
    // The range is the block of CJK unified ideographs, so a digit, a plus sign or a Latin letter
    // such as those in "+3SD" fails the check.
    for (const QString &t : titles) {
        QVERIFY2(std::all_of(t.begin(), t.end(),
                             [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }),
                 qPrintable(t));
    }
}

void TestAgeGrid::milestoneDays_data()
{
    QTest::addColumn<QDateTime>("birthday");
    QTest::addColumn<int>("currentDay");
    // First birthday, second birthday, 100 days, half year, full month, two
    // full months, current value.
    QTest::addColumn<QList<int>>("expected");

    // A month that lacks the birth day ends on its last day: from 31 January the full month is 28
    // February, day 28, and two full months are 31 March, day 59. The second year contains 29
    // February 2024, hence 365 + 366 = 731.
    QTest::newRow("born 31 Jan 2023")
        << at(2023, 1, 31) << 400 << QList<int>{365, 731, 100, 181, 28, 59, 400};
    // Without a 29 February in 2021 and 2022 the birthdays fall on the 28th, days 365 and 730. The
    // half year is 29 August, day 182.
    QTest::newRow("born 29 Feb 2020") << at(2020, 2, 29) << 0 << QList<int>{365, 730, 100, 182, 29, 60, 0};
    // The same birth date in a leap year: February has a 29th, so the full month moves to day 29,
    // two full months to day 60 and the half year to day 182.
    QTest::newRow("born 31 Jan 2024") << at(2024, 1, 31) << 45 << QList<int>{366, 731, 100, 182, 29, 60, 45};
}

void TestAgeGrid::milestoneDays()
{
    QFETCH(QDateTime, birthday);
    QFETCH(int, currentDay);
    QFETCH(QList<int>, expected);

    // The order is fixed and does not follow the days: the first birthday comes first, the full
    // month fifth and the current value last. The three lists below are compared by position, so a
    // change of order has to be made in all of them.
    const QVector<Milestone> ms = Milestones::inDrawingOrder(birthday, currentDay);
    QList<int> actual;
    QList<unsigned> colors;
    QStringList words;
    for (const Milestone &m : ms) {
        actual.append(m.day);
        colors.append(m.color);
        words.append(QString::fromUtf8(m.word));
    }
    QCOMPARE(actual, expected);
    QCOMPARE(colors, (QList<unsigned>{0x008000, 0x00ffff, 0xffff00, 0x800080, 0x0000ff, 0x808000, 0xff0000}));
    QCOMPARE(words, QStringList({"周岁", "两周岁", "百天", "半岁", "满月", "双满月", "当前值"}));
}

void TestAgeGrid::dotDrawn_data()
{
    // A dot needs three things: its day not after the last measured one, its day within the axis,
    // and its value not below the axis bottom. All limits are inclusive, which the rows standing
    // exactly on them check.
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("lastMeasured");
    QTest::addColumn<double>("xMin");
    QTest::addColumn<double>("xMax");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("measured, inside") << 365 << 75.0 << 400.0 << 0.0 << 731.0 << 45.0 << true;
    QTest::newRow("on the last measured day") << 400 << 78.0 << 400.0 << 0.0 << 731.0 << 45.0 << true;
    QTest::newRow("on both axis ends") << 100 << 60.0 << 400.0 << 100.0 << 100.0 << 45.0 << true;
    QTest::newRow("value on the axis bottom") << 100 << 45.0 << 400.0 << 0.0 << 731.0 << 45.0 << true;
    QTest::newRow("value below the axis") << 100 << 44.9 << 400.0 << 0.0 << 731.0 << 45.0 << false;
    // A milestone day without a visit has the value 0.
    QTest::newRow("no visit, axis from 45") << 100 << 0.0 << 400.0 << 0.0 << 731.0 << 45.0 << false;
    // The value 0 of a day without a visit passes as soon as the axis reaches down to 0; it is the
    // axis bottom that hides such dots in the row before.
    QTest::newRow("no visit, axis from 0") << 100 << 0.0 << 400.0 << 0.0 << 731.0 << 0.0 << true;
    QTest::newRow("no visit, axis below 0") << 100 << 0.0 << 400.0 << 0.0 << 731.0 << -2.0 << true;
    // Day 731 is on the axis and has a value, but measurements end at day 500, and that alone
    // keeps the dot away.
    QTest::newRow("second birthday after the last measurement")
        << 731 << 85.0 << 500.0 << 0.0 << 1827.0 << 45.0 << false;
    QTest::newRow("current value past the axis end") << 400 << 78.0 << 400.0 << 0.0 << 366.0 << 45.0 << false;
    QTest::newRow("before the axis start") << 28 << 55.0 << 400.0 << 29.0 << 60.0 << 45.0 << false;
}

void TestAgeGrid::dotDrawn()
{
    QFETCH(int, day);
    QFETCH(double, value);
    QFETCH(double, lastMeasured);
    QFETCH(double, xMin);
    QFETCH(double, xMax);
    QFETCH(double, yMin);
    QFETCH(bool, drawn);
    Milestones::ChartState chart;
    chart.lastMeasuredDay = lastMeasured;
    chart.xMin = xMin;
    chart.xMax = xMax;
    chart.yMin = yMin;
    QCOMPARE(Milestones::drawn(day, value, chart), drawn);
}

void TestAgeGrid::nothingDrawnWithoutVisits()
{
    // No measured curve: the last measured day is 0, and so is the current day.
    Milestones::ChartState chart;
    chart.xMax = 1827;
    // With the bottom below 0 the value 0 would be allowed, and the axis reaches the fifth
    // birthday, so only the last measured day can rule the dots out.
    chart.yMin = -10;
    for (const Milestone &m : Milestones::inDrawingOrder(at(2020, 1, 1), 0)) {
        // The current value is at day 0 here, which is not after the last measured day, so it is
        // left out of the check.
        if (m.day > 0)
            QVERIFY2(!Milestones::drawn(m.day, 0, chart), m.word);
    }
}

void TestAgeGrid::dotRect()
{
    // The square is 9 pixels wide and starts 3 pixels left of and above the point, so the point is
    // not its centre. Fractions are kept, as the next line checks.
    QCOMPARE(Milestones::dotRect(QPointF(100, 50)), QRectF(97, 47, 9, 9));
    QCOMPARE(Milestones::dotRect(QPointF(10.5, 20.25)), QRectF(7.5, 17.25, 9, 9));
}

void TestAgeGrid::dotsOnOnePointSideBySide_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<QVector<QRectF>>("rects");
    const QRectF alone(97, 47, 9, 9); // dotRect of (100, 50)
    QTest::newRow("one dot") << QVector<QPointF>{{100, 50}} << QVector<QRectF>{alone};
    QTest::newRow("apart") << QVector<QPointF>{{100, 50}, {120, 50}}
                           << QVector<QRectF>{alone, QRectF(117, 47, 9, 9)};
    // Dots that would cover each other are spread 10 pixels apart, one more than their width,
    // evenly around where they would stand alone: two move by -5 and +5, three by -10, 0 and +10.
    QTest::newRow("same day") << QVector<QPointF>{{100, 50}, {100, 50}}
                              << QVector<QRectF>{alone.translated(-5, 0), alone.translated(5, 0)};
    // The spread is centred on the mean of the columns: left edges 97 and 98 average 97.5, giving
    // 92.5 and 102.5. Each dot keeps its own height, 47 and 46.
    QTest::newRow("next day, a pixel on") << QVector<QPointF>{{100, 50}, {101, 49}}
                                          << QVector<QRectF>{QRectF(92.5, 47, 9, 9), QRectF(102.5, 46, 9, 9)};
    // The distant second point keeps its place, and the rectangles come back in the order of the
    // points, not grouped by cluster.
    QTest::newRow("three, one apart")
        << QVector<QPointF>{{100, 50}, {300, 80}, {100, 50}, {100, 50}}
        << QVector<QRectF>{alone.translated(-10, 0), QRectF(297, 77, 9, 9), alone, alone.translated(10, 0)};
}

void TestAgeGrid::dotsOnOnePointSideBySide()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(QVector<QRectF>, rects);
    const QVector<QRectF> actual = Milestones::dotRects(points);
    QCOMPARE(actual, rects);
    // No two dots overlap.
    for (int i = 0; i < actual.size(); ++i)
        for (int j = i + 1; j < actual.size(); ++j)
            QVERIFY(!actual[i].intersects(actual[j]));
}

void TestAgeGrid::legend()
{
    const QVector<Milestones::LegendItem> &items = Milestones::legend();
    QList<int> dots, wordsX;
    QList<unsigned> colors;
    QStringList words;
    for (const Milestones::LegendItem &it : items) {
        dots.append(it.dotX);
        wordsX.append(it.wordX);
        colors.append(it.color);
        words.append(QString::fromUtf8(it.word));
    }
    // Positions in pixels along the legend; each word starts 14 to 21 pixels to the right of its
    // dot.
    QCOMPARE(dots, (QList<int>{22, 106, 196, 291, 385, 480, 576}));
    QCOMPARE(wordsX, (QList<int>{37, 120, 212, 310, 405, 501, 595}));
    QCOMPARE(colors, (QList<unsigned>{0x0000ff, 0x808000, 0xffff00, 0x800080, 0x008000, 0x00ffff, 0xff0000}));
    QCOMPARE(words, QStringList({"满月", "双满月", "百天", "半岁", "周岁", "两周岁", "当前值"}));

    // Each dot on the chart has the colour its word has in the legend.
    for (const Milestone &m : Milestones::inDrawingOrder(at(2020, 1, 1), 10)) {
        // Looked up by word because the two orders differ: "周岁" is first in drawing order but
        // fifth in the legend. A word missing from the legend gives -1, so the check has to come
        // before the index is used.
        const int i = words.indexOf(QString::fromUtf8(m.word));
        QVERIFY2(i >= 0, m.word);
        QCOMPARE(colors[i], m.color);
    }
}

// Runs with a QCoreApplication only, so no display is needed: points and rectangles come from
// QtCore, and text widths are supplied by the test.
QTEST_GUILESS_MAIN(TestAgeGrid)
#include "tst_agegrid.moc"
