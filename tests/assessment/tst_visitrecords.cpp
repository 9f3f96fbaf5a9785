// Visit records: the input checks, insert or replace by baby and age, delete,
// the messages of the save and delete commands, and two workstations saving
// the same visit.
#include "assessment/assessmentlogic.h"
#include "assessment/referencelines.h"
#include "assessment/visitrecords.h"
#include "core/clock.h"
#include "db/conflict.h"
#include "db/sqlstatement.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace Visits;

namespace {
// init() fixes the clock to this day, so the age below does not depend on the day the tests run.
const QDate kToday(2024, 6, 15);
const QDate kBirthday(2024, 1, 10);
// Days left in January 21, then 29 (2024 is a leap year), 31, 30, 31 and 15 in June make 157. This
// number is the Bday half of the key of a CpFx row.
const int kAge = int(kBirthday.daysTo(kToday)); // 157

// Makes the database refuse every insert (or delete...) on CpFx.
bool refuse(TestDb &db, const QString &event)
{
    // Works once per database: the function and the trigger have fixed names, so a second call
    // would find them taken. The event goes into the SQL as text, such as "insert" or "delete".
    QSqlQuery q(db.connection().database());
    // PostgreSQL needs a trigger function before the trigger can name it, and && leaves the
    // trigger out if that fails. SQLite takes the body inline. Both raise the word "refused",
    // which failedSaveLeavesNoRow() looks for in the message shown.
    const bool ok =
        TestDb::postgres()
            ? q.exec(QStringLiteral("create function zr_refuse() returns trigger language plpgsql as "
                                    "$$ begin raise exception 'refused'; end $$")) &&
                  q.exec(QStringLiteral("create trigger refuse before %1 on CpFx for each row "
                                        "execute function zr_refuse()")
                             .arg(event))
            : q.exec(QStringLiteral("create trigger refuse before %1 on CpFx "
                                    "begin select raise(abort, 'refused'); end")
                         .arg(event));
    // The caller sees just false, so the engine's reason has to be printed here.
    if (!ok)
        qWarning("%s", qPrintable(q.lastError().text()));
    return ok;
}
} // namespace

// QtTest runs init() and cleanup() around each test and each data row, so no row of data sees the
// visits of another. The tests work on two levels: some call CheckVisitInput or VisitStore
// directly with a given age, while the others drive an AssessmentLogic as the window would,
// handing each command to m_msg->run() and then comparing the boxes shown with the rows in CpFx.
// Tests that need a chosen baby start with open(); answers to questions are set before the command
// that asks them.
class TestVisitRecords : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checksInOrder_data();
    void checksInOrder();
    void saveTwiceSameDayKeepsSecondValues();
    void sameAgeOnAnotherVisitDateIsTheSameRow();
    void visitOnBirthdayIsDayZero();
    void dayBeforeBirthdayRefusedWhateverElse();
    void noBabyAndEmptyBoxesShowOnlyFirstCheck();
    void bmiStoredWithThreeDecimals();
    void notANumberWritesNothing_data();
    void notANumberWritesNothing();
    void failedSaveLeavesNoRow();
    void deleteAnswers_data();
    void deleteAnswers();
    void deleteFailureReported();
    void changedElsewhereAsksFirst_data();
    void changedElsewhereAsksFirst();

private:
    // A window's logic on baby A01 (a girl born kBirthday) with the visit date today.
    void open(AssessmentLogic &logic);
    // The condition is added to the SQL as it stands, so it must bring its own "where"; with none,
    // all visits are counted.
    int rows(const QString &where = QString());
    // Declared before m_lines, which is built on this database's connection: members are destroyed
    // in reverse order, so the connection outlives its user.
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<ReferenceLines> m_lines;
    std::unique_ptr<FakeMessages> m_msg;
    // Not owned. It points at a local variable of the running test, and stays null in tests that
    // work on VisitStore alone.
    AssessmentLogic *m_logic = nullptr;
};

void TestVisitRecords::init()
{
    // A time other than midnight, so that a time of day reaching VistDate would fail the
    // start-of-day comparison in saveTwiceSameDayKeepsSecondValues().
    Clock::setFixed(QDateTime(kToday, QTime(9, 30)));
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // FirPage is '否' (no), so activating the window does not choose this baby by itself. open()
    // has to choose it, and noBabyAndEmptyBoxesShowOnlyFirstCheck() relies on there being none.
    QVERIFY(
        m_db->exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) "
                                  "values ('A01','王小明','明明',:b,'女','否')"),
                   {{QStringLiteral("b"), kBirthday}}));
    m_lines = std::make_unique<ReferenceLines>(m_db->connection());
    m_msg = std::make_unique<FakeMessages>();
    // A box closing makes the window active again.
    m_msg->afterBox = [this] {
        // m_logic is read when a box closes, not when this is set up, so the same lambda serves
        // whichever window the test opens later. Without one, nothing is activated.
        if (m_logic)
            m_msg->run([this](Outcome &said) { m_logic->activated(said); });
    };
}

void TestVisitRecords::cleanup()
{
    // The window was a local of the test and is gone by now, so the pointer is dropped before
    // anything else. The reference lines then go before the database they were built on.
    m_logic = nullptr;
    m_msg.reset();
    m_lines.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

void TestVisitRecords::open(AssessmentLogic &logic)
{
    // Set before the first command, so that a box shown while the baby is being chosen already
    // reactivates this window.
    m_logic = &logic;
    logic.open();
    m_msg->run([&](Outcome &said) { return logic.activated(said); });
    m_msg->run([&](Outcome &said) { return logic.chooseBaby(said, QStringLiteral("A01")); });
    // A failed QCOMPARE returns from open() alone: the failure is recorded, but the calling test
    // carries on with its next line.
    QCOMPARE(logic.currentAgeDays, kAge);
    // From here on the messages hold just what the test itself causes, which lets tests compare
    // the whole list.
    m_msg->clear();
}

int TestVisitRecords::rows(const QString &where)
{
    return m_db->scalar(QStringLiteral("select count(*) from CpFx ") + where).toInt();
}

void TestVisitRecords::checksInOrder_data()
{
    // The visit date is kToday in each row, so the birthday is given relative to it. Rows with
    // several faults pin the order of the checks: date, baby, length, weight. An empty refusal
    // means the input is accepted.
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("refusal");

    const QDate d = kToday;
    // Born on 16 June and visited on 15 June gives an age of -1 day. The code and both boxes are
    // empty too, yet the date is what gets reported.
    QTest::newRow("date before birthday, nothing else") << d.addDays(1) << ""
                                                        << ""
                                                        << "" << kDateBeforeBirthday;
    QTest::newRow("date before birthday, all given") << d.addDays(1) << "A01"
                                                     << "70"
                                                     << "8" << kDateBeforeBirthday;
    // With no baby there is no birthday either. An invalid QDate must pass the date check, or the
    // operator would be told of a wrong date instead of the missing baby.
    QTest::newRow("no baby, empty boxes") << QDate() << ""
                                          << ""
                                          << "" << kNoBaby;
    // Spaces alone count as empty, here for the code and further down for the length and the
    // weight.
    QTest::newRow("blank code") << QDate() << "  "
                                << "70"
                                << "8" << kNoBaby;
    QTest::newRow("no length, no weight") << d << "A01"
                                          << ""
                                          << "" << kNoLength;
    QTest::newRow("blank length") << d << "A01"
                                  << " "
                                  << "8" << kNoLength;
    QTest::newRow("no weight") << d << "A01"
                               << "70"
                               << "  " << kNoWeight;
    // Equal dates are accepted: the limit is the birthday itself, not the day after.
    QTest::newRow("on the birthday") << d << "A01"
                                     << "70"
                                     << "8"
                                     << "";
    QTest::newRow("after the birthday") << d.addDays(-400) << "A01"
                                        << "70"
                                        << "8"
                                        << "";
}

void TestVisitRecords::checksInOrder()
{
    QFETCH(QDate, birthday);
    QFETCH(QString, code);
    QFETCH(QString, length);
    QFETCH(QString, weight);
    QFETCH(QString, refusal);
    // The last two members stay empty and still cause no refusal in the accepted rows, so they are
    // optional for this check.
    VisitInput in{code, birthday, kToday, length, weight, {}, {}};
    QCOMPARE(CheckVisitInput(in), refusal);
}

void TestVisitRecords::saveTwiceSameDayKeepsSecondValues()
{
    AssessmentLogic logic(m_db->connection(), *m_lines, m_db->session());
    open(logic);
    m_msg->run([&](Outcome &said) { return logic.lengthEdited(said, QStringLiteral("70")); });
    m_msg->run([&](Outcome &said) { return logic.weightEdited(said, QStringLiteral("8")); });
    m_msg->run([&](Outcome &said) { return logic.saveVisit(said); });
    // The first save is now a stored row that this same window wrote. Saving over it must not
    // raise the question about changes made elsewhere, so the list below has two kSaved and
    // nothing between them.
    m_msg->run([&](Outcome &said) { return logic.lengthEdited(said, QStringLiteral("72.5")); });
    m_msg->run([&](Outcome &said) { return logic.weightEdited(said, QStringLiteral("9.1")); });
    m_msg->run([&](Outcome &said) { return logic.saveVisit(said); });

    QCOMPARE(m_msg->texts(), QStringList({kSaved, kSaved}));
    QCOMPARE(rows(), 1);
    SqlStatement q(m_db->data().connection, QStringLiteral("select * from CpFx"));
    // The row count was checked just before, so the first row read is the only one.
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.text(QStringLiteral("BBCode")), QStringLiteral("A01"));
    QCOMPARE(q.value(QStringLiteral("Bday")).toInt(), kAge);
    QCOMPARE(q.value(QStringLiteral("Length")).toDouble(), 72.5);
    QCOMPARE(q.value(QStringLiteral("Weight")).toDouble(), 9.1);
    QCOMPARE(q.value(QStringLiteral("BMI")).toDouble(), 17.313); // 9.1 / 0.725² = 17.3127…
    QCOMPARE(SqlValue::parseDateTime(q.value(QStringLiteral("VistDate"))), kToday.startOfDay());
    // After a save the results are shown for what was saved.
    QVERIFY(logic.results().visible);
    // The box is rewritten with two decimals after the save, while the column keeps 72.5. The BMI
    // likewise shows 17.31 where 17.313 is stored.
    QCOMPARE(logic.lengthText(), QStringLiteral("72.50"));
    QCOMPARE(logic.results().bmi, QStringLiteral("17.31"));
}

void TestVisitRecords::sameAgeOnAnotherVisitDateIsTheSameRow()
{
    // The key is baby and age in days, not the visit date.
    VisitInput first{QStringLiteral("A01"), kBirthday, kToday, QStringLiteral("70"),
                     QStringLiteral("8"),   {},        {}};
    // The code differs in case and the date is three days later, yet the save below must replace
    // the first row: codes match whatever their case. The age is passed in separately as kAge,
    // although these dates lie 160 days apart.
    VisitInput second{QStringLiteral("a01"),
                      kBirthday,
                      kToday.addDays(3),
                      QStringLiteral("71"),
                      QStringLiteral("8.5"),
                      {},
                      {}};
    // Called directly with just the input and the age, the store replaces an existing row without
    // asking. The question about another workstation's change is tested through AssessmentLogic in
    // changedElsewhereAsksFirst().
    QCOMPARE(VisitStore(m_db->connection()).save(first, kAge).status, SaveResult::Saved);
    QCOMPARE(VisitStore(m_db->connection()).save(second, kAge).status, SaveResult::Saved);
    QCOMPARE(rows(), 1);
    QCOMPARE(m_db->scalar(QStringLiteral("select Length from CpFx")).toDouble(), 71.0);
    // Read as text to pin the stored form: the date of the second save, 15 June plus three days,
    // with a midnight time.
    QCOMPARE(m_db->scalar(QStringLiteral("select VistDate from CpFx")).toString(),
             QStringLiteral("2024-06-18 00:00:00"));
    // Another age is another row, and the first stays.
    QCOMPARE(VisitStore(m_db->connection()).save(first, kAge + 1).status, SaveResult::Saved);
    QCOMPARE(rows(), 2);
}

void TestVisitRecords::visitOnBirthdayIsDayZero()
{
    AssessmentLogic logic(m_db->connection(), *m_lines, m_db->session());
    open(logic);
    // The birthday is earlier than the date the window opened with, so the age drops from 157 to
    // 0. Zero must be stored as a real age and not be taken for a missing one.
    m_msg->run([&](Outcome &said) { return logic.visitDateChanged(said, kBirthday); });
    m_msg->run([&](Outcome &said) { return logic.lengthEdited(said, QStringLiteral("50.5")); });
    m_msg->run([&](Outcome &said) { return logic.weightEdited(said, QStringLiteral("3.3")); });
    m_msg->run([&](Outcome &said) { return logic.saveVisit(said); });
    QCOMPARE(m_msg->texts(), QStringList{kSaved});
    QCOMPARE(rows(QStringLiteral("where Bday=0 and BBCode='A01'")), 1);
}

void TestVisitRecords::dayBeforeBirthdayRefusedWhateverElse()
{
    AssessmentLogic logic(m_db->connection(), *m_lines, m_db->session());
    open(logic);
    // 9 January, an age of -1 day. The length is emptied as well, so two checks would fail and the
    // date must win. The messages are not cleared after these edits, so the single text expected
    // also shows that the edits themselves open no box.
    m_msg->run([&](Outcome &said) { return logic.visitDateChanged(said, kBirthday.addDays(-1)); });
    m_msg->run([&](Outcome &said) { return logic.lengthEdited(said, QString()); });
    m_msg->run([&](Outcome &said) { return logic.saveVisit(said); });
    QCOMPARE(m_msg->texts(), QStringList{kDateBeforeBirthday});
    QCOMPARE(m_msg->shown.first().kind, FakeMessages::Warning);
    QCOMPARE(rows(), 0);
}

void TestVisitRecords::noBabyAndEmptyBoxesShowOnlyFirstCheck()
{
    AssessmentLogic logic(m_db->connection(), *m_lines, m_db->session());
    // Done by hand instead of through open(), which would choose A01.
    m_logic = &logic;
    logic.open();
    m_msg->run([&](Outcome &said) { return logic.activated(said); }); // no front-page baby
    QCOMPARE(logic.babyCode(), QString());
    m_msg->afterBox = nullptr; // keep the boxes empty
    m_msg->run([&](Outcome &said) { return logic.lengthEdited(said, QString()); });
    m_msg->run([&](Outcome &said) { return logic.weightEdited(said, QString()); });
    // Drops whatever the edits above may have shown, so that the list holds the answer to the save
    // alone.
    m_msg->clear();
    m_msg->run([&](Outcome &said) { return logic.saveVisit(said); });
    QCOMPARE(m_msg->texts(), QStringList{kNoBaby});
    QCOMPARE(rows(), 0);
}

void TestVisitRecords::bmiStoredWithThreeDecimals()
{
    AssessmentLogic logic(m_db->connection(), *m_lines, m_db->session());
    open(logic);
    m_msg->run([&](Outcome &said) { return logic.lengthEdited(said, QStringLiteral("75.5")); });
    m_msg->run([&](Outcome &said) { return logic.weightEdited(said, QStringLiteral("9.2")); });
    // 9.2 / 0.755² = 16.1396…, which gives 16.14 with two decimals and 16.140 with three. The
    // results follow the edits, before any save.
    QCOMPARE(logic.results().bmi, QStringLiteral("16.14"));
    QCOMPARE(logic.storedBmiText(), QStringLiteral("16.140"));
    m_msg->run([&](Outcome &said) { return logic.saveVisit(said); });
    // Shows that the rounded value is stored: the unrounded 16.1396… would not compare equal to
    // 16.14.
    QCOMPARE(m_db->scalar(QStringLiteral("select BMI from CpFx")).toDouble(), 16.14);
    QCOMPARE(logic.results().bmi, QStringLiteral("16.14"));
}

void TestVisitRecords::notANumberWritesNothing_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("message");
    // The second character is the letter o, not a zero.
    QTest::newRow("length") << "7o"
                            << "8" << QString::fromUtf8(Growth::kLengthNotANumber);
    QTest::newRow("weight") << "70"
                            << "8kg" << QString::fromUtf8(Growth::kWeightNotANumber);
    // Zero does read as a number, but the BMI divides by the length squared. It comes back with
    // the same NotANumber status and is told apart by its message.
    QTest::newRow("zero length") << "0"
                                 << "8" << QString::fromUtf8(Growth::kLengthZero);
}

void TestVisitRecords::notANumberWritesNothing()
{
    QFETCH(QString, length);
    QFETCH(QString, weight);
    QFETCH(QString, message);
    VisitInput in{QStringLiteral("A01"), kBirthday, kToday, length, weight, {}, {}};
    // Goes straight to the store, without CheckVisitInput(): the store itself has to turn down
    // text it cannot convert, before any row is written.
    const SaveResult r = VisitStore(m_db->connection()).save(in, kAge);
    QCOMPARE(r.status, SaveResult::NotANumber);
    QCOMPARE(r.message, message);
    QCOMPARE(rows(), 0);
}

void TestVisitRecords::failedSaveLeavesNoRow()
{
    QVERIFY(refuse(*m_db, QStringLiteral("insert")));
    AssessmentLogic logic(m_db->connection(), *m_lines, m_db->session());
    open(logic);
    m_msg->run([&](Outcome &said) { return logic.lengthEdited(said, QStringLiteral("70")); });
    m_msg->run([&](Outcome &said) { return logic.weightEdited(said, QStringLiteral("8")); });
    // Without the reactivation after the box, the checks below see the state that saveVisit()
    // itself left behind.
    m_msg->afterBox = nullptr;
    m_msg->run([&](Outcome &said) { return logic.saveVisit(said); });
    // The engine's reason after the window's words, as the register page tells it.
    QCOMPARE(m_msg->shown.size(), 1);
    const QString told = m_msg->shown.first().text;
    QVERIFY2(told.startsWith(QString::fromUtf8(kSaveFailed) + QStringLiteral("\n数据库的说明：")) &&
                 told.contains(QLatin1String("refused")),
             qPrintable(told));
    QCOMPARE(m_msg->shown.first().kind, FakeMessages::Warning);
    QCOMPARE(rows(), 0);
    // The results are shown for the values on screen all the same.
    QVERIFY(logic.results().visible);
    // 8 / 0.7² = 16.3265…, shown as 16.33 although nothing was stored.
    QCOMPARE(logic.results().bmi, QStringLiteral("16.33"));
}

void TestVisitRecords::deleteAnswers_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("left"); // rows of A01 left, of two stored at other ages and this one

    QTest::newRow("delete the visit") << true << true << QStringList{kConfirmDelete, kDeleted} << 1;
    // Deleting a visit that does not exist is still confirmed and reported as deleted; no row
    // matching is not a failure.
    QTest::newRow("nothing to delete") << false << true << QStringList{kConfirmDelete, kDeleted} << 1;
    // The visit at age 10 is there in each case, so cancelling leaves it and the one at kAge: 2
    // rows.
    QTest::newRow("cancel") << true << false << QStringList{kConfirmDelete} << 2;
}

void TestVisitRecords::deleteAnswers()
{
    QFETCH(bool, stored);
    QFETCH(bool, ok);
    QFETCH(QStringList, texts);
    QFETCH(int, left);
    // A neighbour at another age of the same baby. It must survive, which shows that the delete
    // goes by baby and age and not by baby alone.
    QVERIFY(
        m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,Length,Weight) values ('A01',10,52,3.9)")));
    // Stored before the window opens, so that choosing the baby finds the visit and shows its
    // results.
    if (stored)
        QVERIFY(
            m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,Length,Weight) values ('A01',:d,64,6.8)"),
                       {{QStringLiteral("d"), kAge}}));
    AssessmentLogic logic(m_db->connection(), *m_lines, m_db->session());
    open(logic);
    QCOMPARE(logic.results().visible, stored);
    m_msg->answer(ok);
    m_msg->run([&](Outcome &said) { return logic.deleteVisit(said); });
    QCOMPARE(m_msg->texts(), texts);
    QCOMPARE(rows(QStringLiteral("where BBCode='A01'")), left);
    QCOMPARE(rows(QStringLiteral("where Bday=10")), 1);
    // Results remain on screen in one case: there was a visit and the operator cancelled.
    QCOMPARE(logic.results().visible, stored && !ok);
}

void TestVisitRecords::deleteFailureReported()
{
    QVERIFY(refuse(*m_db, QStringLiteral("delete")));
    // The trigger fires per row, so without a stored visit the delete would match nothing and
    // succeed. It is set for deletes, so this insert still goes through.
    QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,Length,Weight) values ('A01',:d,64,6.8)"),
                       {{QStringLiteral("d"), kAge}}));
    AssessmentLogic logic(m_db->connection(), *m_lines, m_db->session());
    open(logic);
    m_msg->answer(true);
    m_msg->run([&](Outcome &said) { return logic.deleteVisit(said); });
    QCOMPARE(m_msg->texts(), QStringList({kConfirmDelete, kDeleteFailed}));
    QCOMPARE(m_msg->shown.last().kind, FakeMessages::Warning);
    QCOMPARE(rows(), 1);
    // The row is still stored, so its results must not disappear after the failure.
    QVERIFY(logic.results().visible);
}

void TestVisitRecords::changedElsewhereAsksFirst_data()
{
    QTest::addColumn<bool>("stored");    // a visit at the age before both windows read it
    QTest::addColumn<QString>("other");  // what the other workstation does then
    QTest::addColumn<bool>("overwrite"); // the answer to the question
    QTest::addColumn<QString>("kept");   // the length stored at the end, "" for no visit
    QTest::addColumn<QString>("boxes");  // what this window's length box shows at the end

    QTest::newRow("changed, OK") << true << "save" << true << "72"
                                 << "72.00";
    // Cancel does not keep the typed 72: the box takes over the 66 that the other workstation
    // stored.
    QTest::newRow("changed, Cancel") << true << "save" << false << "66"
                                     << "66.00";
    QTest::newRow("added, OK") << false << "save" << true << "72"
                               << "72.00";
    QTest::newRow("added, Cancel") << false << "save" << false << "66"
                                   << "66.00";
    QTest::newRow("deleted, OK") << true << "delete" << true << "72"
                                 << "72.00";
    // Nothing is stored any more and Cancel adds nothing, so the box shows 50.00 instead of the
    // typed 72, and the results are hidden.
    QTest::newRow("deleted, Cancel") << true << "delete" << false << ""
                                     << "50.00";
}

// Two workstations on one database, each window on the same baby and age:
// the second save asks before it writes over the first.
void TestVisitRecords::changedElsewhereAsksFirst()
{
    QFETCH(bool, stored);
    QFETCH(QString, other);
    QFETCH(bool, overwrite);
    QFETCH(QString, kept);
    QFETCH(QString, boxes);
    // The BMI fits the other values: 6.8 / 0.64² = 16.6016, stored as 16.602.
    if (stored)
        QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
                                          "('A01',:d,:v,64,6.8,16.602)"),
                           {{QStringLiteral("d"), kAge}, {QStringLiteral("v"), kToday}}));

    // The other workstation has its own connection, reference lines, session and messages, so the
    // two windows can learn of each other's work just through the database.
    Connection otherConnection;
    m_db->pointAt(otherConnection);
    ReferenceLines otherLines(otherConnection);
    Session otherSession;
    FakeMessages otherMessages;
    AssessmentLogic there(otherConnection, otherLines, otherSession);
    there.open();
    otherMessages.run([&](Outcome &said) { return there.activated(said); });
    otherMessages.run([&](Outcome &said) { return there.chooseBaby(said, QStringLiteral("a01")); });

    AssessmentLogic here(m_db->connection(), *m_lines, m_db->session());
    // Both windows must have read the visit before either writes. Opened after the other's save,
    // this one would start from the new row and have nothing to ask about.
    open(here);
    QCOMPARE(here.results().visible, stored);

    if (other == QLatin1String("save")) {
        otherMessages.run([&](Outcome &said) { return there.lengthEdited(said, QStringLiteral("66")); });
        otherMessages.run([&](Outcome &said) { return there.weightEdited(said, QStringLiteral("7")); });
        otherMessages.run([&](Outcome &said) { return there.saveVisit(said); });
        // The first to write is not asked anything: what it had read is still what is stored.
        QCOMPARE(otherMessages.last(), QString::fromUtf8(kSaved));
    } else {
        otherMessages.answer(true);
        otherMessages.run([&](Outcome &said) { return there.deleteVisit(said); });
        QCOMPARE(otherMessages.last(), QString::fromUtf8(kDeleted));
    }

    m_msg->run([&](Outcome &said) { return here.lengthEdited(said, QStringLiteral("72")); });
    m_msg->run([&](Outcome &said) { return here.weightEdited(said, QStringLiteral("8")); });
    m_msg->clear();
    m_msg->answer(overwrite);
    m_msg->run([&](Outcome &said) { return here.saveVisit(said); });
    // The question comes first in both cases. OK goes on to the save and its message; Cancel ends
    // with the question alone.
    QStringList texts{Conflict::changedElsewhere()};
    if (overwrite)
        texts << QString::fromUtf8(kSaved);
    QCOMPARE(m_msg->texts(), texts);
    QCOMPARE(m_msg->shown.first().kind, FakeMessages::Confirm);

    QCOMPARE(rows(), kept.isEmpty() ? 0 : 1);
    if (!kept.isEmpty())
        QCOMPARE(m_db->scalar(QStringLiteral("select Length from CpFx")).toDouble(), kept.toDouble());
    QCOMPARE(here.lengthText(), boxes);
    QCOMPARE(here.results().visible, !kept.isEmpty());

    // What this window holds now is what is stored: its own saves and deletes
    // that follow ask nothing.
    m_msg->clear();
    m_msg->answer(true);
    // "delete" stands among the weights as a command. The save after it must add the row anew
    // without a question, since this window knows that it removed the visit itself.
    for (const char *weight : {"8.17", "8.3", "delete", "8.4"}) {
        if (qstrcmp(weight, "delete") == 0) {
            m_msg->run([&](Outcome &said) { return here.deleteVisit(said); });
            continue;
        }
        m_msg->run([&](Outcome &said) { return here.lengthEdited(said, QStringLiteral("70.3")); });
        m_msg->run([&](Outcome &said) { return here.weightEdited(said, QString::fromLatin1(weight)); });
        m_msg->run([&](Outcome &said) { return here.saveVisit(said); });
    }
    QCOMPARE(m_msg->texts(), QStringList({kSaved, kSaved, kConfirmDelete, kDeleted, kSaved}));
    QCOMPARE(m_db->scalar(QStringLiteral("select Weight from CpFx")).toDouble(), 8.4);
}

// Runs on a QCoreApplication without a GUI, which is enough because AssessmentLogic and
// FakeMessages stand in for the window and its boxes.
QTEST_GUILESS_MAIN(TestVisitRecords)
#include "tst_visitrecords.moc"
