// The editable result set behind the register pages.
#include "db/dataset.h"
#include "support/testdb.h"

#include <QtTest>

// Drives a DataSet over the BBInfor table and checks it from two sides: what the object reports
// (state, current row, values) and what a direct query finds in the database afterwards. Qt Test
// calls the private slots one by one, and each builds its own TestDb and DataSet, so no slot
// depends on rows left by another. The usual path is to insert starting rows with plain SQL, open
// the set, change values through it, then post, cancel or move, and compare both sides. The hooks
// are plain callables assigned on the object, and they must be set before the call that is meant
// to run them.
class TestDataSet : public QObject
{
    Q_OBJECT
private slots:
    void appendPostWritesRowWithKey();
    void editPostUpdatesOnlyThatRow();
    void cancelRestoresAndDropsNewRow();
    void beforePostCanAbandon();
    void movingPostsChangedRowAndDropsUnchanged();
    void removeDeletesByKey();
    void sortKeepsCurrentRow();
    void refreshStaysOnKey();
    void hooksRun();
    void insertDefaultsAreNotChanges();
    void hookStatementsUndoneWhenWriteFails();
    void oldAndStoredValues();

private:
    static QStringList codes(DataSet &ds);
};

// Collects the codes in shown order through valueAt, which takes a row number, so the current row
// stays where it was. The tests rely on that when they check the current row right after calling
// this.
QStringList TestDataSet::codes(DataSet &ds)
{
    QStringList c;
    const int col = ds.fieldIndex(QStringLiteral("BBCode"));
    for (int i = 0; i < ds.recordCount(); ++i)
        c << ds.valueAt(i, col).toString();
    return c;
}

void TestDataSet::appendPostWritesRowWithKey()
{
    TestDb db;
    QVERIFY(db.ok());
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    QVERIFY(ds.open());
    // The table has to start empty here, since the test expects the appended row to be the only
    // one.
    QVERIFY(ds.isEmpty());
    QVERIFY(ds.append());
    QCOMPARE(ds.state(), DataSet::Insert);
    ds.setValue(QStringLiteral("BBCode"), QStringLiteral("A01"));
    ds.setValue(QStringLiteral("BBBirDay"), QDate(2024, 1, 2));
    QVERIFY2(ds.post(), qPrintable(ds.lastError()));
    QCOMPARE(ds.state(), DataSet::Browse);
    // ID was never set by the test, so post itself has to bring the key made by the database back
    // into the row. Without it a later edit or remove of this row would have no key to work by.
    QVERIFY(ds.value(QStringLiteral("ID")).toInt() > 0);
    // A QDate carries no time, yet the column holds date and time as text: 2024-01-02 is stored
    // with midnight added.
    QCOMPARE(db.scalar(QStringLiteral("select BBBirDay from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("2024-01-02 00:00:00"));
}

void TestDataSet::editPostUpdatesOnlyThatRow()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(
        db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ('A01','甲'),('A02','乙')")));
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    QVERIFY(ds.open());
    // Working on the second row matters: an update that hit the first row, or all rows, would show
    // in the check of A01 below.
    QVERIFY(ds.last());
    // There is no call to edit() before this. Setting a value on a browsed row starts the editing
    // by itself.
    ds.setValue(QStringLiteral("BBBigName"), QStringLiteral("丙"));
    QCOMPARE(ds.state(), DataSet::Edit);
    QVERIFY(ds.post());
    QCOMPARE(db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("丙"));
    QCOMPARE(db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("甲"));
}

void TestDataSet::cancelRestoresAndDropsNewRow()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ('A01','甲')")));
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    QVERIFY(ds.open());
    QVERIFY(ds.edit());
    ds.setValue(QStringLiteral("BBBigName"), QStringLiteral("改"));
    // In Edit, cancel puts the values read from the table back. In Insert, further down, it takes
    // the new row out and makes A01 current again.
    ds.cancel();
    QCOMPARE(ds.asString(QStringLiteral("BBBigName")), QStringLiteral("甲"));
    QVERIFY(ds.append());
    ds.setValue(QStringLiteral("BBCode"), QStringLiteral("A02"));
    ds.cancel();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.asString(QStringLiteral("BBCode")), QStringLiteral("A01"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 1);
}

void TestDataSet::beforePostCanAbandon()
{
    TestDb db;
    QVERIFY(db.ok());
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    QVERIFY(ds.open());
    // Returning false makes post give up before anything is written. The row stays in Insert with
    // its typed values, so adding the missing code is enough for the second post.
    ds.beforePost = [](DataSet &d) { return !d.asString(QStringLiteral("BBCode")).isEmpty(); };
    QVERIFY(ds.append());
    ds.setValue(QStringLiteral("BBBigName"), QStringLiteral("无码"));
    QVERIFY(!ds.post());
    QCOMPARE(ds.state(), DataSet::Insert);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 0);
    ds.setValue(QStringLiteral("BBCode"), QStringLiteral("A01"));
    QVERIFY(ds.post());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 1);
}

void TestDataSet::movingPostsChangedRowAndDropsUnchanged()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01'),('A02')")));
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    QVERIFY(ds.open());
    // Opening leaves the first row current, so this edits A01, and next() has to post it before it
    // moves on.
    ds.setValue(QStringLiteral("BBBigName"), QStringLiteral("甲"));
    QVERIFY(ds.next());
    QCOMPARE(db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("甲"));
    QVERIFY(ds.append()); // nothing typed: dropped when moving away
    QVERIFY(ds.first());
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 2);
    // A failing post (duplicate code) keeps the row in editing and does not move.
    QVERIFY(ds.edit());
    // The code differs from A02 only in letter case and is still refused as a duplicate.
    ds.setValue(QStringLiteral("BBCode"), QStringLiteral("a02"));
    QVERIFY(!ds.next());
    // Row numbers count from 0, so this is still A01, the row whose post failed.
    QCOMPARE(ds.recNo(), 0);
    QCOMPARE(ds.state(), DataSet::Edit);
    QVERIFY(!ds.lastError().isEmpty());
}

void TestDataSet::removeDeletesByKey()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01'),('A02'),('A03')")));
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    QVERIFY(ds.open());
    QVERIFY(ds.moveTo(1));
    QVERIFY(ds.remove());
    QCOMPARE(codes(ds), (QStringList{"A01", "A03"}));
    // A03 followed the deleted row, so it moves up to row 1 and becomes current.
    QCOMPARE(ds.asString(QStringLiteral("BBCode")), QStringLiteral("A03"));
    // A03 is now the last row. Deleting it leaves no follower, so A01 must become current for the
    // next remove to have a row to work on.
    QVERIFY(ds.remove());
    QVERIFY(ds.remove());
    QVERIFY(ds.isEmpty());
    QVERIFY(!ds.remove());
    QVERIFY(!ds.lastError().isEmpty()); // says there is no row
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 0);
}

void TestDataSet::sortKeepsCurrentRow()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(
        db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBirDay) values ('A02','2023-05-01 00:00:00'),"
                               "('A01',null),('A03','2022-01-01 00:00:00')")));
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    QVERIFY(ds.open());
    // Row 2 is A03 in the order A02, A01, A03 in which the rows were inserted.
    QVERIFY(ds.moveTo(2));
    ds.sort(QStringLiteral("BBCode"), true);
    QCOMPARE(codes(ds), (QStringList{"A01", "A02", "A03"}));
    QCOMPARE(ds.asString(QStringLiteral("BBCode")), QStringLiteral("A03"));
    // Descending by date gives 2023-05-01, then 2022-01-01, and the row without a date comes last.
    ds.sort(QStringLiteral("BBBirDay"), false);
    QCOMPARE(codes(ds), (QStringList{"A02", "A03", "A01"}));
}

void TestDataSet::refreshStaysOnKey()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01'),('A02')")));
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    QVERIFY(ds.open());
    QVERIFY(ds.last());
    // This row is added behind the data set's back. After the refresh A02 is still current
    // although it is no longer the last row.
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A03')")));
    QVERIFY(ds.refresh());
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(ds.asString(QStringLiteral("BBCode")), QStringLiteral("A02"));
}

void TestDataSet::hooksRun()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01'),('A02')")));
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    int scrolls = 0;
    // The hook is set before open(), because landing on the first row already counts as one
    // scroll.
    ds.afterScroll = [&scrolls](DataSet &) { ++scrolls; };
    ds.afterInsert = [](DataSet &d) { d.setValue(QStringLiteral("Gender"), QStringLiteral("男")); };
    QVERIFY(ds.open());
    QCOMPARE(scrolls, 1);
    QVERIFY(ds.next());
    QCOMPARE(scrolls, 2);
    // At the end next() still returns true, so its result does not tell whether the row changed.
    // Only the hook's count does.
    QVERIFY(ds.next()); // already on the last row
    QCOMPARE(scrolls, 2);
    QVERIFY(ds.append());
    QCOMPARE(ds.asString(QStringLiteral("Gender")), QStringLiteral("男"));
}

void TestDataSet::insertDefaultsAreNotChanges()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01')")));
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    ds.afterInsert = [](DataSet &d) {
        d.setValue(QStringLiteral("BBCode"), QStringLiteral("A02"));
        d.setValue(QStringLiteral("Gender"), QStringLiteral("男"));
    };
    QVERIFY(ds.open());
    QVERIFY(ds.append());
    // Values set inside afterInsert leave the new row unmodified, and this flag is what decides
    // between dropping and posting when the row is left.
    QVERIFY(!ds.modified());
    QVERIFY(ds.first()); // only defaults: dropped
    QCOMPARE(ds.recordCount(), 1);
    // The hook gives the code A02 again. That works because the first new row was dropped without
    // being written.
    QVERIFY(ds.append());
    QVERIFY(ds.post()); // saved on purpose: the defaults are written
    QCOMPARE(db.scalar(QStringLiteral("select Gender from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("男"));
}

void TestDataSet::hookStatementsUndoneWhenWriteFails()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,FirPage) values ('A01','是')")));
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    int posted = 0;
    // The update touches every row in the table, and it must stand or fall with the insert that
    // follows it. For the taken code both are undone and FirPage reads 是 again; for A02 both
    // remain.
    ds.beforePost = [&db](DataSet &) { return db.exec(QStringLiteral("update BBInfor set FirPage='否'")); };
    ds.afterPost = [&posted](DataSet &) { ++posted; };
    QVERIFY(ds.open());
    QVERIFY(ds.append());
    ds.setValue(QStringLiteral("BBCode"), QStringLiteral("A01")); // taken
    QVERIFY(!ds.post());
    QCOMPARE(db.scalar(QStringLiteral("select FirPage from BBInfor")).toString(), QStringLiteral("是"));
    QCOMPARE(posted, 0);
    ds.setValue(QStringLiteral("BBCode"), QStringLiteral("A02"));
    QVERIFY(ds.post());
    QCOMPARE(db.scalar(QStringLiteral("select FirPage from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("否"));
    QCOMPARE(posted, 1);
}

void TestDataSet::oldAndStoredValues()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,FirPage) values ('A01','否'),('A02','是')")));
    DataSet ds(db.connection(), QStringLiteral("BBInfor"));
    QVERIFY(ds.open());
    ds.setValue(QStringLiteral("FirPage"), QStringLiteral("是"));
    QCOMPARE(ds.oldValue(QStringLiteral("FirPage")).toString(), QStringLiteral("否"));
    // This changes what the set holds as stored for row 1 and sends nothing to the database, as
    // the last check shows.
    ds.setStoredValue(1, QStringLiteral("FirPage"), QStringLiteral("否"));
    QCOMPARE(ds.state(), DataSet::Edit); // the row in editing stays so
    // On the row being edited only the old value becomes "?", while the typed value stays in front
    // of it.
    ds.setStoredValue(0, QStringLiteral("FirPage"), QStringLiteral("?"));
    QCOMPARE(ds.asString(QStringLiteral("FirPage")), QStringLiteral("是")); // typed value kept
    QCOMPARE(ds.oldValue(QStringLiteral("FirPage")).toString(), QStringLiteral("?"));
    QCOMPARE(ds.valueAt(1, ds.fieldIndex(QStringLiteral("FirPage"))).toString(), QStringLiteral("否"));
    ds.cancel();
    QVERIFY(ds.append());
    // A new row has nothing stored yet, so its old values are null.
    QVERIFY(ds.oldValue(QStringLiteral("FirPage")).isNull());
    QCOMPARE(db.scalar(QStringLiteral("select FirPage from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("是")); // nothing written
}

// The main function creates no GUI application, so the test runs without a display. The moc file
// is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
