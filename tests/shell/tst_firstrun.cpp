// The window of a program started without a database: a new database only
// with a long enough password typed twice, an older installation's file
// carried over (through a stand-in mdb-export), the server's connection
// checked before it is written, and nothing made when cancelled.
#include "app/exitlog.h"
#include "core/appdir.h"
#include "core/inifile.h"
#include "core/password.h"
#include "db/database.h"
#include "db/sqlstatement.h"
#include "shell/backuplogic.h"
#include "shell/firstrunwindow.h"
#include "support/fakemessages.h"
#include "support/legacyfixtures.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestFirstRun : public QObject
{
    Q_OBJECT
private slots:
    void strength_data();
    void strength();
    void neededOnlyWithoutADatabase();
    void newDatabaseRefusesWeakOrMismatchedPasswords_data();
    void newDatabaseRefusesWeakOrMismatchedPasswords();
    void newDatabaseWithAdminsPassword();
    void whatIsMadeInTheDataFolderIsTheClinicsOnly();
    void carryOverOfAnOlderInstallation();
    void cancelledMakesNothing();
    void serverConnectionIsCheckedFirst();
    void keyboardAlone();
};

namespace {
// The Admin row of a database file: its stored password.
QString adminPassword(const QString &path)
{
    QString stored;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("firstrun-check"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select FUserPassWd from TUser where FUserCode='Admin'")) && q.next())
                stored = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("firstrun-check"));
    return stored;
}

void type(FirstRunWindow &w, const QString &password, const QString &confirmation)
{
    child<QLineEdit>(&w, "passwordBox")->setText(password);
    child<QLineEdit>(&w, "confirmBox")->setText(confirmation);
}
} // namespace

void TestFirstRun::strength_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("strength");
    using S = FirstRunLogic::Strength;
    QTest::newRow("nothing") << "" << int(S::None);
    QTest::newRow("short, mixed") << "Ab1!" << int(S::Weak);
    QTest::newRow("eight letters") << "abcdefgh" << int(S::Weak);
    QTest::newRow("eight Chinese characters") << "生长发育测评报表" << int(S::Weak);
    QTest::newRow("letters and digits") << "abcd1234" << int(S::Medium);
    QTest::newRow("three kinds, eleven long") << "Abcd1234!xy" << int(S::Medium);
    QTest::newRow("three kinds, twelve long") << "Abcd1234!xyz" << int(S::Strong);
}

void TestFirstRun::strength()
{
    QFETCH(QString, password);
    QFETCH(int, strength);
    QCOMPARE(int(FirstRunLogic::strength(password)), strength);
}

void TestFirstRun::neededOnlyWithoutADatabase()
{
    QTemporaryDir dir;
    FirstRunLogic logic(dir.path());
    QVERIFY(logic.needed());
    // The server chosen in ZIRiru.ini: nothing to make here.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("ZIRiru.ini")),
                      "[Database]\nEngine=PostgreSQL\nConnection=service=ziriru\n"));
    QVERIFY(!logic.needed());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("ZIRiru.ini")), "[Database]\nEngine=SQLite\n"));
    QVERIFY(logic.needed());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("ZIRiru.mdb")), "x"));
    QVERIFY(!logic.needed());
}

void TestFirstRun::newDatabaseRefusesWeakOrMismatchedPasswords_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("said");
    QTest::newRow("empty") << ""
                           << "" << FirstRunLogic::kTooShort;
    QTest::newRow("seven characters") << "abc1234"
                                      << "abc1234" << FirstRunLogic::kTooShort;
    QTest::newRow("typed differently") << "abcd12345"
                                       << "abcd12354" << FirstRunLogic::kMismatch;
    QTest::newRow("confirmation empty") << "abcd12345"
                                        << "" << FirstRunLogic::kMismatch;
}

void TestFirstRun::newDatabaseRefusesWeakOrMismatchedPasswords()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, said);
    QTemporaryDir dir;
    FakeMessages msgs;
    FirstRunWindow w(msgs, dir.path());
    type(w, password, confirmation);
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(msgs.texts(), QStringList{said});
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ZIRiru.mdb"))));
}

void TestFirstRun::newDatabaseWithAdminsPassword()
{
    QTemporaryDir dir;
    // A data folder not there yet (ZIRIRU_DATA naming a new one) is made.
    const QString folder = dir.filePath(QStringLiteral("clinic/data"));
    FakeMessages msgs;
    FirstRunWindow w(msgs, folder);
    QVERIFY(child<QRadioButton>(&w, "newChoice")->isChecked());
    QVERIFY(child<QLabel>(&w, "introLabel")->text().contains(QDir::toNativeSeparators(folder)));
    child<QLineEdit>(&w, "passwordBox")->setText(QStringLiteral("Clinic-2026!"));
    QCOMPARE(child<QLabel>(&w, "strengthLabel")->text(), QStringLiteral("强"));
    child<QLineEdit>(&w, "confirmBox")->setText(QStringLiteral("Clinic-2026!"));
    child<QPushButton>(&w, "okButton")->click();
    QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const QString path = QDir(folder).filePath(QStringLiteral("ZIRiru.mdb"));
    QVERIFY(QFile::exists(path));
    const QString stored = adminPassword(path);
    QVERIFY(Password::isHash(stored));
    QVERIFY(Password::verify(stored, QStringLiteral("Clinic-2026!")));
    QVERIFY(!Password::verify(stored, QStringLiteral("Clinic-2026")));
    // The editable report template starts as the shipped one.
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("CPReport.fr3"))));
    QVERIFY(!FirstRunLogic(folder).needed());
}

void TestFirstRun::whatIsMadeInTheDataFolderIsTheClinicsOnly()
{
    // The program's umask, from a shell's usual 022: nothing it makes may be
    // readable by other accounts, and the operators' group must be able to
    // write the database, its journal, the log and the settings.
    const mode_t before = ::umask(022);
    AppDir::restrictNewFiles();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    {
        Outcome out;
        FirstRunLogic logic(folder);
        QVERIFY(logic.create(out, QStringLiteral("Clinic-2026!"), QStringLiteral("Clinic-2026!")));
    }
    AppDir::setOverride(folder);
    QVERIFY(ExitLog::open(AppDir::file(QString::fromLatin1(ExitLog::kFileName))));
    ExitLog::write(QStringLiteral("a line"));
    ExitLog::close();
    QVERIFY(IniFile(AppDir::file(QStringLiteral("ZIRiru.ini")))
                .writeString(QStringLiteral("CommInfo"), QStringLiteral("Port"), QStringLiteral("COM1")));
    {
        Database data;
        QVERIFY2(data.openAtStartup().isEmpty(), qPrintable(data.lastError()));
        {
            // A write makes the journal beside the file; kept after the
            // commit here (it is deleted then as a rule) to be looked at.
            {
                SqlStatement persist(data.connection, QStringLiteral("pragma journal_mode=persist"));
                QVERIFY2(persist.exec(), qPrintable(persist.error()));
            }
            Transaction t(data.connection);
            QVERIFY(t.isActive());
            SqlStatement w(data.connection, QStringLiteral("update TUser set FZddl=FZddl+1"));
            QVERIFY2(w.exec(), qPrintable(w.error()));
            QVERIFY(t.commit());
            const QFileInfo journal(AppDir::file(QStringLiteral("ZIRiru.mdb-journal")));
            QVERIFY(journal.exists());
            QCOMPARE(int(journal.permissions() & (QFile::ReadOther | QFile::WriteOther)), 0);
            QVERIFY(journal.permissions() & QFile::WriteGroup);
            SqlStatement back(data.connection, QStringLiteral("pragma journal_mode=delete"));
            QVERIFY2(back.exec(), qPrintable(back.error()));
            QVERIFY(!QFileInfo::exists(journal.filePath()));
        }
        Outcome out;
        QVERIFY(BackupLogic(data.connection).backup(out, AppDir::file(QStringLiteral("backup.mdb"))));
    }
    AppDir::setOverride(QString());
    ::umask(before);

    // Everything in the folder, with what the group must be able to do.
    const QMap<QString, bool> groupWrites{{QStringLiteral("ZIRiru.mdb"), true},
                                          {QStringLiteral("CPReport.fr3"), true},
                                          {QStringLiteral("ZIRiru.log"), true},
                                          {QStringLiteral("ZIRiru.ini"), true},
                                          {QStringLiteral("backup.mdb"), false}};
    const QStringList made = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(QSet<QString>(made.begin(), made.end()),
             QSet<QString>(groupWrites.keyBegin(), groupWrites.keyEnd()));
    for (const QString &name : made) {
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st), 0);
        const mode_t mode = st.st_mode & 0777;
        const mode_t wanted = groupWrites.value(name) ? 0660 : 0640;
        QVERIFY2(mode == wanted,
                 qPrintable(QStringLiteral("%1 is %2, not %3")
                                .arg(name, QString::number(mode, 8), QString::number(wanted, 8))));
    }
}

void TestFirstRun::carryOverOfAnOlderInstallation()
{
    QTemporaryDir dir, bin;
    QVERIFY(writeStandInMdbExport(bin.path()));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    const QString old = dir.filePath(QStringLiteral("old/ZIRiru.mdb"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("old"))));
    QVERIFY(writeFile(old, jetHeader()));
    const QString folder = dir.filePath(QStringLiteral("data"));

    FakeMessages msgs;
    FirstRunWindow w(msgs, folder);
    w.setFileChooser([&](QWidget *) { return old; });
    child<QRadioButton>(&w, "carryChoice")->click();
    QVERIFY(child<QLineEdit>(&w, "oldFileBox")->isVisibleTo(&w));
    // No file chosen yet: said, nothing made.
    type(w, QStringLiteral("abcd12345"), QStringLiteral("abcd12345"));
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(msgs.texts(), QStringList{QString::fromUtf8(FirstRunLogic::kNoOldFile)});
    msgs.clear();
    child<QPushButton>(&w, "browseButton")->click();
    QCOMPARE(QDir::fromNativeSeparators(child<QLineEdit>(&w, "oldFileBox")->text()), old);
    child<QPushButton>(&w, "okButton")->click();
    qputenv("PATH", path);
    QCOMPARE(msgs.shown.size(), 1);
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Information);
    QVERIFY2(msgs.last().contains(QStringLiteral("操作员 4 个、宝宝 4 个、测评记录 5 条")),
             qPrintable(msgs.last()));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    auto *bar = child<QProgressBar>(&w, "carryProgress");
    QVERIFY(bar->maximum() > 1);
    QCOMPARE(bar->value(), bar->maximum());
    // The old Admin ("ADMIN", "Mima7") comes over with its own password.
    const QString stored = adminPassword(QDir(folder).filePath(QStringLiteral("ZIRiru.mdb")));
    QVERIFY(Password::verify(stored, QStringLiteral("Mima7")));
}

void TestFirstRun::cancelledMakesNothing()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    for (const char *button : {"cancelButton", "escape"}) {
        FakeMessages msgs;
        FirstRunWindow w(msgs, folder);
        type(w, QStringLiteral("abcd12345"), QStringLiteral("abcd12345"));
        w.show();
        if (QByteArray(button) == "escape")
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            child<QPushButton>(&w, button)->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
        QVERIFY(msgs.shown.isEmpty());
        QVERIFY(!QFileInfo::exists(folder));
    }
}

void TestFirstRun::serverConnectionIsCheckedFirst()
{
    QTemporaryDir dir;
    FakeMessages msgs;
    FirstRunWindow w(msgs, dir.path());
    child<QRadioButton>(&w, "serverChoice")->click();
    QVERIFY(!child<QLineEdit>(&w, "passwordBox")->isVisibleTo(&w));
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(msgs.texts(), QStringList{QString::fromUtf8(FirstRunLogic::kNoConnection)});
    // A password in the string, in either form, is refused before anything
    // is tried, and not shown.
    for (const char *conninfo :
         {"host=srv dbname=ziriru password=secret", "postgresql://clinic:secret@srv/ziriru",
          "postgres://srv/ziriru?user=clinic&password=secret"}) {
        msgs.clear();
        child<QLineEdit>(&w, "connectionBox")->setText(QLatin1String(conninfo));
        child<QPushButton>(&w, "okButton")->click();
        QCOMPARE(msgs.shown.size(), 1);
        QVERIFY2(msgs.last().contains(QStringLiteral(".pgpass")) &&
                     !msgs.last().contains(QLatin1String("secret")),
                 qPrintable(msgs.last()));
    }
    // No server there: said, and ZIRiru.ini not written.
    msgs.clear();
    child<QLineEdit>(&w, "connectionBox")
        ->setText(QStringLiteral("host=%1 port=1 dbname=ziriru connect_timeout=2").arg(dir.path()));
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(msgs.shown.size(), 1);
    QVERIFY2(msgs.last().startsWith(QStringLiteral("无法使用")), qPrintable(msgs.last()));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ZIRiru.ini"))));
    QCOMPARE(w.result(), int(QDialog::Rejected));
}

void TestFirstRun::keyboardAlone()
{
    // The keyboard starts in the password box; Shift+Tab reaches the choice
    // made, the arrow keys choose the others and the keyboard stays on them;
    // Tab leads on into the page.
    QTemporaryDir dir;
    FakeMessages msgs;
    FirstRunWindow w(msgs, dir.path());
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "passwordBox"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    auto *chosen = child<QRadioButton>(&w, "newChoice");
    QCOMPARE(QApplication::focusWidget(), chosen);
    for (const char *next : {"carryChoice", "serverChoice"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(child<QRadioButton>(&w, next)->isChecked());
    }
    QVERIFY(child<QLineEdit>(&w, "connectionBox")->isVisible());
    QVERIFY(!child<QLineEdit>(&w, "passwordBox")->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QVERIFY(child<QRadioButton>(&w, "carryChoice")->isChecked());
    QVERIFY(child<QLineEdit>(&w, "oldFileBox")->isVisible());
    // Tab leads on into the page: the old file's box.
    for (int i = 0; i < 3 && QApplication::focusWidget() != child<QLineEdit>(&w, "oldFileBox"); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "oldFileBox"));
}

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
