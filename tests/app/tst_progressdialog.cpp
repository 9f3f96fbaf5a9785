// The window side of long work: the progress dialog shows only once the work
// has run for half a second (never for quick work), draws at most every
// 50 ms, shows a busy bar for an unknown total, and answers stop to every
// report once "取消" was pressed.
#include "app/ui/progressdialog.h"
#include "support/widgets.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(QList<qint64>)

class TestProgressDialog : public QObject
{
    Q_OBJECT
private slots:
    void showsOnlyForSlowWork_data();
    void showsOnlyForSlowWork();
    void cancelStopsTheWork();
};

void TestProgressDialog::showsOnlyForSlowWork_data()
{
    // Each report at a time of the work's clock (ms), with how much is done.
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<qint64>>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("value");   // the bar at the end (a busy bar has none)
    QTest::addColumn<int>("maximum"); // its range's end (0: busy; -1: scaled)

    QTest::newRow("quick work") << QList<qint64>{0, 100, 200, 300, 450} << QList<qint64>{0, 1, 2, 3, 4}
                                << qint64(10) << false << 4 << 10;
    QTest::newRow("slow work") << QList<qint64>{0, 200, 400, 600} << QList<qint64>{0, 1, 2, 3} << qint64(10)
                               << true << 3 << 10;
    QTest::newRow("reports within 50 ms are not drawn")
        << QList<qint64>{0, 20, 49} << QList<qint64>{1, 5, 9} << qint64(10) << false << 1 << 10;
    QTest::newRow("the end is drawn at once")
        << QList<qint64>{0, 20} << QList<qint64>{1, 10} << qint64(10) << false << 10 << 10;
    QTest::newRow("unknown total, quick")
        << QList<qint64>{0, 300} << QList<qint64>{0, 0} << qint64(0) << false << 0 << 0;
    QTest::newRow("unknown total, slow")
        << QList<qint64>{0, 300, 600} << QList<qint64>{0, 0, 0} << qint64(0) << true << 0 << 0;
    // Bytes beyond what an int counts: the bar counts in larger steps.
    QTest::newRow("six gigabytes, half done")
        << QList<qint64>{0, 600} << QList<qint64>{0, 3000000000} << qint64(6000000000) << true << -1 << -1;
}

void TestProgressDialog::showsOnlyForSlowWork()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<qint64>, done);
    QFETCH(qint64, total);
    QFETCH(bool, shown);
    QFETCH(int, value);
    QFETCH(int, maximum);

    QWidget window;
    window.show();
    ProgressDialog dialog(&window, QStringLiteral("数据库备份"), QStringLiteral("正在备份数据，请稍候……"));
    qint64 now = 0;
    dialog.setClock([&now] { return now; });
    const Progress progress = dialog.progress();
    for (int i = 0; i < times.size(); ++i) {
        now = times.at(i);
        QVERIFY(progress(done.at(i), total));
    }
    QCOMPARE(dialog.isVisible(), shown);
    QCOMPARE(dialog.minimumDuration(), 500);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    const QProgressBar *bar = child<QProgressBar>(&dialog, "progressBar");
    if (maximum == 0) {
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 0);
    } else if (maximum > 0) {
        QCOMPARE(bar->maximum(), maximum);
        QCOMPARE(bar->value(), value);
    } else {
        QVERIFY(bar->maximum() > 1000);
        QCOMPARE(bar->value(), bar->maximum() / 2);
    }
    QCOMPARE(child<QPushButton>(&dialog, "cancelButton")->text(), QStringLiteral("取消"));
    QCOMPARE(dialog.labelText(), QStringLiteral("正在备份数据，请稍候……"));
}

void TestProgressDialog::cancelStopsTheWork()
{
    QWidget window;
    window.show();
    ProgressDialog dialog(&window, QStringLiteral("导出"), QStringLiteral("正在导出宝宝信息，请稍候……"));
    qint64 now = 0;
    dialog.setClock([&now] { return now; });
    const Progress progress = dialog.progress();
    QVERIFY(progress(0, 100));
    now = 600;
    QVERIFY(progress(10, 100));
    QVERIFY(dialog.isVisible());
    child<QPushButton>(&dialog, "cancelButton")->click();
    QVERIFY(!dialog.isVisible());
    // Every report after it says stop, also one too soon to be drawn.
    now = 610;
    QVERIFY(!progress(11, 100));
    now = 700;
    QVERIFY(!progress(12, 100));
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestProgressDialog)
#include "tst_progressdialog.moc"
