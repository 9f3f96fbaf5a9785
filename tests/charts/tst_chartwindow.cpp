// The chart window: opening from the assessment window, the age tree and the
// custom range driving both queries, the curve kinds, the milestone dots
// against a real database, and the charts as they are drawn.
#include "app/ui/look.h"
#include "assessment/assessmentwindow.h"
#include "assessment/assessmentwindows.h"
#include "assessment/referencelines.h"
#include "charts/chartdays.h"
#include "charts/chartwindow.h"
#include "charts/chartwindows.h"
#include "charts/growthchart.h"
#include "core/clock.h"
#include "support/fakemessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QValueAxis>
#include <QtTest>

namespace {
const QDate kToday(2024, 6, 1);
// A01: a boy born 13 March 2023 with eight visits up to day 432 (the last one
// with a weight only at day 440); A02: a girl without visits.
const QDate kBorn(2023, 3, 13);
const int kDays[] = {0, 30, 61, 100, 183, 274, 366, 432};
const double kLengths[] = {50.2, 54.6, 58.1, 61.3, 67.8, 72.1, 75.9, 78.5};
const double kWeights[] = {3.4, 4.6, 5.5, 6.3, 8.0, 8.9, 9.6, 10.2};

CurrentBabyRecord boy()
{
    CurrentBabyRecord b;
    b.code = QStringLiteral("A01");
    b.smallName = QStringLiteral("乐乐");
    b.sex = QStringLiteral("男");
    b.birthday = kBorn.startOfDay();
    b.ageDisplay = QStringLiteral("1年2月19天  (共446天)");
    return b;
}

QTreeWidgetItem *node(ChartWindow &w, const QString &caption)
{
    const auto items =
        child<QTreeWidget>(&w, "ageTree")->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// A click into the tree as the operator makes it: press selects, release clicks.
void clickNode(ChartWindow &w, QTreeWidgetItem *item)
{
    QTreeWidget *tree = child<QTreeWidget>(&w, "ageTree");
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// Where a click puts the cursor before the character at index.
QPoint at(const QLineEdit *edit, int index)
{
    const int x =
        edit->fontMetrics().horizontalAdvance(edit->text().left(index)) + edit->textMargins().left() + 3;
    return QPoint(x, edit->height() / 2);
}

double maxX(const QLineSeries *s)
{
    double m = -1;
    for (int i = 0; i < s->count(); ++i)
        m = std::max(m, s->at(i).x());
    return m;
}

// The folder where the tests keep the pictures they draw.
QString picturesFolder()
{
    const QString out =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("chart-pictures"));
    QDir().mkpath(out);
    return out;
}

// How many pixels within radius of centre are of the colour (each channel within 40).
int pixelsOfColour(const QImage &img, const QPointF &centre, double radius, const QColor &colour)
{
    int n = 0;
    for (int y = int(centre.y() - radius); y <= int(centre.y() + radius) + 1; ++y)
        for (int x = int(centre.x() - radius); x <= int(centre.x() + radius) + 1; ++x) {
            if (QLineF(QPointF(x + 0.5, y + 0.5), centre).length() > radius || !img.rect().contains(x, y))
                continue;
            const QColor c = img.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= 40 && std::abs(c.green() - colour.green()) <= 40 &&
                 std::abs(c.blue() - colour.blue()) <= 40;
        }
    return n;
}

double minX(const QLineSeries *s)
{
    double m = 1e9;
    for (int i = 0; i < s->count(); ++i)
        m = std::min(m, s->at(i).x());
    return m;
}
} // namespace

class TestChartWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Look::mapFonts(); } // the program's faces in the pictures
    void init();
    void cleanup();
    void opensFromEachButtonOfTheAssessmentWindow_data();
    void opensFromEachButtonOfTheAssessmentWindow();
    void reportRefusedForADayWithoutAVisit();
    void openingShowsTwoYearsAndNoSelection();
    void opensOnTheViewOfTheLatestVisit_data();
    void opensOnTheViewOfTheLatestVisit();
    void changeOfKindKeepsTheViewChosen();
    void axisTicksOnTheGridLinesAndNoHiddenLabels_data();
    void axisTicksOnTheGridLinesAndNoHiddenLabels();
    void treeNodesSelectTheirRange();
    void viewThenClickOnTheSameNodeBringsItsRangeBack();
    void startBeforeBirthdayChangesNothing();
    void typedEndDateTakenWhole();
    void curveKindsBindTheirCharts();
    void weightForLengthAndHeadFromTheWindowsButtons();
    void sexChoosesTheTables_data();
    void sexChoosesTheTables();
    void milestoneDots();
    void currentValueIsTheAssessedVisit_data();
    void currentValueIsTheAssessedVisit();
    void babyWithoutVisits();
    void pointTipTellsTheVisit();
    void tipWithinAFewPixelsOfAVisit_data();
    void tipWithinAFewPixelsOfAVisit();
    void chartsAsDrawn();
    void everyMilestoneDotShowsItsColour();
    void hintPanelKeepsClearOfPlotAndLegend_data();
    void axesRepaintCleanly_data();
    void axesRepaintCleanly();
    void hintPanelKeepsClearOfPlotAndLegend();
    void buttonsClearOfTheStatusLine_data();
    void buttonsClearOfTheStatusLine();

private:
    std::unique_ptr<ChartWindow> openChart(CurveKind kind, const CurrentBabyRecord &baby = boy(),
                                           const ChartSnapshot &snapshot = ChartSnapshot());
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<FakeMessages> m_msg;
};

void TestChartWindow::init()
{
    Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY(m_db->exec(
        QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) "
                       "values ('A01','王乐乐','乐乐',:b,'男','是'),('A02','李红红','红红',:b,'女','否')"),
        {{QStringLiteral("b"), kBorn}}));
    for (int i = 0; i < 8; ++i)
        QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) "
                                          "values ('A01',:d,:v,:l,:w,:bmi)"),
                           {{QStringLiteral("d"), kDays[i]},
                            {QStringLiteral("v"), kBorn.addDays(kDays[i])},
                            {QStringLiteral("l"), kLengths[i]},
                            {QStringLiteral("w"), kWeights[i]},
                            {QStringLiteral("bmi"), kWeights[i] / (kLengths[i] * kLengths[i] / 10000)}}));
    // A weighing without a length: on no measured curve.
    QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) "
                                      "values ('A01',440,:v,0,10.3,0)"),
                       {{QStringLiteral("v"), kBorn.addDays(440)}}));
    m_msg = std::make_unique<FakeMessages>();
}

void TestChartWindow::cleanup()
{
    m_msg.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
    Assessment::setChartOpener(nullptr);
}

std::unique_ptr<ChartWindow> TestChartWindow::openChart(CurveKind kind, const CurrentBabyRecord &baby,
                                                        const ChartSnapshot &snapshot)
{
    auto w = std::make_unique<ChartWindow>(m_db->connection(), baby, snapshot, *m_msg);
    w->showCurveKind(kind, false);
    w->show();
    return w;
}

void TestChartWindow::opensFromEachButtonOfTheAssessmentWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::newRow("length row") << "lengthCurveButton" << int(CurveKind::Length);
    QTest::newRow("weight row") << "weightCurveButton" << int(CurveKind::Weight);
    QTest::newRow("BMI row") << "bmiCurveButton" << int(CurveKind::Bmi);
    QTest::newRow("overall row") << "overallCurveButton" << int(CurveKind::Overall);
    QTest::newRow("weight-for-length row") << "wflCurveButton" << int(CurveKind::WeightForLength);
    QTest::newRow("head circumference row") << "headCurveButton" << int(CurveKind::Head);
}

void TestChartWindow::opensFromEachButtonOfTheAssessmentWindow()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    Charts::registerWindows(m_db->connection(), m_db->session(), *m_msg);
    ReferenceLines lines(m_db->connection());
    AssessmentWindow assessment(m_db->connection(), lines, m_db->session(), *m_msg);
    assessment.show();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<ChartWindow *>(QApplication::activeModalWidget());
        QVERIFY(w);
        seen = true;
        QCOMPARE(w->windowTitle(), QStringLiteral("测评分析曲线图"));
        QCOMPARE(int(w->logic().kind()), kind);
        // The baby is the one the assessment window stands on.
        QCOMPARE(w->logic().baby().code, QStringLiteral("A01"));
        QVERIFY(child<QLabel>(w, "statusText")->text().contains(QStringLiteral("宝宝：乐乐")));
        const bool overall = kind == int(CurveKind::Overall);
        QCOMPARE(w->chart(ChartId::Main)->isVisible(), !overall);
        QCOMPARE(w->chart(ChartId::Weight)->isVisible(), overall);
        QCOMPARE(child<QPushButton>(w, "exportButton")->isVisible(), !overall);
        QCOMPARE(child<QPushButton>(w, "reportButton")->isVisible(), overall);
        child<QPushButton>(w, "closeButton")->click(); // "关闭"
    });
    child<QPushButton>(&assessment, qPrintable(button))->click();
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget() ||
            !qobject_cast<ChartWindow *>(QApplication::activeModalWidget()));
}

void TestChartWindow::reportRefusedForADayWithoutAVisit()
{
    // The assessment window opens on today, a day without a visit of A01
    // (the boxes hold 50 and 5): the overall view's "报表" says so and makes
    // no page.
    Charts::registerWindows(m_db->connection(), m_db->session(), *m_msg);
    ReferenceLines lines(m_db->connection());
    AssessmentWindow assessment(m_db->connection(), lines, m_db->session(), *m_msg);
    assessment.show();
    m_msg->clear();
    bool previewed = false, seen = false;
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<ChartWindow *>(QApplication::activeModalWidget());
        QVERIFY(w);
        seen = true;
        w->setPreviewShower([&](const ReportEngine &, QWidget *) { previewed = true; });
        child<QPushButton>(w, "reportButton")->click();
        child<QPushButton>(w, "closeButton")->click();
    });
    child<QPushButton>(&assessment, "overallCurveButton")->click();
    QVERIFY(seen);
    QVERIFY(!previewed);
    QCOMPARE(m_msg->texts(),
             QStringList{QStringLiteral("访问日期 2024-06-01 没有保存的测评记录，请先保存后再打印报表。")});
}

void TestChartWindow::openingShowsTwoYearsAndNoSelection()
{
    auto w = openChart(CurveKind::Length);
    QTreeWidget *tree = child<QTreeWidget>(w.get(), "ageTree");
    QVERIFY(!tree->currentItem());
    QVERIFY(tree->selectedItems().isEmpty());
    QVERIFY(node(*w, QStringLiteral("第1年"))->isExpanded());
    QVERIFY(node(*w, QStringLiteral("第2年"))->isExpanded());
    QVERIFY(!node(*w, QStringLiteral("第3年"))->isExpanded());
    // The tree: root, five years, twelve months each numbered on through the years.
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("五年线"));
    QCOMPARE(node(*w, QStringLiteral("第2年"))->child(0)->text(0), QStringLiteral("第13月"));
    QCOMPARE(node(*w, QStringLiteral("第5年"))->child(11)->text(0), QStringLiteral("第60月"));

    QCOMPARE(w->logic().axisMode(), AxisMode::TwoYears);
    const GrowthChart *main = w->chart(ChartId::Main);
    QCOMPARE(minX(main->series(0)), 0.0);
    QCOMPARE(maxX(main->series(0)), 730.0); // the lying table's last day
    QCOMPARE(main->series(5)->count(), 8);  // the weighing without a length is not on the curve
    QVERIFY(!child<QWidget>(w.get(), "hintPanel")->isVisible());
    QCOMPARE(main->axisTitle(), QStringLiteral("年龄(月)"));
    // After activation a click on the blank area of the tree changes nothing.
    QTest::mouseClick(child<QTreeWidget>(w.get(), "ageTree")->viewport(), Qt::LeftButton, {},
                      QPoint(100, 700));
    QVERIFY(!w->logic().selectedNode());
    QCOMPARE(maxX(main->series(0)), 730.0);
    QVERIFY(m_msg->shown.isEmpty());
}

void TestChartWindow::opensOnTheViewOfTheLatestVisit_data()
{
    QTest::addColumn<int>("latest"); // the day of the latest visit; -1: no visit
    QTest::addColumn<int>("age");    // today's age in days
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fiveYears");

    QTest::newRow("a year and a bit") << 440 << 446 << int(CurveKind::Weight) << false;
    QTest::newRow("latest on day 730") << 730 << 800 << int(CurveKind::Weight) << false;
    QTest::newRow("latest on day 731") << 731 << 800 << int(CurveKind::Weight) << true;
    QTest::newRow("4 years 7 months, length") << 1674 << 1674 << int(CurveKind::Length) << true;
    QTest::newRow("4 years 7 months, overall") << 1674 << 1674 << int(CurveKind::Overall) << true;
    QTest::newRow("4 years 7 months, head") << 1674 << 1674 << int(CurveKind::Head) << true;
    QTest::newRow("no visit, 100 days old") << -1 << 100 << int(CurveKind::Length) << false;
    QTest::newRow("no visit, 3 years old") << -1 << 1100 << int(CurveKind::Weight) << true;
}

void TestChartWindow::opensOnTheViewOfTheLatestVisit()
{
    // The window opens on the view that holds the latest visit: the two-year
    // view up to day 730, the five-year view ("五年线" selected) beyond.
    QFETCH(int, latest);
    QFETCH(int, age);
    QFETCH(int, kind);
    QFETCH(bool, fiveYears);
    if (latest < 0) {
        QVERIFY(m_db->exec(QStringLiteral("delete from CpFx")));
    } else {
        QVERIFY(m_db->exec(QStringLiteral("update CpFx set Bday=:d,Length=95,HeadCirc=48 where Bday=440"),
                           {{QStringLiteral("d"), latest}}));
    }
    CurrentBabyRecord b = boy();
    b.birthday = kToday.addDays(-age).startOfDay();
    auto w = openChart(CurveKind(kind), b);
    QCOMPARE(w->logic().axisMode(), fiveYears ? AxisMode::FiveYears : AxisMode::TwoYears);
    QTreeWidgetItem *current = child<QTreeWidget>(w.get(), "ageTree")->currentItem();
    QCOMPARE(current ? current->text(0) : QString(), fiveYears ? QStringLiteral("五年线") : QString());
    const GrowthChart *shown = w->chart(kind == int(CurveKind::Overall) ? ChartId::Weight : ChartId::Main);
    QVERIFY(shown->isVisible());
    QCOMPARE(maxX(shown->series(0)), fiveYears ? 1856.0 : 730.0);
    if (latest >= 0)
        QCOMPARE(maxX(shown->series(5)), double(latest)); // the latest visit is on the chart
    // The window opened on it: a first click elsewhere in the tree still chooses.
    clickNode(*w, node(*w, QStringLiteral("第1年")));
    QCOMPARE(w->logic().axisMode(), AxisMode::OneYear);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
}

void TestChartWindow::changeOfKindKeepsTheViewChosen()
{
    // A node of the tree, then another kind: the same ages, the node still selected.
    auto w = openChart(CurveKind::Length);
    GrowthChart *main = w->chart(ChartId::Main);
    QTreeWidget *tree = child<QTreeWidget>(w.get(), "ageTree");
    clickNode(*w, node(*w, QStringLiteral("第1年")));
    child<QPushButton>(w.get(), "weightCurveButton")->click();
    QCOMPARE(main->chart()->title(), QStringLiteral("体重--年龄"));
    QCOMPARE(w->logic().axisMode(), AxisMode::OneYear);
    QCOMPARE(minX(main->series(0)), 0.0);
    QCOMPARE(maxX(main->series(0)), 366.0);
    QCOMPARE(tree->currentItem(), node(*w, QStringLiteral("第1年")));

    // The custom range, through a kind without ages and back.
    child<QDateEdit>(w.get(), "rangeStart")->setDate(kBorn.addDays(45));
    child<QDateEdit>(w.get(), "rangeEnd")->setDate(kBorn.addDays(245));
    child<QPushButton>(w.get(), "viewRangeButton")->click(); // "查看"
    // The pickers change without a "查看": the range shown stays.
    child<QDateEdit>(w.get(), "rangeEnd")->setDate(kBorn.addDays(400));
    for (const char *button : {"bmiCurveButton", "wflCurveButton", "headCurveButton"})
        child<QPushButton>(w.get(), button)->click();
    QCOMPARE(main->chart()->title(), QStringLiteral("头围--年龄"));
    QCOMPARE(w->logic().axisMode(), AxisMode::CustomMonths);
    QCOMPARE(minX(main->series(0)), 45.0);
    QCOMPARE(maxX(main->series(0)), 245.0);

    // A month with its hint, into the overall view: the small charts show it.
    clickNode(*w, node(*w, QStringLiteral("第13月")));
    child<QPushButton>(w.get(), "overallCurveButton")->click();
    QCOMPARE(w->logic().axisMode(), AxisMode::Days);
    for (ChartId id : {ChartId::Length, ChartId::Weight, ChartId::Bmi}) {
        QCOMPARE(minX(w->chart(id)->series(0)), double(ChartDays::monthDay(kBorn.startOfDay(), 12)));
        QCOMPARE(maxX(w->chart(id)->series(0)), double(ChartDays::monthDay(kBorn.startOfDay(), 13)));
    }
    QVERIFY(child<QWidget>(w.get(), "hintPanel")->isVisible());
    QCOMPARE(tree->currentItem(), node(*w, QStringLiteral("第13月")));
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
}

void TestChartWindow::axisTicksOnTheGridLinesAndNoHiddenLabels_data()
{
    QTest::addColumn<QString>("caption"); // of the node; empty: as the window opens
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("ticks");
    QTest::newRow("two years") << "" << int(CurveKind::Length) << 25;
    QTest::newRow("five years") << "五年线" << int(CurveKind::Weight) << 11;
    QTest::newRow("year 2") << "第2年" << int(CurveKind::Bmi) << 13;
    QTest::newRow("overall, five years") << "五年线" << int(CurveKind::Overall) << 11;
}

void TestChartWindow::axisTicksOnTheGridLinesAndNoHiddenLabels()
{
    // The horizontal axis's ticks stand on the age grid's lines, one on each
    // line in the plot; the engine's day numbers, which the grid's numbers
    // replace, are not drawn at all (not merely drawn invisibly), nor is its
    // title, which the grid draws under its numbers.
    QFETCH(QString, caption);
    QFETCH(int, kind);
    QFETCH(int, ticks);
    auto w = openChart(CurveKind(kind));
    w->resize(ChartWindow::kDesignSize);
    if (!caption.isEmpty())
        clickNode(*w, node(*w, caption));
    QTest::qWait(20);
    GrowthChart *c = w->chart(kind == int(CurveKind::Overall) ? ChartId::Bmi : ChartId::Main);
    auto *x = qobject_cast<QValueAxis *>(c->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(x);
    QVERIFY(!c->engineLabels());
    QVERIFY(!x->labelsVisible());
    QVERIFY(!x->isTitleVisible());
    QCOMPARE(x->tickType(), QValueAxis::TicksDynamic);
    QList<double> tickDays;
    const double first =
        x->tickAnchor() - std::floor((x->tickAnchor() - x->min()) / x->tickInterval()) * x->tickInterval();
    for (double v = first; v <= x->max() + 1e-6; v += x->tickInterval())
        tickDays.append(v);
    AgeAxis axis{c->xMin(), c->xMax(), [c](double v) { return c->pixelOf(QPointF(v, 0)).x(); }};
    const AgeGrid grid = w->logic().ageGrid(c->id(), axis);
    QCOMPARE(tickDays.size(), ticks);
    QCOMPARE(grid.lines.size(), ticks);
    for (int i = 0; i < ticks; ++i)
        QVERIFY2(
            std::abs(tickDays[i] - grid.lines[i].day) < 1e-6,
            qPrintable(
                QStringLiteral("tick %1 at %2, line at %3").arg(i).arg(tickDays[i]).arg(grid.lines[i].day)));
}

void TestChartWindow::treeNodesSelectTheirRange()
{
    auto w = openChart(CurveKind::Weight);
    const GrowthChart *main = w->chart(ChartId::Main);
    clickNode(*w, node(*w, QStringLiteral("第1年")));
    QCOMPARE(w->logic().axisMode(), AxisMode::OneYear);
    QCOMPARE(minX(main->series(0)), 0.0);
    QCOMPARE(maxX(main->series(0)), 366.0); // 2024 is a leap year
    QCOMPARE(maxX(main->series(5)), 366.0);

    clickNode(*w, node(*w, QStringLiteral("第13月")));
    QCOMPARE(w->logic().axisMode(), AxisMode::Days);
    QCOMPARE(minX(main->series(0)), double(ChartDays::monthDay(kBorn.startOfDay(), 12)));
    QCOMPARE(maxX(main->series(0)), double(ChartDays::monthDay(kBorn.startOfDay(), 13)));
    QVERIFY(main->engineLabels());
    QCOMPARE(main->axisTitle(), QStringLiteral("年龄(天)"));
    // No visit in month 13 (days 366 to 396 hold one at its start): the hint says where data is missing.
    QVERIFY(child<QWidget>(w.get(), "hintPanel")->isVisible());
    QCOMPARE(child<QWidget>(w.get(), "hintPanel")->y(), 176);

    clickNode(*w, node(*w, QStringLiteral("五年线")));
    QCOMPARE(w->logic().axisMode(), AxisMode::FiveYears);
    QVERIFY(maxX(main->series(0)) >= 1826);
    QVERIFY(!child<QWidget>(w.get(), "hintPanel")->isVisible());
}

void TestChartWindow::viewThenClickOnTheSameNodeBringsItsRangeBack()
{
    auto w = openChart(CurveKind::Length);
    const GrowthChart *main = w->chart(ChartId::Main);
    clickNode(*w, node(*w, QStringLiteral("第2年")));
    const double first = minX(main->series(0)), last = maxX(main->series(0));
    QCOMPARE(first, 366.0);

    child<QDateEdit>(w.get(), "rangeStart")->setDate(kBorn.addDays(45));
    child<QDateEdit>(w.get(), "rangeEnd")->setDate(kBorn.addDays(245));
    child<QPushButton>(w.get(), "viewRangeButton")->click(); // "查看"
    QCOMPARE(w->logic().axisMode(), AxisMode::CustomMonths);
    QCOMPARE(minX(main->series(0)), 45.0);
    QCOMPARE(maxX(main->series(0)), 245.0);
    QVERIFY(w->logic().reapplyPending());

    // The selection does not change, yet the click brings year 2 back.
    clickNode(*w, node(*w, QStringLiteral("第2年")));
    QCOMPARE(minX(main->series(0)), first);
    QCOMPARE(maxX(main->series(0)), last);
    QCOMPARE(w->logic().axisMode(), AxisMode::OneYear);
    QVERIFY(!w->logic().reapplyPending());
}

void TestChartWindow::startBeforeBirthdayChangesNothing()
{
    auto w = openChart(CurveKind::Bmi);
    const GrowthChart *main = w->chart(ChartId::Main);
    child<QDateEdit>(w.get(), "rangeStart")->setDate(kBorn.addDays(-1));
    child<QPushButton>(w.get(), "viewRangeButton")->click();
    QCOMPARE(m_msg->texts(), QStringList{"[起始日期]不能小于生日，请输入有效日期！"});
    QCOMPARE(m_msg->shown.first().kind, FakeMessages::Warning);
    QCOMPARE(w->logic().axisMode(), AxisMode::TwoYears);
    QCOMPARE(maxX(main->series(0)), 730.0);
    QVERIFY(!w->logic().hintVisible());
}

void TestChartWindow::typedEndDateTakenWhole()
{
    auto w = openChart(CurveKind::Length);
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    const GrowthChart *main = w->chart(ChartId::Main);
    child<QDateEdit>(w.get(), "rangeStart")->setDate(kBorn.addDays(45));
    auto *end = child<QDateEdit>(w.get(), "rangeEnd");
    QTRY_COMPARE(QApplication::focusWidget(), end); // the window puts it there
    // A click into the month of the focused box, then a whole date with its
    // separators: it stays in the box and is taken whole.
    QLineEdit *edit = end->findChild<QLineEdit *>();
    edit->setCursorPosition(6);
    QTest::mouseClick(edit, Qt::LeftButton, {}, at(edit, edit->cursorPosition()));
    const QDate typed = kBorn.addDays(245);
    QTest::keyClicks(nullptr, typed.toString(Qt::ISODate));
    QVERIFY(QApplication::focusWidget() != child<QPushButton>(w.get(), "viewRangeButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(end->date(), typed);
    child<QPushButton>(w.get(), "viewRangeButton")->click(); // "查看"
    QCOMPARE(minX(main->series(0)), 45.0);
    QCOMPARE(maxX(main->series(0)), 245.0);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
}

void TestChartWindow::curveKindsBindTheirCharts()
{
    auto w = openChart(CurveKind::Overall);
    for (ChartId id : {ChartId::Length, ChartId::Weight, ChartId::Bmi})
        QCOMPARE(w->chart(id)->series(0)->count(), 731);
    QCOMPARE(w->chart(ChartId::Length)->chart()->title(), QStringLiteral("身长--年龄"));
    QCOMPARE(w->chart(ChartId::Bmi)->series(3)->name(), QStringLiteral("消瘦"));
    QCOMPARE(w->chart(ChartId::Weight)->series(5)->name(), QStringLiteral("实测值"));
    // A month range with a hint in the overall view: the panel sits higher.
    clickNode(*w, node(*w, QStringLiteral("第20月")));
    QVERIFY(w->logic().hintVisible());
    QCOMPARE(child<QWidget>(w.get(), "hintPanel")->y(), 126);
    QCOMPARE(w->logic().markerColumn(), QString()); // never set in the overall view

    // To a single kind: the small charts go, the main chart shows the month
    // chosen, with its hint beside the main chart.
    child<QPushButton>(w.get(), "bmiCurveButton")->click();
    QVERIFY(w->chart(ChartId::Main)->isVisible());
    for (ChartId id : {ChartId::Length, ChartId::Weight, ChartId::Bmi})
        QVERIFY(!w->chart(id)->isVisible());
    QCOMPARE(w->chart(ChartId::Main)->chart()->title(), QStringLiteral("BMI--年龄"));
    QCOMPARE(maxX(w->chart(ChartId::Main)->series(0)), double(ChartDays::monthDay(kBorn.startOfDay(), 20)));
    QVERIFY(w->logic().hintVisible());
    QCOMPARE(child<QWidget>(w.get(), "hintPanel")->y(), 176);
    QCOMPARE(w->logic().markerColumn(), QStringLiteral("BMI"));
    QCOMPARE(child<QTreeWidget>(w.get(), "ageTree")->currentItem(), node(*w, QStringLiteral("第20月")));
    // Back to the overall view: the marker column stays.
    child<QPushButton>(w.get(), "overallCurveButton")->click();
    QCOMPARE(w->logic().markerColumn(), QStringLiteral("BMI"));
}

void TestChartWindow::weightForLengthAndHeadFromTheWindowsButtons()
{
    auto w = openChart(CurveKind::Length);
    GrowthChart *main = w->chart(ChartId::Main);
    // Day 446 today: the weight-for-length table, its lengths along the axis.
    child<QPushButton>(w.get(), "wflCurveButton")->click();
    QCOMPARE(w->logic().kind(), CurveKind::WeightForLength);
    QCOMPARE(main->chart()->title(), QStringLiteral("体重-身长（0–2岁，卧位）"));
    QCOMPARE(minX(main->series(0)), 45.0);
    QCOMPARE(maxX(main->series(0)), 110.0);
    QVERIFY(main->engineLabels());
    QCOMPARE(main->axisTitle(), QStringLiteral("身长(cm)"));
    QCOMPARE(main->series(4)->name(), QStringLiteral("重度消瘦"));
    // The eight visits with a length, lying by their age: weights at the lengths measured.
    QCOMPARE(main->series(5)->count(), 8);
    QCOMPARE(main->series(5)->at(3), QPointF(61.3, 6.3));
    // The tree and the custom range are ages: not for this chart.
    QVERIFY(!child<QTreeWidget>(w.get(), "ageTree")->isEnabled());
    QVERIFY(!child<QPushButton>(w.get(), "viewRangeButton")->isEnabled());
    // No milestone dots along lengths, so no key to them.
    QVERIFY(!child<QWidget>(w.get(), "legendStrip")->isVisible());
    QVERIFY(child<QPushButton>(w.get(), "exportButton")->isVisible());
    QTest::qWait(20);
    QVERIFY(w->grab().save(QDir(picturesFolder()).filePath(QStringLiteral("weight-for-length.png"))));

    QVERIFY(m_db->exec(QStringLiteral("update CpFx set HeadCirc=46.5 where Bday=366")));
    child<QPushButton>(w.get(), "headCurveButton")->click();
    QCOMPARE(w->logic().kind(), CurveKind::Head);
    QCOMPARE(main->chart()->title(), QStringLiteral("头围--年龄"));
    QVERIFY(child<QTreeWidget>(w.get(), "ageTree")->isEnabled());
    QVERIFY(child<QPushButton>(w.get(), "viewRangeButton")->isEnabled());
    QVERIFY(child<QWidget>(w.get(), "legendStrip")->isVisible());
    QCOMPARE(main->axisTitle(), QStringLiteral("年龄(月)"));
    QCOMPARE(maxX(main->series(0)), 730.0);
    QCOMPARE(main->series(5)->count(), 1); // the only visit with a head circumference
    QCOMPARE(main->series(5)->at(0), QPointF(366, 46.5));
    QCOMPARE(w->logic().markerColumn(), QStringLiteral("HeadCirc"));
    clickNode(*w, node(*w, QStringLiteral("五年线")));
    QVERIFY(maxX(main->series(0)) >= 1826);
    QTest::qWait(20);
    QVERIFY(main->renderImage().save(QDir(picturesFolder()).filePath(QStringLiteral("head.png"))));
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
}

void TestChartWindow::sexChoosesTheTables_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("table");
    QTest::newRow("boy") << "男"
                         << "BoyLen";
    QTest::newRow("girl") << "女"
                          << "GirLen";
    QTest::newRow("empty") << ""
                           << "GirLen";
}

void TestChartWindow::sexChoosesTheTables()
{
    QFETCH(QString, sex);
    QFETCH(QString, table);
    CurrentBabyRecord b = boy();
    b.sex = sex;
    auto w = openChart(CurveKind::Length, b);
    QVERIFY(w->logic().referenceSql().contains(table));
    QVERIFY(w->logic().measuredSql().endsWith(QStringLiteral(" where coalesce(b.length,0)<>0")));
    // The median of day 100 is that table's.
    const double sd0 = m_db->scalar(QStringLiteral("select sd0 from %1 where day=100").arg(table)).toDouble();
    const QLineSeries *median = w->chart(ChartId::Main)->series(2);
    QCOMPARE(median->at(100).x(), 100.0);
    QCOMPARE(median->at(100).y(), sd0);
}

void TestChartWindow::milestoneDots()
{
    auto w = openChart(CurveKind::Length);
    ChartWindowLogic &l = w->logic();
    Milestones::ChartState state{432, 0, 731, 40};
    QVector<MarkerDot> dots = l.markers(ChartId::Main, state);
    QCOMPARE(dots.size(), 7);
    // First birthday (day 366, a visit): drawn at the stored length.
    QCOMPARE(dots[0].day, 366);
    QCOMPARE(dots[0].value, 75.9);
    QVERIFY(dots[0].drawn);
    // Second birthday after the last measured day: not drawn though the axis reaches it.
    QCOMPARE(dots[1].day, 731);
    QVERIFY(!dots[1].drawn);
    // Hundred days: always day 100.
    QCOMPARE(dots[2].day, 100);
    QVERIFY(dots[2].drawn);
    // Half a year (day 184) without a visit: no dot...
    QCOMPARE(dots[3].day, 184);
    QCOMPARE(dots[3].value, 0.0);
    QVERIFY(!dots[3].drawn);
    // ...unless the vertical axis starts at 0.
    state.yMin = 0;
    QVERIFY(l.markers(ChartId::Main, state)[3].drawn);
    state.yMin = 40;
    // The current value: the visit of the assessment, today's without one
    // handed over (day 446, no visit: no dot).
    QCOMPARE(dots[6].day, 446);
    QCOMPARE(dots[6].color, 0xff0000u);
    QVERIFY(!dots[6].drawn);
    // Outside the shown range: no dot.
    state.xMax = 300;
    QVERIFY(!l.markers(ChartId::Main, state)[0].drawn);

    // The BMI kind's dots use the stored BMI.
    QVERIFY(m_db->exec(QStringLiteral("update CpFx set BMI=17.5 where Bday=366")));
    child<QPushButton>(w.get(), "bmiCurveButton")->click();
    QCOMPARE(l.markers(ChartId::Main, {432, 0, 731, 10})[0].value, 17.5);
    // The small BMI chart uses the BMI the query computes.
    const double computed = 9.6 / (0.759 * 0.759);
    QVERIFY(qAbs(l.markers(ChartId::Bmi, {432, 0, 731, 10})[0].value - computed) < 1e-9);
}

void TestChartWindow::currentValueIsTheAssessedVisit_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("day"); // the age of the assessed visit
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("an older visit") << int(CurveKind::Length) << 183 << 67.8 << true;
    QTest::newRow("an older visit's weight") << int(CurveKind::Weight) << 100 << 6.3 << true;
    QTest::newRow("the latest visit") << int(CurveKind::Length) << 432 << 78.5 << true;
    QTest::newRow("a day without a visit") << int(CurveKind::Length) << 300 << 0.0 << false;
    QTest::newRow("a weighing without a length") << int(CurveKind::Length) << 440 << 0.0 << false;
    QTest::newRow("no head circumference measured") << int(CurveKind::Head) << 183 << 0.0 << false;
}

void TestChartWindow::currentValueIsTheAssessedVisit()
{
    // The red dot marks the visit the assessment window stands on, not the
    // latest one; a day without that measure stored has none, even on an
    // axis from 0.
    QFETCH(int, kind);
    QFETCH(int, day);
    QFETCH(double, value);
    QFETCH(bool, drawn);
    ChartSnapshot assessed;
    assessed.visitDate = kBorn.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
    assessed.ageDays = QString::number(day);
    auto w = openChart(CurveKind(kind), boy(), assessed);
    const QVector<MarkerDot> dots = w->logic().markers(ChartId::Main, {432, 0, 731, 0});
    QCOMPARE(dots.size(), 7);
    QCOMPARE(dots.last().color, 0xff0000u);
    QCOMPARE(dots.last().day, day);
    QCOMPARE(dots.last().value, value);
    QCOMPARE(dots.last().drawn, drawn);
}

void TestChartWindow::babyWithoutVisits()
{
    CurrentBabyRecord girl = boy();
    girl.code = QStringLiteral("A02");
    girl.sex = QStringLiteral("女");
    auto w = openChart(CurveKind::Weight, girl);
    QCOMPARE(w->chart(ChartId::Main)->series(5)->count(), 0);
    for (const MarkerDot &d : w->logic().markers(ChartId::Main, {0, 0, 731, 0}))
        QVERIFY2(!d.drawn || d.day == 0, qPrintable(QString::number(d.day)));
    // Ranges from day 0 need no hint; a later month does.
    clickNode(*w, node(*w, QStringLiteral("第1年")));
    QVERIFY(!w->logic().hintVisible());
    clickNode(*w, node(*w, QStringLiteral("第3月")));
    QCOMPARE(w->logic().hintText(), QStringLiteral("  ") + QString::fromUtf8(RangeHint::kStart));
    QCOMPARE(child<QLabel>(w.get(), "hintText")->text(), w->logic().hintText());
}

void TestChartWindow::pointTipTellsTheVisit()
{
    auto w = openChart(CurveKind::Length);
    const QString tip = w->logic().pointTip(ChartId::Main, 100, 61.3);
    QVERIFY2(tip.startsWith(QStringLiteral("2023-06-21\n3月8天  (共100天)\n身长 61.3 cm")), qPrintable(tip));
    // The word, then the z-score and percentile against the boys' L, M, S of day 100.
    QVERIFY2(tip.endsWith(QStringLiteral("cm  正常\nZ值 −0.43  百分位 33.4")), qPrintable(tip));
    child<QPushButton>(w.get(), "bmiCurveButton")->click();
    const QString bmi = w->logic().pointTip(ChartId::Main, 100, 6.3 / (0.613 * 0.613));
    QVERIFY2(bmi.contains(QStringLiteral("BMI 16.77 kg/㎡")), qPrintable(bmi));
    // The z-score and percentile of the unrounded 16.7656…; 16.77 would give 43.8.
    QVERIFY2(bmi.endsWith(QStringLiteral("\nZ值 −0.16  百分位 43.7")), qPrintable(bmi));
}

void TestChartWindow::chartsAsDrawn()
{
    // The length curves over two years and the overall view, drawn as the
    // window shows them; the pictures are kept beside the tests.
    const QString out = picturesFolder();
    ChartSnapshot assessed; // the assessment window on the visit of day 432
    assessed.ageDays = QStringLiteral("432");
    auto w = openChart(CurveKind::Length, boy(), assessed);
    w->resize(ChartWindow::kDesignSize);
    QTest::qWait(20);
    GrowthChart *main = w->chart(ChartId::Main);
    const QImage img = main->renderImage();
    QVERIFY(img.save(out + QStringLiteral("/length-two-years.png")));

    // Cream behind the curves (a corner of the plot, clear of curves and grid).
    const QPointF corner = main->pixelOf(QPointF(716, 48)); // between the lines of months 23 and 24
    QCOMPARE(img.pixelColor(corner.toPoint()), GrowthChart::kCream);
    // The current value (day 432, 78.5 cm): a red dot, its centre 1.5 px below and right of the point.
    const QPoint current = (main->pixelOf(QPointF(432, 78.5)) + QPointF(1.5, 1.5)).toPoint();
    bool red = false;
    for (int dx = -3; dx <= 3 && !red; ++dx)
        for (int dy = -3; dy <= 3 && !red; ++dy) {
            const QColor c = img.pixelColor(current + QPoint(dx, dy));
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    QVERIFY2(red, "no red dot at the current value");
    // The grid line of month 12: 730 / 24 × 12 days, from the top to the bottom of the plot.
    const double x12 = main->pixelOf(QPointF(730.0 / 24 * 12, 60)).x();
    int dark = 0;
    for (double y = main->pixelOf(QPointF(0, main->yMax())).y() + 2;
         y < main->pixelOf(QPointF(0, main->yMin())).y() - 2; y += 10) {
        int lightness = 255; // the line may fall across two pixel columns
        for (int dx = -1; dx <= 1; ++dx)
            lightness =
                std::min(lightness, img.pixelColor(QPoint(int(std::lround(x12)) + dx, int(y))).lightness());
        dark += lightness < 170;
    }
    QVERIFY2(dark >= 20, qPrintable(QStringLiteral("%1 dark points on the grid line").arg(dark)));

    child<QPushButton>(w.get(), "overallCurveButton")->click();
    QTest::qWait(20);
    QVERIFY(w->grab().save(out + QStringLiteral("/overall.png")));
    const QImage weight = w->chart(ChartId::Weight)->renderImage();
    QCOMPARE(weight.pixelColor(w->chart(ChartId::Weight)->pixelOf(QPointF(716, 3)).toPoint()),
             GrowthChart::kCream);
}

void TestChartWindow::tipWithinAFewPixelsOfAVisit_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("shown");
    QTest::newRow("on the point") << QPoint(0, 0) << true;
    QTest::newRow("4 px above") << QPoint(0, -4) << true;
    QTest::newRow("4 px below") << QPoint(0, 4) << true;
    QTest::newRow("beside, below") << QPoint(-3, 4) << true;
    QTest::newRow("12 px below") << QPoint(0, 12) << false;
}

void TestChartWindow::tipWithinAFewPixelsOfAVisit()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, shown);
    auto w = openChart(CurveKind::Length);
    w->resize(ChartWindow::kDesignSize);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    GrowthChart *main = w->chart(ChartId::Main);
    QToolTip::hideText();
    // The visit of the first birthday, from the side away from the curve's line.
    const QPoint at = main->pixelOf(QPointF(366, 75.9)).toPoint() + offset;
    QTest::mouseMove(main->viewport(), at - QPoint(0, 30));
    QTest::mouseMove(main->viewport(), at);
    if (shown) {
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), w->logic().pointTip(ChartId::Main, 366, 75.9));
    } else {
        QTest::qWait(50);
        QVERIFY(!QToolTip::isVisible());
    }
    QToolTip::hideText();
}

void TestChartWindow::everyMilestoneDotShowsItsColour()
{
    // Visits on the milestone days, halfway between the median and the +2 SD
    // line (clear of the reference lines); the assessed one on the first
    // birthday, so that the current value falls on that day too.
    QVERIFY(m_db->exec(QStringLiteral("delete from CpFx where Bday>366")));
    const QList<QPair<int, double>> visits{{30, 31}, {183, 184}};
    for (const auto &[from, to] : visits)
        QVERIFY(m_db->exec(QStringLiteral("update CpFx set Bday=:t where Bday=:f"),
                           {{QStringLiteral("t"), to}, {QStringLiteral("f"), from}}));
    const QList<QPair<int, double>> lengths{{0, 51.5},   {31, 56.2},  {61, 60.1}, {100, 63.6},
                                            {184, 69.6}, {274, 74.2}, {366, 77.8}};
    for (const auto &[day, length] : lengths)
        QVERIFY(m_db->exec(QStringLiteral("update CpFx set Length=:l where Bday=:d"),
                           {{QStringLiteral("l"), length}, {QStringLiteral("d"), day}}));
    ChartSnapshot assessed;
    assessed.ageDays = QStringLiteral("366");
    auto w = openChart(CurveKind::Length, boy(), assessed);
    w->resize(ChartWindow::kDesignSize);
    QTest::qWait(20);
    GrowthChart *main = w->chart(ChartId::Main);
    const QImage img = main->renderImage();
    QVERIFY(img.save(picturesFolder() + QStringLiteral("/milestones.png")));

    const Milestones::ChartState state{366, main->xMin(), main->xMax(), main->yMin()};
    const QVector<Milestone> words = Milestones::inDrawingOrder(kBorn.startOfDay(), 366);
    const QVector<MarkerDot> dots = w->logic().markers(ChartId::Main, state);
    QStringList shown;
    for (int i = 0; i < dots.size(); ++i) {
        if (!dots[i].drawn)
            continue;
        shown << QString::fromUtf8(words[i].word);
        // A dot shows a good part of its colour within a dot's width of its
        // point (the full month's blue is the measured curve's too).
        const int n = pixelsOfColour(img, main->pixelOf(QPointF(dots[i].day, dots[i].value)),
                                     Milestones::kDotSize + 2, QColor::fromRgb(dots[i].color));
        QVERIFY2(n >= 20, qPrintable(QStringLiteral("%1: %2 pixels of its colour").arg(shown.last()).arg(n)));
    }
    QCOMPARE(shown, QStringList({"周岁", "百天", "半岁", "满月", "双满月", "当前值"}));
}

void TestChartWindow::buttonsClearOfTheStatusLine_data()
{
    // Maximised on screens of 1366 x 768 with a task bar and a title bar
    // (one desktop's, and one with a panel at the top too), and larger.
    QTest::addColumn<QSize>("size");
    QTest::newRow("design") << ChartWindow::kDesignSize;
    QTest::newRow("1366x768, task bar") << QSize(1366, 718);
    QTest::newRow("1366x768, two panels") << QSize(1366, 680);
    QTest::newRow("1920x1080") << QSize(1920, 1040);
}

void TestChartWindow::buttonsClearOfTheStatusLine()
{
    QFETCH(QSize, size);
    auto w = openChart(CurveKind::Length);
    w->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const int statusTop = child<QWidget>(w.get(), "statusBar")->geometry().top();
    const QWidget *panel = child<QWidget>(w.get(), "bottomPanel");
    QVERIFY(panel->geometry().bottom() < statusTop);
    for (const QPushButton *b : panel->findChildren<QPushButton *>()) {
        const QRect r(b->mapTo(w.get(), QPoint(0, 0)), b->size());
        QVERIFY2(r.bottom() < statusTop && panel->rect().contains(b->geometry()), qPrintable(b->text()));
    }
    // The charts above give up the height, not the window its controls.
    QVERIFY(child<QWidget>(w.get(), "mainChart")->geometry().bottom() < panel->geometry().top());
}

void TestChartWindow::hintPanelKeepsClearOfPlotAndLegend_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("month");
    const QSize sizes[] = {ChartWindow::kDesignSize, QSize(1366, 768 - 40), QSize(1920, 1080 - 40)};
    for (const QSize &size : sizes) {
        const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        QTest::newRow("length, " + at) << size << int(CurveKind::Length) << "第13月";
        QTest::newRow("overall, " + at) << size << int(CurveKind::Overall) << "第20月";
    }
}

void TestChartWindow::hintPanelKeepsClearOfPlotAndLegend()
{
    QFETCH(QSize, size);
    QFETCH(int, kind);
    QFETCH(QString, month);
    auto w = openChart(CurveKind(kind));
    w->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    clickNode(*w, node(*w, month));
    QWidget *panel = child<QWidget>(w.get(), "hintPanel");
    QVERIFY(panel->isVisible());
    QTest::qWait(20); // the charts lay themselves out again
    const QRect hint = panel->geometry();
    // Its place: the top the view gives it, the right edge as in the design.
    QCOMPARE(hint.top(), w->logic().hintTop());
    QCOMPARE(w->width() - hint.right(), ChartWindow::kDesignSize.width() - (905 + 106 - 1));

    const QImage shot = w->grab().toImage();
    QVERIFY(shot.save(picturesFolder() +
                      QStringLiteral("/hint-%1-%2x%3.png").arg(kind).arg(size.width()).arg(size.height())));
    // Opaque: its background is its own all over, whatever the chart beneath draws.
    const QColor background = shot.pixelColor(hint.left() + 3, hint.bottom() - 3);
    QVERIFY(background != GrowthChart::kCream);
    for (int y = hint.top() + 2; y < hint.bottom() - 1; y += 5)
        QCOMPARE(shot.pixelColor(hint.left() + 2, y), background);
    for (int x = hint.left() + 2; x < hint.right() - 1; x += 5)
        QCOMPARE(shot.pixelColor(x, hint.bottom() - 2), background);

    // The whole text inside the panel.
    auto *text = child<QLabel>(w.get(), "hintText");
    QCOMPARE(text->text(), w->logic().hintText());
    const QRect needed =
        text->fontMetrics().boundingRect(text->contentsRect(), Qt::TextWordWrap, text->text());
    QVERIFY2(needed.height() <= text->contentsRect().height() &&
                 needed.width() <= text->contentsRect().width(),
             qPrintable(QStringLiteral("%1x%2 needed").arg(needed.width()).arg(needed.height())));
    QVERIFY(panel->rect().contains(text->geometry()));

    // Neither a plot area nor a legend beneath it.
    for (ChartId id : {ChartId::Main, ChartId::Length, ChartId::Weight, ChartId::Bmi}) {
        GrowthChart *c = w->chart(id);
        if (!c->isVisible())
            continue;
        auto inWindow = [&](const QRectF &inChart) {
            const QRect r = c->mapFromScene(c->chart()->mapToScene(inChart)).boundingRect();
            return QRect(c->viewport()->mapTo(w.get(), r.topLeft()), r.size());
        };
        QVERIFY2(!inWindow(c->chart()->plotArea()).intersects(hint), qPrintable(c->objectName() + " plot"));
        const QRect legendInWindow = inWindow(c->chart()->legend()->geometry());
        QVERIFY2(!legendInWindow.intersects(hint), qPrintable(c->objectName() + QStringLiteral(" legend")));
    }
}

void TestChartWindow::axesRepaintCleanly_data()
{
    QTest::addColumn<QString>("last");
    QTest::newRow("to weight") << "weightCurveButton";
    QTest::newRow("to BMI") << "bmiCurveButton";
}

void TestChartWindow::axesRepaintCleanly()
{
    // 身长, 综合, month 7, then weight or BMI, as the operator clicks them: what
    // the screen shows of the main chart afterwards (month 7 still) is what a
    // drawing of it from scratch shows (no label left over from before, none
    // half erased).
    QFETCH(QString, last);
    auto w = openChart(CurveKind::Length);
    w->resize(ChartWindow::kDesignSize);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::qWait(50);
    child<QPushButton>(w.get(), "lengthCurveButton")->click();
    QTest::qWait(50);
    child<QPushButton>(w.get(), "overallCurveButton")->click();
    QTest::qWait(50);
    clickNode(*w, node(*w, QStringLiteral("第7月")));
    QTest::qWait(50);
    child<QPushButton>(w.get(), qPrintable(last))->click();
    QTest::qWait(100);

    GrowthChart *main = w->chart(ChartId::Main);
    const QRect area(main->mapTo(w.get(), QPoint(0, 0)), main->size());
    // The window's picture as the screen holds it, once no more drawing is pending.
    auto screenShot = [&] {
        return w->screen()
            ->grabWindow(w->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    QImage onScreen = screenShot();
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        const QImage again = screenShot();
        if (again == onScreen)
            break;
        onScreen = again;
    }
    const QImage fresh = main->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(onScreen.size(), fresh.size());
    const QString out = picturesFolder();
    onScreen.save(out + QStringLiteral("/axes-on-screen-%1.png").arg(last));
    fresh.save(out + QStringLiteral("/axes-drawn-afresh-%1.png").arg(last));

    // The month's hint panel stays over the chart (the view is kept): not the chart's.
    QWidget *hint = child<QWidget>(w.get(), "hintPanel");
    QVERIFY(hint->isVisible());
    const QRect covered = hint->geometry().translated(-area.topLeft());
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            differing += !covered.contains(x, y) && onScreen.pixel(x, y) != fresh.pixel(x, y);
    // A curve's end at the plot's edge may fall one pixel differently; a
    // label left over is dozens of pixels.
    QVERIFY2(differing <= 4,
             qPrintable(QStringLiteral("%1 pixels differ from a fresh drawing").arg(differing)));
}

QTEST_MAIN(TestChartWindow)
#include "tst_chartwindow.moc"
