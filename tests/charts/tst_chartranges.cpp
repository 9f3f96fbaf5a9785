// Day numbers since birth, the day ranges of the age tree and of the custom
// range, and the hint for a range that starts or ends without data.
#include "charts/chartdays.h"
#include "charts/dayranges.h"
#include "charts/rangehint.h"

#include <QTimeZone>
#include <QtTest>

namespace {

// Checks the day arithmetic behind the charts through plain function calls, without a database or
// a window: dates go in, and day numbers, SQL pieces with their bind values, axis modes and hint
// texts come out. The tests are mostly table-driven: a slot ending in _data fills rows, and Qt
// Test runs the slot of the same name once for each row. The range tests build on the rules the
// earlier tests pin down, namely how days since birth are counted and where a month or year after
// the birthday falls. Small helpers turn modes, local times and hint constants into values that a
// row can hold and a failure can print.
QString modeName(const std::optional<AxisMode> &mode)
{
    // No row expects this text, so a range that leaves the mode unset fails with a readable name.
    if (!mode)
        return QStringLiteral("unchanged");
    switch (*mode) {
    case AxisMode::TwoYears:
        return QStringLiteral("TwoYears");
    case AxisMode::FiveYears:
        return QStringLiteral("FiveYears");
    case AxisMode::OneYear:
        return QStringLiteral("OneYear");
    case AxisMode::Days:
        return QStringLiteral("Days");
    case AxisMode::CustomMonths:
        return QStringLiteral("CustomMonths");
    case AxisMode::CustomYears:
        return QStringLiteral("CustomYears");
    }
    // The switch has no default label, so a compiler that warns about unhandled enumerators can
    // point here when AxisMode grows. No row expects "?", so such a mode fails its comparison.
    return QStringLiteral("?");
}

// Gives a time in the local zone of the machine, at midnight unless told otherwise. A range may
// therefore cross a clock change, and the expected day numbers then hold only if days are counted
// by wall clock.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// A null pointer becomes a null QString, which Qt compares as equal to an empty one, the value
// that stands for "no hint" in the rows.
QString hintText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// There are no fields and no init slot, so no row depends on what another left behind.
class TestChartRanges : public QObject
{
    Q_OBJECT
private slots:
    void sinceBirth_data();
    void sinceBirth();
    void sinceBirthCountsWallClockDaysOverDaylightSaving();
    void monthsAndYearsAfter_data();
    void monthsAndYearsAfter();

    void treeNodes_data();
    void treeNodes();
    void custom_data();
    void custom();

    void hint_data();
    void hint();
    void panel();
};

void TestChartRanges::sinceBirth_data()
{
    QTest::addColumn<QDateTime>("birthday");
    QTest::addColumn<QDateTime>("t");
    QTest::addColumn<int>("days");

    // Born at 10:30 rather than midnight, so that the time of day decides whether a day is
    // complete.
    const QDateTime born = at(2020, 3, 10, 10, 30);
    QTest::newRow("same moment") << born << born << 0;
    QTest::newRow("a minute short of a day") << born << at(2020, 3, 11, 10, 29) << 0;
    QTest::newRow("a day to the minute") << born << at(2020, 3, 11, 10, 30) << 1;
    // The date has changed but only 13.5 hours have passed, so the result is 0; subtracting the
    // dates alone would give 1.
    QTest::newRow("midnight after a morning birth") << born << at(2020, 3, 11) << 0;
    // From 10:31 on the 9th to 10:30 on the 10th is 23 h 59 min: incomplete days are dropped
    // before birth as well, not rounded up to 1.
    QTest::newRow("before birth, a minute short of a day") << born << at(2020, 3, 9, 10, 31) << 0;
    // The count is a distance without a sign: 1, not -1. The custom range rows with an end before
    // the birthday rest on this.
    QTest::newRow("a day before birth") << born << at(2020, 3, 9, 10, 30) << 1;
    QTest::newRow("leap year") << at(2020, 1, 1) << at(2021, 1, 1) << 366;
    QTest::newRow("leap year before birth") << at(2021, 1, 1) << at(2020, 1, 1) << 366;
    // An invalid birthday counts as 0 days.
    QTest::newRow("no birthday") << QDateTime() << at(2020, 1, 1) << 0;
}

void TestChartRanges::sinceBirth()
{
    QFETCH(QDateTime, birthday);
    QFETCH(QDateTime, t);
    QFETCH(int, days);
    QCOMPARE(ChartDays::sinceBirth(birthday, t), days);
}

void TestChartRanges::sinceBirthCountsWallClockDaysOverDaylightSaving()
{
    // Clocks went forward on 28 March 2021: noon to noon is 23 hours.
    const QTimeZone berlin("Europe/Berlin");
    // Without this zone the 23-hour day cannot be set up, so the test is skipped rather than
    // failed.
    if (!berlin.isValid())
        QSKIP("no time zone data");
    const QDateTime born(QDate(2021, 3, 27), QTime(12, 0), berlin);
    const QDateTime next(QDate(2021, 3, 28), QTime(12, 0), berlin);
    // Proves the setup first: 82800 seconds divided by 86400 would give 0 whole days, so the 1
    // expected next can only come from wall clock times.
    QCOMPARE(born.secsTo(next), 23 * 3600);
    QCOMPARE(ChartDays::sinceBirth(born, next), 1);
}

void TestChartRanges::monthsAndYearsAfter_data()
{
    QTest::addColumn<QDateTime>("birthday");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDateTime>("expected");

    // February has no 31st, so the result falls back to the last day of the month; the time of
    // day, 10:30, is kept.
    QTest::newRow("31 Jan 2023 + 1 month") << at(2023, 1, 31, 10, 30) << 1 << at(2023, 2, 28, 10, 30);
    QTest::newRow("31 Jan 2024 + 1 month") << at(2024, 1, 31, 10, 30) << 1 << at(2024, 2, 29, 10, 30);
    // From the birthday, not from the shortened month before.
    QTest::newRow("31 Jan 2024 + 2 months") << at(2024, 1, 31) << 2 << at(2024, 3, 31);
    QTest::newRow("31 Mar + 1 month") << at(2023, 3, 31) << 1 << at(2023, 4, 30);
    QTest::newRow("over new year") << at(2023, 11, 15) << 3 << at(2024, 2, 15);
    QTest::newRow("29 Feb + 1 year") << at(2020, 2, 29, 8, 0) << 12 << at(2021, 2, 28, 8, 0);
    QTest::newRow("29 Feb + 4 years") << at(2020, 2, 29) << 48 << at(2024, 2, 29);
}

void TestChartRanges::monthsAndYearsAfter()
{
    QFETCH(QDateTime, birthday);
    QFETCH(int, months);
    QFETCH(QDateTime, expected);
    QCOMPARE(ChartDays::monthsAfter(birthday, months), expected);
    // Rows of whole years (12 and 48 months) must also give the same moment through yearsAfter: 29
    // Feb 2020 plus one year is 28 Feb 2021 either way.
    if (months % 12 == 0)
        QCOMPARE(ChartDays::yearsAfter(birthday, months / 12), expected);
}

void TestChartRanges::treeNodes_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("n");
    QTest::addColumn<QDateTime>("birthday");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("measured");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("hinted");
    // first and last are compared only where hinted is true; the zeros in the unhinted rows are
    // fillers.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    // Month nodes bind their days by name, while year nodes write the numbers into the SQL and
    // leave the parameters empty. The measured piece begins with "and" because it can only follow
    // a condition already in its query.
    const QString between = QStringLiteral(" where a.day between :beginday and :endday");
    const QString andBetween = QStringLiteral(" and a.day between :beginday and :endday");
    auto days = [](int a, int z) { return QVariantMap{{"beginday", a}, {"endday", z}}; };

    // To the lying table's last day: day 731 is the standing table's.
    QTest::newRow("two-year cut") << "cut" << 0 << at(2020, 2, 29) << " where a.day<=730"
                                  << " and a.day<=730" << QVariantMap() << "TwoYears" << false << 0 << 0;
    QTest::newRow("root") << "root" << 0 << at(2020, 2, 29) << ""
                          << "" << QVariantMap() << "FiveYears" << false << 0 << 0;
    // The first birthday falls back to 28 Feb 2021, 365 days after 29 Feb 2020. Year 1 has only an
    // upper bound; the later years use "between".
    QTest::newRow("year 1, born 29 Feb")
        << "year" << 1 << at(2020, 2, 29) << " where a.day<=365"
        << " and a.day<=365" << QVariantMap() << "OneYear" << true << 0 << 365;
    // 15 June 2023 to 15 June 2024 takes in 29 Feb 2024, hence 366.
    QTest::newRow("year 1 over 29 Feb")
        << "year" << 1 << at(2023, 6, 15, 10, 30) << " where a.day<=366"
        << " and a.day<=366" << QVariantMap() << "OneYear" << true << 0 << 366;
    // Begins on the day year 1 ends, so day 365 belongs to both nodes.
    QTest::newRow("year 2, born 29 Feb")
        << "year" << 2 << at(2020, 2, 29) << " where a.day between 365 and 730"
        << " and a.day between 365 and 730" << QVariantMap() << "OneYear" << true << 365 << 730;
    // 2020 to 2023 make 366 + 3 * 365 = 1461 days, and leap year 2024 adds 366, giving 1827. The
    // numbers must go into the SQL without a group separator.
    QTest::newRow("year 5, four digits")
        << "year" << 5 << at(2020, 1, 1) << " where a.day between 1461 and 1827"
        << " and a.day between 1461 and 1827" << QVariantMap() << "OneYear" << true << 1461 << 1827;
    // Month n runs from n - 1 to n months after birth: 15 May 2024 is day 366 and 15 June 2024 is
    // day 397.
    QTest::newRow("month 13") << "month" << 13 << at(2023, 5, 15) << between << andBetween << days(366, 397)
                              << "Days" << true << 366 << 397;
    QTest::newRow("month 1, born 31 Jan 2023") << "month" << 1 << at(2023, 1, 31) << between << andBetween
                                               << days(0, 28) << "Days" << true << 0 << 28;
    QTest::newRow("month 1, born 31 Jan 2024") << "month" << 1 << at(2024, 1, 31) << between << andBetween
                                               << days(0, 29) << "Days" << true << 0 << 29;
    // Both ends count from the birthday: 29 Feb is day 29 and 31 Mar is day 60. Going on from 29
    // Feb would end on 29 Mar, day 58.
    QTest::newRow("month 2, born 31 Jan 2024") << "month" << 2 << at(2024, 1, 31) << between << andBetween
                                               << days(29, 60) << "Days" << true << 29 << 60;
}

void TestChartRanges::treeNodes()
{
    QFETCH(QString, node);
    QFETCH(int, n);
    QFETCH(QDateTime, birthday);
    QFETCH(QString, reference);
    QFETCH(QString, measured);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, mode);
    QFETCH(bool, hinted);
    QFETCH(int, first);
    QFETCH(int, last);

    DayRange r;
    // The cut and the root take neither birthday nor n, so those columns have no effect in their
    // rows.
    if (node == "cut")
        r = DayRanges::twoYearCut();
    else if (node == "root")
        r = DayRanges::fiveYears();
    else if (node == "year")
        r = DayRanges::year(birthday, n);
    else
        r = DayRanges::month(birthday, n);

    QCOMPARE(r.referencePiece, reference);
    QCOMPARE(r.measuredPiece, measured);
    QCOMPARE(r.parameters, parameters);
    QCOMPARE(modeName(r.mode), mode);
    QCOMPARE(r.hint, hinted);
    if (hinted) {
        QCOMPARE(r.first, first);
        QCOMPARE(r.last, last);
    }
}

void TestChartRanges::custom_data()
{
    QTest::addColumn<QDateTime>("birthday");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("mode");

    const QDateTime born = at(2020, 1, 1);
    // Starting on day 10 keeps the span apart from the last day: a span of 100 ends on day 110 and
    // is still "Days". Months begin at a span of 101 and years at 732.
    const QDate start = born.date().addDays(10);
    QTest::newRow("span 100") << born << start << start.addDays(100) << true << 10 << 110 << "Days";
    QTest::newRow("span 101") << born << start << start.addDays(101) << true << 10 << 111 << "CustomMonths";
    QTest::newRow("span 731") << born << start << start.addDays(731) << true << 10 << 741 << "CustomMonths";
    QTest::newRow("span 732") << born << start << start.addDays(732) << true << 10 << 742 << "CustomYears";
    // Accepted with the bounds in the order given, not swapped: 1 March is day 60 (31 + 29) and 1
    // February is day 31.
    QTest::newRow("end before start")
        << born << QDate(2020, 3, 1) << QDate(2020, 2, 1) << true << 60 << 31 << "Days";
    QTest::newRow("start on the birthday")
        << born << born.date() << QDate(2020, 2, 1) << true << 0 << 31 << "Days";
    // The start date is compared as a date: its midnight lies before the 10:30 birth, yet it is
    // accepted as day 0.
    QTest::newRow("start on a 10:30 birthday")
        << at(2020, 1, 1, 10, 30) << QDate(2020, 1, 1) << QDate(2020, 1, 1) << true << 0 << 0 << "Days";
    // Refused, so the numbers and the empty mode are fillers that custom() does not compare.
    QTest::newRow("start a day before the birthday")
        << born << QDate(2019, 12, 31) << QDate(2020, 2, 1) << false << 0 << 0 << "";
    // An end before the birthday counts its distance from it.
    QTest::newRow("end 5 days before the birthday")
        << born << born.date() << born.date().addDays(-5) << true << 0 << 5 << "Days";
    // Day 200 and not -200, which makes the span 200 and so selects months.
    QTest::newRow("end 200 days before the birthday")
        << born << born.date() << born.date().addDays(-200) << true << 0 << 200 << "CustomMonths";
}

void TestChartRanges::custom()
{
    QFETCH(QDateTime, birthday);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(bool, accepted);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, mode);

    const std::optional<DayRange> r = DayRanges::custom(birthday, start, end);
    QCOMPARE(r.has_value(), accepted);
    if (!accepted) {
        // A refusal returns only an empty optional, so the message is checked on its constant. The
        // test must then return, since reading an empty optional is undefined.
        QCOMPARE(QString::fromUtf8(DayRanges::kStartBeforeBirthday),
                 QStringLiteral("[起始日期]不能小于生日，请输入有效日期！"));
        return;
    }
    QCOMPARE(r->referencePiece, QStringLiteral(" where a.day between :begindate and :enddate"));
    QCOMPARE(r->measuredPiece, QStringLiteral(" and a.day between :begindate and :enddate"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The keys must match the placeholders in the pieces above, which differ from the
    // tree's beginday and endday.
    QCOMPARE(r->parameters, (QVariantMap{{"begindate", first}, {"enddate", last}}));
    QCOMPARE(r->first, first);
    QCOMPARE(r->last, last);
    QCOMPARE(modeName(r->mode), mode);
    QVERIFY(r->hint);
}

void TestChartRanges::hint_data()
{
    QTest::addColumn<RangeHint::Visits>("visits");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("expected");

    // Each pair is a day and the length measured on it, so the data run from day 10 to day 90.
    const RangeHint::Visits three{{10, 50.0}, {40, 55.0}, {90, 60.0}};
    // Days 30 and 60 lie inside the data but neither has a visit. In the next row the visit on day
    // 40 settles the start and leaves only the end hint.
    QTest::newRow("30-60: both ends") << three << 30 << 60 << hintText(RangeHint::kBothEnds);
    QTest::newRow("40-60: end") << three << 40 << 60 << hintText(RangeHint::kEnd);
    QTest::newRow("30-90: start") << three << 30 << 90 << hintText(RangeHint::kStart);
    QTest::newRow("90-120: start at end of data")
        << three << 90 << 120 << hintText(RangeHint::kStartAtEndOfData);
    // Day 5 lies before the first length, so the start gets no hint; day 60 is still a gap before
    // day 90.
    QTest::newRow("5-60: starts before the first length") << three << 5 << 60 << hintText(RangeHint::kEnd);
    QTest::newRow("0-731: all inside") << three << 0 << 731 << QString();
    QTest::newRow("10-90: exactly the data") << three << 10 << 90 << QString();
    QTest::newRow("10-40: lengths on both ends") << three << 10 << 40 << QString();

    QTest::newRow("no visits, from day 0") << RangeHint::Visits() << 0 << 30 << QString();
    QTest::newRow("no visits, five years") << RangeHint::Visits() << 0 << 1827 << QString();
    // Without visits, a start after day 0 is hinted, while a range from day 0 stays silent
    // whatever its end.
    QTest::newRow("no visits, month 2") << RangeHint::Visits() << 31 << 59 << hintText(RangeHint::kStart);

    // A visit of length 0 (weight only) is a visit, but not data.
    const RangeHint::Visits weightOnStart{{10, 50.0}, {30, 0.0}, {90, 60.0}};
    QTest::newRow("weight only on the first day, 30-90")
        << weightOnStart << 30 << 90 << hintText(RangeHint::kStart);
    QTest::newRow("length on the first day, 30-90")
        << RangeHint::Visits{{10, 50.0}, {30, 52.0}, {90, 60.0}} << 30 << 90 << QString();
    // Day 30 has a visit without a length and day 60 has none: the end hint is expected, not the
    // one for both ends.
    QTest::newRow("weight only on the first day, 30-60")
        << weightOnStart << 30 << 60 << hintText(RangeHint::kEnd);
    QTest::newRow("weight only on the last day, 30-60")
        << RangeHint::Visits{{10, 50.0}, {40, 55.0}, {60, 0.0}, {90, 60.0}} << 30 << 60
        << hintText(RangeHint::kStart);
    // Both ends, start and end all hold: the end hint is checked last.
    QTest::newRow("weight only on both ends, 30-60")
        << RangeHint::Visits{{10, 50.0}, {30, 0.0}, {60, 0.0}, {90, 60.0}} << 30 << 60
        << hintText(RangeHint::kEnd);
    // The data end with the last length, on day 90, not with the weight on day 95. Day 92 is
    // therefore past the data and gets no hint.
    QTest::newRow("weight only after the last length")
        << RangeHint::Visits{{10, 50.0}, {40, 55.0}, {90, 60.0}, {95, 0.0}} << 40 << 92 << QString();
    // Likewise at the front: the weight on day 5 does not move the first length from day 10, so
    // day 8 counts as before the data.
    QTest::newRow("weight only before the first length")
        << RangeHint::Visits{{5, 0.0}, {10, 50.0}, {40, 55.0}, {90, 60.0}} << 8 << 90 << QString();
}

void TestChartRanges::hint()
{
    QFETCH(RangeHint::Visits, visits);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, expected);
    QCOMPARE(RangeHint::hintFor(first, last, visits), expected);
}

void TestChartRanges::panel()
{
    const QString start = QString::fromUtf8(RangeHint::kStart);
    // The panel puts two blanks before the hint and leaves its text unchanged.
    QCOMPARE(RangeHint::panelText(start), QStringLiteral("  ") + start);
    QCOMPARE(RangeHint::panelTop(true), 176);
    QCOMPARE(RangeHint::panelTop(false), 126);
}

// Runs on a QCoreApplication, so no display is needed; a test that created widgets here would need
// QTEST_MAIN.
QTEST_GUILESS_MAIN(TestChartRanges)
#include "tst_chartranges.moc"
