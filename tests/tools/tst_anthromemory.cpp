// The batch tool on a file larger than the memory it may use: it reads and
// writes a block at a time, so the run completes under an address-space
// limit below the file's size, and a run that fails or is stopped part way
// leaves no result behind.
#include "support/childprocess.h"
#include "support/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// The address space the tool may map: Qt, SQLite and its buffers fit with
// room to spare, a whole copy of the input does not.
constexpr qint64 kLimit = 200ll << 20;
// Rows of about 260 bytes (a long note passed through), about 260 MB in all.
constexpr int kRows = 1000000;

QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
} // namespace

class TestAnthroMemory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void largerThanItsMemory_data();
    void largerThanItsMemory();

private:
    QTemporaryDir m_dir;
    QString m_in;
    std::unique_ptr<TestDb> m_db;
};

void TestAnthroMemory::initTestCase()
{
    if (kAddressSanitizer)
        QSKIP("AddressSanitizer's shadow memory makes an address-space limit meaningless");
    QVERIFY(m_dir.isValid());
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_in = m_dir.filePath(QStringLiteral("visits.csv"));
    QFile f(m_in);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray note(200, 'x');
    QByteArray block = "id,name,sex,birthday,visit_date,age_days,length_cm,weight_kg,note\n";
    for (int i = 0; i < kRows; ++i) {
        block += QByteArray::number(i) + (i % 2 ? ",王小明,男,,," : ",李小红,2,2018-01-01,2022-03-03,") +
                 (i % 2 ? "1000" : "") + ",100," + (i % 5 ? "15" : "abc") + ",\"" + note + "\"\n";
        if (block.size() > (1 << 22)) {
            QCOMPARE(f.write(block), qint64(block.size()));
            block.clear();
        }
    }
    QCOMPARE(f.write(block), qint64(block.size()));
    f.close();
    QVERIFY(f.size() > kLimit);
}

void TestAnthroMemory::largerThanItsMemory_data()
{
    QTest::addColumn<QString>("how"); // whole, notUtf8, stopped
    QTest::newRow("the whole file") << "whole";
    QTest::newRow("a byte that is not UTF-8 at its end") << "notUtf8";
    QTest::newRow("stopped by Ctrl-C while writing") << "stopped";
}

void TestAnthroMemory::largerThanItsMemory()
{
    QFETCH(QString, how);
    QTemporaryDir outDir;
    QString in = m_in;
    if (how == QLatin1String("notUtf8")) {
        in = m_dir.filePath(QStringLiteral("gbk.csv"));
        QVERIFY(QFile::copy(m_in, in));
        QFile f(in);
        QVERIFY(f.open(QIODevice::Append));
        f.write("9,\xc4\xd0,1,,,1000,100,15,\n");
    }
    const QString out = outDir.filePath(QStringLiteral("result.csv"));
    QVERIFY(QFile(out).open(QIODevice::WriteOnly)); // an earlier, empty result
    const QStringList before = names(outDir.path());

    QProcess p;
    p.start(QStringLiteral("prlimit"), {QStringLiteral("--as=%1").arg(kLimit), QStringLiteral(ZR_ANTHRO_EXE),
                                        QStringLiteral("--db"), m_db->dbPath(), in, out});
    QVERIFY(p.waitForStarted());
    if (how == QLatin1String("stopped")) {
        // Stopped once it has written a part of the result (to a temporary
        // file, which need not have a name).
        QElapsedTimer waited;
        waited.start();
        bool writing = false;
        const QString io = QStringLiteral("/proc/%1/io").arg(p.processId());
        while (!writing && p.state() == QProcess::Running && waited.elapsed() < 60000) {
            p.waitForFinished(20);
            QFile f(io);
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray &line : f.readAll().split('\n'))
                    writing |= line.startsWith("wchar:") && line.mid(6).trimmed().toLongLong() > (8 << 20);
        }
        QVERIFY2(writing, p.readAllStandardError().constData());
        ::kill(pid_t(p.processId()), SIGINT);
    }
    QVERIFY(p.waitForFinished(300000));
    const QByteArray said = p.readAllStandardError();
    if (how == QLatin1String("whole")) {
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, said.constData());
        QCOMPARE(said, QByteArray("200000 of 1000000 rows could not be assessed (see the reason column)\n"));
        QFile result(out);
        QVERIFY(result.open(QIODevice::ReadOnly));
        // No field of these rows holds a comma: the reason is its column.
        const qsizetype reason = result.readLine().trimmed().split(',').indexOf("reason");
        QVERIFY(reason > 0);
        qint64 lines = 1, assessed = 0;
        QByteArray line;
        while (!(line = result.readLine()).isEmpty()) {
            ++lines;
            assessed += line.split(',').at(reason).isEmpty();
        }
        QCOMPARE(lines, qint64(kRows) + 1);
        QCOMPARE(assessed, qint64(kRows) / 5 * 4);
        QCOMPARE(names(outDir.path()), before);
        return;
    }
    if (how == QLatin1String("notUtf8")) {
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 1, said.constData());
        QVERIFY2(said.contains("the input is not UTF-8 text"), said.constData());
        QVERIFY(QFile::remove(in));
    } else {
        QCOMPARE(p.exitStatus(), QProcess::CrashExit); // ended by the signal itself, as a shell expects
        QVERIFY2(said.contains("stopped: nothing was written"), said.constData());
    }
    // The earlier result as it was, no temporary file left.
    QCOMPARE(names(outDir.path()), before);
    QCOMPARE(QFileInfo(out).size(), 0);
}

QTEST_GUILESS_MAIN(TestAnthroMemory)
#include "tst_anthromemory.moc"
