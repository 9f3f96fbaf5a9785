// Transactions that stay all-or-nothing: a write lock taken at the start,
// nesting as savepoints, a BEGIN or COMMIT that fails leaving nothing written
// and the connection usable, and two programs saving at the same time (on
// the SQLite file, or on a PostgreSQL server).
#include "assessment/visitrecords.h"
#include "db/connection.h"
#include "db/registermodel.h"
#include "db/sqlstatement.h"
#include "support/childprocess.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <QtTest>

namespace {
// A second program's connection to the same file, raw.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path)
        : m_name(QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        db.open();
    }
    ~OtherProgram()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        const bool ok = q.exec(sql);
        while (ok && q.next()) { // a select keeps its lock while it is read
        }
        return ok;
    }
    // Holds a read lock until release(): a statement stepped once, not finished.
    // Holds a read lock until release(): a transaction that has read.
    bool holdReadLock()
    {
        return exec(QStringLiteral("BEGIN")) && exec(QStringLiteral("select count(*) from BBInfor"));
    }
    void release() { exec(QStringLiteral("ROLLBACK")); }

private:
    QString m_name;
};

Visits::VisitInput visit(const QString &code, const QString &length = QStringLiteral("75"))
{
    Visits::VisitInput in;
    in.babyCode = code;
    in.birthday = QDate(2024, 1, 1);
    in.visitDate = QDate(2024, 4, 10);
    in.lengthText = length;
    in.weightText = QStringLiteral("9");
    return in;
}

int visits(TestDb &db)
{
    return db.scalar(QStringLiteral("select count(*) from CpFx")).toInt();
}

// The first column of a select's rows, joined with commas.
QString joined(Connection &c, const QString &sql)
{
    SqlStatement q(c, sql);
    if (!q.exec())
        return q.error();
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values.join(QLatin1Char(','));
}

// What another program sees: a connection of its own to the same database.
int countElsewhere(const TestDb &db, const QString &table)
{
    Connection other;
    db.pointAt(other);
    SqlStatement q(other, QStringLiteral("select count(*) from ") + table);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Points a connection at the database of a test (in a child, where the
// test's own objects are copies).
void pointAt(Connection &c, const QString &path, const QString &conninfo)
{
    if (conninfo.isEmpty())
        c.setConnectionString(Connection::connectionStringFor(path));
    else
        c.setPostgres(conninfo);
}
} // namespace

class TestTransactions : public QObject
{
    Q_OBJECT
private slots:
    void nestedTransactionsAreSavepoints();
    void failedBeginWritesNothing();
    void failedCommitRollsBackAndConnectionGoesOn();
    void postInsideTransactionWithItsHook();
    void twoProgramsSavingLoseNothing();
    void openingWaitsForAProgramSavingBackToBack();
};

void TestTransactions::nestedTransactionsAreSavepoints()
{
    TestDb db;
    QVERIFY(db.ok());
    Connection &c = db.connection();
    {
        Transaction outer(c);
        QVERIFY(outer.isActive() && outer.isOutermost());
        QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01')")));
        {
            Transaction inner(c);
            QVERIFY(inner.isActive() && !inner.isOutermost());
            QCOMPARE(c.transactionDepth(), 2);
            QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A02')")));
        } // the inner one alone is undone
        {
            Transaction inner(c);
            QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A03')")));
            QVERIFY(inner.commit());
        }
        QCOMPARE(joined(c, QStringLiteral("select BBCode from BBInfor order by BBCode")),
                 QStringLiteral("A01,A03"));
    } // and the outer one takes the kept inner work with it
    QCOMPARE(c.transactionDepth(), 0);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 0);
}

void TestTransactions::failedBeginWritesNothing()
{
    if (TestDb::postgres())
        QSKIP("the lock of the whole SQLite file, which a server database has not");
    TestDb db;
    QVERIFY(db.ok());
    Connection &c = db.connection();
    c.setBusyTimeout(200);
    c.close();
    QVERIFY(c.open());
    OtherProgram other(db.dbPath());
    QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE"))); // the other program is writing

    const Visits::SaveResult r = Visits::VisitStore(c).save(visit(QStringLiteral("A01")), 100);
    QCOMPARE(r.status, Visits::SaveResult::Failed);
    QVERIFY2(r.error.contains(QLatin1String("locked"), Qt::CaseInsensitive), qPrintable(r.error));
    QCOMPARE(c.transactionDepth(), 0);

    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(visits(db), 0);
    QCOMPARE(Visits::VisitStore(c).save(visit(QStringLiteral("A01")), 100).status, Visits::SaveResult::Saved);
    QCOMPARE(visits(db), 1);
}

void TestTransactions::failedCommitRollsBackAndConnectionGoesOn()
{
    if (TestDb::postgres())
        QSKIP("a reader's lock of the whole SQLite file, which a server database has not");
    TestDb db;
    QVERIFY(db.ok());
    Connection &c = db.connection();
    c.setBusyTimeout(200);
    c.close();
    QVERIFY(c.open());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A00')")));
    OtherProgram other(db.dbPath());
    QVERIFY(other.holdReadLock()); // a reader that does not let go in time

    const Visits::SaveResult r = Visits::VisitStore(c).save(visit(QStringLiteral("A01")), 100);
    QCOMPARE(r.status, Visits::SaveResult::Failed);
    QVERIFY2(r.error.contains(QLatin1String("locked"), Qt::CaseInsensitive), qPrintable(r.error));
    QCOMPARE(c.transactionDepth(), 0);
    {
        // Not stuck inside the failed transaction: a new one can begin.
        QSqlQuery probe(c.database());
        QVERIFY2(probe.exec(QStringLiteral("BEGIN")), qPrintable(probe.lastError().text()));
        QVERIFY(probe.exec(QStringLiteral("ROLLBACK")));
    }

    other.release();
    // The next save goes through, and the failed one left nothing behind.
    QCOMPARE(Visits::VisitStore(c).save(visit(QStringLiteral("A02")), 100).status, Visits::SaveResult::Saved);
    QCOMPARE(joined(c, QStringLiteral("select BBCode from CpFx")), QStringLiteral("A02"));
    // ... and it is on the disk for every other program, not in a transaction
    // that would be rolled back at exit.
    QCOMPARE(countElsewhere(db, QStringLiteral("CpFx")), 1);
}

void TestTransactions::postInsideTransactionWithItsHook()
{
    TestDb db;
    QVERIFY(db.ok());
    Connection &c = db.connection();
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,FirPage) values ('A01','是')")));
    RegisterModel ds(c, QStringLiteral("BBInfor"));
    ds.beforePost = [&db](RegisterModel &) {
        return db.exec(QStringLiteral("update BBInfor set FirPage='否'"));
    };
    QVERIFY(ds.select());
    {
        Transaction outer(c);
        QVERIFY(db.exec(QStringLiteral("insert into CpFx(BBCode,Bday) values ('A01',1)")));
        // A post that fails inside undoes its hook's update, and only that.
        QVERIFY(ds.insertRow(ds.rowCount()));
        ds.setValue(QStringLiteral("BBCode"), QStringLiteral("A01")); // taken
        QVERIFY(!ds.submit());
        QCOMPARE(db.scalar(QStringLiteral("select FirPage from BBInfor")).toString(), QStringLiteral("是"));
        QCOMPARE(visits(db), 1);
        // A post that succeeds inside is kept only with the outer commit.
        ds.setValue(QStringLiteral("BBCode"), QStringLiteral("A02"));
        QVERIFY(ds.submit());
        QCOMPARE(c.transactionDepth(), 1);
        QVERIFY(outer.commit());
    }
    QCOMPARE(joined(c, QStringLiteral(
                           "select BBCode || '=' || coalesce(FirPage,'') from BBInfor order by BBCode")),
             QStringLiteral("A01=否,A02="));
    QCOMPARE(visits(db), 1);

    {
        Transaction outer(c);
        QVERIFY(ds.insertRow(ds.rowCount()));
        ds.setValue(QStringLiteral("BBCode"), QStringLiteral("A03"));
        QVERIFY(ds.submit());
    } // rolled back: the post and its hook with it
    QCOMPARE(countElsewhere(db, QStringLiteral("BBInfor")), 2);
}

void TestTransactions::twoProgramsSavingLoseNothing()
{
    // Two programs save visits as fast as they can; every save one of them
    // reported must be there afterwards, and none may fail. The length of the
    // run can be raised with ZR_CONCURRENT_SECONDS.
    TestDb db;
    QVERIFY(db.ok());
    const int seconds = qEnvironmentVariableIntValue("ZR_CONCURRENT_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("ZR_CONCURRENT_SECONDS")
                            : 3;
    const QString path = db.dbPath();
    const QString conninfo = db.conninfo();
    db.connection().close(); // nothing of this connection in the children

    auto program = [path, conninfo, seconds](const QString &code) {
        return [path, conninfo, seconds, code]() -> QString {
            Connection c(QStringLiteral("program-") + code);
            pointAt(c, path, conninfo);
            if (!c.open())
                return QStringLiteral("open: ") + c.lastError();
            QStringList saved;
            QElapsedTimer t;
            t.start();
            for (int day = 0; t.elapsed() < seconds * 1000; ++day) {
                const Visits::SaveResult r = Visits::VisitStore(c).save(visit(code), day);
                if (r.status != Visits::SaveResult::Saved)
                    return QStringLiteral("FAILED %1 day %2: %3").arg(code).arg(day).arg(r.error);
                saved << QString::number(day);
                // A moment for something else between two saves: a second
                // program always gets its turn, and saves still collide often.
                QThread::usleep(QRandomGenerator::global()->bounded(2000));
            }
            return saved.join(QLatin1Char(','));
        };
    };
    const Child a = startChild(program(QStringLiteral("A01")));
    const Child b = startChild(program(QStringLiteral("A02")));
    const QString savedA = waitForChild(a);
    const QString savedB = waitForChild(b);
    QVERIFY2(!savedA.contains(QLatin1String("FAILED")) && !savedA.startsWith(QLatin1String("child")),
             qPrintable(savedA.left(300)));
    QVERIFY2(!savedB.contains(QLatin1String("FAILED")) && !savedB.startsWith(QLatin1String("child")),
             qPrintable(savedB.left(300)));

    QVERIFY(db.connection().open());
    const int countA = savedA.split(QLatin1Char(',')).size();
    const int countB = savedB.split(QLatin1Char(',')).size();
    QVERIFY2(countA > 10 && countB > 10,
             qPrintable(QStringLiteral("%1 and %2 saves").arg(countA).arg(countB)));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from CpFx where BBCode='A01'")).toInt(), countA);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from CpFx where BBCode='A02'")).toInt(), countB);
    qInfo("saves acknowledged in %d s: %d and %d", seconds, countA, countB);
}

void TestTransactions::openingWaitsForAProgramSavingBackToBack()
{
    // Another program saves without a pause between saves while this one
    // starts again and again: every start gets its turn within the time-out.
    TestDb db;
    QVERIFY(db.ok());
    const QString path = db.dbPath();
    const QString conninfo = db.conninfo();
    db.connection().close();
    const int seconds = 4;
    const Child writer = startChild([path, conninfo, seconds]() -> QString {
        Connection c(QStringLiteral("writer"));
        pointAt(c, path, conninfo);
        if (!c.open())
            return QStringLiteral("open: ") + c.lastError();
        QElapsedTimer t;
        t.start();
        QSqlQuery q(c.database());
        for (int day = 0; t.elapsed() < seconds * 1000; ++day) {
            // One visit a transaction, each one's commit on the disk before the next.
            if (!q.exec(conninfo.isEmpty() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")) ||
                !q.exec(QStringLiteral("insert into CpFx(BBCode,Bday,Length,Weight) values('A01',%1,60,6)")
                            .arg(day)) ||
                !q.exec(QStringLiteral("COMMIT")))
                return QStringLiteral("save failed on day %1: %2").arg(day).arg(q.lastError().text());
        }
        return QString();
    });
    QThread::msleep(200);
    QStringList failed;
    int opens = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < (seconds - 1) * 1000) {
        Connection c(QStringLiteral("start-%1").arg(opens));
        pointAt(c, path, conninfo);
        ++opens;
        if (!c.open())
            failed << c.lastError();
    }
    const QString writerOutcome = waitForChild(writer);
    QVERIFY2(writerOutcome.isEmpty(), qPrintable(writerOutcome));
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("%1 of %2 starts failed: %3")
                                              .arg(failed.size())
                                              .arg(opens)
                                              .arg(failed.join('|'))));
    QVERIFY(db.scalar(QStringLiteral("select count(*) from CpFx")).toInt() > 10);
    qInfo("%d starts", opens);
}

QTEST_GUILESS_MAIN(TestTransactions)
#include "tst_transactions.moc"
