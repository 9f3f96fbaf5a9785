// The password change: its checks in order, its four messages, and that only
// a hash is ever written.
#include "core/password.h"
#include "shell/passwordlogic.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QtTest>

// Calls PasswordLogic directly, with no dialog, and checks what it returns, what it says and what
// it leaves in TUser. The change() cases take their rows from change_data() and read the Outcome
// itself, while the two failure cases go through FakeMessages to see the boxes an operator would
// get. A fresh TestDb in each run keeps a changed password from reaching the next one; the count
// of hash checks runs on across rows, so it is compared as a difference.
class TestPassWd : public QObject
{
    Q_OBJECT
private slots:
    void change_data();
    void change();
    void emptyCodeTouchesNoDatabase();
    void failedUpdateIsReported();
};

// Each row gives the stored value, the four inputs and the one message expected. That message also
// tells change() whether the row should have been written.
void TestPassWd::change_data()
{
    QTest::addColumn<QString>("stored"); // "hash:x" stores the hash of x
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");

    const QString wrong = "您输入的用户名或密码错误！";
    const QString mismatch = "您输入的新密码与确认新密码不一致！";
    const QString done = "密码修改成功！";
    QTest::newRow("right password") << "hash:old1"
                                    << "Admin"
                                    << "old1"
                                    << "new1"
                                    << "new1" << done;
    // Case is ignored for the code and for the current password: aDMIN finds Admin, and OLD1
    // matches the hash of old1.
    QTest::newRow("code and password in other case") << "hash:old1"
                                                     << "aDMIN"
                                                     << "OLD1"
                                                     << "new1"
                                                     << "new1" << done;
    QTest::newRow("unknown code") << "hash:old1"
                                  << "Nobody"
                                  << "old1"
                                  << "new1"
                                  << "new1" << wrong;
    QTest::newRow("wrong current") << "hash:old1"
                                   << "Admin"
                                   << "old2"
                                   << "new1"
                                   << "new1" << wrong;
    // An empty entry does not match a stored hash; it is refused like a wrong password.
    QTest::newRow("empty current") << "hash:old1"
                                   << "Admin"
                                   << ""
                                   << "new1"
                                   << "new1" << wrong;
    QTest::newRow("no stored password, none typed") << ""
                                                    << "Admin"
                                                    << ""
                                                    << "new1"
                                                    << "new1" << done;
    QTest::newRow("no stored password, any typed") << ""
                                                   << "Admin"
                                                   << "zzz"
                                                   << "new1"
                                                   << "new1" << done;
    // Unlike the current password, the confirmation is compared with case: new1 and NEW1 differ.
    QTest::newRow("confirmation differs in case") << "hash:old1"
                                                  << "Admin"
                                                  << "old1"
                                                  << "new1"
                                                  << "NEW1" << mismatch;
    QTest::newRow("confirmation differs") << "hash:old1"
                                          << "Admin"
                                          << "old1"
                                          << "new1"
                                          << "new2" << mismatch;
    // Two empty entries agree with each other, so they pass the comparison and remove the
    // password.
    QTest::newRow("both new empty") << "hash:old1"
                                    << "Admin"
                                    << "old1"
                                    << ""
                                    << "" << done;
    // The stored value is plain text here, not a hash. It still matches without regard to case,
    // and change() then requires that a hash has taken its place.
    QTest::newRow("old plain row") << "Old1"
                                   << "Admin"
                                   << "oLD1"
                                   << "new1"
                                   << "new1" << done;
    // The wrong account is reported before the mismatch.
    QTest::newRow("wrong and mismatched") << "hash:old1"
                                          << "Admin"
                                          << "x"
                                          << "a"
                                          << "b" << wrong;
}

void TestPassWd::change()
{
    QFETCH(QString, stored);
    QFETCH(QString, code);
    QFETCH(QString, current);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);

    TestDb db;
    QVERIFY(db.ok());
    // Five characters are the length of the marker: hash:old1 stores the hash of old1, while Old1
    // is stored as it stands.
    const QString value = stored.startsWith("hash:") ? Password::toStored(stored.mid(5)).value() : stored;
    // Without a where clause this sets the value for each operator in the table.
    QVERIFY(db.exec("update TUser set FUserPassWd=:p", {{"p", value}}));
    PasswordLogic logic(db.connection());
    // Read after the stored hash is made and before the call, so the difference covers the call
    // alone.
    const int checksBefore = Password::verifications();
    Outcome said;
    const bool closed = logic.change(said, code, current, newPassword, confirmation);

    // One hash check for every code, known or not: the time taken does not
    // tell which codes exist.
    QCOMPARE(Password::verifications() - checksBefore, 1);
    // Success is the one message that goes with a written row and a true result.
    const bool changed = message == "密码修改成功！";
    QCOMPARE(closed, changed);
    // One box: the success is told, a refusal warned of.
    QVERIFY(!said.asks());
    QCOMPARE(said.notices().size(), 1);
    QCOMPARE(said.notices().first().text, message);
    QCOMPARE(said.notices().first().kind, changed ? Outcome::Information : Outcome::Warning);
    // Reads Admin whatever code was typed, so the row with an unknown code also proves that Admin
    // was left alone.
    const QString now = db.scalar("select FUserPassWd from TUser where FUserCode='Admin'").toString();
    if (!changed) {
        // A refusal leaves the stored value exactly as it was, hash or not.
        QCOMPARE(now, value);
        return;
    }
    if (newPassword.isEmpty()) {
        // QCOMPARE takes a null and an empty QString as equal, so the column may hold either.
        QCOMPARE(now, QString()); // the next login needs none
        return;
    }
    QVERIFY(Password::isHash(now));
    // The new password is checked in capitals, NEW1 for new1, because the match ignores case after
    // a change too.
    QVERIFY(Password::verify(now, newPassword.toUpper()));
    // The former password must no longer match. Where none was typed, zzz serves as a password
    // that is certainly not the new one.
    QVERIFY(!Password::verify(now, current.isEmpty() ? QStringLiteral("zzz") : current));
}

// With the table dropped, a query would end in a database error. Getting the empty-code message
// instead shows that this check comes before the lookup.
void TestPassWd::emptyCodeTouchesNoDatabase()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec("drop table TUser"));
    FakeMessages msgs;
    PasswordLogic logic(db.connection());
    bool focused = false;
    // The logic has no widgets of its own; it asks for the cursor to go back to the code field
    // through this function.
    logic.focusCode = [&] { focused = true; };
    QVERIFY(!msgs.run([&](Outcome &said) { return logic.change(said, QString(), "a", "b", "b"); }));
    QCOMPARE(msgs.texts(), QStringList{"用户名不能为空！"});
    QVERIFY(focused);

    // With a code, the lookup's error reaches the standard error box.
    QVERIFY(!msgs.run([&](Outcome &said) { return logic.change(said, "Admin", "a", "b", "b"); }));
    // Counts error boxes only, since the message of the first call is still in the list.
    QCOMPARE(msgs.count(FakeMessages::Error), 1);
}

void TestPassWd::failedUpdateIsReported()
{
    TestDb db;
    QVERIFY(db.ok());
    // The trigger makes updates of TUser fail while reading still works, so the call passes the
    // password check and stops at the write.
    QVERIFY(
        db.exec("create trigger no_change before update on TUser begin select raise(abort, 'locked'); end"));
    FakeMessages msgs;
    PasswordLogic logic(db.connection());
    QVERIFY(!msgs.run([&](Outcome &said) { return logic.change(said, "Admin", "", "new1", "new1"); }));
    QCOMPARE(msgs.texts(), QStringList{"操作出现错误！"});
    // A failed write is told as a warning with its own text, not in the error box that a failed
    // lookup gets.
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
}

// No widget is used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestPassWd)
#include "tst_passwd.moc"
