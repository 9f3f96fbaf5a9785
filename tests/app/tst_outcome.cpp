// What a logic command returns for the operator, and how a window runs it:
// its boxes in order, a question asked and the command run again with the
// answer, and what it said before its question shown once.
#include "app/outcome.h"
#include "app/ui/tell.h"
#include "support/fakemessages.h"

#include <QTest>

class TestOutcome : public QObject
{
    Q_OBJECT
private slots:
    void questionsAreAskedAndTheCommandRunsAgain_data();
    void questionsAreAskedAndTheCommandRunsAgain();
    void answersAreHandedOutInOrder();
    void noticesShowInOrderWithTheirKinds();
};

Q_DECLARE_METATYPE(QList<bool>)

void TestOutcome::questionsAreAskedAndTheCommandRunsAgain_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("runs");

    QTest::newRow("OK, OK") << QList<bool>{true, true} << QStringList{"先说", "第一问", "第二问", "都好"}
                            << true << 3;
    QTest::newRow("Cancel") << QList<bool>{false} << QStringList{"先说", "第一问", "取消了"} << false << 2;
    QTest::newRow("OK, Cancel") << QList<bool>{true, false}
                                << QStringList{"先说", "第一问", "第二问", "只有第一"} << false << 3;
}

void TestOutcome::questionsAreAskedAndTheCommandRunsAgain()
{
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, result);
    QFETCH(int, runs);

    FakeMessages msgs;
    msgs.answers = answers;
    int ran = 0;
    const bool got = msgs.run([&](Outcome &o) {
        ++ran;
        o.information(QStringLiteral("先说"));
        const std::optional<bool> first = o.confirm(QStringLiteral("第一问"));
        if (!first)
            return false;
        if (!*first) {
            o.warning(QStringLiteral("取消了"));
            return false;
        }
        const std::optional<bool> second = o.confirm(QStringLiteral("第二问"));
        if (!second)
            return false;
        o.information(*second ? QStringLiteral("都好") : QStringLiteral("只有第一"));
        return *second;
    });
    QCOMPARE(msgs.texts(), boxes);
    QCOMPARE(got, result);
    QCOMPARE(ran, runs);
    QVERIFY(msgs.answers.isEmpty());
}

void TestOutcome::answersAreHandedOutInOrder()
{
    Outcome o({false, true});
    QCOMPARE(o.confirm(QStringLiteral("一")), std::optional<bool>(false));
    QCOMPARE(o.confirm(QStringLiteral("二")), std::optional<bool>(true));
    QVERIFY(!o.asks());
    // Past the answers the first question waits; a later one is no question.
    QCOMPARE(o.confirm(QStringLiteral("三"), QStringLiteral("提示")), std::nullopt);
    QCOMPARE(o.confirm(QStringLiteral("四")), std::nullopt);
    QVERIFY(o.asks());
    QCOMPARE(o.question(), QStringLiteral("三"));
    QCOMPARE(o.questionCaption(), QStringLiteral("提示"));
    QCOMPARE(o.texts(), QStringList{"三"});
}

void TestOutcome::noticesShowInOrderWithTheirKinds()
{
    Outcome o;
    QVERIFY(o.isEmpty());
    o.error(QStringLiteral("坏了"));
    o.information(QStringLiteral("设置成功！"), QStringLiteral("提示"));
    o.warning(QStringLiteral("小心"));
    FakeMessages msgs;
    QVERIFY(Tell::show(msgs, o));
    QCOMPARE(msgs.texts(), (QStringList{"坏了", "设置成功！", "小心"}));
    QCOMPARE(msgs.shown.at(0).kind, FakeMessages::Error);
    QCOMPARE(msgs.shown.at(1).kind, FakeMessages::Information);
    QCOMPARE(msgs.shown.at(1).caption, QStringLiteral("提示"));
    QCOMPARE(msgs.shown.at(2).kind, FakeMessages::Warning);
    QVERIFY(!Tell::show(msgs, Outcome()));
}

QTEST_MAIN(TestOutcome)
#include "tst_outcome.moc"
