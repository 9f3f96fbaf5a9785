// The scale over a real pseudo-terminal: what is written to one end arrives
// in the assessment window's weight box in chunks cut by the read-interval
// time-out, the port button and the window's life open and close the port,
// and a port that fails or goes away is said once.
#include "app/clock.h"
#include "app/commsettings.h"
#include "app/inifile.h"
#include "assessment/assessmentwindow.h"
#include "assessment/numberbox.h"
#include "assessment/referencelines.h"
#include "scale/frameparser.h"
#include "scale/scaleport.h"
#include "scale/scalereader.h"
#include "support/fakemessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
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
    void send(const QByteArray &bytes)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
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

private:
    std::unique_ptr<TfrmCpFx> openWindow();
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

std::unique_ptr<TfrmCpFx> TestScaleReader::openWindow()
{
    auto w = std::make_unique<TfrmCpFx>(m_db->connection(), *m_lines, m_db->session());
    w->show();
    return w;
}

void TestScaleReader::framesArriveInTheWeightBox()
{
    writeSettings(m_scale->path(), 30, true);
    auto w = openWindow();
    QCOMPARE(child<QPushButton>(w.get(), "btnGetData")->text(), QStringLiteral("关串口"));
    QVERIFY(w->scale().Comm1().isOpen());
    m_scale->send("wn007.260kg\r\n");
    QTRY_COMPARE(child<NumberBox>(w.get(), "bsSkinDBSpinEdit8")->text(), QStringLiteral("7.26"));
    // Weight and BMI are classified as for a typed weight (length 50 of an unsaved visit).
    QCOMPARE(w->logic().weightText(), QStringLiteral("7.26"));
    QCOMPARE(child<QLabel>(w.get(), "LabBMi")->text(), QStringLiteral("29.04"));
    QVERIFY(!child<QLabel>(w.get(), "LWei")->text().isEmpty() ||
            !child<QLabel>(w.get(), "LWei")->isVisible());
    // The untared scale's example reading: shown and kept as sent.
    m_scale->send("wn-00.620kg\r\n");
    QTRY_COMPARE(child<NumberBox>(w.get(), "bsSkinDBSpinEdit8")->text(), QStringLiteral("-0.62"));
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
    connect(&port, &ScalePort::OnReceiveData, this, [&](const QByteArray &c) { chunks << c; });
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
    connect(&port, &ScalePort::OnReceiveData, this, [&](const QByteArray &c) {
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
    QPushButton *button = child<QPushButton>(w.get(), "btnGetData");
    QCOMPARE(button->text(), QStringLiteral("开串口"));
    QVERIFY(!w->scale().Comm1().isOpen());
    button->click();
    QCOMPARE(button->text(), QStringLiteral("关串口"));
    QVERIFY(w->scale().Comm1().isOpen());
    // While it is open the port is this program's alone.
    ScalePort other;
    other.setPortName(m_scale->path());
    QString error;
    QVERIFY(!other.open(&error));
    QCOMPARE(error, QString::fromUtf8(ScalePort::kCannotOpen));
    button->click();
    QCOMPARE(button->text(), QStringLiteral("开串口"));
    QVERIFY(!w->scale().Comm1().isOpen());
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
    QCOMPARE(child<QPushButton>(w.get(), "btnGetData")->text(), QStringLiteral("开串口"));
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
        QVERIFY(w->scale().Comm1().isOpen());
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
    QVERIFY(w->scale().Comm1().isOpen());
    m_scale->hangUp(); // as an adapter pulled out
    QTRY_COMPARE(child<QPushButton>(w.get(), "btnGetData")->text(), QStringLiteral("开串口"));
    QTest::qWait(200);
    QCOMPARE(m_msg->shown.size(), 1);
    QVERIFY2(m_msg->last().contains(QStringLiteral("请检查") + m_scale->path()), qPrintable(m_msg->last()));
    QVERIFY(!w->scale().Comm1().isOpen());
}

void TestScaleReader::badFrameIsSaidAndChangesNothing()
{
    writeSettings(m_scale->path(), 30, true);
    auto w = openWindow();
    NumberBox *weight = child<NumberBox>(w.get(), "bsSkinDBSpinEdit8");
    const QString before = weight->text();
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
    connect(&port, &ScalePort::OnReceiveData, this, [&](const QByteArray &chunk) {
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

QTEST_MAIN(TestScaleReader)
#include "tst_scalereader.moc"
