// Password hashing at its two costs: the production cost every stored hash
// of the program and the setup tool is made at, and the cheap cost the tests
// run at. A hash of either cost verifies at either setting, since its
// parameters are part of the stored text.
#include "core/password.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <limits>

namespace {
// "abc123" hashed by libsodium at each cost.
const QString kProductionHash = QStringLiteral(
    "$argon2id$v=19$m=65536,t=2,p=1$YACmSvkA+9Ob7fW9ivGvDw$ufkIJOcmeWZvX93dmUrXADuhVUk5m7i6+2XYo8p/tt4");
const QString kCheapHash = QStringLiteral(
    "$argon2id$v=19$m=8,t=1,p=1$d8wVBExfLArvxpm2oiE4IA$fR0LPZShVvEkrqZiBqJ8O/KL0OGGLNXOCd9y6MRwvPw");

// The shorter of two runs, in nanoseconds: the less disturbed by whatever
// else the machine does.
qint64 fastestOfTwo(const std::function<void()> &fn)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, t.nsecsElapsed());
    }
    return best;
}
} // namespace

class TestPassword : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Password::useTestCost(); }

    void testsHashAtTheCheapCost();
    void hashesOfEitherCostVerify_data();
    void hashesOfEitherCostVerify();
    void productionCost();
    void checksWithoutAHashCostAsMuchAsOne();
};

void TestPassword::testsHashAtTheCheapCost()
{
    // Set by the test support's start-up before main(): no test pays 64 MiB
    // for a hash.
    const QString stored = Password::toStored(QStringLiteral("Secret")).value();
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$v=19$m=8,t=1,p=1$")), qPrintable(stored));
    QVERIFY(Password::verify(stored, QStringLiteral("sECRET")));
    QVERIFY(!Password::verify(stored, QStringLiteral("Secre")));
}

void TestPassword::hashesOfEitherCostVerify_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("testCost"); // the setting while checking
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    const struct
    {
        const char *name;
        QString stored;
    } hashes[] = {{"production hash", kProductionHash}, {"cheap hash", kCheapHash}};
    for (const auto &h : hashes) {
        for (const bool testCost : {true, false}) {
            const QByteArray at = testCost ? " at the test cost" : " at the production cost";
            QTest::newRow((h.name + at + ", other case").constData())
                << h.stored << testCost << "ABC123" << true;
            QTest::newRow((h.name + at + ", wrong").constData()) << h.stored << testCost << "abc12" << false;
        }
    }
}

void TestPassword::hashesOfEitherCostVerify()
{
    QFETCH(QString, stored);
    QFETCH(bool, testCost);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Password::useTestCost(testCost);
    QCOMPARE(Password::verify(stored, typed), accepted);
    QVERIFY(!Password::needsRehash(stored));
}

void TestPassword::productionCost()
{
    // What the program and the setup tool store: Argon2id at 64 MiB, two passes.
    Password::useTestCost(false);
    const QString stored = Password::toStored(QStringLiteral("Secret")).value();
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(stored));
    QVERIFY(Password::isHash(stored));
    QVERIFY(Password::verify(stored, QStringLiteral("SECRET")));
    // ... and it still verifies in a test run.
    Password::useTestCost();
    QVERIFY(Password::verify(stored, QStringLiteral("secret")));
}

void TestPassword::checksWithoutAHashCostAsMuchAsOne()
{
    // At the production cost a refusal of an unknown code, or of a row
    // without a hash, takes as long as checking a real hash: the stand-in
    // hash is of the production cost too. (A third of the time leaves room
    // for a busy machine; a cheap stand-in would take a thousandth of it.)
    Password::useTestCost(false);
    const qint64 real = fastestOfTwo([] { Password::verify(kProductionHash, QStringLiteral("wrong")); });
    const qint64 unknown = fastestOfTwo([] { Password::verifyUnknown(QStringLiteral("wrong")); });
    // A row without a hash, empty or plain, is checked against the stand-in too.
    const qint64 plain =
        fastestOfTwo([] { Password::verify(QStringLiteral("Secret"), QStringLiteral("wrong")); });
    qInfo("one check: %.1f ms (unknown code %.1f ms, plain password %.1f ms)", real / 1e6, unknown / 1e6,
          plain / 1e6);
    QVERIFY(unknown > real / 3);
    QVERIFY(plain > real / 3);
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
