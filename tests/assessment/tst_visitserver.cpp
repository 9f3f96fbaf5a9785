// "保存" in the assessment window while the PostgreSQL server is away: the
// operator reads that the connection was lost and nothing was written, the
// baby and its results stay on screen, and the save once the server is back
// stores the visit.
#include "assessment/assessmentlogic.h"
#include "assessment/referencelines.h"
#include "assessment/visitrecords.h"
#include "core/clock.h"
#include "support/fakemessages.h"
#include "support/owncluster.h"
#include "support/testdb.h"

#include <QtTest>

namespace {
const QDate kToday(2024, 6, 15);
const QDate kBirthday(2024, 1, 10);
const int kAge = int(kBirthday.daysTo(kToday));

// What the window shows of the baby, the boxes and the six result rows.
QStringList onScreen(const AssessmentLogic &logic)
{
    QStringList s;
    const AssessmentLogic::Baby *b = logic.baby();
    s << (b ? QStringList{b->code, b->bigName, b->smallName, b->birthDate.toString(Qt::ISODate), b->gender}
            : QStringList{QStringLiteral("(no baby)")});
    s << logic.babyCode() << logic.ageText() << logic.lengthText() << logic.weightText() << logic.headText();
    const AssessmentLogic::Results &r = logic.results();
    for (const AssessmentLogic::MeasureResult *m :
         {&r.length, &r.weight, &r.bmiForAge, &r.weightForLength, &r.head})
        s << m->word << m->deviation << m->z << m->percentile;
    s << r.overallWord << r.bmi;
    return s;
}
} // namespace

class TestVisitServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void saveWhileTheServerIsAway();

private:
    OwnCluster m_cluster{QStringLiteral(ZR_SETUP_EXE)};
};

void TestVisitServer::initTestCase()
{
    QVERIFY(TestDb::postgres());
    QVERIFY(m_cluster.start());
    // TestDb makes its database on this cluster.
    qputenv("ZR_TEST_PGHOST", m_cluster.socket().toLocal8Bit());
    Clock::setFixed(QDateTime(kToday, QTime(9, 30)));
}

void TestVisitServer::cleanupTestCase()
{
    Clock::setFixed(QDateTime());
    m_cluster.stop();
}

void TestVisitServer::saveWhileTheServerIsAway()
{
    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(
        db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) "
                               "values ('A01','王小明','明明',:b,'女','否')"),
                {{QStringLiteral("b"), kBirthday}}));
    ReferenceLines lines(db.connection());
    FakeMessages msg;
    AssessmentLogic logic(db.connection(), lines, db.session());
    // A box closing makes the window active again.
    msg.afterBox = [&] { msg.run([&](Outcome &said) { logic.activated(said); }); };
    logic.open();
    msg.run([&](Outcome &said) { logic.activated(said); });
    msg.run([&](Outcome &said) { logic.chooseBaby(said, QStringLiteral("A01")); });
    msg.run([&](Outcome &said) { logic.lengthEdited(said, QStringLiteral("64.3")); });
    msg.run([&](Outcome &said) { logic.weightEdited(said, QStringLiteral("6.9")); });
    msg.run([&](Outcome &said) { logic.headEdited(said, QStringLiteral("41")); });
    QVERIFY2(msg.shown.isEmpty(), qPrintable(msg.texts().join(QLatin1Char('\n'))));
    const QStringList before = onScreen(logic);
    QVERIFY(logic.baby());
    QVERIFY(!logic.results().length.word.isEmpty());

    QVERIFY(m_cluster.halt());
    msg.run([&](Outcome &said) { logic.saveVisit(said); });
    // Told once, as the register page tells it: the lost connection, naming
    // the server, and that nothing was written.
    QCOMPARE(msg.shown.size(), 1);
    const QString told = msg.shown.first().text;
    QVERIFY2(told.startsWith(db.connection().lostMessage(QString())), qPrintable(told));
    QVERIFY2(told.contains(m_cluster.socket()), qPrintable(told));
    QVERIFY2(!told.contains(QString::fromUtf8(Visits::kSaveFailed)), qPrintable(told));
    QCOMPARE(msg.shown.first().kind, FakeMessages::Error);
    QCOMPARE(onScreen(logic), before);
    QVERIFY(logic.results().visible);

    // Back again: the same values are saved.
    QVERIFY(m_cluster.resume());
    msg.clear();
    msg.run([&](Outcome &said) { logic.saveVisit(said); });
    QCOMPARE(msg.texts(), QStringList{QString::fromUtf8(Visits::kSaved)});
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from CpFx")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select Length||' '||Weight||' '||HeadCirc from CpFx "
                                      "where BBCode='A01' and Bday=:d"),
                       {{QStringLiteral("d"), kAge}})
                 .toString(),
             QStringLiteral("64.3 6.9 41"));
    QCOMPARE(onScreen(logic).mid(0, 5), before.mid(0, 5)); // the baby
}

QTEST_GUILESS_MAIN(TestVisitServer)
#include "tst_visitserver.moc"
