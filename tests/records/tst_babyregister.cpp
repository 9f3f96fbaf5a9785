// The register page: codes, new-baby defaults, the front-page rule, deleting
// a baby with its visits, the buttons and the shared sort direction, and two
// workstations on the same babies.
#include "core/clock.h"
#include "db/conflict.h"
#include "db/connection.h"
#include "db/sqlstatement.h"
#include "records/settingswindowlogic.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The texts stored in the yes/no columns such as Feed and FirPage. They are compared as stored, so
// the SQL in these tests spells them out too.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
// Compared word for word, and also the key under which saveWaitsForTheAnswerWritingNothing hands
// its answer to the save.
const QString kReplace = QStringLiteral("已经有一个宝宝被推荐到首页，确定替换当前已推荐宝宝？");
const QString kSaveChanges = QStringLiteral("是否保存修改？");
// The day the clock is fixed to in initTestCase, and so the birthday a new baby starts with;
// stored it reads "2024-03-15 00:00:00".
const QDate kToday(2024, 3, 15);

// A register window's logic over a fresh database.
struct Register
{
    // The order of these members matters: w is built from db's connection and session, and ds
    // refers into w, so each must be declared after what it uses. Destruction runs the other way,
    // with the database going last.
    TestDb db;
    FakeMessages msgs;
    SettingsWindowLogic w{db.connection(), db.session(), SettingsWindowLogic::RegisterMode};
    RegisterModel &ds = w.babies.rows();

    // Inserts straight into the table, past the window's rules and messages. Call it before
    // create(), which reads the register. A failing QVERIFY leaves only this helper, so the test
    // is marked failed but its body runs on.
    void addBaby(const QString &code, const QString &name = QString(),
                 const QString &firPage = QStringLiteral("否"),
                 const QString &birthday = QStringLiteral("2023-05-01 00:00:00"))
    {
        QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBBirDay,Gender,Feed,FirPage) "
                                       "values (:c,:n,:b,'女','否',:f)"),
                        {{"c", code}, {"n", name}, {"b", birthday}, {"f", firPage}}));
    }
    // Gives the visits the ages 0 to n-1 days and no visit date. The code need not belong to a
    // registered baby, which the deletion tests use.
    void addVisits(const QString &code, int n)
    {
        for (int i = 0; i < n; ++i)
            QVERIFY(db.exec(QStringLiteral("insert into CpFx(BBCode,Bday,Length,Weight) values (:c,:d,50,3)"),
                            {{"c", code}, {"d", i}}));
    }
    int count(const QString &sql) { return db.scalar(sql).toInt(); }
    // Asks the database and not the rows held, so it shows what was really committed. A list with
    // two codes would mean the rule of one recommended baby was broken.
    QStringList recommended()
    {
        QStringList codes;
        SqlStatement q(db.connection(),
                       QStringLiteral("select BBCode from BBInfor where FirPage='是' order by BBCode"));
        if (q.exec())
            while (q.next())
                codes << q.text(QStringLiteral("BBCode"));
        return codes;
    }
    // Makes the baby with this code current, or returns false and leaves the current row alone
    // when it is not among the rows held. Wrap it in QVERIFY, or a later edit lands on another
    // baby.
    bool goTo(const QString &code)
    {
        for (int i = 0; i < ds.rowCount(); ++i)
            if (ds.value(i, QStringLiteral("BBCode")).toString() == code)
                return ds.setCurrentRow(i);
        return false;
    }
};

// Returns the given field of the rows held, in their present order and without asking the
// database. Sort tests read the order from it, the two-workstation tests which babies are still
// shown.
QStringList heldCodes(RegisterModel &ds, const QString &field)
{
    QStringList c;
    for (int i = 0; i < ds.rowCount(); ++i)
        c << ds.value(i, field).toString();
    return c;
}

// Makes the engine refuse every update or delete ("event") of a baby's row.
bool lockBabies(TestDb &db, const QString &event)
{
    // Both engines raise the same text, "row is locked", so a test can look for it in the error
    // shown whichever engine runs.
    QSqlQuery q(db.connection().database());
    if (!TestDb::postgres())
        return q.exec(QStringLiteral("create trigger keep before %1 on BBInfor "
                                     "begin select raise(abort, 'row is locked'); end")
                          .arg(event));
    // A PostgreSQL trigger can only call a function, so the function is created first; && leaves
    // the trigger out when that fails. The single %1 takes "update" or "delete".
    return q.exec(QStringLiteral("create function keep() returns trigger language plpgsql as "
                                 "$$ begin raise exception 'row is locked'; end $$")) &&
           q.exec(
               QStringLiteral("create trigger keep before %1 on BBInfor for each row execute function keep()")
                   .arg(event));
}
} // namespace

// The tests share one pattern: babies go straight into the table, create() reads them, commands
// run through msgs.run, which feeds queued answers to their questions, and then three places are
// compared: the messages shown, the rows held and the database. Each test has a database of its
// own; only the fixed clock is common to them.
class TestBabyRegister : public QObject
{
    Q_OBJECT
private slots:
    // The time of day is deliberately not midnight: a stored birthday ending in 00:00:00 then
    // proves that only the date of "now" was taken.
    void initTestCase() { Clock::setFixed(QDateTime(kToday, QTime(10, 30))); }
    void cleanupTestCase() { Clock::setFixed(QDateTime()); }

    void newBabyCode_data();
    void newBabyCode();
    void newBabyDefaultsAndSave();
    void startEditing_data();
    void startEditing();
    void frontPageRule_data();
    void frontPageRule();
    void frontPageMovedByNavigatorIsShownAtOnce();
    void failedWriteKeepsTheOtherRecommendation();
    void saveWaitsForTheAnswerWritingNothing();
    void emptyCodeIsRefused();
    void namesAndCodesHoldNoControlCharacters_data();
    void namesAndCodesHoldNoControlCharacters();
    void navigatorSavesChangedAndDropsUnchanged();
    void leavingAChangedRowAsks_data();
    void leavingAChangedRowAsks();
    void typingWhileBrowsingShowsTheEdit();
    void pickerFollowsRowsAndCancel();
    void closingDropsUnsavedChanges();
    void birthdayChangeMovesTheVisits_data();
    void birthdayChangeMovesTheVisits();
    void deleteRemovesTheBabysVisitsOnly();
    void deleteKeepsVisitsWhenTheRowStays();
    void deleteOnEmptyRegister();
    void deleteUnsavedNewRowAfterBrowsing();
    void titleClicksAlternateAcrossGrids();
    void editedOnTwoWorkstations_data();
    void editedOnTwoWorkstations();
    void deletedOnTwoWorkstations_data();
    void deletedOnTwoWorkstations();
    void addedOnTwoWorkstationsAtOnce();
};

namespace {
// A second workstation's register window on the same database.
struct Workstation
{
    // The connection is pointed at the test's database before it is opened, and && leaves out
    // create() when opening fails. Test ok before use; it stays false if either step failed.
    explicit Workstation(TestDb &db)
    {
        db.pointAt(connection);
        ok = connection.open() && msgs.run([&](Outcome &said) { return w.create(said); });
    }
    Connection connection;
    // A session of its own, as for a separate run of the program, so nothing kept in the session
    // is shared with the first window.
    Session session;
    FakeMessages msgs;
    SettingsWindowLogic w{connection, session, SettingsWindowLogic::RegisterMode};
    RegisterModel &ds = w.babies.rows();
    bool ok = false;

    // Runs a command as the window does, answering its questions in turn
    // from answers: what the operator was shown, questions first. Without an
    // answer left, the command stays stopped at its question.
    static QStringList ask(const std::function<void(Outcome &)> &command, const QList<bool> &answers)
    {
        QStringList shown;
        QList<Outcome::Answer> given;
        // Each question runs the command again from its start with one more answer. Deleting a
        // changed row with {true, true} takes three runs: one stops at the delete question, one at
        // the conflict question, and the last goes through. This works only for commands that
        // write nothing before they ask.
        for (;;) {
            Outcome out(given);
            command(out);
            if (!out.asks()) {
                // Notices are taken from the finished run alone, so they come after the questions
                // in the list.
                for (const Outcome::Notice &n : out.notices())
                    shown << n.text;
                return shown;
            }
            shown << out.question();
            // Out of answers: the pending question is already in the list and the command is not
            // run again, which leaves the data as it is while a real operator has yet to decide.
            if (given.size() == answers.size())
                return shown;
            // An answer names its question and caption, so the next run can match it. given.size()
            // is read before the append and is therefore the index of the next unused answer.
            given << Outcome::Answer{out.question(), out.questionCaption(), answers.at(given.size())};
        }
    }
};

// Begins with the baby's name, so it fits only while A01 is stored as 甲.
const QString kDeleteA01 = QStringLiteral("甲的所有信息及数据将被删除且无法恢复,您确定删除吗？");
} // namespace

// The new code is expected to be the lowest free number, not the highest plus one: with A01, A02
// and A04 taken it is A03, and with A02 and A03 taken it is A01.
void TestBabyRegister::newBabyCode_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first baby") << QStringList() << "A01";
    QTest::newRow("gap") << QStringList{"A01", "A02", "A04"} << "A03";
    QTest::newRow("first free") << QStringList{"A02", "A03"} << "A01";
    QStringList hundred;
    // Pads to two digits at least: 1 gives A01 and 100 gives A100. With these hundred taken the
    // next code needs three digits, so the two-digit form is no upper limit.
    for (int i = 1; i <= 100; ++i)
        hundred << QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("past A99 stays unique") << hundred << "A101";
}

void TestBabyRegister::newBabyCode()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    Register r;
    QVERIFY(r.db.ok());
    {
        // One commit for all of them: the codes are what is tested here.
        Transaction t(r.db.connection());
        QVERIFY(t.isActive());
        for (const QString &c : codes)
            r.addBaby(c);
        QVERIFY(t.commit());
    }
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.ds.text(QStringLiteral("BBCode")), expected);
    r.msgs.run([&](Outcome &said) { return r.w.save(said, SettingsWindowLogic::BabyPage); });
    // The code is saved as well as proposed. One more row than before and no message show that the
    // engine accepted it as unique.
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor")), codes.size() + 1);
    QVERIFY(r.msgs.shown.isEmpty());
}

void TestBabyRegister::newBabyDefaultsAndSave()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    QCOMPARE(r.w.tab(SettingsWindowLogic::BabyPage), SettingsWindowLogic::BrowseTab);
    QVERIFY(r.w.babyButtons().add && r.w.babyButtons().modify && r.w.babyButtons().remove &&
            r.w.babyButtons().exportList && !r.w.babyButtons().cancel && !r.w.babyButtons().save);

    // Created before the command, since a spy counts only signals sent after it is connected.
    QSignalSpy focus(&r.w, &SettingsWindowLogic::focusCode);
    r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.w.tab(SettingsWindowLogic::BabyPage), SettingsWindowLogic::EditTab);
    QCOMPARE(focus.count(), 1);
    QCOMPARE(r.ds.state(), RegisterModel::Insert);
    QCOMPARE(r.ds.text(QStringLiteral("Feed")), kYes);
    QCOMPARE(r.ds.text(QStringLiteral("Gender")), QStringLiteral("男"));
    QCOMPARE(r.ds.text(QStringLiteral("FirPage")), kNo);
    QCOMPARE(r.w.babies.birthday(), kToday);
    const PageButtons &b = r.w.babyButtons();
    QVERIFY(!b.add && !b.modify && b.cancel && !b.remove && !b.exportList && b.save);
    // The users page switches to save as well, although nothing was changed there: an edit on one
    // page sets the buttons of both.
    QVERIFY(!r.w.userButtons().modify && r.w.userButtons().save); // both pages follow

    r.w.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("小明"));
    r.msgs.run([&](Outcome &said) { return r.w.save(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.ds.state(), RegisterModel::Browse);
    QVERIFY(r.w.babyButtons().add && r.w.babyButtons().modify && !r.w.babyButtons().save);
    // Joins five columns into one string to check them in one comparison: birthday, feeding,
    // gender, front page, name. A null in one of them would make the whole result null and fail.
    QCOMPARE(r.db.scalar(QStringLiteral("select BBBirDay||Feed||Gender||FirPage||BBBigName from BBInfor "
                                        "where BBCode='A02'"))
                 .toString(),
             QStringLiteral("2024-03-15 00:00:00是男否小明"));
    // Two rows are held after the save and the new one is current, so reading the register again
    // must not lose the operator's place.
    QCOMPARE(r.ds.rowCount(), 2); // re-read
    QCOMPARE(r.ds.text(QStringLiteral("BBCode")), QStringLiteral("A02"));
}

void TestBabyRegister::startEditing_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("modify"); // "修改" rather than "新增"
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("addEnabled");
    // With nothing to modify, the command starts a new baby instead: the state is Insert and the
    // code A01. The add button stays enabled as for a normal modify; it is disabled only when the
    // edit began with add.
    QTest::newRow("修改 on empty register") << false << true << int(RegisterModel::Insert) << "A01" << true;
    QTest::newRow("修改") << true << true << int(RegisterModel::Edit) << "A01" << true;
    QTest::newRow("新增") << true << false << int(RegisterModel::Insert) << "A02" << false;
}

void TestBabyRegister::startEditing()
{
    QFETCH(bool, registered);
    QFETCH(bool, modify);
    QFETCH(int, state);
    QFETCH(QString, code);
    QFETCH(bool, addEnabled);
    Register r;
    QVERIFY(r.db.ok());
    if (registered)
        r.addBaby(QStringLiteral("A01"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    // The conditional only picks which command runs; its value is not used, and the effect is read
    // from the state, code, buttons and tab below.
    modify ? r.msgs.run([&](Outcome &said) { return r.w.modify(said, SettingsWindowLogic::BabyPage); })
           : r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(int(r.ds.state()), state);
    QCOMPARE(r.ds.text(QStringLiteral("BBCode")), code);
    QCOMPARE(r.w.babyButtons().add, addEnabled);
    QVERIFY(r.w.babyButtons().save && r.w.babyButtons().cancel && !r.w.babyButtons().modify);
    QCOMPARE(r.w.tab(SettingsWindowLogic::BabyPage), SettingsWindowLogic::EditTab);
}

void TestBabyRegister::frontPageRule_data()
{
    QTest::addColumn<QString>("a01Page"); // A01's FirPage before; A02's is 否
    QTest::addColumn<QString>("target");  // baby edited, or "" for a new one (A03)
    QTest::addColumn<QString>("setTo");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("recommended");

    // "questions" counts the confirmations expected. A question is due only when another baby
    // holds the recommendation and this one is being given it.
    QTest::newRow("new baby replaces") << kYes << "" << kYes << true << 1 << true << QStringList{"A03"};
    QTest::newRow("edited baby replaces") << kYes << "A02" << kYes << true << 1 << true << QStringList{"A02"};
    QTest::newRow("cancel keeps editing")
        << kYes << "A02" << kYes << false << 1 << false << QStringList{"A01"};
    QTest::newRow("cancel keeps new row") << kYes << "" << kYes << false << 1 << false << QStringList{"A01"};
    // A01 already holds the recommendation itself, so saving it again replaces nobody and must not
    // ask.
    QTest::newRow("recommended saved again")
        << kYes << "A01" << kYes << true << 0 << true << QStringList{"A01"};
    QTest::newRow("nobody recommended") << kNo << "A02" << kYes << true << 0 << true << QStringList{"A02"};
    // Taking the recommendation back needs no successor: no question is asked and the register may
    // end with nobody recommended.
    QTest::newRow("recommendation taken back") << kYes << "A01" << kNo << true << 0 << true << QStringList();
}

void TestBabyRegister::frontPageRule()
{
    QFETCH(QString, a01Page);
    QFETCH(QString, target);
    QFETCH(QString, setTo);
    QFETCH(bool, answer);
    QFETCH(int, questions);
    QFETCH(bool, saved);
    QFETCH(QStringList, recommended);
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"), a01Page);
    r.addBaby(QStringLiteral("A02"), QStringLiteral("乙"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    if (target.isEmpty()) {
        r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); });
    } else {
        QVERIFY(r.goTo(target));
        r.msgs.run([&](Outcome &said) { return r.w.modify(said, SettingsWindowLogic::BabyPage); });
    }
    // Typed in each case as a marker: no other baby is called 丙, so counting that name at the end
    // tells whether this very save reached the table.
    r.w.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("丙"));
    r.w.babies.setField(QStringLiteral("FirPage"), setTo);
    // Queued even where no question is expected; the count of confirmations below then shows
    // whether it was asked for.
    r.msgs.answer(answer);
    r.msgs.run([&](Outcome &said) { return r.w.save(said, SettingsWindowLogic::BabyPage); });

    QCOMPARE(r.msgs.count(FakeMessages::Confirm), questions);
    QCOMPARE(r.msgs.shown.size(), questions); // nothing else is said
    if (questions)
        QCOMPARE(r.msgs.last(), kReplace);
    QCOMPARE(r.recommended(), recommended);
    // A refused replacement leaves the row in editing with the save button enabled, so the
    // operator can change the choice without typing the rest again.
    QCOMPARE(r.ds.isEditing(), !saved);
    QCOMPARE(r.w.babyButtons().save, !saved);
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor where BBBigName='丙'")), saved ? 1 : 0);
}

// Moving to another row saves the edit on the way without reading the register again. The rows
// held must then be corrected in place: A02's save takes the recommendation from A01, and the copy
// of A01 on screen has to show that too.
void TestBabyRegister::frontPageMovedByNavigatorIsShownAtOnce()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"), kYes);
    r.addBaby(QStringLiteral("A02"), QStringLiteral("乙"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    QVERIFY(r.goTo(QStringLiteral("A02")));
    r.msgs.run([&](Outcome &said) { return r.w.modify(said, SettingsWindowLogic::BabyPage); });
    r.w.babies.setField(QStringLiteral("FirPage"), kYes);
    // Answers are used in the order of the questions: the first agrees to save the changed row,
    // the second belongs to the front-page rule inside that save.
    r.msgs.answers = {true, true}; // save, and replace the recommendation
    r.msgs.run([&](Outcome &said) {
        return r.w.move(said, SettingsWindowLogic::BabyPage, [](RegisterModel &d) { return d.first(); });
    }); // OK saves on the way
    QCOMPARE(r.msgs.texts(), (QStringList{kSaveChanges, kReplace}));
    QCOMPARE(r.recommended(), QStringList{"A02"});
    // The register was not re-read, yet A01 no longer shows the recommendation,
    // so choosing it again asks again and still leaves one.
    QCOMPARE(r.ds.text(QStringLiteral("BBCode")), QStringLiteral("A01"));
    QCOMPARE(r.ds.text(QStringLiteral("FirPage")), kNo);
    // Second half: A01 gets the recommendation back. If its row still showed 是, choosing it would
    // change nothing and the replace question, the third message, would not come.
    r.msgs.run([&](Outcome &said) { return r.w.modify(said, SettingsWindowLogic::BabyPage); });
    r.w.babies.setField(QStringLiteral("FirPage"), kYes);
    r.msgs.answer(true);
    r.msgs.run([&](Outcome &said) { return r.w.save(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.msgs.texts(), (QStringList{kSaveChanges, kReplace, kReplace}));
    QCOMPARE(r.recommended(), QStringList{"A01"});
}

// The operator agrees to replace A01, but then the new row itself cannot be written. Taking the
// recommendation from A01 and writing the row must stand or fall together, otherwise nobody would
// be recommended.
void TestBabyRegister::failedWriteKeepsTheOtherRecommendation()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"), kYes);
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); });
    // Only the case differs from A01, so this also relies on the engine treating codes as equal
    // regardless of case.
    r.w.babies.setField(QStringLiteral("BBCode"), QStringLiteral("a01")); // taken: the write fails
    r.w.babies.setField(QStringLiteral("FirPage"), kYes);
    r.msgs.answer(true);
    r.msgs.run([&](Outcome &said) { return r.w.save(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.msgs.count(FakeMessages::Confirm), 1);
    QCOMPARE(r.msgs.count(FakeMessages::Error), 1);
    QCOMPARE(r.ds.state(), RegisterModel::Insert);
    // A01 keeps its recommendation after the failure, and the new row stays in Insert for another
    // try.
    QCOMPARE(r.recommended(), QStringList{"A01"});
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor")), 1);
}

void TestBabyRegister::saveWaitsForTheAnswerWritingNothing()
{
    // The save stops at its question and returns it, writing nothing: the
    // other baby keeps its recommendation and the row stays in editing. Run
    // again with the answer, the same save goes through.
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"), kYes);
    r.addBaby(QStringLiteral("A02"), QStringLiteral("乙"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    QVERIFY(r.goTo(QStringLiteral("A02")));
    r.msgs.run([&](Outcome &said) { return r.w.modify(said, SettingsWindowLogic::BabyPage); });
    r.w.babies.setField(QStringLiteral("FirPage"), kYes);

    // Calls save directly with an Outcome holding no answers, instead of through msgs.run, to look
    // at the state between question and answer.
    Outcome asked;
    r.w.save(asked, SettingsWindowLogic::BabyPage);
    QVERIFY(asked.asks());
    QCOMPARE(asked.question(), kReplace);
    QVERIFY(asked.notices().isEmpty());
    QCOMPARE(r.recommended(), QStringList{"A01"});
    QVERIFY(r.ds.isEditing());

    // The second run is a fresh Outcome that brings the answer along, matched by the question's
    // text; the caption is left empty. isEmpty() afterwards means neither a question nor a notice
    // remains.
    Outcome answered({{kReplace, QString(), true}});
    r.w.save(answered, SettingsWindowLogic::BabyPage);
    QVERIFY(answered.isEmpty());
    QCOMPARE(r.recommended(), QStringList{"A02"});
    QVERIFY(!r.ds.isEditing());
    QVERIFY(r.msgs.shown.isEmpty());
}

// The refusal comes as a warning before anything is written: the row stays in Insert, save stays
// enabled and the table stays empty.
void TestBabyRegister::emptyCodeIsRefused()
{
    Register r;
    QVERIFY(r.db.ok());
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); });
    r.w.babies.setField(QStringLiteral("BBCode"), QString());
    r.msgs.run([&](Outcome &said) { return r.w.save(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.msgs.texts(), QStringList{"[宝宝代号]不能为空！"});
    QCOMPARE(r.msgs.shown.first().kind, FakeMessages::Warning);
    QCOMPARE(r.ds.state(), RegisterModel::Insert);
    QVERIFY(r.w.babyButtons().save && !r.w.babyButtons().add);
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor")), 0);
}

void TestBabyRegister::namesAndCodesHoldNoControlCharacters_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("editing");    // typed into a stored baby, else into a new one
    QTest::addColumn<QString>("warning"); // empty: saved as typed

    // Each entry makes two test rows, one with the character inside a code and one inside a name,
    // so ten entries give twenty. The label spells the character out because most of them are
    // invisible in a test report.
    const std::pair<const char *, QString> bad[] = {
        {"RLO U+202E", QString(QChar(0x202E))}, {"U+0001", QString(QChar(0x0001))},
        {"TAB", QStringLiteral("\t")},          {"CR LF", QStringLiteral("\r\n")},
        {"LRM U+200E", QString(QChar(0x200E))}, {"RLI U+2067", QString(QChar(0x2067))},
        {"ALM U+061C", QString(QChar(0x061C))}, {"zero width space", QString(QChar(0x200B))},
        {"BOM U+FEFF", QString(QChar(0xFEFF))}, {"line separator", QString(QChar(0x2028))},
    };
    for (const auto &[name, c] : bad) {
        QTest::addRow("code, %s", name) << "BBCode" << QStringLiteral("A0") + c + QStringLiteral("1") << false
                                        << "[宝宝代号]不能包含控制字符或文字方向符号！";
        QTest::addRow("name, %s", name) << "BBBigName" << QStringLiteral("王") + c + QStringLiteral("小明")
                                        << false << "[宝宝姓名]不能包含控制字符或文字方向符号！";
    }
    QTest::newRow("pet name, RLO") << "BBSmallName" << QStringLiteral("明\u202E明") << false
                                   << "[宝宝乳名]不能包含控制字符或文字方向符号！";
    // White space at the end counts too: the line feed is refused, not silently trimmed.
    QTest::newRow("pet name, trailing LF")
        << "BBSmallName" << QStringLiteral("明明\n") << false << "[宝宝乳名]不能包含控制字符或文字方向符号！";
    QTest::newRow("stored baby's name, RLO") << "BBBigName" << QStringLiteral("甲\u202E乙") << true
                                             << "[宝宝姓名]不能包含控制字符或文字方向符号！";
    QTest::newRow("stored baby's name, TAB")
        << "BBBigName" << QStringLiteral("甲\t乙") << true << "[宝宝姓名]不能包含控制字符或文字方向符号！";

    // Names the check must let through. The last but two and the one after it need characters
    // beyond U+FFFF, which QString holds as surrogate pairs, so a check that looks at single
    // UTF-16 units must not mistake their halves for forbidden characters.
    const QString good[] = {
        QStringLiteral("欧阳慕容端木上"),
        QStringLiteral("Anne-Marie O'Neil"),
        QStringLiteral("阿依古丽·买买提"),  // U+00B7
        QStringLiteral("阿依古丽・买买提"), // U+30FB
        QStringLiteral("𠮷田"),             // outside the BMP
        QStringLiteral("葛\U000E0100"),     // an ideographic variation sequence
        QStringLiteral("Zoë Núñez"),
    };
    for (const QString &name : good)
        QTest::addRow("name %s", qPrintable(name)) << "BBBigName" << name << false << QString();
    QTest::newRow("stored baby's name, 阿依古丽·买买提")
        << "BBBigName" << QStringLiteral("阿依古丽·买买提") << true << QString();
}

void TestBabyRegister::namesAndCodesHoldNoControlCharacters()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(bool, editing);
    QFETCH(QString, warning);
    Register r;
    QVERIFY(r.db.ok());
    if (editing)
        r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    // A stored baby needs no modify command here: setField on a browsed row starts the edit by
    // itself.
    if (!editing)
        r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); });
    r.w.babies.setField(column, text);
    r.msgs.run([&](Outcome &said) { return r.w.save(said, SettingsWindowLogic::BabyPage); });
    // A column name cannot be bound as a parameter, so it goes into the statement by arg(); the
    // column comes from the table above. The typed text, which may hold quotes as in O'Neil, is
    // bound.
    const QString stored = QStringLiteral("select count(*) from BBInfor where %1=:t").arg(column);
    if (warning.isEmpty()) {
        QVERIFY2(r.msgs.shown.isEmpty(), qPrintable(r.msgs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(r.ds.state(), RegisterModel::Browse);
        QCOMPARE(r.db.scalar(stored, {{"t", text}}).toInt(), 1);
        // Saved and read back character for character: an accepted name must not be altered on the
        // way.
        QCOMPARE(r.ds.text(column), text);
        return;
    }
    QCOMPARE(r.msgs.texts(), QStringList{warning});
    QCOMPARE(r.msgs.shown.first().kind, FakeMessages::Warning);
    // Nothing written; the row stays in editing with the text as typed.
    QCOMPARE(r.ds.state(), editing ? RegisterModel::Edit : RegisterModel::Insert);
    QCOMPARE(r.ds.text(column), text);
    QVERIFY(r.w.babyButtons().save);
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor")), editing ? 1 : 0);
    // For a stored baby the count cannot tell a refused save from a successful one, as there is
    // one row either way, so its name is compared as well.
    if (editing)
        QCOMPARE(r.db.scalar(QStringLiteral("select BBBigName from BBInfor")).toString(),
                 QStringLiteral("甲"));
}

void TestBabyRegister::navigatorSavesChangedAndDropsUnchanged()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    r.addBaby(QStringLiteral("A02"), QStringLiteral("乙"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    const auto first = [](RegisterModel &d) { return d.first(); };

    r.msgs.run([&](Outcome &said) {
        return r.w.add(said, SettingsWindowLogic::BabyPage);
    }); // defaults only: dropped
    // A new row holding nothing but its defaults does not count as changed: leaving it drops it
    // without a question, and the register is back to two babies.
    r.msgs.run([&](Outcome &said) { return r.w.move(said, SettingsWindowLogic::BabyPage, first); });
    QCOMPARE(r.ds.rowCount(), 2);
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor")), 2);

    QVERIFY(r.msgs.shown.isEmpty()); // nothing to ask about

    r.msgs.run([&](Outcome &said) {
        return r.w.add(said, SettingsWindowLogic::BabyPage);
    }); // OK to "是否保存修改？" saves
    r.w.babies.setField(QStringLiteral("BBSmallName"), QStringLiteral("豆豆"));
    r.msgs.answer(true);
    r.msgs.run([&](Outcome &said) { return r.w.move(said, SettingsWindowLogic::BabyPage, first); });
    // The baby is A03 because the row dropped before never took that code. Its default feeding and
    // birthday are stored along with the one field that was typed.
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor where BBCode='A03' and BBSmallName='豆豆' "
                                    "and Feed='是' and BBBirDay='2024-03-15 00:00:00'")),
             1);

    r.msgs.run([&](Outcome &said) {
        return r.w.modify(said, SettingsWindowLogic::BabyPage);
    }); // the birthday alone is a change
    // The move to the first row left A01 current, so this edit is A01's. The birthday has its own
    // setter, and a change made through it must count as one when the row is left.
    r.w.babies.setBirthday(QDate(2023, 1, 2));
    r.msgs.answer(true);
    r.msgs.run([&](Outcome &said) {
        return r.w.move(said, SettingsWindowLogic::BabyPage, [](RegisterModel &d) { return d.next(); });
    });
    QCOMPARE(r.db.scalar(QStringLiteral("select BBBirDay from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("2023-01-02 00:00:00"));
    // Two questions in all, one for each changed row; the untouched new row added none.
    QCOMPARE(r.msgs.texts(), QStringList(2, kSaveChanges));
}

// "saved" tells whether the typed name reached the table, "left" whether the command went on
// afterwards. They differ when the operator cancels: the edit is dropped and the command still
// runs. Only a save that is itself abandoned holds the operator on the row.
void TestBabyRegister::leavingAChangedRowAsks_data()
{
    QTest::addColumn<bool>("newRow");    // a new baby rather than A01 edited
    QTest::addColumn<QString>("action"); // what leaves the row: "next", "新增" or a title click
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("left"); // the row was left and the command went on

    QTest::newRow("move, OK saves") << false << "next" << QList<bool>{true} << 1 << true << true;
    QTest::newRow("move, Cancel drops") << false << "next" << QList<bool>{false} << 1 << false << true;
    QTest::newRow("新增, OK saves") << false << "新增" << QList<bool>{true} << 1 << true << true;
    QTest::newRow("新增, Cancel drops") << false << "新增" << QList<bool>{false} << 1 << false << true;
    QTest::newRow("title click, Cancel drops") << false << "sort" << QList<bool>{false} << 1 << false << true;
    QTest::newRow("new row, move, Cancel drops")
        << true << "next" << QList<bool>{false} << 1 << false << true;
    QTest::newRow("new row, 新增, OK saves") << true << "新增" << QList<bool>{true} << 1 << true << true;
    // The second answer goes to the front-page question of the save.
    QTest::newRow("save abandoned by its hook: stays")
        << false << "新增" << QList<bool>{true, false} << 2 << false << false;
}

void TestBabyRegister::leavingAChangedRowAsks()
{
    QFETCH(bool, newRow);
    QFETCH(QString, action);
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(bool, saved);
    QFETCH(bool, left);
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    // A02 is recommended from the start, so giving the recommendation to another baby makes the
    // save ask its own question after the one about saving.
    r.addBaby(QStringLiteral("A02"), QStringLiteral("乙"), kYes);
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    if (newRow)
        r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); }); // A03
    r.w.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("丙"));
    // Only the case with two answers turns the front page on. Its second answer is Cancel, which
    // abandons the save and with it the command that wanted to leave the row.
    if (answers.size() > 1) // the save asks about the front page as well
        r.w.babies.setField(QStringLiteral("FirPage"), kYes);
    for (bool a : answers)
        r.msgs.answer(a);
    const bool add = action == QLatin1String("新增");
    if (add)
        r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); });
    else if (action == QLatin1String("sort"))
        r.msgs.run([&](Outcome &said) { return r.w.sortGrid(said, r.ds, QStringLiteral("BBBigName")); });
    else
        r.msgs.run([&](Outcome &said) {
            return r.w.move(said, SettingsWindowLogic::BabyPage, [](RegisterModel &d) { return d.next(); });
        });

    QCOMPARE(r.msgs.count(FakeMessages::Confirm), questions);
    QCOMPARE(r.msgs.shown.size(), questions);
    QCOMPARE(r.msgs.shown.first().text, kSaveChanges);
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor where BBBigName='丙'")), saved ? 1 : 0);
    // The old name disappears only when A01 itself was edited and saved. A saved new row leaves
    // A01 as 甲, and so does a dropped edit.
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor where BBBigName='甲'")),
             saved && !newRow ? 0 : 1);
    if (!left) { // still editing what was typed
        QCOMPARE(r.ds.text(QStringLiteral("BBBigName")), QStringLiteral("丙"));
        QCOMPARE(r.ds.state(), newRow ? RegisterModel::Insert : RegisterModel::Edit);
        QVERIFY(r.w.babyButtons().save);
    } else if (add) { // a new baby follows
        QCOMPARE(r.ds.state(), RegisterModel::Insert);
        // A saved new baby has taken A03, so the next one gets A04. In the other cases that start
        // a new baby, A03 is still free.
        QCOMPARE(r.ds.text(QStringLiteral("BBCode")),
                 saved && newRow ? QStringLiteral("A04") : QStringLiteral("A03"));
        QVERIFY(r.w.babyButtons().save && !r.w.babyButtons().add);
    } else {
        QCOMPARE(r.ds.state(), RegisterModel::Browse);
        // Three rows only when the new baby was saved; a dropped one must also vanish from the
        // rows held.
        QCOMPARE(r.ds.rowCount(), newRow && saved ? 3 : 2);
        QVERIFY(!r.w.babyButtons().save && r.w.babyButtons().modify);
    }
}

void TestBabyRegister::typingWhileBrowsingShowsTheEdit()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"), kNo, QStringLiteral("2023-05-01 00:00:00"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    // True only when both pages show the buttons of an edit. The add button is left out on
    // purpose, because it stays enabled when an edit did not begin with add.
    const auto editingShown = [&r] {
        for (const PageButtons &b : {r.w.babyButtons(), r.w.userButtons()})
            if (!b.save || !b.cancel || b.modify || b.remove || b.exportList)
                return false;
        return true;
    };
    QVERIFY(!editingShown());
    r.w.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("甲乙"));
    QCOMPARE(r.ds.state(), RegisterModel::Edit);
    QVERIFY(editingShown());
    r.w.cancel(SettingsWindowLogic::BabyPage);
    QVERIFY(!editingShown());

    // Picking a birthday is typing as well, and "取消" undoes it.
    r.w.babies.setBirthday(QDate(2022, 2, 2));
    QCOMPARE(r.ds.state(), RegisterModel::Edit);
    QVERIFY(editingShown());
    r.w.cancel(SettingsWindowLogic::BabyPage);
    QCOMPARE(r.w.babies.birthday(), QDate(2023, 5, 1));
    // Neither edit reached the table. Name and birthday are joined in one string, with the stored
    // midnight time still in place.
    QCOMPARE(r.db.scalar(QStringLiteral("select BBBigName||BBBirDay from BBInfor")).toString(),
             QStringLiteral("甲2023-05-01 00:00:00"));
    QVERIFY(r.msgs.shown.isEmpty());
}

// birthday() stands for the date picker and must follow the current row: after a move, after a
// cancelled edit, and after a cancelled new row, which returns to the baby shown before.
void TestBabyRegister::pickerFollowsRowsAndCancel()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QString(), kNo, QStringLiteral("2023-05-01 00:00:00"));
    r.addBaby(QStringLiteral("A02"), QString(), kNo, QStringLiteral("2022-11-30 00:00:00"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    QCOMPARE(r.w.babies.birthday(), QDate(2023, 5, 1));
    r.msgs.run([&](Outcome &said) {
        return r.w.move(said, SettingsWindowLogic::BabyPage, [](RegisterModel &d) { return d.next(); });
    });
    QCOMPARE(r.w.babies.birthday(), QDate(2022, 11, 30));

    r.msgs.run([&](Outcome &said) { return r.w.modify(said, SettingsWindowLogic::BabyPage); });
    r.w.babies.setBirthday(QDate(2024, 1, 1));
    // Cancel has two things to undo, the row's field and the date in the picker. The database is
    // checked first, then the picker.
    r.w.cancel(SettingsWindowLogic::BabyPage);
    QCOMPARE(r.db.scalar(QStringLiteral("select BBBirDay from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("2022-11-30 00:00:00"));
    QCOMPARE(r.w.babies.birthday(), QDate(2022, 11, 30));
    QVERIFY(!r.w.babyButtons().save && r.w.babyButtons().modify);

    r.msgs.run([&](Outcome &said) {
        return r.w.add(said, SettingsWindowLogic::BabyPage);
    }); // a new row starts today; cancelling returns to the row before
    // The new row shows today although the baby before it was born in 2022, so the picker must not
    // keep the previous row's date.
    QCOMPARE(r.w.babies.birthday(), kToday);
    r.w.cancel(SettingsWindowLogic::BabyPage);
    QCOMPARE(r.w.babies.birthday(), QDate(2022, 11, 30));
}

// Each block opens a window of its own, leaves it in the middle of an edit and closes it: once
// with a new baby, once with a changed one. Afterwards the table must hold the single baby with
// its old name.
void TestBabyRegister::closingDropsUnsavedChanges()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    {
        SettingsWindowLogic adding(r.db.connection(), r.db.session(), SettingsWindowLogic::RegisterMode);
        QVERIFY(r.msgs.run([&](Outcome &said) { return adding.create(said); }));
        r.msgs.run([&](Outcome &said) { return adding.add(said, SettingsWindowLogic::BabyPage); });
        adding.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("新"));
        adding.close();
    }
    {
        SettingsWindowLogic editing(r.db.connection(), r.db.session(), SettingsWindowLogic::RegisterMode);
        QVERIFY(r.msgs.run([&](Outcome &said) { return editing.create(said); }));
        r.msgs.run([&](Outcome &said) { return editing.modify(said, SettingsWindowLogic::BabyPage); });
        editing.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("改"));
        editing.close();
    }
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor")), 1);
    QCOMPARE(r.db.scalar(QStringLiteral("select BBBigName from BBInfor")).toString(), QStringLiteral("甲"));
}

namespace {
// Visits as "visit date:age in days", "-" for a visit stored without a date.
void addDatedVisits(TestDb &db, const QString &code, const QStringList &visits)
{
    // "2023-06-01:31" splits at the colon into the date and the age of 31 days. For "-" an empty
    // QVariant is bound, so the visit is stored with a null date.
    for (const QString &v : visits) {
        const QString date = v.section(QLatin1Char(':'), 0, 0);
        QVERIFY(db.exec(
            QStringLiteral("insert into CpFx(BBCode,VistDate,Bday,Length,Weight) values (:c,:v,:d,60,6)"),
            {{"c", code},
             {"v", date == QLatin1String("-") ? QVariant() : QVariant(date + " 00:00:00")},
             {"d", v.section(QLatin1Char(':'), 1).toInt()}}));
    }
}

QStringList storedVisits(TestDb &db, const QString &code)
{
    // Gives the visits in the notation addDatedVisits takes, so lists can be compared directly.
    // They are sorted by age and the time is cut off after ten characters; expected lists must
    // therefore be in ascending age.
    QStringList out;
    SqlStatement q(db.connection(),
                   QStringLiteral("select VistDate,Bday from CpFx where BBCode=:c order by Bday"));
    q.bind(QStringLiteral("c"), code);
    if (q.exec())
        while (q.next())
            out << (q.value(QStringLiteral("VistDate")).isNull()
                        ? QStringLiteral("-")
                        : q.text(QStringLiteral("VistDate")).left(10)) +
                       QLatin1Char(':') + q.text(QStringLiteral("Bday"));
    return out;
}
} // namespace

void TestBabyRegister::birthdayChangeMovesTheVisits_data()
{
    QTest::addColumn<QStringList>("visits"); // of A01, born 2023-05-01
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<bool>("rowFails"); // the baby's row itself cannot be written
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("named"); // visit dates the refusal names; empty when saved

    // The age is the distance from birthday to visit: ten days later for the birthday makes 31
    // into 21 and 61 into 51, while the visit dates stay.
    QTest::newRow("later birthday") << QStringList{"2023-06-01:31", "2023-07-01:61"} << QDate(2023, 5, 11)
                                    << false << QStringList{"2023-06-01:21", "2023-07-01:51"}
                                    << QStringList();
    // Each visit moves onto the day its neighbour holds until it moves too.
    QTest::newRow("earlier birthday, visits on following days")
        << QStringList{"2023-05-01:0", "2023-05-02:1", "2023-05-03:2"} << QDate(2023, 4, 30) << false
        << QStringList{"2023-05-01:1", "2023-05-02:2", "2023-05-03:3"} << QStringList();
    // The reverse of the case above. Ages go down here, so 1 has to become 0 before 2 can become
    // 1; when they go up, the oldest visit must give way first. Moving visits one by one in a
    // single fixed order would collide in one of the two cases.
    QTest::newRow("later birthday, visits on following days")
        << QStringList{"2023-05-02:1", "2023-05-03:2", "2023-05-04:3"} << QDate(2023, 5, 2) << false
        << QStringList{"2023-05-02:0", "2023-05-03:1", "2023-05-04:2"} << QStringList();
    // Without a date the age cannot be counted anew, so it is shifted by the same five days as the
    // birthday: 10 becomes 5, just as the dated visit goes from 31 to 26.
    QTest::newRow("a visit without a date keeps its day in time")
        << QStringList{"-:10", "2023-06-01:31"} << QDate(2023, 5, 6) << false
        << QStringList{"-:5", "2023-06-01:26"} << QStringList();
    // From 2023-02-28 to 2024-03-01 is 367 days, since 2024-02-29 lies between; counting a year as
    // 365 days plus one would give 366.
    QTest::newRow("across a leap day") << QStringList{"2024-03-01:305"} << QDate(2023, 2, 28) << false
                                       << QStringList{"2024-03-01:367"} << QStringList();
    // The visits on the 10th and 19th would fall before the birth on the 20th. The whole change is
    // refused, so the visit of June 1 keeps its age as well, and the message names just the two at
    // fault.
    QTest::newRow("visit before the new birthday")
        << QStringList{"2023-05-10:9", "2023-05-19:18", "2023-06-01:31"} << QDate(2023, 5, 20) << false
        << QStringList{"2023-05-10:9", "2023-05-19:18", "2023-06-01:31"}
        << QStringList{"2023-05-10", "2023-05-19"};
    // A visit stored under an age that no longer matched its date.
    QTest::newRow("two visits on one day")
        << QStringList{"2023-06-01:31", "2023-06-01:40", "2023-07-01:61"} << QDate(2023, 5, 2) << false
        << QStringList{"2023-06-01:31", "2023-06-01:40", "2023-07-01:61"}
        << QStringList{"2023-06-01与2023-06-01"};
    // A trigger refuses the update of the baby's row. The visits must then keep their ages, or
    // they would no longer fit the birthday that is still stored. This is an engine error and not
    // a refusal, so no dates are named.
    QTest::newRow("the row is not written: the visits stay")
        << QStringList{"2023-06-01:31"} << QDate(2023, 5, 11) << true << QStringList{"2023-06-01:31"}
        << QStringList();
}

void TestBabyRegister::birthdayChangeMovesTheVisits()
{
    QFETCH(QStringList, visits);
    QFETCH(QDate, birthday);
    QFETCH(bool, rowFails);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, named);
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    r.addBaby(QStringLiteral("A02"), QStringLiteral("乙"));
    addDatedVisits(r.db, QStringLiteral("A01"), visits);
    addDatedVisits(r.db, QStringLiteral("A02"), visits); // another baby's visits stay as they are
    // Read back from the table rather than taken from the input, as the state another baby's
    // visits must still have after the save.
    const QStringList other = storedVisits(r.db, QStringLiteral("A02"));
    // Set after the babies are inserted; the trigger blocks updates only, so reading the register
    // still works.
    if (rowFails)
        QVERIFY(lockBabies(r.db, QStringLiteral("update")));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    QVERIFY(r.goTo(QStringLiteral("A01")));
    r.w.babies.setBirthday(birthday);
    r.msgs.run([&](Outcome &said) { return r.w.save(said, SettingsWindowLogic::BabyPage); });

    QCOMPARE(storedVisits(r.db, QStringLiteral("A01")), expected);
    QCOMPARE(storedVisits(r.db, QStringLiteral("A02")), other);
    // The save goes through only when no visit is at fault and the row can be written. In the
    // other cases the old birthday stays stored and the row stays in editing.
    const bool saved = named.isEmpty() && !rowFails;
    // The zeros and colons are not date format letters, so QDate::toString copies them as they
    // stand: 2023-05-11 becomes "2023-05-11 00:00:00", the stored form.
    QCOMPARE(r.db.scalar(QStringLiteral("select BBBirDay from BBInfor where BBCode='A01'")).toString(),
             (saved ? birthday : QDate(2023, 5, 1)).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    QCOMPARE(r.ds.isEditing(), !saved);
    if (rowFails) {
        QCOMPARE(r.msgs.count(FakeMessages::Error), 1);
    } else if (named.isEmpty()) {
        QVERIFY2(r.msgs.shown.isEmpty(), qPrintable(r.msgs.texts().join('|')));
    } else {
        QCOMPARE(r.msgs.shown.size(), 1);
        QCOMPARE(r.msgs.shown.first().kind, FakeMessages::Warning);
        const QString text = r.msgs.last();
        QVERIFY2(
            text.startsWith(QStringLiteral("生日不能改为") + birthday.toString(QStringLiteral("yyyy-MM-dd"))),
            qPrintable(text));
        for (const QString &n : named)
            QVERIFY2(text.contains(n), qPrintable(text));
        // The reverse check: a date not among the named ones must not appear. It is searched
        // inside each name because a name may be a pair, such as "2023-06-01与2023-06-01".
        for (const QString &v : visits) { // only the visits at fault
            const QString date = v.section(QLatin1Char(':'), 0, 0);
            if (std::none_of(named.begin(), named.end(), [&](const QString &n) { return n.contains(date); }))
                QVERIFY2(!text.contains(date), qPrintable(text));
        }
    }
}

void TestBabyRegister::deleteRemovesTheBabysVisitsOnly()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    r.addBaby(QStringLiteral("A02"), QStringLiteral("乙"));
    r.addVisits(QStringLiteral("A01"), 3);
    r.addVisits(QStringLiteral("A02"), 2);
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));

    // Without consent nothing goes: the five visits of both babies are still there. The same
    // command is then run again with OK.
    r.msgs.answer(false); // Cancel does nothing
    r.msgs.run([&](Outcome &said) { return r.w.remove(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.count(QStringLiteral("select count(*) from CpFx")), 5);

    r.msgs.answer(true);
    r.msgs.run([&](Outcome &said) { return r.w.remove(said, SettingsWindowLogic::BabyPage); });
    // The two entries are one question from each run, so the confirmed deletion asked once and
    // reported nothing more.
    QCOMPARE(r.msgs.texts(),
             QStringList(2, QStringLiteral("甲的所有信息及数据将被删除且无法恢复,您确定删除吗？")));
    QCOMPARE(r.count(QStringLiteral("select count(*) from CpFx where BBCode='A01'")), 0);
    QCOMPARE(r.count(QStringLiteral("select count(*) from CpFx where BBCode='A02'")), 2);
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor")), 1);
    // The remaining baby becomes current without any move by the operator.
    QCOMPARE(r.ds.text(QStringLiteral("BBCode")), QStringLiteral("A02"));
    QVERIFY(r.w.babyButtons().remove); // buttons keep their state
}

// Deleting a baby touches two tables. When the engine refuses the baby's row, visits already
// deleted must come back, so that a baby still registered does not lose its data.
void TestBabyRegister::deleteKeepsVisitsWhenTheRowStays()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    r.addVisits(QStringLiteral("A01"), 2);
    QVERIFY(lockBabies(r.db, QStringLiteral("delete")));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    r.msgs.answer(true);
    r.msgs.run([&](Outcome &said) { return r.w.remove(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.msgs.count(FakeMessages::Error), 1);
    // The engine's own words reach the operator within the error message.
    QVERIFY(r.msgs.last().contains(QStringLiteral("row is locked")));
    QCOMPARE(r.count(QStringLiteral("select count(*) from CpFx")), 2);
    QCOMPARE(r.ds.rowCount(), 1);
}

void TestBabyRegister::deleteOnEmptyRegister()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addVisits(QString(), 1); // a visit without a code stays as well
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    r.msgs.answer(true);
    r.msgs.run([&](Outcome &said) { return r.w.remove(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.msgs.shown.size(), 2);
    // With no baby the name in front of the question is empty, so the text begins with 的.
    // Confirming it brings an error, and the visit stored without a code must not be taken for the
    // missing baby's.
    QCOMPARE(r.msgs.shown.at(0).text, QStringLiteral("的所有信息及数据将被删除且无法恢复,您确定删除吗？"));
    QCOMPARE(r.msgs.shown.at(1).kind, FakeMessages::Error);
    QCOMPARE(r.count(QStringLiteral("select count(*) from CpFx")), 1);
}

void TestBabyRegister::deleteUnsavedNewRowAfterBrowsing()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    // Stored under a code with no registered baby, which is the free code the new row is about to
    // be given. Deleting the unsaved row must not reach this visit, since that baby was never
    // stored.
    r.addVisits(QStringLiteral("A02"), 1); // would match the new baby's code
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.ds.text(QStringLiteral("BBCode")), QStringLiteral("A02"));
    // Delete is disabled while the new row is being edited. Going back to the browse tab enables
    // it with the row still in Insert, which is how an unsaved row can be deleted at all.
    r.w.tabChanged(SettingsWindowLogic::BabyPage, SettingsWindowLogic::BrowseTab);
    QVERIFY(r.w.babyButtons().remove);
    QCOMPARE(r.ds.state(), RegisterModel::Insert); // the tab changes only the buttons
    r.msgs.answer(true);
    r.msgs.run([&](Outcome &said) { return r.w.remove(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.msgs.count(FakeMessages::Confirm), 1);
    // The question is the only message: dropping a row the table never held is no error.
    QCOMPARE(r.msgs.shown.size(), 1);
    QCOMPARE(r.ds.state(), RegisterModel::Browse);
    QCOMPARE(r.ds.rowCount(), 1);
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor")), 1);
    QCOMPARE(r.count(QStringLiteral("select count(*) from CpFx")), 1);
}

void TestBabyRegister::titleClicksAlternateAcrossGrids()
{
    TestDb db;
    // The flag is kept in the session and not in a grid. Each click sorts by it and then turns it
    // over, so the direction depends on the clicks before, whichever column or grid they were on.
    QVERIFY(!db.session().sortDescNext); // as at program start
    QVERIFY(db.ok());
    FakeMessages msgs;
    QVERIFY(db.exec(
        QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ('A02','b'),('A01','c'),('A03','a')")));
    QVERIFY(db.exec(QStringLiteral("insert into TUser(FUserCode) values ('A02'),('A01')")));
    SettingsWindowLogic registerWindow(db.connection(), db.session(), SettingsWindowLogic::RegisterMode);
    QVERIFY(msgs.run([&](Outcome &said) { return registerWindow.create(said); }));
    msgs.run([&](Outcome &said) {
        return registerWindow.sortGrid(said, registerWindow.babies.rows(), QStringLiteral("BBBigName"));
    });
    QCOMPARE(heldCodes(registerWindow.babies.rows(), QStringLiteral("BBBigName")),
             (QStringList{"a", "b", "c"}));
    msgs.run([&](Outcome &said) {
        return registerWindow.sortGrid(said, registerWindow.users.rows(), QStringLiteral("FUserCode"));
    });
    // The second click sorts descending although it is the first on this grid. Admin was not
    // inserted here but is already among the users, and it leads because "d" sorts after "0".
    QCOMPARE(heldCodes(registerWindow.users.rows(), QStringLiteral("FUserCode")),
             (QStringList{"Admin", "A02", "A01"}));
    QVERIFY(!db.session().sortDescNext);

    // The direction lives for the whole run, across openings of the window.
    msgs.run([&](Outcome &said) {
        // The third click sorts ascending and leaves the flag at descending. The first click in
        // the next window, opened in another mode on the same session, therefore starts with A03.
        return registerWindow.sortGrid(said, registerWindow.babies.rows(), QStringLiteral("BBCode"));
    });
    SettingsWindowLogic again(db.connection(), db.session(), SettingsWindowLogic::AdministrationMode);
    QVERIFY(msgs.run([&](Outcome &said) { return again.create(said); }));
    msgs.run(
        [&](Outcome &said) { return again.sortGrid(said, again.babies.rows(), QStringLiteral("BBCode")); });
    QCOMPARE(heldCodes(again.babies.rows(), QStringLiteral("BBCode")), (QStringList{"A03", "A02", "A01"}));
    QVERIFY(msgs.shown.isEmpty());
}

// Each case starts with the same conflict question, and only the answer differs. "stored" is the
// name in the table afterwards, "held" the one on the second screen; they disagree only while the
// question is unanswered.
void TestBabyRegister::editedOnTwoWorkstations_data()
{
    // No answer: the save stops at the question, writing nothing.
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("held"); // what the second workstation shows after
    QTest::newRow("asks before writing") << QList<bool>() << "乙" << true << "丙";
    QTest::newRow("OK overwrites") << QList<bool>{true} << "丙" << false << "丙";
    QTest::newRow("Cancel reads the row again") << QList<bool>{false} << "乙" << false << "乙";
}

void TestBabyRegister::editedOnTwoWorkstations()
{
    QFETCH(QList<bool>, answers);
    QFETCH(QString, stored);
    QFETCH(bool, editing);
    QFETCH(QString, held);
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    r.addBaby(QStringLiteral("A02"), QStringLiteral("丁"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    // Opened before the first workstation saves, so it holds A01 as 甲. Opened later it would read
    // the new name and there would be no conflict.
    Workstation other(r.db);
    QVERIFY2(other.ok, qPrintable(other.connection.lastError()));

    // Both read A01; this one saves a new name first.
    r.msgs.run([&](Outcome &said) { return r.w.modify(said, SettingsWindowLogic::BabyPage); });
    r.w.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("乙"));
    r.msgs.run([&](Outcome &said) { return r.w.save(said, SettingsWindowLogic::BabyPage); });
    QVERIFY(r.msgs.shown.isEmpty());

    // The other one changes another field of the row it read before.
    other.msgs.run([&](Outcome &said) { return other.w.modify(said, SettingsWindowLogic::BabyPage); });
    // Both change the name, to 乙 here and 丙 there, so the name stored at the end tells whose save
    // stands.
    other.w.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("丙"));
    QCOMPARE(Workstation::ask([&](Outcome &o) { other.w.save(o, SettingsWindowLogic::BabyPage); }, answers),
             QStringList{Conflict::changedElsewhere()});

    QCOMPARE(r.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A01'")).toString(),
             stored);
    // A02 was not part of the conflict, so it must come through an overwrite untouched.
    QCOMPARE(r.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("丁"));
    QCOMPARE(other.ds.isEditing(), editing);
    QCOMPARE(other.w.babyButtons().save, editing);
    QCOMPARE(other.ds.text(QStringLiteral("BBCode")), QStringLiteral("A01"));
    QCOMPARE(other.ds.text(QStringLiteral("BBBigName")), held);
    if (!editing) { // the row held is the stored one again: a later save asks nothing
        // After OK as after Cancel, the second workstation must compare with the row as it is
        // stored now. If it still compared with 甲, this save of another field would ask again.
        other.msgs.run([&](Outcome &o) { return other.w.modify(o, SettingsWindowLogic::BabyPage); });
        other.w.babies.setField(QStringLiteral("Gender"), QStringLiteral("男"));
        other.msgs.run([&](Outcome &o) { return other.w.save(o, SettingsWindowLogic::BabyPage); });
        QVERIFY2(other.msgs.shown.isEmpty(), qPrintable(other.msgs.texts().join('|')));
        QCOMPARE(r.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A01'")).toString(),
                 stored);
        QCOMPARE(r.db.scalar(QStringLiteral("select Gender from BBInfor where BBCode='A01'")).toString(),
                 QStringLiteral("男"));
    }
}

void TestBabyRegister::deletedOnTwoWorkstations_data()
{
    // What the first workstation did to A01 after both read it, then what
    // the second one does to the row it holds.
    QTest::addColumn<QString>("first");  // "rename" or "delete"
    QTest::addColumn<QString>("second"); // "save" or "delete"
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<int>("babies");
    QTest::addColumn<int>("visits"); // of A01
    QTest::addColumn<QStringList>("held");

    const QString changed = Conflict::changedElsewhere();
    const QString gone = QStringLiteral("该记录已被其他工作站删除。");
    // One answer for two questions: the deletion is confirmed, but the question about the changed
    // row stays open. Baby and visits are still there and the row remains on the screen.
    QTest::newRow("delete a changed row: asks first")
        << "rename"
        << "delete" << QList<bool>{true} << QStringList{kDeleteA01, changed} << 2 << 2
        << QStringList{"A01", "A02"};
    QTest::newRow("delete a changed row: OK deletes")
        << "rename"
        << "delete" << QList<bool>{true, true} << QStringList{kDeleteA01, changed} << 1 << 0
        << QStringList{"A02"};
    QTest::newRow("delete a changed row: Cancel reads it again")
        << "rename"
        << "delete" << QList<bool>{true, false} << QStringList{kDeleteA01, changed} << 2 << 2
        << QStringList{"A01", "A02"};
    // The wish is already fulfilled, so after the usual confirmation the missing row is no
    // conflict and brings no message; it just leaves the list.
    QTest::newRow("delete a deleted row")
        << "delete"
        << "delete" << QList<bool>{true} << QStringList{kDeleteA01} << 1 << 0 << QStringList{"A02"};
    // There is nothing left to overwrite, so this is a notice and not a question, hence no
    // answers. The row goes from the list and the edit ends with it.
    QTest::newRow("save a deleted row")
        << "delete"
        << "save" << QList<bool>() << QStringList{gone} << 1 << 0 << QStringList{"A02"};
}

void TestBabyRegister::deletedOnTwoWorkstations()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, said);
    QFETCH(int, babies);
    QFETCH(int, visits);
    QFETCH(QStringList, held);
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    r.addBaby(QStringLiteral("A02"), QStringLiteral("乙"));
    r.addVisits(QStringLiteral("A01"), 2);
    QVERIFY(r.msgs.run([&](Outcome &o) { return r.w.create(o); }));
    // Reads both babies before the first workstation renames or deletes A01; the stale copy held
    // here is what the test is about.
    Workstation other(r.db);
    QVERIFY2(other.ok, qPrintable(other.connection.lastError()));

    if (first == QLatin1String("rename")) {
        r.msgs.run([&](Outcome &o) { return r.w.modify(o, SettingsWindowLogic::BabyPage); });
        // Changes the pet name and not the name, so the second workstation's delete question still
        // reads as kDeleteA01.
        r.w.babies.setField(QStringLiteral("BBSmallName"), QStringLiteral("小甲"));
        r.msgs.run([&](Outcome &o) { return r.w.save(o, SettingsWindowLogic::BabyPage); });
    } else {
        r.msgs.answer(true);
        r.msgs.run([&](Outcome &o) { return r.w.remove(o, SettingsWindowLogic::BabyPage); });
    }
    // The first workstation's command must have worked, or the second one would meet no conflict
    // and the case would prove nothing.
    QCOMPARE(r.msgs.count(FakeMessages::Error), 0);

    QStringList shown;
    if (second == QLatin1String("delete")) {
        shown =
            Workstation::ask([&](Outcome &o) { other.w.remove(o, SettingsWindowLogic::BabyPage); }, answers);
    } else {
        other.msgs.run([&](Outcome &o) { return other.w.modify(o, SettingsWindowLogic::BabyPage); });
        other.w.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("丙"));
        shown =
            Workstation::ask([&](Outcome &o) { other.w.save(o, SettingsWindowLogic::BabyPage); }, answers);
    }
    QCOMPARE(shown, said);
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor")), babies);
    QCOMPARE(r.count(QStringLiteral("select count(*) from CpFx where BBCode='A01'")), visits);
    QCOMPARE(heldCodes(other.ds, QStringLiteral("BBCode")), held);
    QVERIFY(!other.ds.isEditing());
    // After a deletion or a discarded save the current row is the first one left, A02. Where A01
    // survives it stays current.
    QCOMPARE(other.ds.text(QStringLiteral("BBCode")), held.first());
    // Still there: as it was read while the question waits, as stored after Cancel.
    if (held.size() == 2)
        QCOMPARE(other.ds.text(QStringLiteral("BBSmallName")),
                 answers.size() == 2 ? QStringLiteral("小甲") : QString());
}

// A proposed code is not reserved: two windows can both offer A02. The first save gets it, and the
// second must take the next free code and tell the operator, so that neither baby is lost or
// overwritten.
void TestBabyRegister::addedOnTwoWorkstationsAtOnce()
{
    Register r;
    QVERIFY(r.db.ok());
    r.addBaby(QStringLiteral("A01"), QStringLiteral("甲"));
    QVERIFY(r.msgs.run([&](Outcome &said) { return r.w.create(said); }));
    Workstation other(r.db);
    QVERIFY2(other.ok, qPrintable(other.connection.lastError()));

    // Both are given the same free code before either saves.
    r.msgs.run([&](Outcome &said) { return r.w.add(said, SettingsWindowLogic::BabyPage); });
    other.msgs.run([&](Outcome &said) { return other.w.add(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(r.ds.text(QStringLiteral("BBCode")), QStringLiteral("A02"));
    QCOMPARE(other.ds.text(QStringLiteral("BBCode")), QStringLiteral("A02"));
    r.w.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("乙"));
    other.w.babies.setField(QStringLiteral("BBBigName"), QStringLiteral("丙"));
    r.msgs.run([&](Outcome &said) { return r.w.save(said, SettingsWindowLogic::BabyPage); });
    other.msgs.run([&](Outcome &said) { return other.w.save(said, SettingsWindowLogic::BabyPage); });

    QVERIFY(r.msgs.shown.isEmpty());
    // An information and not a question, because the save has already gone through under A03.
    QCOMPARE(other.msgs.texts(), QStringList{QStringLiteral("宝宝代号A02已被其他工作站使用，已改用A03。")});
    QCOMPARE(other.msgs.shown.first().kind, FakeMessages::Information);
    QCOMPARE(r.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("乙"));
    QCOMPARE(r.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A03'")).toString(),
             QStringLiteral("丙"));
    QVERIFY(!other.ds.isEditing());
    QCOMPARE(other.ds.text(QStringLiteral("BBCode")), QStringLiteral("A03"));
    // The save also read the register again: A02, added by the other workstation, is now in this
    // list.
    QCOMPARE(heldCodes(other.ds, QStringLiteral("BBCode")), (QStringList{"A01", "A02", "A03"}));

    // A code the operator typed is not replaced: the engine's refusal is told.
    other.msgs.clear();
    other.msgs.run([&](Outcome &said) { return other.w.add(said, SettingsWindowLogic::BabyPage); });
    // Taken, as it matches A01 regardless of case. Only a code the program proposed may be swapped
    // for another; one typed by hand ends in the engine's error, with the row kept in Insert and
    // three babies stored as before.
    other.w.babies.setField(QStringLiteral("BBCode"), QStringLiteral("a01"));
    other.msgs.run([&](Outcome &said) { return other.w.save(said, SettingsWindowLogic::BabyPage); });
    QCOMPARE(other.msgs.count(FakeMessages::Error), 1);
    QCOMPARE(other.msgs.shown.size(), 1);
    QCOMPARE(other.ds.state(), RegisterModel::Insert);
    QCOMPARE(r.count(QStringLiteral("select count(*) from BBInfor")), 3);
}

// Runs on a QCoreApplication without a display, which suffices because the window's logic is
// tested apart from any widgets. The moc file is included below since the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestBabyRegister)
#include "tst_babyregister.moc"
