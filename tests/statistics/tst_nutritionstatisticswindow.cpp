// The statistics window: its default range, "统计" filling the table and the
// chart, the exports through the file chooser (a cancelled one writes
// nothing), and the main window's item that opens it for every operator.
#include "app/ui/navigation.h"
#include "assessment/referencelines.h"
#include "core/clock.h"
#include "shell/mainwindow.h"
#include "statistics/nutritionstatisticswindow.h"
#include "statistics/statisticswindows.h"
#include "support/fakemessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Each test builds its own TestDb, messages and window, and works the window by finding widgets by
// object name and clicking them. What the operator would be told lands in FakeMessages, so an
// empty list means the action went through without a message.
class TestNutritionStatisticsWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, a failed one included.
    void cleanup();
    void countFillsTableAndChart();
    void exports_data();
    void exports();
    void openedFromTheMainWindow_data();
    void openedFromTheMainWindow();
};

namespace {
// Two boys in March 2024: one 低体重 at 6 months (WAZ −2.37), one without
// a finding at 12 months.
bool fill(TestDb &db)
{
    // The && chain stops at the first statement that fails. Neither boy has a birthday, so the age
    // group can come only from Bday: 183 / 30.4375 is 6.01 months, 366 / 30.4375 is 12.02.
    return db.ok() &&
           db.exec("insert into BBInfor(BBCode,BBBigName,Gender) values "
                   "('A01','甲一','男'),('A02','甲二','男')") &&
           db.exec("insert into CpFx(BBCode,Bday,VistDate,Length,Weight) values "
                   "('A01',183,'2024-03-15 00:00:00',64.0,6.1),('A02',366,'2024-03-01 00:00:00',76.0,9.6)");
}
} // namespace

void TestNutritionStatisticsWindow::cleanup()
{
    // The fixed clock and the navigation entries are static state that no test object owns, so
    // without this they would carry over into the next row.
    Clock::setFixed(QDateTime());
    Navigation::clear();
}

void TestNutritionStatisticsWindow::countFillsTableAndChart()
{
    // Fixed before the window is made, because its default range depends on today. Both visits, of
    // 1 and 15 March, lie between the 1st and the 20th, so the count below needs no dates entered.
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    TestDb db;
    QVERIFY(fill(db));
    ReferenceLines lines(db.connection());
    FakeMessages msgs;
    NutritionStatisticsWindow w(db.connection(), lines, msgs);
    w.show();
    // The first of this month to today.
    QCOMPARE(child<QDateEdit>(&w, "fromBox")->date(), QDate(2024, 3, 1));
    QCOMPARE(child<QDateEdit>(&w, "toBox")->date(), QDate(2024, 3, 20));
    // Before the first count there is no result to export; both buttons start disabled.
    QVERIFY(!child<QPushButton>(&w, "spreadsheetButton")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "pdfButton")->isEnabled());

    // click() runs the connected slots before it returns, so the table can be read straight away.
    child<QPushButton>(&w, "countButton")->click();
    QCOMPARE(msgs.texts(), QStringList());
    auto *table = child<QTableWidget>(&w, "statisticsTable");
    // Rows are 男, 女 and 合计, each with six age groups and a total: 3 × 7 = 21. Columns are sex,
    // group and number examined, then number, per cent and interval for five findings, then three
    // flagged counts: 3 + 15 + 3 = 21.
    QCOMPARE(table->rowCount(), 21);
    QCOMPARE(table->columnCount(), 21);
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("低体重\n人数"));
    // 男 6–11: one child, 低体重.
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("6–11月"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("1"));
    // Row 20 is the last one, the total of both sexes: two children examined, one of them 低体重,
    // hence 50.00 per cent.
    QCOMPARE(table->item(20, 2)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(20, 4)->text(), QStringLiteral("50.00"));
    QVERIFY(child<QLabel>(&w, "summaryLabel")
                ->text()
                .startsWith(QStringLiteral("统计范围：2024-03-01 至 2024-03-20")));
    auto *chart = child<QChartView>(&w, "percentChart")->chart();
    const auto bars = chart->series();
    QCOMPARE(bars.size(), 1);
    // The cast is unchecked and relies on the chart holding a bar series; another kind of series
    // in the window means changing this line too.
    const QList<QBarSet *> sets = static_cast<QBarSeries *>(bars.first())->barSets();
    QCOMPARE(sets.size(), 5);
    QCOMPARE(sets.at(0)->label(), QStringLiteral("低体重"));
    // One set per finding, one value per age group, both sexes together. Group 1 holds only A01, 1
    // of 1; group 2 holds only A02, 0 of 1.
    QCOMPARE(sets.at(0)->at(1), 100.0); // 6–11 months
    QCOMPARE(sets.at(0)->at(2), 0.0);
    QVERIFY(child<QPushButton>(&w, "spreadsheetButton")->isEnabled());

    // A range ending before it begins: said, and the table stays.
    child<QDateEdit>(&w, "fromBox")->setDate(QDate(2024, 3, 21));
    // The range now runs from 21 March back to 20 March, as toBox still has its default.
    child<QPushButton>(&w, "countButton")->click();
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("结束日期不能早于开始日期！")});
    QCOMPARE(table->item(20, 2)->text(), QStringLiteral("2"));
}

void TestNutritionStatisticsWindow::exports_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");   // the name chosen; "" cancels the dialog
    QTest::addColumn<QString>("written"); // the file expected; "" none
    // The bytes the file must begin with: an .xlsx is a zip archive and starts with "PK", a PDF
    // with "%PDF".
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("xlsx") << "spreadsheetButton"
                          << "统计.xlsx"
                          << "统计.xlsx" << QByteArray("PK");
    QTest::newRow("xlsx, extension added") << "spreadsheetButton"
                                           << "统计"
                                           << "统计.xlsx" << QByteArray("PK");
    // The extension in capitals counts as present: the name is kept and no second ".pdf" is added.
    QTest::newRow("pdf") << "pdfButton"
                         << "统计.PDF"
                         << "统计.PDF" << QByteArray("%PDF");
    QTest::newRow("xlsx cancelled") << "spreadsheetButton"
                                    << ""
                                    << "" << QByteArray();
    QTest::newRow("pdf cancelled") << "pdfButton"
                                   << ""
                                   << "" << QByteArray();
}

void TestNutritionStatisticsWindow::exports()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    // On the 31st the default range is the whole of March, so both boys are counted.
    Clock::setFixed(QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
    TestDb db;
    QVERIFY(fill(db));
    ReferenceLines lines(db.connection());
    FakeMessages msgs;
    NutritionStatisticsWindow w(db.connection(), lines, msgs);
    QTemporaryDir dir;
    int asked = 0;
    // Stands in for the file dialog: false means cancelled and leaves the path alone, true hands
    // back a path inside the temporary folder.
    w.setFileChooser([&](QWidget *, const QString &, QString *path) {
        ++asked;
        if (typed.isEmpty())
            return false;
        *path = dir.filePath(typed);
        return true;
    });
    w.show();
    // The count has to come first, since a click on a disabled export button does nothing and the
    // chooser would not be asked.
    child<QPushButton>(&w, "countButton")->click();
    child<QPushButton>(&w, qPrintable(button))->click();
    QCOMPARE(asked, 1);
    QCOMPARE(msgs.texts(), QStringList());
    // Hidden files are listed too, so a temporary file left behind fails the comparison as well.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (written.isEmpty()) {
        QCOMPARE(files, QStringList());
        return;
    }
    QCOMPARE(files, QStringList{written});
    const QByteArray bytes = TestDb::fileContents(dir.filePath(written));
    QVERIFY(bytes.size() > 1000);
    QVERIFY(bytes.startsWith(magic));
    // The text is checked only where pdftotext is installed; "-" makes it write to standard
    // output. The 50.00 looked for is 1 of 2 children with 低体重.
    if (magic == "%PDF" && QFile::exists(QStringLiteral("/usr/bin/pdftotext"))) {
        // The page's text: title, range and the table.
        QProcess p;
        p.start(QStringLiteral("/usr/bin/pdftotext"), {dir.filePath(written), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &part : {QStringLiteral("营养评价统计"), QStringLiteral("2024-03-01"),
                                    QStringLiteral("低体重"), QStringLiteral("50.00")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + text));
    }
}

void TestNutritionStatisticsWindow::openedFromTheMainWindow_data()
{
    QTest::addColumn<QString>("right");
    QTest::newRow("administrator") << "系统管理员";
    QTest::newRow("ordinary") << "一般用户";
}

void TestNutritionStatisticsWindow::openedFromTheMainWindow()
{
    QFETCH(QString, right);
    TestDb db;
    QVERIFY(db.ok());
    // Set before the windows are registered and the main window is built, so that both start from
    // this row's operator.
    db.session().operatorRight = right;
    FakeMessages msgs;
    Statistics::registerWindows(db.connection(), db.session(), msgs);
    MainWindow main(db.connection(), db.session(), msgs);
    main.show();
    QVERIFY(main.itemCaptions(0).contains(QStringLiteral("营养评价统计")));
    QString opened;
    // Queued before the click, because click() does not return while the modal window is open. The
    // timer fires in that window's own event loop, notes its name and closes it, which lets
    // click() return. If no modal window is up, the name stays empty and the comparison below
    // fails.
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        opened = w->objectName();
        w->close();
    });
    main.item(QStringLiteral("营养评价统计"))->click();
    QCOMPARE(opened, QStringLiteral("nutritionStatisticsWindow"));
    QCOMPARE(msgs.texts(), QStringList());
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestNutritionStatisticsWindow)
#include "tst_nutritionstatisticswindow.moc"
