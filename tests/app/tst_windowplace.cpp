// Where windows open: within the work area with their frame, on the smallest
// screen and on a larger one, which they make use of.
#include "app/ui/windowplace.h"

#include <QScreen>
#include <QWidget>
#include <QtTest>

class TestWindowPlace : public QObject
{
    Q_OBJECT
private slots:
    void place_data();
    void place();
    void openedOverAParentOffTheScreen();
};

namespace {
const QMargins kFrame(4, 40, 4, 4);
const QRect kSmall(0, 0, 1366, 738);     // 1366 x 768 less a task bar of 30 at the bottom
const QRect kSmallTop(0, 27, 1366, 741); // the same with a panel of 27 at the top
const QRect kLarge(0, 0, 1920, 1050);    // 1920 x 1080 less a task bar
const QRect kMain(0, 0, 1366, 738);      // the main window, maximised
} // namespace

void TestWindowPlace::place_data()
{
    QTest::addColumn<QSize>("designed");
    QTest::addColumn<QSizeF>("share");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QSize>("expected"); // the window's own size

    // The statistics window (1280 x 800): as tall as the small screen lets it be,
    // wider and taller on the large one.
    QTest::newRow("statistics, small") << QSize(1280, 800) << QSizeF(0.92, 0.92) << QSize(600, 400) << kSmall
                                       << kMain << QSize(1280, 738 - 44);
    QTest::newRow("statistics, panel at the top") << QSize(1280, 800) << QSizeF(0.92, 0.92) << QSize(600, 400)
                                                  << kSmallTop << kMain << QSize(1280, 741 - 44);
    QTest::newRow("statistics, large")
        << QSize(1280, 800) << QSizeF(0.92, 0.92) << QSize(600, 400) << kLarge << QRect(0, 0, 1920, 1050)
        << QSize(int(1912 * 0.92), int(1006 * 0.92));
    // The register keeps its width and takes height.
    QTest::newRow("register, small") << QSize(760, 520) << QSizeF(0, 0.95) << QSize(700, 560) << kSmall
                                     << kMain << QSize(760, int(694 * 0.95));
    QTest::newRow("register, large") << QSize(760, 520) << QSizeF(0, 0.95) << QSize(700, 560) << kLarge
                                     << QRect(0, 0, 1920, 1050) << QSize(760, int(1006 * 0.95));
    // A minimum beyond the room gives way to the room.
    QTest::newRow("minimum beyond the room")
        << QSize(700, 500) << QSizeF() << QSize(1400, 900) << kSmall << kMain << QSize(1358, 694);
    // No parent: centred in the work area.
    QTest::newRow("no parent") << QSize(400, 300) << QSizeF() << QSize() << kSmall << QRect()
                               << QSize(400, 300);
    // A parent standing partly off the screen: the window still within it.
    QTest::newRow("parent off the screen")
        << QSize(900, 600) << QSizeF() << QSize() << kSmall << QRect(1100, 600, 800, 500) << QSize(900, 600);
}

void TestWindowPlace::place()
{
    QFETCH(QSize, designed);
    QFETCH(QSizeF, share);
    QFETCH(QSize, minimum);
    QFETCH(QRect, area);
    QFETCH(QRect, over);
    QFETCH(QSize, expected);
    const QRect g = WindowPlace::place(designed, share, minimum, area, kFrame, over);
    QCOMPARE(g.size(), expected);
    const QRect framed = g.marginsAdded(kFrame);
    QVERIFY2(area.contains(framed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                   .arg(framed.x())
                                                   .arg(framed.y())
                                                   .arg(framed.width())
                                                   .arg(framed.height())));
    // Over its parent where the room allows.
    if (over.isValid() && area.contains(over))
        QVERIFY(qAbs(g.center().x() - over.center().x()) <= 1);
}

void TestWindowPlace::openedOverAParentOffTheScreen()
{
    // The off-screen screen is 800 x 600; the window asks for more.
    QWidget parent;
    const QRect room = parent.screen()->availableGeometry();
    parent.setGeometry(room.right() - 200, room.bottom() - 150, 400, 300);
    parent.show();
    QWidget w(&parent, Qt::Dialog);
    w.setMinimumSize(300, 200);
    WindowPlace::openWithin(&w, QSize(1280, 800), QSizeF(0.9, 0.9));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(room.contains(w.geometry().marginsAdded(WindowPlace::expectedFrame(&w))));
    // Shown again after the operator moved it: it stays where it was put.
    w.hide();
    w.move(room.topLeft());
    WindowPlace::openWithin(&w, QSize(1280, 800), QSizeF(0.9, 0.9));
    QCOMPARE(w.pos(), room.topLeft());
}

QTEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
