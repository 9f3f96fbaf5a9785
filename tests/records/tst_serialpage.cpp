// The serial settings page over ZIRiru.ini, and how port names map to devices.
#include "core/appdir.h"
#include "core/inifile.h"
#include "records/serialsettingspage.h"
#include "scale/serialports.h"
#include "support/childprocess.h"
#include "support/fakemessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {
// Also tells save() which rows expect success: those whose message is this one.
const QString kSaved = QStringLiteral("设置成功！");
const QString kBadBaud = QStringLiteral(
    "[波特率]必须是110、300、600、1200、2400、4800、9600、14400、19200、38400、56000、57600或115200！");
const QString kBadTimeOut = QStringLiteral("[读取超时间隔]必须在1到60000之间！");

// A missing file reads as empty. That lets save() compare a refused row with before even when no
// file was there to begin with.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed, and so flushed, when f goes out of scope, so the page reads the whole
// content afterwards.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

// The page tests each work on a ZIRiru.ini in a temporary directory of their own. save() lets the
// page find it through AppDir, the others hand over the path; the last tests, on port names, need
// no file.
class TestSerialPage : public QObject
{
    Q_OBJECT
private slots:
    void save_data();
    void save();
    void saveFailureIsSaid();
    void failedWriteKeepsTheFile();
    void fillWithoutFile();
    void fillSaysWhatItShowsInstead_data();
    void fillSaysWhatItShowsInstead();
    void deviceFor_data();
    void deviceFor();
    void choicesAddOtherDevices();
};

void TestSerialPage::save_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("typed"); // port, baud rate, time-out
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<QString>("said");      // "设置成功！", or the warning that refuses
    QTest::addColumn<QStringList>("after"); // Port, BaudRate, ReadTimeOut, InOpen; "-" when missing

    // The values differ from those typed in the refused rows that start from this file, so a
    // partial write would show in any key.
    const QByteArray old = "[CommInfo]\r\nPort=COM2\r\nBaudRate=4800\r\nReadTimeOut=70\r\nInOpen=1\r\n";
    const QStringList oldKeys{"COM2", "4800", "70", "1"};
    const QStringList none{"-", "-", "-", "-"};
    QTest::newRow("all four") << QByteArray() << QStringList{"COM3", "9600", "50"} << true << kSaved
                              << QStringList{"COM3", "9600", "50", "1"};
    QTest::newRow("blanks trimmed") << QByteArray() << QStringList{" COM3 ", "  9600 ", " 50"} << false
                                    << kSaved << QStringList{"COM3", "9600", "50", "0"};
    QTest::newRow("port typed by hand") << old << QStringList{"COM15", "1200", "100"} << false << kSaved
                                        << QStringList{"COM15", "1200", "100", "0"};
    QTest::newRow("other sections stay")
        << "[Maker]\r\nWebAddress=https://www.your-supplier.cn/\r\n\r\n" + old
        << QStringList{"/dev/ttyUSB0", "115200", "60000"} << true << kSaved
        << QStringList{"/dev/ttyUSB0", "115200", "60000", "1"};
    // The lower ends of both ranges, 110 baud and 1 ms, are still accepted; the row above has the
    // upper ends, 115200 and 60000.
    QTest::newRow("least time-out, slowest rate")
        << old << QStringList{"COM1", "110", "1"} << false << kSaved << QStringList{"COM1", "110", "1", "0"};
    QTest::newRow("empty baud rate: nothing written")
        << QByteArray() << QStringList{"COM3", "", "50"} << true << kBadBaud << none;
    QTest::newRow("empty baud rate keeps the file")
        << old << QStringList{"COM3", "", "50"} << false << kBadBaud << oldKeys;
    QTest::newRow("bad time-out keeps the file")
        << old << QStringList{"COM4", "9600", "x"} << false << kBadTimeOut << oldKeys;
    QTest::newRow("not a standard rate")
        << old << QStringList{"COM4", "9601", "50"} << false << kBadBaud << oldKeys;
    QTest::newRow("time-out of zero")
        << old << QStringList{"COM4", "9600", "0"} << false << kBadTimeOut << oldKeys;
    // One past the upper limit of 60000.
    QTest::newRow("time-out over a minute")
        << old << QStringList{"COM4", "9600", "60001"} << false << kBadTimeOut << oldKeys;
    // The largest 32-bit int. It is a valid number, so the range check has to refuse it and not
    // the conversion.
    QTest::newRow("time-out beyond any timer")
        << old << QStringList{"COM4", "9600", "2147483647"} << false << kBadTimeOut << oldKeys;
    // Two bad fields give one box with both warnings, one to a line, so the user can correct them
    // together.
    QTest::newRow("negative numbers: both named")
        << QByteArray() << QStringList{"COM1", "-5", "-1"} << false << kBadBaud + "\n" + kBadTimeOut << none;
    // Trimming leaves nothing of the two blanks, so the port counts as empty.
    QTest::newRow("empty port") << old << QStringList{"  ", "9600", "50"} << false
                                << QStringLiteral("[串口号]不能为空！") << oldKeys;
}

void TestSerialPage::save()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, typed);
    QFETCH(bool, autoOpen);
    QFETCH(QString, said);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    // Points the lookup at the temporary directory, as the page below is built without a path.
    AppDir::setOverride(dir.path());
    const QString ini = dir.filePath(QStringLiteral("ZIRiru.ini"));
    if (!before.isEmpty())
        writeFile(ini, before);
    SerialSettingsPage page; // finds ZIRiru.ini next to the executable
    const bool saved = said == kSaved;
    Outcome out;
    QCOMPARE(page.save(out, typed.at(0), typed.at(1), typed.at(2), autoOpen), saved);
    // One box: "设置成功！" captioned "提示", or the warning of what was refused.
    const QList<Outcome::Notice> expected{
        {saved ? Outcome::Information : Outcome::Warning, said, saved ? QStringLiteral("提示") : QString()}};
    QCOMPARE(out.texts(), QStringList{said});
    // texts() covers the words alone; this also compares the kind of box and its caption.
    QVERIFY(out.notices() == expected); // and its kind and caption
    // Byte for byte, so a refused save may not even rewrite the file with the same values.
    if (!saved)                         // refused before anything was written
        QCOMPARE(contents(ini), before);
    // Read back through a separate IniFile, so the check does not rest on the page's own fill().
    const IniFile file(ini);
    // In the order of the after column; "-" is the fallback for a missing key. The section is
    // asked for as commINFO although the file has CommInfo, so the lookup must ignore letter case.
    const QStringList keys{"Port", "BaudRate", "ReadTimeOut", "InOpen"};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(file.readString(QStringLiteral("commINFO"), keys.at(i), QStringLiteral("-")), after.at(i));
    if (before.contains("[Maker]"))
        QCOMPARE(file.readString(QStringLiteral("Maker"), QStringLiteral("WebAddress"), QString()),
                 QStringLiteral("https://www.your-supplier.cn/"));
    if (saved) { // the next opening shows what was saved
        const CommSettings s = page.fill();
        // inOpen goes through int so that true and false become "1" and "0", as they stand in the
        // file.
        QCOMPARE((QStringList{s.port, QString::number(s.baudRate), QString::number(s.readTimeOut),
                              QString::number(int(s.inOpen))}),
                 after);
        QVERIFY(s.replaced.isEmpty());
        // Hidden files are listed too, so a temporary file left behind by the save would be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ZIRiru.ini"});
    }
    // The override outlives this test, while the directory is deleted at its end, so it is taken
    // back here.
    AppDir::setOverride(QString());
}

// A ZIRiru.ini that cannot be written is said, naming the file.
void TestSerialPage::saveFailureIsSaid()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ZIRiru.ini"));
    // A directory with the file's name cannot be opened for writing, whatever rights the tests run
    // with; a read-only file would not stop root.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ZIRiru.ini")));
    FakeMessages msgs;
    QVERIFY(!msgs.run([&](Outcome &said) {
        return SerialSettingsPage(ini).save(said, QStringLiteral("COM3"), QStringLiteral("9600"),
                                            QStringLiteral("50"), true);
    }));
    QCOMPARE(msgs.shown.size(), 1);
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
    // Compares only the beginning, with the path as the user would see it; what follows it is left
    // open.
    QVERIFY2(msgs.last().startsWith(QStringLiteral("设置没有保存：无法写入") + QDir::toNativeSeparators(ini)),
             qPrintable(msgs.last()));
    QVERIFY(QFileInfo(ini).isDir());
}

// The disk takes only part of the new file: the old file stays whole, as it
// was, and the failure is said.
void TestSerialPage::failedWriteKeepsTheFile()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ZIRiru.ini"));
    // These are 51 bytes, so the limit below is 81. A [CommInfo] line and Port=COM3 take 23 bytes
    // with their line ends, and BaudRate=9600 needs 15 more, which goes past the 30 allowed.
    const QByteArray before = "[Maker]\r\nWebAddress=https://www.your-supplier.cn/\r\n";
    writeFile(ini, before);
    // The file-size limit and the ignored signal apply to the whole process, so they are confined
    // to a child.
    const QString outcome = runInChild([&]() -> QString {
        FakeMessages msgs;
        std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of the process
        // Room for the port's line, not for all four.
        if (!setSoftLimit(RLIMIT_FSIZE, (unsigned long long)before.size() + 30))
            return QStringLiteral("cannot set the file-size limit");
        const bool saved = msgs.run([&](Outcome &said) {
            return SerialSettingsPage(ini).save(said, QStringLiteral("COM3"), QStringLiteral("9600"),
                                                QStringLiteral("50"), true);
        });
        // Lifted as soon as the save is over, so the limit affects nothing else the child writes.
        setSoftLimit(RLIMIT_FSIZE, RLIM_INFINITY);
        if (saved)
            return QStringLiteral("a failed save was reported as done");
        // Exactly one warning, which names the file and gives a real reason, not an "Unknown"
        // error.
        if (msgs.shown.size() != 1 || msgs.shown.first().kind != FakeMessages::Warning ||
            !msgs.last().contains(QStringLiteral("ZIRiru.ini")) ||
            msgs.last().contains(QStringLiteral("Unknown")))
            return QStringLiteral("boxes: ") + msgs.texts().join(QLatin1Char('|'));
        return QString();
    });
    QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
    // Checked by the parent once the child is done, on the file as it lies on the disk.
    QCOMPARE(contents(ini), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ZIRiru.ini"});
}

// Without a file the page shows its defaults, and showing them must not create one.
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

// Values of the file the port cannot use are shown as the page's defaults,
// and the page says which; the scale reader takes its own defaults.
void TestSerialPage::fillSaysWhatItShowsInstead_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("timeOut");      // on the page
    // Separate from the page's value because the defaults differ: for a missing or unusable
    // time-out the page shows 100, while the reader takes 50.
    QTest::addColumn<int>("scaleTimeOut"); // for the reader
    QTest::addColumn<QStringList>("replaced");
    QTest::newRow("usable") << QByteArray("BaudRate=56000\r\nReadTimeOut=60000") << 56000 << 60000 << 60000
                            << QStringList();
    // A key that is missing gets its default without a notice; only a value that is present but
    // unusable is reported.
    QTest::newRow("missing keys") << QByteArray("Port=COM2") << 1200 << 100 << 50 << QStringList();
    QTest::newRow("time-out beyond any timer")
        << QByteArray("BaudRate=9600\r\nReadTimeOut=2147483647") << 9600 << 100 << 50
        << QStringList{"ZIRiru.ini中的ReadTimeOut=2147483647无效（应为1～60000毫秒），显示默认值100"};
    QTest::newRow("time-out of zero")
        << QByteArray("ReadTimeOut=0") << 1200 << 100 << 50
        << QStringList{"ZIRiru.ini中的ReadTimeOut=0无效（应为1～60000毫秒），显示默认值100"};
    QTest::newRow("negative time-out")
        << QByteArray("ReadTimeOut=-1") << 1200 << 100 << 50
        << QStringList{"ZIRiru.ini中的ReadTimeOut=-1无效（应为1～60000毫秒），显示默认值100"};
    // Each replaced value has its own text, the baud rate first.
    QTest::newRow("not a standard rate, not a number")
        << QByteArray("BaudRate=1201\r\nReadTimeOut=abc") << 1200 << 100 << 50
        << QStringList{"ZIRiru.ini中的BaudRate=1201无效（应为标准波特率），显示默认值1200",
                       "ZIRiru.ini中的ReadTimeOut=abc无效（应为1～60000毫秒），显示默认值100"};
    // 0x2580 is 2×4096 + 5×256 + 8×16 = 9600, a standard rate, so it is taken as it is and nothing
    // is reported.
    QTest::newRow("hexadecimal standard rate")
        << QByteArray("BaudRate=0x2580") << 9600 << 100 << 50 << QStringList();
}

void TestSerialPage::fillSaysWhatItShowsInstead()
{
    QFETCH(QByteArray, keys);
    QFETCH(int, baud);
    QFETCH(int, timeOut);
    QFETCH(int, scaleTimeOut);
    QFETCH(QStringList, replaced);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ZIRiru.ini"));
    writeFile(ini, "[CommInfo]\r\n" + keys + "\r\n");
    const CommSettings s = SerialSettingsPage(ini).fill();
    QCOMPARE(s.baudRate, baud);
    QCOMPARE(s.readTimeOut, timeOut);
    QCOMPARE(s.replaced, replaced);
    // The same file read the other way: the baud rate must agree with the page, the time-out may
    // differ as the rows say.
    const CommSettings scale = CommSettings::readForScale(ini);
    QCOMPARE(scale.baudRate, baud);
    QCOMPARE(scale.readTimeOut, scaleTimeOut);
}

// COM ports count from 1 and the ttyS devices from 0, so COM12 is /dev/ttyS11. An empty device
// means that the name is refused.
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
    // One less than 0 would be no device number, so the name gives nothing.
    QTest::newRow("COM0") << "COM0"
                          << "";
    // Begins with /dev/ but climbs out of it through "..", so checking the beginning alone would
    // not be enough.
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

// The twelve COM names come first, then the devices that none of them stands for.
void TestSerialPage::choicesAddOtherDevices()
{
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("COM%1").arg(i);
    // /dev/ttyS0 and /dev/ttyS11 are left out because they are COM1 and COM12. /dev/ttyS12 would
    // be COM13, past the fixed names, so it appears under its path; /dev/ttyUSB0 is passed twice
    // but listed once.
    expected << QStringLiteral("/dev/ttyS12") << QStringLiteral("/dev/ttyUSB0");
    QCOMPARE(
        SerialPorts::choices({"/dev/ttyS0", "/dev/ttyS12", "/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyS11"}),
        expected);
    // Only the first twelve are compared, as what follows can depend on the devices of the machine
    // running the test.
    QCOMPARE(SerialSettingsPage::portChoices().mid(0, 12), expected.mid(0, 12));
}

QTEST_GUILESS_MAIN(TestSerialPage)
#include "tst_serialpage.moc"
