// Message boxes always belong to a window of the program, also in the moment
// after a dialog closed when the window system has not yet activated the
// window below: a box of its own would be a primary window, and the only one
// showing once it closes.
#include "app/ui/qtmessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

class TestMessageOwner : public QObject
{
    Q_OBJECT
private slots:
    void boxRightAfterADialogHasAnOwner_data();
    void boxRightAfterADialogHasAnOwner();
    void boxOverAModalWindowBelongsToIt();
};

namespace {
// Shows a warning and answers it; the owner the box had.
QWidget *ownerOfNextBox()
{
    QPointer<QWidget> owner;
    bool seen = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        owner = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    QtMessages().warning(QStringLiteral("导出失败"));
    return seen ? owner.data() : reinterpret_cast<QWidget *>(1);
}
} // namespace

void TestMessageOwner::boxRightAfterADialogHasAnOwner_data()
{
    QTest::addColumn<bool>("fileDialog");
    QTest::newRow("a dialog") << false;
    QTest::newRow("the file dialog") << true;
}

void TestMessageOwner::boxRightAfterADialogHasAnOwner()
{
    QFETCH(bool, fileDialog);
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QWidget *dialog = nullptr;
    QFileDialog files(&main);
    files.setOption(QFileDialog::DontUseNativeDialog);
    QDialog plain(&main);
    dialog = fileDialog ? static_cast<QWidget *>(&files) : &plain;
    QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog *>(dialog)->reject(); });
    static_cast<QDialog *>(dialog)->exec();
    QCOMPARE(ownerOfNextBox(), &main);
}

void TestMessageOwner::boxOverAModalWindowBelongsToIt()
{
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QDialog chart(&main);
    QWidget *owner = nullptr;
    QTimer::singleShot(0, &chart, [&] {
        owner = ownerOfNextBox();
        chart.reject();
    });
    chart.exec();
    QCOMPARE(owner, &chart);
}

QTEST_MAIN(TestMessageOwner)
#include "tst_messageowner.moc"
