// The operator page: codes, the empty-code check, deleting, and passwords
// that are stored only as hashes and shown only as a mask.
#include "app/session.h"
#include "core/password.h"
#include "records/settingswindowlogic.h"
#include "support/childprocess.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QtTest>

#include <sys/resource.h>

namespace {
// One test's setting: a database, the boxes that would have been shown, and the page logic working
// on both. The order of the members matters, because C++ initialises them as declared: db has to
// exist before w takes its connection and session, and w before ds can refer to its rows.
// Destruction runs backwards, so the logic goes before its database.
struct Operators
{
    TestDb db;
    FakeMessages msgs;
    SettingsWindowLogic w{db.connection(), db.session(), SettingsWindowLogic::AdministrationMode};
    // Bound once, at construction; the tests read the page's current row and its state through it,
    // while stored() shows what the table holds.
    RegisterModel &ds = w.users.rows();

    // Asks the database itself and not the page, so a check passes only when the value was really
    // written. Since column lands in the select list, an expression works as well: "count(*)"
    // gives the number of rows with that code.
    QVariant stored(const QString &code, const QString &column)
    {
        // A bound parameter can stand for a value but not for a column name, so the column is put
        // into the text with arg() and only the code is bound.
        return db.scalar(QStringLiteral("select %1 from TUser where FUserCode=:c").arg(column),
                         {{"c", code}});
    }
    // Adds an operator through the page and returns its code.
    QString addOperator(const QString &name, const QString &password, const QString &right)
    {
        // The results of add and save are not checked here. Whatever they say collects in msgs,
        // where the caller can look for it.
        msgs.run([&](Outcome &said) { return w.add(said, SettingsWindowLogic::UserPage); });
        w.users.setField(QStringLiteral("FUserName"), name);
        // Null and empty differ here: QString() leaves the password alone, while an empty but
        // non-null text would be passed on as a typed password.
        if (!password.isNull())
            w.users.setPassword(password);
        // With a null right the field is not touched, which is how operatorWithoutRightIsOrdinary
        // gets an operator without one.
        if (!right.isNull())
            w.users.setField(QStringLiteral("FUserRight"), right);
        // Read before the save, so the caller gets the code that add proposed for the new row and
        // can look it up in the table afterwards.
        const QString code = ds.text(QStringLiteral("FUserCode"));
        msgs.run([&](Outcome &said) { return w.save(said, SettingsWindowLogic::UserPage); });
        return code;
    }
};
} // namespace

// Each test builds its own Operators, so rows, boxes and answers do not carry over from one test
// or data row to the next. Qt Test runs a slot once for every row of the _data slot with the same
// name.
class TestOperatorAccounts : public QObject
{
    Q_OBJECT
private slots:
    void newOperatorCode_data();
    void newOperatorCode();
    void highestCodeGivenAgainAfterDelete();
    void emptyCodeIsRefused();
    void namesAndCodesHoldNoControlCharacters_data();
    void namesAndCodesHoldNoControlCharacters();
    void deleteAsksFirst();
    void passwordsAreHashedAndMasked_data();
    void passwordsAreHashedAndMasked();
    void operatorWithoutRightIsOrdinary();
    void pageIsNotReReadAfterSave();
    void passwordDroppedWhenLeavingUnsaved();
    void failedHashStoresNothing_data();
    void failedHashStoresNothing();
};

// The new code is one above the highest number in use. With A01, A02 and A05 present the answer is
// A06, although A03 and A04 are free.
void TestOperatorAccounts::newOperatorCode_data()
{
    QTest::addColumn<QStringList>("codes"); // besides Admin
    QTest::addColumn<QString>("expected");
    QTest::newRow("first besides Admin") << QStringList() << "A01";
    QTest::newRow("gap not filled") << QStringList{"A01", "A02", "A05"} << "A06";
    // Tells number order from text order. As text A99 is the greatest, and one more would give
    // A100, which is taken; as numbers the greatest is 100, so A101 follows.
    QTest::newRow("past A99 stays unique") << QStringList{"A98", "A99", "A100"} << "A101";
}

void TestOperatorAccounts::newOperatorCode()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    Operators o;
    QVERIFY(o.db.ok());
    // Inserted before create, so the page opens over a table that already has these codes.
    for (const QString &c : codes)
        QVERIFY(o.db.exec(QStringLiteral("insert into TUser(FUserCode) values (:c)"), {{"c", c}}));
    QVERIFY(o.msgs.run([&](Outcome &said) { return o.w.create(said); }));
    // Compares the code proposed by the page; the next line then finds the row under that code,
    // which shows that the proposal is also what was saved.
    QCOMPARE(o.addOperator(QStringLiteral("张三"), QString(), QString()), expected);
    QCOMPARE(o.stored(expected, QStringLiteral("FUserName")).toString(), QStringLiteral("张三"));
    // Neither the add nor the save may have raised a box.
    QVERIFY(o.msgs.shown.isEmpty());
}

// Codes are worked out from the rows present, with no memory of deleted ones: A05 gives A06,
// deleting A06 makes A05 the highest again, and the next operator is A06 once more.
void TestOperatorAccounts::highestCodeGivenAgainAfterDelete()
{
    Operators o;
    QVERIFY(o.db.ok());
    QVERIFY(o.db.exec(QStringLiteral("insert into TUser(FUserCode) values ('A01'),('A02'),('A05')")));
    QVERIFY(o.msgs.run([&](Outcome &said) { return o.w.create(said); }));
    QCOMPARE(o.addOperator(QStringLiteral("甲"), QString(), QString()), QStringLiteral("A06"));
    // The answer must be set before remove runs, because the question comes up while it is
    // running.
    o.msgs.answer(true);
    o.msgs.run([&](Outcome &said) {
        return o.w.remove(said, SettingsWindowLogic::UserPage);
    }); // the new operator is the current row
    QCOMPARE(o.stored(QStringLiteral("A06"), QStringLiteral("count(*)")).toInt(), 0);
    QCOMPARE(o.addOperator(QStringLiteral("乙"), QString(), QString()), QStringLiteral("A06"));
}

// A refused save must leave the user where they were: still on the new row, with the save button
// on and nothing written.
void TestOperatorAccounts::emptyCodeIsRefused()
{
    Operators o;
    QVERIFY(o.db.ok());
    QVERIFY(o.msgs.run([&](Outcome &said) { return o.w.create(said); }));
    o.msgs.run([&](Outcome &said) { return o.w.add(said, SettingsWindowLogic::UserPage); });
    // While the row from add is open, another one cannot be started.
    QVERIFY(!o.w.userButtons().add);
    // add has already proposed a code, so it has to be blanked to reach the check.
    o.w.users.setField(QStringLiteral("FUserCode"), QString());
    o.msgs.run([&](Outcome &said) { return o.w.save(said, SettingsWindowLogic::UserPage); });
    QCOMPARE(o.msgs.texts(), QStringList{"[用户代号]不能为空！"});
    QCOMPARE(o.msgs.shown.first().kind, FakeMessages::Warning);
    // Still Insert, so the code can be filled in and the same row saved.
    QCOMPARE(o.ds.state(), RegisterModel::Insert);
    QVERIFY(o.w.userButtons().save);
    // The one row is Admin, which is in the table from the start.
    QCOMPARE(o.db.scalar(QStringLiteral("select count(*) from TUser")).toInt(), 1);
}

void TestOperatorAccounts::namesAndCodesHoldNoControlCharacters_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning"); // empty: saved as typed

    // Written as code points or escapes because most of these characters would be invisible in the
    // source, and the direction marks could reorder the line around them.
    const std::pair<const char *, QString> bad[] = {
        {"RLO U+202E", QString(QChar(0x202E))}, {"U+0001", QString(QChar(0x0001))},
        {"TAB", QStringLiteral("\t")},          {"CR LF", QStringLiteral("\r\n")},
        {"LRI U+2066", QString(QChar(0x2066))}, {"RLM U+200F", QString(QChar(0x200F))},
    };
    // Each character gives two rows, one for the code and one for the name. It sits in the middle
    // of the text, so trimming the ends could not make the value acceptable.
    for (const auto &[name, c] : bad) {
        QTest::addRow("code, %s", name) << "FUserCode" << QStringLiteral("A0") + c + QStringLiteral("1")
                                        << "[用户代号]不能包含控制字符或文字方向符号！";
        QTest::addRow("name, %s", name) << "FUserName" << QStringLiteral("张") + c + QStringLiteral("三")
                                        << "[用户姓名]不能包含控制字符或文字方向符号！";
    }
    // Names as long as the box takes (10 characters).
    for (const QString &name : {QStringLiteral("欧阳慕容端木上"), QStringLiteral("阿依古丽·买买提"),
                                QStringLiteral("Jo O'Neil"), QStringLiteral("Anne-Marie")})
        QTest::addRow("name %s", qPrintable(name)) << "FUserName" << name << QString();
}

// Runs both kinds of row: an empty warning means that the text must be saved unchanged, any other
// that the save must be refused with exactly that warning.
void TestOperatorAccounts::namesAndCodesHoldNoControlCharacters()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, warning);
    Operators o;
    QVERIFY(o.db.ok());
    QVERIFY(o.msgs.run([&](Outcome &said) { return o.w.create(said); }));
    o.msgs.run([&](Outcome &said) { return o.w.add(said, SettingsWindowLogic::UserPage); });
    // For the FUserCode rows this overwrites the code that add proposed.
    o.w.users.setField(column, text);
    o.msgs.run([&](Outcome &said) { return o.w.save(said, SettingsWindowLogic::UserPage); });
    if (warning.isEmpty()) {
        QVERIFY2(o.msgs.shown.isEmpty(), qPrintable(o.msgs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(o.ds.state(), RegisterModel::Browse);
        // With only Admin in the table the new operator gets A01. The rows that reach this line
        // all set the name, so that code still stands.
        QCOMPARE(o.stored(QStringLiteral("A01"), column).toString(), text);
        return;
    }
    QCOMPARE(o.msgs.texts(), QStringList{warning});
    QCOMPARE(o.msgs.shown.first().kind, FakeMessages::Warning);
    // Nothing written (Admin alone); the new row stays with the text as typed.
    QCOMPARE(o.ds.state(), RegisterModel::Insert);
    // The refused text is kept and not cleaned up, so the user can see and correct it.
    QCOMPARE(o.ds.text(column), text);
    QVERIFY(o.w.userButtons().save);
    QCOMPARE(o.db.scalar(QStringLiteral("select count(*) from TUser")).toInt(), 1);
}

void TestOperatorAccounts::deleteAsksFirst()
{
    Operators o;
    QVERIFY(o.db.ok());
    QVERIFY(o.msgs.run([&](Outcome &said) { return o.w.create(said); }));
    // The page opens on Admin, so this is the row that both removals below are aimed at.
    QCOMPARE(o.ds.text(QStringLiteral("FUserCode")), QStringLiteral("Admin"));
    // Answering no must leave the row in the table.
    o.msgs.answer(false);
    o.msgs.run([&](Outcome &said) { return o.w.remove(said, SettingsWindowLogic::UserPage); });
    QCOMPARE(o.db.scalar(QStringLiteral("select count(*) from TUser")).toInt(), 1);
    o.msgs.answer(true);
    o.msgs.run([&](Outcome &said) {
        return o.w.remove(said, SettingsWindowLogic::UserPage);
    }); // no other check: even the built-in operator goes
    // One question for each attempt, and no further box when the last operator goes.
    QCOMPARE(o.msgs.texts(), QStringList(2, QStringLiteral("是否确定删除？")));
    QCOMPARE(o.db.scalar(QStringLiteral("select count(*) from TUser")).toInt(), 0);
    QVERIFY(o.ds.isEmpty());

    o.msgs.run([&](Outcome &said) {
        return o.w.modify(said, SettingsWindowLogic::UserPage);
    }); // with nobody left, modifying starts a new operator
    // Insert and not Edit, as there is no row left to edit. The code is A01 because no numbered
    // code remains.
    QCOMPARE(o.ds.state(), RegisterModel::Insert);
    QCOMPARE(o.ds.text(QStringLiteral("FUserCode")), QStringLiteral("A01"));
    // Here the add button stays on, unlike after add itself, where emptyCodeIsRefused finds it
    // off.
    QVERIFY(o.w.userButtons().add);
}

// typed is the last text of the password box, login what is tried against the stored value, and
// mask what the page shows after the save.
void TestOperatorAccounts::passwordsAreHashedAndMasked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("mask");
    // Letter case does not count: abc123 is accepted as ABC123.
    QTest::newRow("password") << "abc123"
                              << "ABC123" << true << "******";
    QTest::newRow("wrong password") << "abc123"
                                    << "abc124" << false << "******";
    // The mask is six stars for one character too, so it does not give away the length.
    QTest::newRow("short password, same mask") << "a"
                                               << "a" << true << "******";
    // Only the first six characters count, so 1234567 is stored as 123456 and the shorter login
    // matches.
    QTest::newRow("over six characters cut") << "1234567"
                                             << "123456" << true << "******";
    // Clearing the box means no password: nothing is hashed, any login text is accepted, and the
    // mask is empty.
    QTest::newRow("typed then cleared") << ""
                                        << "anything" << true << "";
}

void TestOperatorAccounts::passwordsAreHashedAndMasked()
{
    QFETCH(QString, typed);
    QFETCH(QString, login);
    QFETCH(bool, accepted);
    QFETCH(QString, mask);
    Operators o;
    QVERIFY(o.db.ok());
    QVERIFY(o.msgs.run([&](Outcome &said) { return o.w.create(said); }));
    o.msgs.run([&](Outcome &said) { return o.w.add(said, SettingsWindowLogic::UserPage); });
    // A first password that the next call has to replace; if it were kept, the rows below would
    // fail on the login or the mask.
    o.w.users.setPassword(QStringLiteral("first"));
    o.w.users.setPassword(typed); // the box's final text counts
    const QString code = o.ds.text(QStringLiteral("FUserCode"));
    o.msgs.run([&](Outcome &said) { return o.w.save(said, SettingsWindowLogic::UserPage); });

    const QString stored = o.stored(code, QStringLiteral("FUserPassWd")).toString();
    // Either no password at all or a hash; the typed text itself must not reach the table.
    QVERIFY(stored.isEmpty() || Password::isHash(stored));
    QCOMPARE(Password::verify(stored, login), accepted);
    // The mask is made from the value in the page's row, not from a fresh read of the table.
    QCOMPARE(OperatorAccounts::passwordMask(o.ds.value(QStringLiteral("FUserPassWd"))), mask);
}

void TestOperatorAccounts::operatorWithoutRightIsOrdinary()
{
    Operators o;
    QVERIFY(o.db.ok());
    QVERIFY(o.msgs.run([&](Outcome &said) { return o.w.create(said); }));
    const QString code = o.addOperator(QStringLiteral("无权"), QString(), QString());
    QVERIFY(o.stored(code, QStringLiteral("FUserPassWd")).toString().isEmpty());
    // An operator saved without a password can log in with any text.
    QVERIFY(Password::verify(o.stored(code, QStringLiteral("FUserPassWd")).toString(),
                             QStringLiteral("whatever")));
    // The run-wide right is what the login reads from the row.
    Session session;
    session.operatorRight = o.stored(code, QStringLiteral("FUserRight")).toString();
    QVERIFY(session.operatorRight.isEmpty());
    // An empty right opens the register but not the administration page.
    QVERIFY(!SettingsWindowLogic::mayOpen(SettingsWindowLogic::AdministrationMode, session));
    QVERIFY(SettingsWindowLogic::mayOpen(SettingsWindowLogic::RegisterMode, session));
    session.operatorRight = QStringLiteral("系统管理员");
    QVERIFY(SettingsWindowLogic::mayOpen(SettingsWindowLogic::AdministrationMode, session));
    // The right is compared exactly: one trailing space is enough to lose the administration page.
    session.operatorRight = QStringLiteral("系统管理员 ");
    QVERIFY(!SettingsWindowLogic::mayOpen(SettingsWindowLogic::AdministrationMode, session));
    QCOMPARE(OperatorAccounts::rights(), (QStringList{"一般用户", "系统管理员"}));
}

// A row added behind the page's back counts for the next code, but does not appear in the page's
// list.
void TestOperatorAccounts::pageIsNotReReadAfterSave()
{
    Operators o;
    QVERIFY(o.db.ok());
    QVERIFY(o.msgs.run([&](Outcome &said) { return o.w.create(said); }));
    // After create, so the page has already read its rows and does not know A07.
    QVERIFY(o.db.exec(QStringLiteral("insert into TUser(FUserCode) values ('A07')")));
    const QString code =
        o.addOperator(QStringLiteral("甲"), QStringLiteral("pw"), QStringLiteral("一般用户"));
    // A08 and not A01: the proposal takes the codes from the table, where A07 is now the highest.
    QCOMPARE(code, QStringLiteral("A08"));
    QCOMPARE(o.ds.rowCount(), 2); // Admin and the new one; A07 shows at the next opening
    QCOMPARE(o.ds.state(), RegisterModel::Browse);
    QVERIFY(!o.w.userButtons().save && o.w.userButtons().modify);
    QCOMPARE(o.stored(code, QStringLiteral("FUserRight")).toString(), QStringLiteral("一般用户"));
    // A column that this page was given no value for stays null.
    QVERIFY(o.stored(code, QStringLiteral("FZddl")).isNull());
}

// A typed password belongs to the row it was typed on. Answering no to the save question must
// discard it, not hold it for whichever row is saved next.
void TestOperatorAccounts::passwordDroppedWhenLeavingUnsaved()
{
    Operators o;
    QVERIFY(o.db.ok());
    // Inserted before create, so the page has a second row for next() to move to.
    QVERIFY(o.db.exec(QStringLiteral("insert into TUser(FUserCode,FUserName) values ('A01','甲')")));
    QVERIFY(o.msgs.run([&](Outcome &said) { return o.w.create(said); }));
    // Kept for comparison, so the test does not depend on what Admin's password column holds at
    // first.
    const QVariant adminBefore = o.stored(QStringLiteral("Admin"), QStringLiteral("FUserPassWd"));

    // A password typed while browsing starts an edit the buttons show.
    o.w.users.setPassword(QStringLiteral("secret"));
    QCOMPARE(o.ds.state(), RegisterModel::Edit);
    QVERIFY(o.w.userButtons().save && o.w.userButtons().cancel && !o.w.userButtons().modify);
    o.msgs.answer(false);
    // move asks about the unsaved edit first; the step itself is passed in as a function.
    o.msgs.run([&](Outcome &said) {
        return o.w.move(said, SettingsWindowLogic::UserPage, [](RegisterModel &d) { return d.next(); });
    });
    QCOMPARE(o.msgs.texts(), QStringList{"是否保存修改？"});
    QCOMPARE(o.stored(QStringLiteral("Admin"), QStringLiteral("FUserPassWd")), adminBefore);
    QVERIFY(!o.w.userButtons().save && o.w.userButtons().modify);

    // The dropped password does not follow to the next row saved.
    o.w.users.setField(QStringLiteral("FUserName"), QStringLiteral("甲乙"));
    // Only the name was changed on A01. A password left over from Admin's row would be written
    // here, and the null check below would find it.
    o.msgs.run([&](Outcome &said) { return o.w.save(said, SettingsWindowLogic::UserPage); });
    QCOMPARE(o.stored(QStringLiteral("A01"), QStringLiteral("FUserName")).toString(), QStringLiteral("甲乙"));
    QVERIFY(o.stored(QStringLiteral("A01"), QStringLiteral("FUserPassWd")).isNull());
    // Still the one question from the move, so the second save raised no box.
    QCOMPARE(o.msgs.shown.size(), 1);
}

// Both ways a password reaches the table are tried: with a new row and as a change to Admin's.
void TestOperatorAccounts::failedHashStoresNothing_data()
{
    QTest::addColumn<bool>("newOperator");
    QTest::newRow("new operator") << true;
    QTest::newRow("changed password") << false;
}

void TestOperatorAccounts::failedHashStoresNothing()
{
    // Argon2id needs 64 MiB; with less address space left the hash fails,
    // and that must never turn into an empty password.
    if (kAddressSanitizer)
        QSKIP("address-space limits do not apply under AddressSanitizer");
    QFETCH(bool, newOperator);
    QVERIFY(!TestDb::templatePath().isEmpty());
    // The limit applies to a whole process, so the work is done in a child. The result comes back
    // as text, empty for success, since QVERIFY returns no value and cannot be used in a function
    // that returns a QString.
    const QString outcome = runInChild([&]() -> QString {
        // The production cost, whose 64 MiB the limit below leaves no room for
        // (this child only: the test process keeps the test cost).
        Password::useTestCost(false);
        Operators o;
        if (!o.db.ok() || !o.msgs.run([&](Outcome &said) { return o.w.create(said); }))
            return QStringLiteral("no page");
        if (newOperator) {
            o.msgs.run([&](Outcome &said) { return o.w.add(said, SettingsWindowLogic::UserPage); });
            o.w.users.setField(QStringLiteral("FUserName"), QStringLiteral("新人"));
        } else {
            o.msgs.run([&](Outcome &said) { return o.w.modify(said, SettingsWindowLogic::UserPage); });
        }
        o.w.users.setPassword(QStringLiteral("secret"));
        // Read before the limit is set, to compare with after the failed save.
        const QString before = o.stored(QStringLiteral("Admin"), QStringLiteral("FUserPassWd")).toString();
        // 24 MiB (24 × 1048576 bytes) on top of what is in use: some room for the rest of the
        // save, but well short of the 64 MiB for the hash.
        if (!setSoftLimit(RLIMIT_AS, addressSpaceInUse() + (24ull << 20)))
            return QStringLiteral("cannot limit the address space");
        o.msgs.run([&](Outcome &said) { return o.w.save(said, SettingsWindowLogic::UserPage); });
        // Only the soft limit was lowered, so the process may raise it again for the retry.
        setSoftLimit(RLIMIT_AS, RLIM_INFINITY);
        if (o.msgs.texts() != QStringList{QString::fromUtf8(Password::kHashFailed)})
            return QStringLiteral("boxes: ") + o.msgs.texts().join(QLatin1Char('|'));
        // The row must stay in edit, or the typed password could not be saved again.
        if (!o.ds.isEditing())
            return QStringLiteral("the page left editing");
        if (o.db.scalar(QStringLiteral("select count(*) from TUser")).toInt() != 1)
            return QStringLiteral("an operator was stored");
        if (o.stored(QStringLiteral("Admin"), QStringLiteral("FUserPassWd")).toString() != before)
            return QStringLiteral("Admin's password changed");
        // With memory again the same save goes through.
        o.msgs.run([&](Outcome &said) { return o.w.save(said, SettingsWindowLogic::UserPage); });
        // The highest ID comes first: the new operator if one was added, otherwise Admin, so one
        // query serves both data rows.
        const QString stored =
            o.db.scalar(QStringLiteral("select FUserPassWd from TUser order by ID desc")).toString();
        if (!Password::isHash(stored) || !Password::verify(stored, QStringLiteral("SECRET")))
            return QStringLiteral("the retried save stored no hash");
        return QString();
    });
    QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
}

// Runs the tests with a QCoreApplication, so the page logic has to work without any window.
QTEST_GUILESS_MAIN(TestOperatorAccounts)
#include "tst_operatoraccounts.moc"
