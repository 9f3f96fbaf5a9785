// Age in days, the age text and the year difference.
#include "assessment/age.h"

#include <QtTest>

// Checks AgeDays, YearDifference and AgeText against results written out as literals. Qt Test runs
// ages() once for each row of ages_data(), and QFETCH reads the values by column name, so a
// column's name and type have to agree in both. A second table varies the length of February in
// the visit's year, and the last test covers a birthday that is not set. The tests share no state
// and can run in any order.
class TestAge : public QObject
{
    Q_OBJECT
private slots:
    void ages_data();
    void ages();
    void marchBorrowsFebruaryOfTheVisitYear_data();
    void marchBorrowsFebruaryOfTheVisitYear();
    void noBirthdayGivesNoText();
};

void TestAge::ages_data()
{
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<QDate>("visit");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("years");
    QTest::addColumn<QString>("text");

    auto row = [](const char *name, QDate b, QDate v, int days, int years, const char *text) {
        QTest::newRow(name) << b << v << days << years << QString::fromUtf8(text);
    };
    row("years, months, days", {2020, 1, 15}, {2021, 3, 20}, 430, 1, "1年2月5天  (共430天)");
    // One month runs from 20 January to 20 February; nine days are left of a February with 29, and
    // five of March make 14.
    row("borrow 29 days of Feb 2020", {2020, 1, 20}, {2020, 3, 5}, 45, 0, "1月14天  (共45天)");
    // The years column is the difference of the calendar years, 2021 - 2020 = 1, while the text
    // counts completed parts and stays at 11 months.
    row("borrow does not make a year", {2020, 5, 20}, {2021, 5, 10}, 355, 1, "11月20天  (共355天)");
    row("days only", {2021, 5, 1}, {2021, 5, 10}, 9, 0, "9天");
    row("on the birthday", {2020, 6, 15}, {2020, 6, 15}, 0, 0, "0天");
    row("new year's eve", {2019, 12, 31}, {2020, 1, 1}, 1, 1, "1天");
    row("January borrows December's 31", {2020, 11, 20}, {2021, 1, 5}, 46, 1, "1月16天  (共46天)");
    row("January borrow down to days", {2020, 12, 20}, {2021, 1, 5}, 16, 1, "16天");
    // February 2021 has no 29th, so the year is complete on the 28th and 1 March adds one day.
    row("whole year", {2020, 2, 29}, {2021, 3, 1}, 366, 1, "1年0月1天  (共366天)");
    row("month boundary same day", {2021, 4, 30}, {2021, 5, 30}, 30, 0, "1月0天  (共30天)");
    row("five years", {2019, 3, 10}, {2024, 3, 10}, 1827, 5, "5年0月0天  (共1827天)");
    // Born on a day the borrowed month lacks: the month ends on that month's
    // last day, so the day figure stays positive.
    row("31st after February", {2021, 1, 31}, {2021, 3, 1}, 29, 0, "1月1天  (共29天)");
    row("31st after 30-day month", {2020, 3, 31}, {2020, 5, 1}, 31, 0, "1月1天  (共31天)");
    row("30th after leap February", {2024, 1, 30}, {2024, 3, 1}, 31, 0, "1月1天  (共31天)");
    row("31st, day figure from 30", {2020, 3, 31}, {2020, 5, 15}, 45, 0, "1月15天  (共45天)");
    row("31st a year on", {2020, 10, 31}, {2021, 12, 1}, 396, 1, "1年1月1天  (共396天)");
    // Before the birthday: a plain statement, no negative parts.
    row("day before birthday", {2021, 5, 10}, {2021, 5, 9}, -1, 0, kAgeBeforeBirth);
    row("year before birthday", {2021, 5, 10}, {2020, 5, 10}, -365, -1, kAgeBeforeBirth);
}

void TestAge::ages()
{
    QFETCH(QDate, birthday);
    QFETCH(QDate, visit);
    QFETCH(int, days);
    QFETCH(int, years);
    QFETCH(QString, text);
    QCOMPARE(AgeDays(birthday, visit), days);
    QCOMPARE(YearDifference(birthday, visit), years);
    QCOMPARE(AgeText(birthday, visit), text);
}

void TestAge::marchBorrowsFebruaryOfTheVisitYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("february");
    QTest::newRow("1900") << 1900 << 28;
    QTest::newRow("2000") << 2000 << 29;
    QTest::newRow("2023") << 2023 << 28;
    QTest::newRow("2024") << 2024 << 29;
    QTest::newRow("2100") << 2100 << 28;
}

void TestAge::marchBorrowsFebruaryOfTheVisitYear()
{
    // Born on 20 January, seen on 5 March: 1 month and 5 - 20 + L days.
    QFETCH(int, year);
    QFETCH(int, february);
    const QDate birthday(year, 1, 20), visit(year, 3, 5);
    // After 20 January come 11 more days, the whole of February and 5 days of March: 11 + 29 + 5 =
    // 45 for 2024.
    const int total = 11 + february + 5;
    QCOMPARE(AgeDays(birthday, visit), total);
    // 5 - 20 + L is L - 15: 13 days for a February of 28, 14 for one of 29.
    QCOMPARE(AgeText(birthday, visit), QStringLiteral("1月%1天  (共%2天)").arg(february - 15).arg(total));
}

void TestAge::noBirthdayGivesNoText()
{
    // A default-constructed QDate is invalid and stands for no birthday. The 0 days are the same
    // as on the day of birth, so only the empty text tells the two apart.
    QCOMPARE(AgeText(QDate(), QDate(2024, 1, 1)), QString());
    QCOMPARE(AgeDays(QDate(), QDate(2024, 1, 1)), 0);
}

QTEST_GUILESS_MAIN(TestAge)
#include "tst_age.moc"
