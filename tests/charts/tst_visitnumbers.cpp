// A stored visit says the same numbers wherever it is shown: the assessment
// window as it loads the visit, the chart window's tool tips, the report's
// values and the register's list of visits.
#include "assessment/assessmentlogic.h"
#include "assessment/referencelines.h"
#include "charts/chartwindowlogic.h"
#include "core/clock.h"
#include "core/numfmt.h"
#include "records/visithistory.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QtTest>

namespace {
// Puts one baby and one visit into a new test database, loads that visit into the assessment
// window's logic, and holds its results against what the other places say. The chart logic gets
// the window's own snapshot and is asked for the tool tip at the visit's point, while the list of
// visits reads the database itself. store() must run before windowAt(), since the window is given
// only a code and a date to find them by. Objects built on the database have to go before the
// database does.
const QDate kToday(2025, 6, 1);
// Visits are dated by counting days from this birthday. Today is day 1247 of that count, so even
// the latest visit used here, day 731, lies in the past.
const QDate kBorn(2022, 1, 1);
const char *const kCode = "A01";

// Goes straight to the chart logic and repeats what store() inserts: the code, small name and
// birthday agree with the row, and each test passes the same sex to both.
CurrentBabyRecord baby(const QString &sex)
{
    CurrentBabyRecord b;
    b.code = QLatin1String(kCode);
    b.smallName = QStringLiteral("乐乐");
    b.sex = sex;
    b.birthday = kBorn.startOfDay();
    return b;
}
} // namespace

class TestVisitNumbers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tipSaysWhatTheWindowSays_data();
    void tipSaysWhatTheWindowSays();
    void bmiShownAlike_data();
    void bmiShownAlike();

private:
    // The baby and one stored visit of it.
    void store(const QString &sex, int day, double length, double weight, const QVariant &position,
               const QVariant &storedBmi);
    // The assessment window's logic, loaded at the visit's day.
    std::unique_ptr<AssessmentLogic> windowAt(int day);
    // Declared before the two members that follow, so it would be destroyed after them: m_lines is
    // built on this database's connection.
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<ReferenceLines> m_lines;
    std::unique_ptr<FakeMessages> m_msg;
};

// QtTest calls this before each data row, so every row has a TestDb of its own and the one code
// can be inserted again.
void TestVisitNumbers::init()
{
    Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_lines = std::make_unique<ReferenceLines>(m_db->connection());
    m_msg = std::make_unique<FakeMessages>();
}

void TestVisitNumbers::cleanup()
{
    // The reverse of the order in init(): the reference lines go while the connection they were
    // given is still there.
    m_msg.reset();
    m_lines.reset();
    m_db.reset();
    // An invalid date-time takes the place of the fixed one, so the pinned day does not outlast
    // the row.
    Clock::setFixed(QDateTime());
}

void TestVisitNumbers::store(const QString &sex, int day, double length, double weight,
                             const QVariant &position, const QVariant &storedBmi)
{
    QVERIFY(
        m_db->exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) "
                                  "values (:c,'王乐乐','乐乐',:b,:s,'否')"),
                   {{QStringLiteral("c"), QLatin1String(kCode)},
                    {QStringLiteral("b"), kBorn},
                    {QStringLiteral("s"), sex}}));
    // Bday and VistDate both come from the one day number, so the age and the date cannot
    // disagree. The BMI is stored as given, not worked out here, which lets a row hold a rounded
    // one or none at all.
    QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI,Position) "
                                      "values (:c,:d,:v,:l,:w,:bmi,:p)"),
                       {{QStringLiteral("c"), QLatin1String(kCode)},
                        {QStringLiteral("d"), day},
                        {QStringLiteral("v"), kBorn.addDays(day)},
                        {QStringLiteral("l"), length},
                        {QStringLiteral("w"), weight},
                        {QStringLiteral("bmi"), storedBmi},
                        {QStringLiteral("p"), position}}));
}

std::unique_ptr<AssessmentLogic> TestVisitNumbers::windowAt(int day)
{
    // The logic is handed the reference lines and the database of the running row. Both tests keep
    // it in a local variable, so it is gone before cleanup() resets those.
    auto logic = std::make_unique<AssessmentLogic>(m_db->connection(), *m_lines, m_db->session());
    logic->open();
    // The steps build on each other: the window is opened and activated, then the baby is chosen,
    // and only then does a visit date mean anything. What a step says is gathered in m_msg, where
    // the caller can look for it.
    m_msg->run([&](Outcome &said) { logic->activated(said); });
    m_msg->run([&](Outcome &said) { logic->chooseBaby(said, QLatin1String(kCode)); });
    m_msg->run([&](Outcome &said) { logic->visitDateChanged(said, kBorn.addDays(day)); });
    return logic;
}

void TestVisitNumbers::tipSaysWhatTheWindowSays_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QVariant>("position");
    QTest::addColumn<QString>("lengthZ"); // as WHO gives it, where known; empty: the window's
    QTest::addColumn<QString>("lengthPercentile");
    const QVariant lying(QStringLiteral("卧位")), standing(QStringLiteral("立位")), none;
    // Standing before 731 days: compared as 64.7 cm lying (uncorrected, −0.80 and 21.3).
    QTest::newRow("girl, day 184, standing") << "女" << 184 << 64.0 << 7.0 << standing << "−0.49"
                                             << "31.3";
    // The next four rows keep length and weight the same and change only the day and the position,
    // to cover both sides of the 731-day limit. Without figures of their own they ask just that
    // tip and window agree.
    QTest::newRow("girl, day 730, lying") << "女" << 730 << 84.0 << 11.0 << lying << ""
                                          << "";
    QTest::newRow("girl, day 730, standing") << "女" << 730 << 84.0 << 11.0 << standing << ""
                                             << "";
    QTest::newRow("girl, day 731, lying") << "女" << 731 << 84.0 << 11.0 << lying << ""
                                          << "";
    QTest::newRow("girl, day 731, standing") << "女" << 731 << 84.0 << 11.0 << standing << ""
                                             << "";
    QTest::newRow("boy, day 730, standing") << "男" << 730 << 86.2 << 12.4 << standing << ""
                                            << "";
    QTest::newRow("boy, day 731, lying") << "男" << 731 << 86.2 << 12.4 << lying << ""
                                         << "";
    // No position is stored here, so window and tip must come to the same reading without one.
    QTest::newRow("boy, day 731, not recorded") << "男" << 731 << 86.2 << 12.4 << none << ""
                                                << "";
}

void TestVisitNumbers::tipSaysWhatTheWindowSays()
{
    QFETCH(QString, sex);
    QFETCH(int, day);
    QFETCH(double, length);
    QFETCH(double, weight);
    QFETCH(QVariant, position);
    QFETCH(QString, lengthZ);
    QFETCH(QString, lengthPercentile);
    const double bmi = weight / ((length / 100) * (length / 100));
    // The stored BMI has three decimals, the computed one has more: 11.0 kg at 84.0 cm gives
    // 15.5895…, stored as 15.590.
    store(sex, day, length, weight, position, NumFmt::fixed(bmi, 3).toDouble());
    auto window = windowAt(day);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    const AssessmentLogic::Results &r = window->results();
    QVERIFY(r.visible);
    if (!lengthZ.isEmpty()) {
        QCOMPARE(r.length.z, lengthZ);
        QCOMPARE(r.length.percentile, lengthPercentile);
    }

    // The chart of each kind, and the overall view's three charts, on the
    // visit's point: the value, then the window's word, z-score and percentile.
    const struct
    {
        CurveKind kind;
        ChartId chart;
        // The BMI goes to pointTip() unrounded, while the text expected for it carries the
        // window's rounded figure.
        double value;
        QString shown;
        // A reference into the window's results, so the window has to outlive this table.
        const AssessmentLogic::MeasureResult &result;
    } points[] = {
        {CurveKind::Length, ChartId::Main, length, "身长 " + NumFmt::general(length) + " cm", r.length},
        {CurveKind::Weight, ChartId::Main, weight, "体重 " + NumFmt::general(weight) + " kg", r.weight},
        {CurveKind::Bmi, ChartId::Main, bmi, "BMI " + r.bmi + " kg/㎡", r.bmiForAge},
        {CurveKind::Overall, ChartId::Length, length, "身长 " + NumFmt::general(length) + " cm", r.length},
        {CurveKind::Overall, ChartId::Bmi, bmi, "BMI " + r.bmi + " kg/㎡", r.bmiForAge},
    };
    ChartWindowLogic chart(m_db->connection(), baby(sex), window->chartSnapshot());
    chart.windowOpened();
    for (const auto &p : points) {
        Outcome out;
        chart.showCurveKind(out, p.kind, false);
        QVERIFY2(out.texts().isEmpty(), qPrintable(out.texts().join(QLatin1Char('|'))));
        const QString tip = chart.pointTip(p.chart, day, p.value);
        // Guards the comparison below: if both sides had no z-score, two empty texts would agree
        // and prove nothing.
        QVERIFY(!p.result.z.isEmpty());
        // All four texts go in with one call, so a percent sign inside one is not taken for a
        // place marker. The first row's length gives "身长 64 cm", the word, then "Z值 −0.49  百分位
        // 31.3".
        const QString expected = QStringLiteral("%1  %2\nZ值 %3  百分位 %4")
                                     .arg(p.shown, p.result.word, p.result.z, p.result.percentile);
        // Only the end of the tip is compared, as other lines come first. The line break in front
        // makes the match begin at the start of a line.
        QVERIFY2(tip.endsWith(QLatin1Char('\n') + expected),
                 qPrintable(QStringLiteral("%1 tip:\n%2\nwindow:\n%3").arg(int(p.chart)).arg(tip, expected)));
    }
}

void TestVisitNumbers::bmiShownAlike_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QVariant>("storedBmi"); // as a save writes it, "##0.000"
    QTest::addColumn<QString>("shown");
    // 5.2 / 0.57² = 16.00492…: stored 16.005, which rounded again gives 16.01.
    QTest::newRow("16.005 below the half") << 57.0 << 5.2 << QVariant(16.005) << "16.00";
    // The same stored 16.005 as in the row above, yet 16.01 is right here. The stored figure alone
    // cannot tell the two apart; length and weight must decide.
    QTest::newRow("16.005 above the half") << 58.3 << 5.44 << QVariant(16.005) << "16.01"; // 16.00523…
    QTest::newRow("15.995 below the half") << 61.4 << 6.03 << QVariant(15.995) << "15.99"; // 15.99486…
    QTest::newRow("12.345 below the half") << 55.7 << 3.83 << QVariant(12.345) << "12.34"; // 12.34492…
    // 4.05 / 0.45² falls a hair below 20 in binary. Cutting off digits would show 19.99, rounding
    // shows 20.00.
    QTest::newRow("20.0 from 19.999999999999996") << 45.0 << 4.05 << QVariant(20.0) << "20.00";
    QTest::newRow("20.0 exactly") << 50.0 << 5.0 << QVariant(20.0) << "20.00";
    QTest::newRow("none stored") << 57.0 << 5.2 << QVariant() << "16.00";
}

void TestVisitNumbers::bmiShownAlike()
{
    QFETCH(double, length);
    QFETCH(double, weight);
    QFETCH(QVariant, storedBmi);
    QFETCH(QString, shown);
    const int day = 100;
    store(QStringLiteral("女"), day, length, weight, QVariant(), storedBmi);
    // Each text starts with its place, so a failed comparison names the place that differs.
    QStringList places;
    auto window = windowAt(day);
    places << QStringLiteral("window ") + window->results().bmi;
    places << QStringLiteral("report ") + window->chartSnapshot().bmi;
    ChartWindowLogic chart(m_db->connection(), baby(QStringLiteral("女")), window->chartSnapshot());
    chart.windowOpened();
    const double exact = weight / ((length / 100) * (length / 100));
    for (CurveKind kind : {CurveKind::Bmi, CurveKind::Overall}) {
        Outcome out;
        chart.showCurveKind(out, kind, false);
        // The BMI curve is the main chart when shown alone, but has a chart of its own in the
        // overall view.
        const QString tip = chart.pointTip(kind == CurveKind::Bmi ? ChartId::Main : ChartId::Bmi, day, exact);
        // The third line of the tip holds the value. Of "BMI 16.00 kg/㎡" the second word is taken,
        // which leaves the bare number.
        const QString line = tip.section(QLatin1Char('\n'), 2, 2);
        places << QStringLiteral("tool tip ") + line.section(QLatin1Char(' '), 1, 1);
    }
    VisitHistoryModel history(m_db->connection());
    QString error;
    QVERIFY2(history.load(QLatin1String(kCode), &error), qPrintable(error));
    QCOMPARE(history.rowCount(), 1);
    // data() without a role asks for the display text, so this is what the list shows, not the
    // stored number.
    places << QStringLiteral("register ") + history.index(0, VisitHistoryModel::Bmi).data().toString();
    // Must follow the order in which the places were added above, with the tool tip twice, once
    // for each curve kind.
    const QStringList expected{QStringLiteral("window ") + shown, QStringLiteral("report ") + shown,
                               QStringLiteral("tool tip ") + shown, QStringLiteral("tool tip ") + shown,
                               QStringLiteral("register ") + shown};
    QCOMPARE(places, expected);
}

QTEST_GUILESS_MAIN(TestVisitNumbers)
#include "tst_visitnumbers.moc"
