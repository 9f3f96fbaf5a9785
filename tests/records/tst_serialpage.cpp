// The serial settings page over ZIRiru.ini, and how port names map to devices.
#include "app/appdir.h"
#include "app/inifile.h"
#include "app/serialports.h"
#include "records/serialsettingspage.h"
#include "support/fakemessages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSerialPage : public QObject
{
    Q_OBJECT
private slots:
    void save_data();
    void save();
    void fillWithoutFile();
    void deviceFor_data();
    void deviceFor();
    void choicesAddOtherDevices();
};

void TestSerialPage::save_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("typed"); // port, baud rate, time-out
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<bool>("told");
    QTest::addColumn<QStringList>("after"); // Port, BaudRate, ReadTimeOut, InOpen; "-" when missing

    const QByteArray old = "[CommInfo]\r\nPort=COM2\r\nBaudRate=4800\r\nReadTimeOut=70\r\nInOpen=1\r\n";
    QTest::newRow("all four") << QByteArray() << QStringList{"COM3", "9600", "50"} << true << true
                              << QStringList{"COM3", "9600", "50", "1"};
    QTest::newRow("blanks trimmed") << QByteArray() << QStringList{" COM3 ", "  9600 ", " 50"} << false
                                    << true << QStringList{"COM3", "9600", "50", "0"};
    QTest::newRow("port typed by hand") << old << QStringList{"COM15", "1200", "100"} << false << true
                                        << QStringList{"COM15", "1200", "100", "0"};
    QTest::newRow("empty baud rate: port only") << QByteArray() << QStringList{"COM3", "", "50"} << true
                                                << false << QStringList{"COM3", "-", "-", "-"};
    QTest::newRow("bad time-out keeps the rest") << old << QStringList{"COM4", "9600", "x"} << false << false
                                                 << QStringList{"COM4", "9600", "70", "1"};
    QTest::newRow("negative numbers stored") << QByteArray() << QStringList{"COM1", "-5", "-1"} << false
                                             << true << QStringList{"COM1", "-5", "-1", "0"};
}

void TestSerialPage::save()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, typed);
    QFETCH(bool, autoOpen);
    QFETCH(bool, told);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    AppDir::setOverride(dir.path());
    const QString ini = dir.filePath(QStringLiteral("ZIRiru.ini"));
    if (!before.isEmpty()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    FakeMessages msgs;
    SerialSettingsPage page; // finds ZIRiru.ini next to the executable
    QCOMPARE(page.save(typed.at(0), typed.at(1), typed.at(2), autoOpen), told);
    if (told) {
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown.first().kind, FakeMessages::Information);
        QCOMPARE(msgs.shown.first().text, QStringLiteral("设置成功！"));
        QCOMPARE(msgs.shown.first().caption, QStringLiteral("提示"));
    } else {
        QVERIFY(msgs.shown.isEmpty());
    }
    const IniFile file(ini);
    const QStringList keys{"Port", "BaudRate", "ReadTimeOut", "InOpen"};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(file.readString(QStringLiteral("commINFO"), keys.at(i), QStringLiteral("-")), after.at(i));
    if (told) { // the next opening shows what was saved
        const CommSettings s = page.fill();
        QCOMPARE((QStringList{s.port, QString::number(s.baudRate), QString::number(s.readTimeOut),
                              QString::number(int(s.inOpen))}),
                 after);
    }
    AppDir::setOverride(QString());
}

void TestSerialPage::fillWithoutFile()
{
    QTemporaryDir dir;
    const CommSettings s = SerialSettingsPage(dir.filePath(QStringLiteral("ZIRiru.ini"))).fill();
    QCOMPARE(s.port, QStringLiteral("COM1"));
    QCOMPARE(s.baudRate, 1200);
    QCOMPARE(s.readTimeOut, 100);
    QCOMPARE(s.inOpen, false);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ZIRiru.ini"))));
}

void TestSerialPage::deviceFor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0";
    QTest::newRow("com12") << "com12"
                           << "/dev/ttyS11";
    QTest::newRow("COM15") << "COM15"
                           << "/dev/ttyS14";
    QTest::newRow("device path") << "/dev/ttyUSB0"
                                 << "/dev/ttyUSB0";
    QTest::newRow("bare device") << "ttyACM1"
                                 << "/dev/ttyACM1";
    QTest::newRow("blanks") << " COM2 "
                            << "/dev/ttyS1";
    QTest::newRow("COM0") << "COM0"
                          << "";
    QTest::newRow("leaves /dev") << "/dev/../etc/passwd"
                                 << "";
    QTest::newRow("other path") << "/tmp/x"
                                << "";
    QTest::newRow("relative path") << "../x"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSerialPage::deviceFor()
{
    QFETCH(QString, name);
    QFETCH(QString, device);
    QCOMPARE(SerialPorts::deviceFor(name), device);
}

void TestSerialPage::choicesAddOtherDevices()
{
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("COM%1").arg(i);
    expected << QStringLiteral("/dev/ttyS12") << QStringLiteral("/dev/ttyUSB0");
    QCOMPARE(
        SerialPorts::choices({"/dev/ttyS0", "/dev/ttyS12", "/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyS11"}),
        expected);
    QCOMPARE(SerialSettingsPage::portChoices().mid(0, 12), expected.mid(0, 12));
}

QTEST_GUILESS_MAIN(TestSerialPage)
#include "tst_serialpage.moc"
