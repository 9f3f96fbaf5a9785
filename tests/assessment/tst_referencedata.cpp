// The growth reference tables: WHO published values, coverage and ordering,
// and the committed data matching its generator.
#include "db/query.h"
#include "db/schema.h"
#include "support/testdb.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class TestReferenceData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void publishedSdTables_data();
    void publishedSdTables();
    void everyDayPresentAndOrdered();
    void generatorReproducesCommittedData();

private:
    std::unique_ptr<TestDb> m_db;
};

void TestReferenceData::initTestCase()
{
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestReferenceData::publishedSdTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("month");
    QTest::addColumn<QList<double>>("published"); // -3, -2, 0, +2, +3 SD
    QTest::newRow("weight boys birth") << "BoyWei" << 0 << QList<double>{2.1, 2.5, 3.3, 4.4, 5.0};
    QTest::newRow("weight boys 60 m") << "BoyWei" << 60 << QList<double>{12.4, 14.1, 18.3, 24.2, 27.9};
    QTest::newRow("length girls 12 m") << "GirLen" << 12 << QList<double>{66.3, 68.9, 74.0, 79.2, 81.7};
    QTest::newRow("bmi girls 60 m") << "GirBMI" << 60 << QList<double>{11.6, 12.7, 15.3, 18.8, 21.1};
    QTest::newRow("length boys birth") << "BoyLen" << 0 << QList<double>{44.2, 46.1, 49.9, 53.7, 55.6};
    QTest::newRow("weight girls 24 m") << "GirWei" << 24 << QList<double>{8.1, 9.0, 11.5, 14.8, 17.0};
}

void TestReferenceData::publishedSdTables()
{
    QFETCH(QString, table);
    QFETCH(int, month);
    QFETCH(QList<double>, published);
    const int day = qRound(month * 30.4375);
    Query q(m_db->data().connection);
    q.setSql(QStringLiteral("select * from %1 where day=:day").arg(table));
    q.setParam(QStringLiteral("day"), day);
    QVERIFY(q.open());
    QVERIFY(!q.isEmpty());
    const char *cols[] = {"sd3neg", "sd2neg", "sd0", "sd2", "sd3"};
    for (int i = 0; i < 5; ++i) {
        const double v = q.asDouble(QLatin1String(cols[i]));
        QVERIFY2(qAbs(v - published.at(i)) <= 0.05 + 1e-9, qPrintable(QStringLiteral("%1 day %2 %3: %4 vs %5")
                                                                          .arg(table)
                                                                          .arg(day)
                                                                          .arg(QLatin1String(cols[i]))
                                                                          .arg(v)
                                                                          .arg(published.at(i))));
    }
}

void TestReferenceData::everyDayPresentAndOrdered()
{
    for (const QString &table : Schema::referenceTables()) {
        Query q(m_db->data().connection);
        q.setSql(QStringLiteral("select * from %1 order by day").arg(table));
        QVERIFY(q.open());
        QVERIFY(q.recordCount() >= 1828);
        int expectedDay = 0;
        for (; !q.eof(); q.next(), ++expectedDay) {
            QCOMPARE(q.asInt(QStringLiteral("day")), expectedDay);
            const double a = q.asDouble("sd3neg"), b = q.asDouble("sd2neg"), c = q.asDouble("sd0"),
                         d = q.asDouble("sd2"), e = q.asDouble("sd3");
            QVERIFY2(a > 0 && a <= b && b <= c && c <= d && d <= e, qPrintable(table));
            QVERIFY(!q.isNull(QStringLiteral("sd")));
            QCOMPARE(q.asDouble(QStringLiteral("sd")), q.asDouble(QStringLiteral("S")));
        }
    }
    // The three tables of one sex hold the same days.
    QCOMPARE(m_db->scalar("select count(*) from BoyBMI a inner join BoyLen a1 on a.day=a1.day "
                          "inner join BoyWei a2 on a.day=a2.day")
                 .toInt(),
             m_db->scalar("select count(*) from BoyLen").toInt());
}

void TestReferenceData::generatorReproducesCommittedData()
{
    const QString source = QStringLiteral(ZR_SHARED_DIR "/data/who-growth-standards");
    if (!QFile::exists(source + QStringLiteral("/lenanthro.txt")))
        QSKIP("WHO source tables not present");
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 not found");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("reference.csv"));
    QProcess p;
    p.start(python, {QStringLiteral(ZR_SOURCE_DIR "/tools/gen_reference.py"), source, out});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    QFile generated(out), committed(QStringLiteral(ZR_SOURCE_DIR "/data/reference.csv"));
    QVERIFY(generated.open(QIODevice::ReadOnly));
    QVERIFY(committed.open(QIODevice::ReadOnly));
    QVERIFY2(generated.readAll() == committed.readAll(),
             "data/reference.csv differs from its generator's output");
}

QTEST_GUILESS_MAIN(TestReferenceData)
#include "tst_referencedata.moc"
