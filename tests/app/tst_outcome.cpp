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
    void answersBelongToTheirQuestions();
    void rerunAskingOtherQuestions_data();
    void rerunAskingOtherQuestions();
    void noticesOfARerunShowByWhatTheySay();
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

void TestOutcome::answersBelongToTheirQuestions()
{
    // Given in another order than asked, and one question twice.
    Outcome o({{QStringLiteral("二"), QString(), true},
               {QStringLiteral("一"), QString(), false},
               {QStringLiteral("同"), QString(), true},
               {QStringLiteral("同"), QString(), false}});
    QCOMPARE(o.confirm(QStringLiteral("一")), std::optional<bool>(false));
    QCOMPARE(o.confirm(QStringLiteral("同")), std::optional<bool>(true));
    QCOMPARE(o.confirm(QStringLiteral("二")), std::optional<bool>(true));
    QCOMPARE(o.confirm(QStringLiteral("同")), std::optional<bool>(false));
    QVERIFY(!o.asks());
    // A question with another caption is another question; it waits, and a
    // later one is no question.
    QCOMPARE(o.confirm(QStringLiteral("一"), QStringLiteral("提示")), std::nullopt);
    QCOMPARE(o.confirm(QStringLiteral("二")), std::nullopt);
    QVERIFY(o.asks());
    QCOMPARE(o.question(), QStringLiteral("一"));
    QCOMPARE(o.questionCaption(), QStringLiteral("提示"));
    QCOMPARE(o.texts(), QStringList{"一"});
}

void TestOutcome::rerunAskingOtherQuestions_data()
{
    // Between two runs of a save another workstation changes things: the
    // rerun drops the first question, asks one the first run did not, or
    // asks the same two the other way round. Each answer goes to its own
    // question and every question that decides something is shown.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<bool>>("answers"); // in the order the boxes show
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("result");
    QTest::newRow("dropped") << "dropped" << QList<bool>{true, false}
                             << QStringList{"换首页宝宝吗？", "记录已被修改，覆盖吗？"} << "kept";
    QTest::newRow("added") << "added" << QList<bool>{true, true}
                           << QStringList{"换首页宝宝吗？", "记录已被修改，覆盖吗？"}
                           << "front page, overwritten";
    QTest::newRow("reordered") << "reordered" << QList<bool>{false, true}
                               << QStringList{"换首页宝宝吗？", "记录已被修改，覆盖吗？"} << "overwritten";
}

void TestOutcome::rerunAskingOtherQuestions()
{
    QFETCH(QString, change);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(QString, result);
    const QString frontPage = QStringLiteral("换首页宝宝吗？");
    const QString conflict = QStringLiteral("记录已被修改，覆盖吗？");
    FakeMessages msgs;
    msgs.answers = answers;
    int ran = 0;
    const QString got = msgs.run([&](Outcome &o) -> QString {
        ++ran;
        QStringList done;
        const auto ask = [&](const QString &q, const QString &what) {
            const std::optional<bool> a = o.confirm(q);
            if (a && *a)
                done << what;
            return a.has_value();
        };
        QStringList order;
        if (change == QLatin1String("dropped"))
            order = ran == 1 ? QStringList{frontPage} : QStringList{conflict};
        else if (change == QLatin1String("added"))
            order = ran == 1 ? QStringList{frontPage} : QStringList{frontPage, conflict};
        else
            order = ran == 1 ? QStringList{frontPage, conflict} : QStringList{conflict, frontPage};
        for (const QString &q : order)
            if (!ask(q, q == frontPage ? QStringLiteral("front page") : QStringLiteral("overwritten")))
                return QString();
        return done.isEmpty() ? QStringLiteral("kept") : done.join(QStringLiteral(", "));
    });
    QCOMPARE(msgs.texts(), boxes);
    QCOMPARE(got, result);
    QVERIFY(msgs.answers.isEmpty());
}

void TestOutcome::noticesOfARerunShowByWhatTheySay()
{
    // The rerun says something new before what the first run said: the new
    // notice shows, the old one not again; a notice said twice shows twice.
    FakeMessages msgs;
    msgs.answer(true);
    int ran = 0;
    msgs.run([&](Outcome &o) {
        ++ran;
        if (ran > 1)
            o.warning(QStringLiteral("另一工作站已删除首页推荐"));
        o.warning(QStringLiteral("身长偏离较大"));
        if (!o.confirm(QStringLiteral("仍要保存吗？")))
            return;
        o.warning(QStringLiteral("身长偏离较大"));
        o.information(QStringLiteral("保存成功！"));
    });
    QCOMPARE(ran, 2);
    QCOMPARE(msgs.texts(), (QStringList{"身长偏离较大", "仍要保存吗？", "另一工作站已删除首页推荐",
                                        "身长偏离较大", "保存成功！"}));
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
