// The settings file: defaults, case-insensitive names, in-place updates.
#include "core/inifile.h"
#include "scale/commsettings.h"
#include "support/childprocess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Checks the settings file at two levels: IniFile, which reads and writes single keys, and
// CommSettings, which reads and saves the scale's group of them. Most tests write a file byte by
// byte, make one call and compare the whole file afterwards, so a change to a line nobody asked
// for shows up too. A refused write must leave the bytes as they were. The tests share one folder
// and one path, and init() clears that path before each row.
class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("ZIRiru.ini"));
        // The folder lasts for the whole run, so a file left by an earlier row would otherwise be
        // read as this one's. When there is none, the call just returns false.
        QFile::remove(m_path);
    }
    void missingFileReadsDefaults();
    void readInteger_data();
    void readInteger();
    void newFileGetsComminfoHeading();
    void existingHeadingUpdatedInPlace();
    void otherLinesStayAsTheyWere();
    void unwritableFolderFailsQuietly();
    void commSettingsDefaults();
    void commSettingsSaveIsAllOrNothing();
    void lineBreaksAreRefused_data();
    void lineBreaksAreRefused();
    void onlyARegularFileIsRead_data();
    void onlyARegularFileIsRead();

private:
    void writeFile(const QByteArray &content);
    QByteArray readFile() const;
    QTemporaryDir m_dir;
    QString m_path;
};

void TestIniFile::writeFile(const QByteArray &content)
{
    // Opening for writing empties an older file. Without text mode the line ends reach the disk as
    // given, and the file is closed on return, before anything reads it.
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray TestIniFile::readFile() const
{
    QFile f(m_path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestIniFile::missingFileReadsDefaults()
{
    IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("CommInfo"), QStringLiteral("Port"), QStringLiteral("COM1")),
             QStringLiteral("COM1"));
    QCOMPARE(ini.readInteger(QStringLiteral("CommInfo"), QStringLiteral("BaudRate"), 1200), 1200);
    QCOMPARE(ini.readInteger(QStringLiteral("CommInfo"), QStringLiteral("ReadTimeOut"), 50), 50);
    // Reading with defaults must not create the file.
    QVERIFY(!QFile::exists(m_path));
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << QByteArray("9600") << 9600;
    QTest::newRow("blanks around") << QByteArray("  4800 ") << 4800;
    QTest::newRow("negative") << QByteArray("-5") << -5;
    QTest::newRow("hex") << QByteArray("0x10") << 16;
    QTest::newRow("hex upper") << QByteArray("0XfF") << 255;
    // From here on the value is no whole number, so the default 1200 comes back. A number followed
    // by something else counts too: "12ab" does not give 12.
    QTest::newRow("bare 0x") << QByteArray("0x") << 1200;
    QTest::newRow("letters") << QByteArray("abc") << 1200;
    QTest::newRow("trailing letters") << QByteArray("12ab") << 1200;
    QTest::newRow("fraction") << QByteArray("12.5") << 1200;
    QTest::newRow("empty") << QByteArray("") << 1200;
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    // Heading and key are spelt differently from the names asked for below, so each row also
    // depends on case being ignored.
    writeFile("[commINFO]\r\nbaudrate=" + value + "\r\n");
    QCOMPARE(IniFile(m_path).readInteger(QStringLiteral("CommInfo"), QStringLiteral("BaudRate"), 1200),
             expected);
}

void TestIniFile::newFileGetsComminfoHeading()
{
    IniFile ini(m_path);
    QVERIFY(ini.writeString(QStringLiteral("Comminfo"), QStringLiteral("Port"), QStringLiteral("COM3")));
    // The second write has to find the section made by the first; a second heading would break the
    // comparison below.
    QVERIFY(ini.writeInteger(QStringLiteral("Comminfo"), QStringLiteral("BaudRate"), 9600));
    QCOMPARE(readFile(), QByteArray("[Comminfo]\r\nPort=COM3\r\nBaudRate=9600\r\n"));
    QCOMPARE(ini.readString(QStringLiteral("CommInfo"), QStringLiteral("port"), QString()),
             QStringLiteral("COM3"));
    QCOMPARE(ini.readInteger(QStringLiteral("COMMINFO"), QStringLiteral("BAUDRATE"), 0), 9600);
}

void TestIniFile::existingHeadingUpdatedInPlace()
{
    writeFile("[CommInfo]\nPort=COM1\nBaudRate=1200\nReadTimeOut=100\nInOpen=0\n");
    IniFile ini(m_path);
    QVERIFY(ini.writeString(QStringLiteral("Comminfo"), QStringLiteral("Port"), QStringLiteral("COM2")));
    QVERIFY(ini.writeInteger(QStringLiteral("Comminfo"), QStringLiteral("InOpen"), 1));
    // Only the two values differ. The heading keeps its own spelling although "Comminfo" was asked
    // for, and the bare LF line ends stay.
    QCOMPARE(readFile(), QByteArray("[CommInfo]\nPort=COM2\nBaudRate=1200\nReadTimeOut=100\nInOpen=1\n"));
    QCOMPARE(readFile().count("[CommInfo]"), 1);
}

void TestIniFile::otherLinesStayAsTheyWere()
{
    writeFile(
        "; scale settings\r\n[Other]\r\nPort=keep\r\n\r\n[COMMINFO]\r\nPORT=COM1\r\n\r\n[Tail]\r\nx=1\r\n");
    IniFile ini(m_path);
    // This key is not there yet. It has to go after the section's last entry and before the blank
    // line, not to the end of the file, where it would fall under [Tail].
    QVERIFY(ini.writeInteger(QStringLiteral("Comminfo"), QStringLiteral("ReadTimeOut"), 80));
    QVERIFY(ini.writeString(QStringLiteral("Comminfo"), QStringLiteral("Port"), QStringLiteral("COM4")));
    // The replaced line takes the caller's spelling, so PORT becomes Port. The key of the same
    // name under [Other] stays, because a key is looked for within its section.
    QCOMPARE(readFile(),
             QByteArray("; scale settings\r\n[Other]\r\nPort=keep\r\n\r\n[COMMINFO]\r\nPort=COM4\r\n"
                        "ReadTimeOut=80\r\n\r\n[Tail]\r\nx=1\r\n"));
    QCOMPARE(ini.readString(QStringLiteral("Other"), QStringLiteral("Port"), QString()),
             QStringLiteral("keep"));
}

void TestIniFile::unwritableFolderFailsQuietly()
{
    if (geteuid() == 0)
        QSKIP("permissions do not bind root");
    QTemporaryDir ro;
    // Without the write permission the folder can be entered and listed, but no file can be
    // created in it.
    QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::ExeOwner);
    IniFile ini(ro.filePath(QStringLiteral("ZIRiru.ini")));
    QVERIFY(!ini.writeString(QStringLiteral("Comminfo"), QStringLiteral("Port"), QStringLiteral("COM2")));
    QCOMPARE(ini.readString(QStringLiteral("Comminfo"), QStringLiteral("Port"), QStringLiteral("COM1")),
             QStringLiteral("COM1"));
    // Gives the permission back before the folder object goes out of scope and removes the folder.
    QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestIniFile::commSettingsDefaults()
{
    const CommSettings page = CommSettings::readForPage(m_path);
    QCOMPARE(page.port, QStringLiteral("COM1"));
    QCOMPARE(page.baudRate, 1200);
    QCOMPARE(page.readTimeOut, 100);
    QCOMPARE(page.inOpen, false);
    const CommSettings scale = CommSettings::readForScale(m_path);
    // The two readers have different defaults for a missing time-out: 100 for the page, 50 for the
    // scale.
    QCOMPARE(scale.readTimeOut, 50);
    QCOMPARE(scale.inOpen, false);

    // The file exists now but its baud rate is no number, so that key alone falls back to 1200
    // while InOpen is still read.
    writeFile("[CommInfo]\r\nBaudRate=abc\r\nInOpen=1\r\n");
    QCOMPARE(CommSettings::readForScale(m_path).baudRate, 1200);
    QCOMPARE(CommSettings::readForScale(m_path).inOpen, true);
}

void TestIniFile::commSettingsSaveIsAllOrNothing()
{
    const QByteArray before = "[CommInfo]\r\nPort=COM1\r\nBaudRate=1200\r\nReadTimeOut=70\r\nInOpen=1\r\n";
    writeFile(before);
    QString error;
    // Port and baud rate would do; only the time-out is wrong. Had the keys been written one by
    // one as they were checked, COM3 and 9600 would already be in the file.
    QVERIFY(!CommSettings::save(m_path, QStringLiteral("  COM3 "), QStringLiteral("9600"),
                                QStringLiteral("x"), false, &error));
    QCOMPARE(error, QStringLiteral("[读取超时间隔]必须在1到60000之间！"));
    QCOMPARE(readFile(), before);

    QVERIFY(!CommSettings::save(m_path, QStringLiteral("COM5"), QStringLiteral("fast"), QStringLiteral("30"),
                                false, &error));
    QVERIFY(error.startsWith(QStringLiteral("[波特率]必须是")));
    QCOMPARE(readFile(), before);

    // With all fields valid the four values are replaced in their places, and false is written as
    // 0.
    QVERIFY(CommSettings::save(m_path, QStringLiteral("COM15"), QStringLiteral("4800"), QStringLiteral("30"),
                               false));
    QCOMPARE(readFile(),
             QByteArray("[CommInfo]\r\nPort=COM15\r\nBaudRate=4800\r\nReadTimeOut=30\r\nInOpen=0\r\n"));
}

void TestIniFile::lineBreaksAreRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written as it stands, this value would open a new section in the middle, and the BaudRate
    // and InOpen lines after it would belong to [Evil].
    QTest::newRow("LF in value") << "Comminfo"
                                 << "Port"
                                 << "COM1\n[Evil]\nkey=1";
    // Here the value would bring a second BaudRate line, ahead of the real one.
    QTest::newRow("CR LF in value") << "Comminfo"
                                    << "Port"
                                    << "COM1\r\nBaudRate=9";
    QTest::newRow("CR alone in value") << "Comminfo"
                                       << "Port"
                                       << "COM1\rX=1";
    QTest::newRow("in key") << "Comminfo"
                            << "Port\nInOpen"
                            << "1";
    QTest::newRow("in section") << "Comm\ninfo"
                                << "Port"
                                << "COM2";
}

void TestIniFile::lineBreaksAreRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before("[CommInfo]\r\nPort=COM1\r\nBaudRate=1200\r\nInOpen=0\r\n");
    writeFile(before);
    IniFile ini(m_path);
    QVERIFY(!ini.writeString(section, key, value));
    QCOMPARE(readFile(), before);

    // Through the page's save: nothing written, the keys stay in their section.
    if (section != QLatin1String("Comminfo") || key != QLatin1String("Port"))
        return;
    // Reached only by the rows with a bad value. Baud rate and time-out are valid, so the port
    // alone can be the reason for the refusal.
    QVERIFY(!CommSettings::save(m_path, value, QStringLiteral("9600"), QStringLiteral("30"), true));
    QCOMPARE(readFile(), before);
    QCOMPARE(CommSettings::readForScale(m_path).baudRate, 1200);
}

// Something else in the settings file's place (a FIFO nobody writes to, a
// device without end, a folder) reads as the defaults at once and is never
// replaced: nothing waits for it. Each runs in a child that an alarm ends.
void TestIniFile::onlyARegularFileIsRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("endless device") << "device";
    QTest::newRow("folder") << "folder";
}

void TestIniFile::onlyARegularFileIsRead()
{
    QFETCH(QString, kind);
    QString path = m_path;
    // The FIFO and the folder are made at the usual path. The device cannot be made there, so that
    // row points to the system's own.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(m_path));
    else
        path = QStringLiteral("/dev/zero");
    // The child returns an empty text when all is well, otherwise what went wrong. Opening a FIFO
    // that has no writer can block for good; the alarm then ends the child after ten seconds
    // instead of holding up the whole run.
    const QString outcome = runInChild([&]() -> QString {
        ::alarm(10);
        IniFile ini(path);
        if (ini.readString(QStringLiteral("Database"), QStringLiteral("Engine"), QStringLiteral("def")) !=
            QLatin1String("def"))
            return QStringLiteral("read something");
        // A refusal alone is not enough: the reason must say that this is no regular file, so a
        // write that failed for some other cause does not pass.
        QString why;
        if (ini.writeStrings(QStringLiteral("Database"),
                             {{QStringLiteral("Engine"), QStringLiteral("SQLite")}}, &why))
            return QStringLiteral("written over");
        if (!why.contains(QStringLiteral("不是普通文件")))
            return QStringLiteral("the refusal says: ") + why;
        return QString();
    });
    QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
    // remove() takes away the FIFO and rmdir() the folder; the call that does not fit just fails.
    // The folder must go here, as init() removes only files. Both use m_path, so the device is not
    // touched.
    QFile::remove(m_path);
    QDir().rmdir(m_path);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
