// The exit log: every way the program ends leaves a line with a time stamp,
// a fatal one its backtrace; the file is bounded.
#include "app/exitlog.h"
#include "support/childprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace {
QString read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
// The test framework's crash handler and message handler report on the
// whole test; a child is to end as the program would.
void plainProcess()
{
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, SIG_DFL);
    qInstallMessageHandler(nullptr);
}
} // namespace

// Exported and not inlined: the backtrace names it.
[[gnu::noinline]] void endIn(int how)
{
    switch (how) {
    case 0:
        ExitLog::setReason(QStringLiteral("退出系统 (main window)"));
        ExitLog::ending(0);
        ::_exit(0);
    case 1:
        std::raise(SIGSEGV);
        break;
    case 2:
        std::abort();
    case 3:
        qFatal("the fatal message");
    case 4:
        // As an exception leaving a noexcept function or a thread does.
        try {
            throw std::runtime_error("nobody caught this");
        } catch (...) {
            std::terminate();
        }
    case 5:
        std::exit(3);
    case 6:
        std::raise(SIGTERM);
        break;
    case 7:
        std::raise(SIGFPE);
        break;
    }
    ::_exit(9);
}

class TestExitLog : public QObject
{
    Q_OBJECT
private slots:
    void everyEndingIsWritten_data();
    void everyEndingIsWritten();
    void linesAreStampedAndAppended();
    void criticalMessagesAreWritten();
    void rotatesPastItsLimit();
    void linesBeforeTheLogOpensAreKept();
    void theProgramLogsInItsDataFolder();
};

void TestExitLog::everyEndingIsWritten_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("backtrace");
    QTest::newRow("normal exit") << 0 << "exit: 退出系统 (main window) (exit code 0)" << false;
    QTest::newRow("SIGSEGV") << 1 << "fatal signal SIGSEGV" << true;
    QTest::newRow("abort") << 2 << "fatal signal SIGABRT" << true;
    QTest::newRow("qFatal") << 3 << "Qt fatal: the fatal message" << true;
    QTest::newRow("uncaught exception")
        << 4 << "std::terminate: uncaught exception: nobody caught this" << true;
    QTest::newRow("exit() deep inside")
        << 5 << "exit() called: the program ended without giving a reason" << false;
    QTest::newRow("SIGTERM") << 6 << "ended by signal SIGTERM" << false;
    QTest::newRow("SIGFPE") << 7 << "fatal signal SIGFPE" << true;
}

void TestExitLog::everyEndingIsWritten()
{
    QFETCH(int, how);
    QFETCH(QString, line);
    QFETCH(bool, backtrace);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.log"));
    const QString died = runInChild([&] {
        plainProcess();
        if (!ExitLog::open(path))
            return QStringLiteral("log not opened");
        ExitLog::write(QStringLiteral("start"));
        endIn(how);
        return QString();
    });
    Q_UNUSED(died); // how the child died is the signal's business; the log is ours
    const QString log = read(path);
    QVERIFY2(log.contains(line), qPrintable(log));
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.first().endsWith(QLatin1String("] start")), qPrintable(log));
    // A backtrace: "binary(function+offset)[address]", one frame a line.
    QVERIFY2((log.count(QLatin1String(")[0x")) >= 3) == backtrace, qPrintable(log));
}

void TestExitLog::linesAreStampedAndAppended()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.log"));
    for (const char *text : {"first run", "second run"}) {
        QVERIFY(ExitLog::open(path));
        ExitLog::write(QString::fromLatin1(text));
        ExitLog::close();
    }
    // The signal handler's clock against the ordinary one: same form, same time.
    const QString died = runInChild([&] {
        plainProcess();
        ExitLog::open(path);
        std::raise(SIGTERM);
        return QString();
    });
    Q_UNUSED(died);
    const QStringList lines = read(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const QRegularExpression stamp(QStringLiteral(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d):\d\d\.\d{3} \[\d+\] )"));
    for (const QString &l : lines)
        QVERIFY2(stamp.match(l).hasMatch(), qPrintable(l));
    QVERIFY(lines.at(0).endsWith(QLatin1String("first run")));
    QVERIFY(lines.at(1).endsWith(QLatin1String("second run")));
    const QDateTime a = QDateTime::fromString(lines.at(1).left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QDateTime b = QDateTime::fromString(lines.at(2).left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(a.isValid() && b.isValid() && qAbs(a.secsTo(b)) < 60, qPrintable(lines.join(QLatin1Char('\n'))));
}

void TestExitLog::criticalMessagesAreWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.log"));
    QVERIFY(ExitLog::open(path));
    qWarning("a warning stays out");
    qCritical("a critical message");
    ExitLog::close();
    const QString log = read(path);
    QVERIFY2(log.contains(QLatin1String("Qt critical: a critical message")), qPrintable(log));
    QVERIFY(!log.contains(QLatin1String("a warning stays out")));
}

void TestExitLog::rotatesPastItsLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.log"));
    QVERIFY(ExitLog::open(path));
    const QString filler(200, QLatin1Char('x'));
    for (qint64 written = 0; written < 2 * ExitLog::kMaxBytes + 1000; written += filler.size() + 30)
        ExitLog::write(filler);
    ExitLog::write(QStringLiteral("last line"));
    ExitLog::close();
    QVERIFY(QFile(path).size() <= ExitLog::kMaxBytes + 512);
    QVERIFY(QFile(path + QStringLiteral(".1")).size() <= ExitLog::kMaxBytes + 512);
    QVERIFY(QFile::exists(path + QStringLiteral(".1")));
    QVERIFY(read(path).contains(QLatin1String("last line")));
    QVERIFY(!QFile::exists(path + QStringLiteral(".2")));
}

// The program writes its start before the data folder exists (the first-run
// window makes it): those lines open the log when it is opened.
void TestExitLog::linesBeforeTheLogOpensAreKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.log"));
    ExitLog::write(QStringLiteral("start: before the folder"));
    QVERIFY(ExitLog::open(path));
    ExitLog::write(QStringLiteral("after"));
    ExitLog::close();
    const QStringList lines = read(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(QLatin1String("] start: before the folder")));
    QVERIFY(lines.at(1).endsWith(QLatin1String("] after")));
}

// The program started with ZIRIRU_DATA writes its log there, from its first
// line, and nothing beside the executable; the file is for the operators'
// group alone.
void TestExitLog::theProgramLogsInItsDataFolder()
{
    QTemporaryDir dir;
    const QString beside = QFileInfo(QStringLiteral(ZR_PROGRAM_EXE))
                               .absoluteDir()
                               .filePath(QString::fromLatin1(ExitLog::kFileName));
    const QByteArray besideBefore = read(beside).toUtf8();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZIRIRU_DATA"), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZR_PROGRAM_EXE), QStringList());
    QVERIFY(p.waitForStarted());
    // No database: the program waits in its first-run window.
    const QString path = dir.filePath(QString::fromLatin1(ExitLog::kFileName));
    QElapsedTimer t;
    t.start();
    while (!read(path).contains(QLatin1String("start: ")) && t.elapsed() < 30000)
        QTest::qWait(100);
    p.terminate();
    QVERIFY(p.waitForFinished(30000));
    const QString log = read(path);
    QVERIFY2(log.contains(QStringLiteral("start: ")) && log.contains(dir.path()), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("ended by signal SIGTERM")), qPrintable(log));
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther),
             QFileDevice::Permissions());
    QVERIFY(QFileInfo(path).permissions() & QFile::WriteGroup);
    QCOMPARE(read(beside).toUtf8(), besideBefore);
}

QTEST_GUILESS_MAIN(TestExitLog)
#include "tst_exitlog.moc"
