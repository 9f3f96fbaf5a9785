// The settings window's widgets: modes, logo labels, the grids and the
// controls wired to the pages, and the main window's items.
#include "app/commsettings.h"
#include "support/fakemessages.h"
#include "records/settingswindow.h"
#include "app/ui/look.h"
#include "app/ui/navigation.h"
#include "app/password.h"
#include "records/recordswindows.h"
#include "app/session.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class TestSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void modes_data();
    void modes();
    void logoLabelsClearedOnShow();
    void gridsAndFields();
    void operatorPasswordNeverShown();
    void serialPageFillsAndSaves();
    void closingWhileAddingWritesNothing();
    void mainWindowItemsOpenTheWindow();
};

void TestSettingsWindow::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("active");
    QTest::addColumn<QList<bool>>("visible");
    QTest::newRow("register") << int(SettingsWindowLogic::RegisterMode) << "宝宝基本资料设置" << 0
                              << QList<bool>{true, false, false};
    QTest::newRow("administration") << int(SettingsWindowLogic::AdministrationMode) << "用户设置" << 1
                                    << QList<bool>{false, true, true};
}

void TestSettingsWindow::modes()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(int, active);
    QFETCH(QList<bool>, visible);
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    TfrmBBInFor w(db.connection(), db.session(), SettingsWindowLogic::Mode(mode));
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(w.pages->currentIndex(), active);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w.pages->isTabVisible(i), visible.at(i));
    QCOMPARE((QStringList{w.pages->tabText(0), w.pages->tabText(1), w.pages->tabText(2)}),
             (QStringList{"宝宝资料设置", "用户设置", "串口设置"}));
    QCOMPARE(w.baby.tabs->currentIndex(), 1); // "浏览"
    QCOMPARE(w.user.tabs->currentIndex(), 1);
    QCOMPARE(w.baby.tabs->tabText(0), QStringLiteral("编辑"));
    QVERIFY(!w.baby.save->isEnabled() && !w.baby.cancel->isEnabled() && w.baby.bsSkinButton12->isEnabled());
    QVERIFY(msgs.shown.isEmpty());
}

void TestSettingsWindow::logoLabelsClearedOnShow()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    TfrmBBInFor w(db.connection(), db.session(), SettingsWindowLogic::RegisterMode);
    auto *extra = new QLabel(QStringLiteral("瑞 and 朗 apart"), &w);
    auto *kept = new QLabel(QStringLiteral("宝宝生日"), &w);
    QVERIFY(!w.lblLogo->text().isEmpty());
    w.show();
    QVERIFY(w.lblLogo->text().isEmpty());
    QVERIFY(w.lblLogoLatin->text().isEmpty());
    QVERIFY(extra->text().isEmpty());
    QCOMPARE(kept->text(), QStringLiteral("宝宝生日"));

    QVERIFY(Look::showsBrand(QStringLiteral("朗  瑞")));
    QVERIFY(Look::showsBrand(QStringLiteral("xLANGRUIx")));
    QVERIFY(!Look::showsBrand(QStringLiteral("朗")));
    QVERIFY(!Look::showsBrand(QStringLiteral("langrui")));
    w.reject();
}

void TestSettingsWindow::gridsAndFields()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    QVERIFY(db.exec(
        QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed,FirPage) "
                       "values ('A01','甲','豆豆','2023-05-01 00:00:00','女','否','是'),"
                       "('A02','乙','','2022-01-02 00:00:00','男','是','否')")));
    TfrmBBInFor w(db.connection(), db.session(), SettingsWindowLogic::RegisterMode);
    QAbstractItemModel *m = w.baby.grid->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) {
        titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    QCOMPARE(titles, (QStringList{"宝宝代号", "宝宝姓名", "宝宝小名", "宝宝生日", "性别", "是否母乳喂养"}));
    QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("2023-05-01"));
    QCOMPARE(w.baby.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(w.baby.grid->selectionBehavior(), QAbstractItemView::SelectRows);

    // The fields show the current row; the unbound picker follows it.
    QCOMPARE(w.baby.code->text(), QStringLiteral("A01"));
    QVERIFY(w.baby.code->isReadOnly());
    QCOMPARE(w.baby.birthday->date(), QDate(2023, 5, 1));
    QCOMPARE(w.baby.gender->checkedButton()->text(), QStringLiteral("女"));
    QCOMPARE(w.baby.firstPage->checkedButton()->text(), QStringLiteral("是"));
    w.baby.next->click();
    QCOMPARE(w.baby.name->text(), QStringLiteral("乙"));
    QCOMPARE(w.baby.birthday->date(), QDate(2022, 1, 2));
    QCOMPARE(w.baby.grid->currentIndex().row(), 1);

    // Typing goes into the row; "保存" writes it.
    w.baby.modify->click();
    QCOMPARE(w.baby.tabs->currentIndex(), 0);
    QVERIFY(!w.baby.modify->isEnabled() && w.baby.save->isEnabled());
    QTest::keyClicks(w.baby.petName, QStringLiteral("bb"));
    w.baby.feed->button(1)->click(); // 否
    w.baby.save->click();
    QCOMPARE(db.scalar(QStringLiteral("select BBSmallName||Feed from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("bb否"));
    QVERIFY(w.baby.modify->isEnabled() && !w.baby.save->isEnabled());

    // A title click sorts the grid; switching the inner tab changes only the buttons.
    QVERIFY(!db.session().sortDescNext);
    w.baby.grid->horizontalHeader()->sectionClicked(1);
    QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("乙"));
    QVERIFY(db.session().sortDescNext);
    w.baby.tabs->setCurrentIndex(1);
    QVERIFY(!w.baby.save->isEnabled() && w.baby.modify->isEnabled());
    w.baby.tabs->setCurrentIndex(0);
    QVERIFY(w.baby.save->isEnabled() && !w.baby.modify->isEnabled());
    QVERIFY(!w.logic().babies.adoqr_bbInFor.isEditing());
    QVERIFY(msgs.shown.isEmpty());
}

void TestSettingsWindow::operatorPasswordNeverShown()
{
    TestDb db(QStringLiteral("secret"));
    QVERIFY(db.ok());
    FakeMessages msgs;
    TfrmBBInFor w(db.connection(), db.session(), SettingsWindowLogic::AdministrationMode);
    QAbstractItemModel *m = w.user.grid->model();
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("用户密码"));
    QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("******"));
    QCOMPARE(w.user.password->echoMode(), QLineEdit::Password);
    QCOMPARE(w.user.password->text(), QStringLiteral("******"));
    QCOMPARE(w.user.right->count(), 2);
    QVERIFY(!w.user.right->isEditable());
    QCOMPARE(w.user.right->currentText(), QStringLiteral("系统管理员"));

    // A new operator: no right shows empty; a password typed is saved as a hash.
    w.user.add->click();
    QCOMPARE(w.user.code->text(), QStringLiteral("A01"));
    QCOMPARE(w.user.right->currentIndex(), -1);
    QCOMPARE(w.user.password->text(), QString());
    w.show();
    w.user.password->setFocus();
    QTest::keyClicks(w.user.password, QStringLiteral("pw12"));
    w.user.save->click();
    const QString stored =
        db.scalar(QStringLiteral("select FUserPassWd from TUser where FUserCode='A01'")).toString();
    QVERIFY(Password::isHash(stored));
    QVERIFY(Password::verify(stored, QStringLiteral("pw12")));
    QCOMPARE(m->data(m->index(1, 2)).toString(), QStringLiteral("******"));
    QCOMPARE(w.user.password->text(), QStringLiteral("******"));

    // Passing through the password box without typing keeps the password.
    w.user.modify->click();
    w.user.password->setFocus();
    w.user.name->setFocus();
    QCOMPARE(w.user.password->text(), QStringLiteral("******"));
    w.user.save->click();
    QCOMPARE(db.scalar(QStringLiteral("select FUserPassWd from TUser where FUserCode='A01'")).toString(),
             stored);
    w.reject();
}

void TestSettingsWindow::serialPageFillsAndSaves()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    TfrmBBInFor w(db.connection(), db.session(), SettingsWindowLogic::AdministrationMode);
    QCOMPARE(w.editComm->itemText(0), QStringLiteral("COM1"));
    QCOMPARE(w.editComm->itemText(11), QStringLiteral("COM12"));
    QVERIFY(w.editComm->isEditable());
    w.show();
    QCOMPARE(w.editComm->currentText(), QStringLiteral("COM1"));
    QCOMPARE(w.editBau->text(), QStringLiteral("1200"));
    QCOMPARE(w.editReadTimeOut->text(), QStringLiteral("100"));
    QVERIFY(!w.ChkIsAutoOpen->isChecked());
    w.editComm->setCurrentText(QStringLiteral("COM3"));
    w.editBau->setText(QStringLiteral("9600"));
    w.editReadTimeOut->setText(QStringLiteral("50"));
    w.ChkIsAutoOpen->setChecked(true);
    w.btnSave->click();
    QCOMPARE(msgs.texts(), QStringList{"设置成功！"});
    w.reject();

    TfrmBBInFor again(db.connection(), db.session(), SettingsWindowLogic::AdministrationMode);
    again.show();
    QCOMPARE(again.editComm->currentText(), QStringLiteral("COM3"));
    QCOMPARE(again.editBau->text(), QStringLiteral("9600"));
    QCOMPARE(again.editReadTimeOut->text(), QStringLiteral("50"));
    QVERIFY(again.ChkIsAutoOpen->isChecked());

    // A pasted line break never reaches the box, so it cannot split the file.
    again.editComm->lineEdit()->selectAll();
    again.editComm->lineEdit()->insert(QStringLiteral("COM1\n[Evil]\nkey=1"));
    QVERIFY(!again.editComm->currentText().contains(QLatin1Char('\n')));
    again.editComm->lineEdit()->selectAll();
    again.editComm->lineEdit()->insert(QStringLiteral("COM7\r"));
    QVERIFY(!again.editComm->currentText().contains(QLatin1Char('\r')));
    again.editComm->setCurrentText(QStringLiteral("COM7"));
    again.btnSave->click();
    QFile ini(CommSettings::iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QCOMPARE(text.count('['), 1);
    QVERIFY(!text.contains("Evil"));
    QCOMPARE(CommSettings::readForScale(CommSettings::iniPath()).port, QStringLiteral("COM7"));
    again.reject();
}

void TestSettingsWindow::closingWhileAddingWritesNothing()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    {
        TfrmBBInFor w(db.connection(), db.session(), SettingsWindowLogic::RegisterMode);
        w.show();
        w.baby.add->click();
        QVERIFY(!w.baby.add->isEnabled());
        QTest::keyClicks(w.baby.name, QStringLiteral("new"));
        w.btnClose->click();
        QVERIFY(!w.isVisible());
    }
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 0);
    QVERIFY(msgs.shown.isEmpty());
}

void TestSettingsWindow::mainWindowItemsOpenTheWindow()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    Navigation::clear();
    Records::registerWindows(db.connection(), db.session());
    QVERIFY(Navigation::has(Navigation::Item::BabyRegister));
    QVERIFY(Navigation::has(Navigation::Item::UserSettings));

    QString seen;
    const auto closeWhenShown = [&seen] {
        QTimer::singleShot(0, [&seen] {
            if (auto *w = qobject_cast<TfrmBBInFor *>(QApplication::activeModalWidget())) {
                seen = w->windowTitle();
                w->reject();
            }
        });
    };
    closeWhenShown();
    QVERIFY(Navigation::open(Navigation::Item::BabyRegister, nullptr));
    QCOMPARE(seen, QStringLiteral("宝宝基本资料设置"));

    db.session().operatorRight = QStringLiteral("一般用户");
    seen.clear();
    closeWhenShown();
    QVERIFY(Navigation::open(Navigation::Item::UserSettings, nullptr));
    QVERIFY(seen.isEmpty()); // not for ordinary operators
    db.session().operatorRight = QStringLiteral("系统管理员");
    closeWhenShown();
    QVERIFY(Navigation::open(Navigation::Item::UserSettings, nullptr));
    QCOMPARE(seen, QStringLiteral("用户设置"));
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            !qobject_cast<TfrmBBInFor *>(QApplication::activeModalWidget()));
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
