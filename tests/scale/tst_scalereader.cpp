// The scale over a real pseudo-terminal: what is written to one end arrives
// in the assessment window's weight box in chunks cut by the read-interval
// time-out, read from frames seen whole; the port button and the window's
// life open and close the port, a port that fails or goes away is said once,
// and bad frames never stack boxes.
#include "assessment/assessmentwindow.h"
#include "assessment/numberbox.h"
#include "assessment/referencelines.h"
#include "core/clock.h"
#include "core/inifile.h"
#include "scale/commsettings.h"
#include "scale/frameparser.h"
#include "scale/scaleport.h"
#include "scale/scalereader.h"
#include "support/childprocess.h"
#include "support/fakemessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {
const QDate kToday(2024, 6, 15);

// The scale's end of a pseudo-terminal pair; the program opens the other by its path.
class FakeScale
{
public:
    FakeScale()
    {
        char name[128] = {};
        int slave = -1;
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return;
        // Raw bytes, as a scale's line carries them.
        termios t;
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::close(slave);
        m_path = QString::fromLocal8Bit(name);
    }
    ~FakeScale() { hangUp(); }
    bool ok() const { return m_master >= 0 && !m_path.isEmpty(); }
    QString path() const { return m_path; }
    bool send(const QByteArray &bytes)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    void hangUp()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    QString m_path;
};

void writeSettings(const QString &port, int timeOut, bool inOpen)
{
    QVERIFY(CommSettings::save(CommSettings::iniPath(), port, QStringLiteral("1200"),
                               QString::number(timeOut), inOpen));
}

// A scale at rest longer than the time-out after the port opened: its next
// byte begins a frame.
void rest()
{
    QTest::qWait(150);
}

const QByteArray kBadFrame = "wn12-34.5kg\r\n";

// Runs the event loop, as an open modal box does, until done() holds.
void boxOpenUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(10);
    loop.exec();
}
} // namespace

class TestScaleReader : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void framesArriveInTheWeightBox();
    void pauseCutsChunks();
    void burstComesInChunksOf4096();
    void portButtonOpensAndCloses();
    void inOpenWithMissingPort();
    void closingTheWindowClosesThePort();
    void scaleGoingAwayIsSaidOnce();
    void badFrameIsSaidAndChangesNothing();
    void simulatorFramesArrive();
    void framesAreReadWhole_data();
    void framesAreReadWhole();
    void oneBoxAtATime();
    void noiseWhileABoxIsOpenIsNotKept();
    void unusableTimeOutFallsBack_data();
    void unusableTimeOutFallsBack();

private:
    std::unique_ptr<AssessmentWindow> openWindow();
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<ReferenceLines> m_lines;
    std::unique_ptr<FakeMessages> m_msg;
    std::unique_ptr<FakeScale> m_scale;
};

void TestScaleReader::init()
{
    Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY(
        m_db->exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) "
                                  "values ('A01','王小红','红红',:b,'女','是')"),
                   {{QStringLiteral("b"), kToday.addDays(-100)}}));
    m_lines = std::make_unique<ReferenceLines>(m_db->connection());
    m_msg = std::make_unique<FakeMessages>();
    m_scale = std::make_unique<FakeScale>();
    QVERIFY(m_scale->ok());
}

void TestScaleReader::cleanup()
{
    m_scale.reset();
    m_msg.reset();
    m_lines.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

std::unique_ptr<AssessmentWindow> TestScaleReader::openWindow()
{
    auto w = std::make_unique<AssessmentWindow>(m_db->connection(), *m_lines, m_db->session(), *m_msg);
    w->show();
    return w;
}

void TestScaleReader::framesArriveInTheWeightBox()
{
    writeSettings(m_scale->path(), 30, true);
    auto w = openWindow();
    QCOMPARE(child<QPushButton>(w.get(), "scaleButton")->text(), QStringLiteral("关串口"));
    QVERIFY(w->scale().port().isOpen());
    rest();
    m_scale->send("wn007.260kg\r\n");
    QTRY_COMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("7.26"));
    // Weight and BMI are classified as for a typed weight (length 50 of an unsaved visit).
    QCOMPARE(w->logic().weightText(), QStringLiteral("7.26"));
    QCOMPARE(child<QLabel>(w.get(), "bmiText")->text(), QStringLiteral("29.04"));
    QVERIFY(!child<QLabel>(w.get(), "weightWord")->text().isEmpty() ||
            !child<QLabel>(w.get(), "weightWord")->isVisible());
    // The untared scale's example reading: shown and kept as sent.
    m_scale->send("wn-00.620kg\r\n");
    QTRY_COMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("-0.62"));
    QVERIFY(m_msg->shown.isEmpty());
}

void TestScaleReader::pauseCutsChunks()
{
    ScalePort port;
    port.setPortName(m_scale->path());
    port.setReadTimeOut(40);
    QString error;
    QVERIFY2(port.open(&error), qPrintable(error));
    QList<QByteArray> chunks;
    connect(&port, &ScalePort::chunkReceived, this, [&](const QByteArray &c) { chunks << c; });
    // A frame split by a pause longer than the time-out: two chunks, nothing kept between them.
    m_scale->send("wn-00.6");
    QTest::qWait(150);
    m_scale->send("20kg\r\n");
    QTRY_COMPARE(chunks.size(), 2);
    QCOMPARE(chunks, (QList<QByteArray>{"wn-00.6", "20kg\r\n"}));
    // Bytes closer together than the time-out make one chunk.
    chunks.clear();
    m_scale->send("wn00");
    QTest::qWait(10);
    m_scale->send("1.500kg\r\n");
    QTRY_COMPARE(chunks.size(), 1);
    QTest::qWait(100);
    QCOMPARE(chunks, QList<QByteArray>{"wn001.500kg\r\n"});
}

void TestScaleReader::burstComesInChunksOf4096()
{
    ScalePort port;
    port.setPortName(m_scale->path());
    port.setReadTimeOut(40);
    QString error;
    QVERIFY2(port.open(&error), qPrintable(error));
    QByteArray received;
    QList<int> sizes;
    connect(&port, &ScalePort::chunkReceived, this, [&](const QByteArray &c) {
        sizes << int(c.size());
        received += c;
    });
    QByteArray burst;
    for (int i = 0; burst.size() < 5000; ++i)
        burst += QByteArray::number(i % 10);
    burst.truncate(5000);
    m_scale->send(burst);
    QTRY_COMPARE(received.size(), 5000);
    QCOMPARE(received, burst);
    QCOMPARE(sizes, (QList<int>{4096, 904}));
}

void TestScaleReader::portButtonOpensAndCloses()
{
    writeSettings(m_scale->path(), 30, false);
    auto w = openWindow();
    QPushButton *button = child<QPushButton>(w.get(), "scaleButton");
    QCOMPARE(button->text(), QStringLiteral("开串口"));
    QVERIFY(!w->scale().port().isOpen());
    button->click();
    QCOMPARE(button->text(), QStringLiteral("关串口"));
    QVERIFY(w->scale().port().isOpen());
    // While it is open the port is this program's alone.
    ScalePort other;
    other.setPortName(m_scale->path());
    QString error;
    QVERIFY(!other.open(&error));
    QCOMPARE(error, QString::fromUtf8(ScalePort::kCannotOpen));
    button->click();
    QCOMPARE(button->text(), QStringLiteral("开串口"));
    QVERIFY(!w->scale().port().isOpen());
    QVERIFY(m_msg->shown.isEmpty());
    // A port changed on the settings page counts at the next click: a missing one fails.
    writeSettings(QStringLiteral("COM99"), 30, false);
    button->click();
    QCOMPARE(button->text(), QStringLiteral("开串口"));
    QCOMPARE(m_msg->texts(), QStringList{"打开串口出错\r\n此串口不存在或被占用\r请检查COM99端口是否存在!"});
}

void TestScaleReader::inOpenWithMissingPort()
{
    writeSettings(QStringLiteral("/dev/ttyNoSuchScale"), 30, true);
    auto w = openWindow();
    QCOMPARE(child<QPushButton>(w.get(), "scaleButton")->text(), QStringLiteral("开串口"));
    QCOMPARE(m_msg->count(FakeMessages::Warning), 1);
    QVERIFY(m_msg->last().endsWith(QStringLiteral("请检查/dev/ttyNoSuchScale端口是否存在!")));
    // The window works without the scale.
    QVERIFY(w->isVisible());
}

void TestScaleReader::closingTheWindowClosesThePort()
{
    writeSettings(m_scale->path(), 30, true);
    {
        auto w = openWindow();
        QVERIFY(w->scale().port().isOpen());
        w->close();
    }
    // Free again for anyone.
    ScalePort after;
    after.setPortName(m_scale->path());
    QString error;
    QVERIFY2(after.open(&error), qPrintable(error));
}

void TestScaleReader::scaleGoingAwayIsSaidOnce()
{
    writeSettings(m_scale->path(), 30, true);
    auto w = openWindow();
    QVERIFY(w->scale().port().isOpen());
    m_scale->hangUp(); // as an adapter pulled out
    QTRY_COMPARE(child<QPushButton>(w.get(), "scaleButton")->text(), QStringLiteral("开串口"));
    QTest::qWait(200);
    QCOMPARE(m_msg->shown.size(), 1);
    QVERIFY2(m_msg->last().contains(QStringLiteral("请检查") + m_scale->path()), qPrintable(m_msg->last()));
    QVERIFY(!w->scale().port().isOpen());
}

void TestScaleReader::badFrameIsSaidAndChangesNothing()
{
    writeSettings(m_scale->path(), 30, true);
    auto w = openWindow();
    NumberBox *weight = child<NumberBox>(w.get(), "weightBox");
    const QString before = weight->text();
    rest();
    m_scale->send("wn12-34.5kg\r\n");
    QTRY_COMPARE(m_msg->shown.size(), 1);
    QCOMPARE(m_msg->last(), QStringLiteral("“12-34.5”不是有效的数字"));
    QCOMPARE(weight->text(), before);
    // Ten characters: nothing at all.
    m_msg->clear();
    m_scale->send("wn3.620kg\r");
    QTest::qWait(150);
    QVERIFY(m_msg->shown.isEmpty());
    QCOMPARE(weight->text(), before);
}

// The simulator shipped for trying the program without a scale speaks what the
// reader understands, through the pseudo-terminal it makes and names.
void TestScaleReader::simulatorFramesArrive()
{
    QProcess sim;
    sim.start(QStringLiteral(ZR_SCALESIM_EXE),
              {QStringLiteral("--count"), QStringLiteral("8"), QStringLiteral("--interval"),
               QStringLiteral("150"), QStringLiteral("wn004.150kg\\r\\n"),
               QStringLiteral("wn-00.350kg\\r\\n")});
    QVERIFY2(sim.waitForStarted(), qPrintable(sim.errorString()));
    QVERIFY(sim.waitForReadyRead(5000));
    const QString banner = QString::fromLocal8Bit(sim.readLine());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Scale on (\\S+)")).match(banner);
    QVERIFY2(m.hasMatch(), qPrintable(banner));

    ScalePort port;
    port.setPortName(m.captured(1));
    port.setReadTimeOut(30);
    QString error;
    QVERIFY2(port.open(&error), qPrintable(error));
    QStringList weights;
    connect(&port, &ScalePort::chunkReceived, this, [&](const QByteArray &chunk) {
        const ScaleFrame::Reading r = ScaleFrame::parse(chunk);
        if (r.kind == ScaleFrame::Reading::Weight)
            weights << r.text;
    });
    // Frames come one by one, in the order sent, while the simulator runs.
    QTRY_VERIFY_WITH_TIMEOUT(weights.size() >= 3, 5000);
    for (int i = 0; i < weights.size(); ++i) {
        QVERIFY2(weights.at(i) == QStringLiteral("4.15") || weights.at(i) == QStringLiteral("-0.35"),
                 qPrintable(weights.join(QLatin1Char(' '))));
        if (i > 0)
            QVERIFY2(weights.at(i) != weights.at(i - 1), qPrintable(weights.join(QLatin1Char(' '))));
    }
    port.close();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
}

// A chunk may begin inside a frame: when the port opens while the scale
// sends, or when a scale that never pauses fills a chunk. Only frames seen
// from their first character to their end give a reading.
void TestScaleReader::framesAreReadWhole_data()
{
    QTest::addColumn<bool>("restFirst");
    QTest::addColumn<QByteArray>("sent"); // in one go
    QTest::addColumn<QString>("shown");
    const QByteArray frame = "wn004.150kg\r\n";
    QTest::newRow("port opened while the scale sends")
        << false << "0kg\r\n" + frame + frame + frame << "4.15";
    // 4096 bytes: frames of 3.000 kg, then a frame cut after "wn004.1"; the
    // next chunk begins with its rest "50kg".
    QByteArray stream;
    while (stream.size() + 13 <= ScalePort::kChunkLimit - 7)
        stream += "wn003.000kg\r\n";
    stream += QByteArray(ScalePort::kChunkLimit - 7 - stream.size(), ' ');
    stream += frame + frame;
    QVERIFY(stream.indexOf(frame) == ScalePort::kChunkLimit - 7);
    QTest::newRow("the chunk limit cuts a frame") << true << stream << "4.15";
    QTest::newRow("a frame without line end after a pause") << true << QByteArray("wn004.150kg") << "4.15";
    QTest::newRow("LF line ends") << false << QByteArray("0kg\nwn004.150kg\nwn004.150kg\n") << "4.15";
}

void TestScaleReader::framesAreReadWhole()
{
    QFETCH(bool, restFirst);
    QFETCH(QByteArray, sent);
    QFETCH(QString, shown);
    writeSettings(m_scale->path(), 60, true);
    auto w = openWindow();
    QVERIFY(w->scale().port().isOpen());
    NumberBox *weight = child<NumberBox>(w.get(), "weightBox");
    QStringList readings;
    connect(&w->scale(), &ScaleReader::weightReceived, this, [&](const QString &t) { readings << t; });
    if (restFirst)
        rest();
    QVERIFY(m_scale->send(sent));
    QTRY_VERIFY(!readings.isEmpty() && readings.last() == shown);
    QTest::qWait(200);
    QCOMPARE(readings.last(), shown);
    QCOMPARE(weight->text(), shown);
    QVERIFY(m_msg->shown.isEmpty());
}

// Twenty bad frames while the operator reads the first box: one box, the
// others counted; a good reading of meanwhile is shown once it is closed.
void TestScaleReader::oneBoxAtATime()
{
    writeSettings(m_scale->path(), 30, true);
    auto w = openWindow();
    NumberBox *weight = child<NumberBox>(w.get(), "weightBox");
    rest();
    QList<QByteArray> frames(19, kBadFrame);
    frames.insert(10, "wn005.550kg\r\n");
    bool allSent = false;
    QTimer scale; // a frame every 100 ms, each a chunk of its own
    scale.setInterval(100);
    connect(&scale, &QTimer::timeout, this, [&] {
        if (frames.isEmpty()) {
            scale.stop();
            allSent = true;
        } else {
            m_scale->send(frames.takeFirst());
        }
    });
    // A box stays open, running the event loop, until the scale has sent all.
    m_msg->afterBox = [&] {
        if (!scale.isActive() && !allSent)
            scale.start();
        QDeadlineTimer deadline(20000);
        boxOpenUntil([&] { return allSent || deadline.hasExpired(); });
        QTest::qWait(100);
    };
    m_scale->send(kBadFrame);
    QTRY_VERIFY_WITH_TIMEOUT(allSent, 20000);
    QTRY_COMPARE(m_msg->openBoxes, 0);
    QCOMPARE(m_msg->texts(), QStringList{"“12-34.5”不是有效的数字"});
    QCOMPARE(m_msg->mostOpenBoxes, 1);
    QCOMPARE(w->scale().badFramesNotShown(), 19);
    QCOMPARE(weight->text(), QStringLiteral("5.55"));

    // Once it is closed, a bad frame has its box again, a good one is shown.
    m_msg->afterBox = nullptr;
    m_scale->send("wn1.2.345kg\r\n");
    QTRY_COMPARE(m_msg->shown.size(), 2);
    QCOMPARE(m_msg->last(), QStringLiteral("“1.2.345”不是有效的数字"));
    rest();
    m_scale->send("wn006.000kg\r\n");
    QTRY_COMPARE(weight->text(), QStringLiteral("6.00"));
}

// While one box is open the scale sends 96 MB of bad frames: the program
// reads them on and keeps none of them (it stays within 64 MB more address
// space), and reads weights afterwards.
void TestScaleReader::noiseWhileABoxIsOpenIsNotKept()
{
    if (kAddressSanitizer)
        QSKIP("AddressSanitizer's shadow memory makes the address-space limit meaningless");
    writeSettings(m_scale->path(), 30, true);
    const QString outcome = runInChild([&]() -> QString {
        ::alarm(240); // a child that hangs is no pass
        FakeMessages msgs;
        ScaleReader reader;
        QStringList weights;
        connect(&reader, &ScaleReader::weightReceived, this, [&](const QString &t) { weights << t; });
        connect(&reader, &ScaleReader::told, this, [&](const Outcome &o) { Tell::show(msgs, o); });
        QByteArray block;
        while (block.size() < 65536)
            block += kBadFrame;
        std::atomic<bool> allSent{false};
        std::thread noise;
        msgs.afterBox = [&] {
            if (!noise.joinable())
                noise = std::thread([&] {
                    for (qint64 sent = 0; sent < (qint64(96) << 20) && m_scale->send(block);
                         sent += block.size())
                        ;
                    allSent = true;
                });
            boxOpenUntil([&] { return bool(allSent); });
            QTest::qWait(200);
        };
        if (!setSoftLimit(RLIMIT_AS, addressSpaceInUse() + (64ull << 20)))
            return QStringLiteral("cannot set the address-space limit");
        reader.windowOpened();
        if (!reader.port().isOpen())
            return QStringLiteral("the port did not open");
        rest();
        m_scale->send(kBadFrame);
        QDeadlineTimer deadline(200000);
        while (!(allSent && msgs.openBoxes == 0) && !deadline.hasExpired())
            QTest::qWait(20);
        if (noise.joinable())
            noise.join();
        if (!allSent)
            return QStringLiteral("the noise was not all read");
        if (msgs.shown.size() != 1 || msgs.mostOpenBoxes != 1)
            return QStringLiteral("%1 boxes, %2 at once").arg(msgs.shown.size()).arg(msgs.mostOpenBoxes);
        rest();
        m_scale->send("wn004.150kg\r\n");
        for (QDeadlineTimer d(5000); !d.hasExpired() && weights.isEmpty();)
            QTest::qWait(10);
        if (weights != QStringList{"4.15"})
            return QStringLiteral("weights afterwards: ") + weights.join(QLatin1Char(' '));
        return QString();
    });
    QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
}

// A time-out in ZIRiru.ini that a timer cannot take, or that is no time-out
// at all, is read as the reader's default, and the scale is heard.
void TestScaleReader::unusableTimeOutFallsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("largest whole number") << "2147483647";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-5";
    QTest::newRow("over a minute") << "60001";
}

void TestScaleReader::unusableTimeOutFallsBack()
{
    QFETCH(QString, value);
    IniFile ini(CommSettings::iniPath());
    QVERIFY(ini.writeString(QStringLiteral("Comminfo"), QStringLiteral("Port"), m_scale->path()));
    QVERIFY(ini.writeString(QStringLiteral("Comminfo"), QStringLiteral("ReadTimeOut"), value));
    QVERIFY(ini.writeString(QStringLiteral("Comminfo"), QStringLiteral("InOpen"), QStringLiteral("1")));
    auto w = openWindow();
    QCOMPARE(child<QPushButton>(w.get(), "scaleButton")->text(), QStringLiteral("关串口"));
    QCOMPARE(w->scale().port().readTimeOut(), 50);
    rest();
    m_scale->send("wn007.260kg\r\n");
    QTRY_COMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("7.26"));
    QVERIFY(m_msg->shown.isEmpty());
}

QTEST_MAIN(TestScaleReader)
#include "tst_scalereader.moc"
