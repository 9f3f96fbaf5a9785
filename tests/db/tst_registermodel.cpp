// The table model behind the register pages: editing one row at a time,
// the hooks, the navigator, sorting, re-reading, and rows another
// workstation changed or deleted meanwhile.
#include "db/connection.h"
#include "db/registermodel.h"
#include "support/testdb.h"

#include <QtTest>

// Checks a RegisterModel both as a Qt item model and as an editor of one row at a time, comparing
// what it shows with what direct queries find in the table. Nearly all slots start from a Babies
// fixture, insert rows with SQL, call select(), and then edit, move, sort or delete through the
// model. Leaving a changed row submits it, and a submit can pass through hooks that may stop it,
// alter a refused code or decide a conflict. Later slots add a second connection to play another
// workstation, and a table large enough to be read in pages. No state is shared between slots.
class TestRegisterModel : public QObject
{
    Q_OBJECT
private slots:
    void insertSubmitWritesRowWithKey();
    void editSubmitUpdatesOnlyThatRow();
    void revertRestoresAndDropsNewRow();
    void beforePostCanAbandon();
    void movingSubmitsChangedRowAndDropsUnchanged();
    void removeDeletesByKey();
    void sortKeepsCurrentRow();
    void reselectStaysOnKey();
    void readOrderIgnoresLetterCase();
    void hooksRun();
    void insertDefaultsAreNotChanges();
    void hookStatementsUndoneWhenWriteFails();
    void originalAndStoredValues();
    void viewsHearOfEveryChange();
    void refusedInsertTriedAgainWhenTheHookChangesIt();
    void rowChangedElsewhere_data();
    void rowChangedElsewhere();
    void rowDeletedElsewhere();
    void manyRowsReadAsShown_data();
    void manyRowsReadAsShown();

private:
    static QStringList codes(const RegisterModel &m);
};

namespace {
// The database is declared before the model because members are built in that order and destroyed
// in reverse: the model's initializer needs the connection, and the connection must outlive the
// model. The constructor sets the read order by code, so tests can name rows by number whatever
// order they were inserted in.
struct Babies
{
    Babies() { m.setReadOrder(QStringLiteral("BBCode")); }
    TestDb db;
    RegisterModel m{db.connection(), QStringLiteral("BBInfor")};
};
} // namespace

// Reads each row by number, which leaves the current row and any editing as they were, so it can
// be called in the middle of a test.
QStringList TestRegisterModel::codes(const RegisterModel &m)
{
    QStringList c;
    for (int i = 0; i < m.rowCount(); ++i)
        c << m.value(i, QStringLiteral("BBCode")).toString();
    return c;
}

void TestRegisterModel::insertSubmitWritesRowWithKey()
{
    Babies b;
    QVERIFY(b.db.ok());
    // A05 is inserted first so that the new A01 gets the higher key but the earlier place. Key
    // order and shown order then differ.
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A05')")));
    QVERIFY(b.m.select());
    QVERIFY(!b.m.insertRow(0)); // new rows come at the end
    QVERIFY(b.m.insertRow(b.m.rowCount()));
    QCOMPARE(b.m.state(), RegisterModel::Insert);
    // One row existed, so the new one is appended as row 1 and becomes current at once.
    QCOMPARE(b.m.currentRow(), 1);
    b.m.setValue(QStringLiteral("BBCode"), QStringLiteral("A01"));
    b.m.setValue(QStringLiteral("BBBirDay"), QDate(2024, 1, 2));
    QVERIFY2(b.m.submit(), qPrintable(b.m.lastError()));
    QCOMPARE(b.m.state(), RegisterModel::Browse);
    QCOMPARE(b.m.currentRow(), 0); // saved, it takes its place in the order
    QCOMPARE(codes(b.m), (QStringList{"A01", "A05"}));
    const QVariant id = b.m.value(QStringLiteral("ID"));
    // The key in the model is compared with the one in the table without selecting again, so
    // submit must have fetched it.
    QCOMPARE(id.toInt(), b.db.scalar(QStringLiteral("select ID from BBInfor where BBCode='A01'")).toInt());
    QVERIFY(id.toInt() > b.db.scalar(QStringLiteral("select ID from BBInfor where BBCode='A05'")).toInt());
    QCOMPARE(b.db.scalar(QStringLiteral("select BBBirDay from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("2024-01-02 00:00:00"));
    // Written with its key, the new row is edited by it afterwards.
    b.m.setValue(QStringLiteral("BBBigName"), QStringLiteral("甲"));
    QVERIFY2(b.m.submit(), qPrintable(b.m.lastError()));
    QCOMPARE(b.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("甲"));
}

void TestRegisterModel::editSubmitUpdatesOnlyThatRow()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(
        b.db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ('A01','甲'),('A02','乙')")));
    QVERIFY(b.m.select());
    QVERIFY(b.m.last());
    // Row 1 is current after last(), so setData on row 0 is refused and returns false. The same
    // call on row 1 is accepted and starts the editing.
    QVERIFY(!b.m.setData(b.m.index(0, b.m.fieldIndex(QStringLiteral("BBBigName"))), QStringLiteral("x")));
    QVERIFY(b.m.setData(b.m.index(1, b.m.fieldIndex(QStringLiteral("BBBigName"))), QStringLiteral("丙")));
    QCOMPARE(b.m.state(), RegisterModel::Edit);
    QVERIFY(b.m.submit());
    QCOMPARE(b.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("丙"));
    // An update that was not limited by the key would have changed this name too.
    QCOMPARE(b.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("甲"));
}

void TestRegisterModel::revertRestoresAndDropsNewRow()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ('A01','甲')")));
    QVERIFY(b.m.select());
    QVERIFY(b.m.edit());
    b.m.setValue(QStringLiteral("BBBigName"), QStringLiteral("改"));
    // Reverting an edited row puts the read values back. Reverting a new row, below, removes it
    // and returns to A01, and neither writes to the table.
    b.m.revert();
    QCOMPARE(b.m.text(QStringLiteral("BBBigName")), QStringLiteral("甲"));
    QVERIFY(b.m.insertRow(b.m.rowCount()));
    b.m.setValue(QStringLiteral("BBCode"), QStringLiteral("A02"));
    b.m.revert();
    QCOMPARE(b.m.rowCount(), 1);
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), QStringLiteral("A01"));
    QCOMPARE(b.db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 1);
}

void TestRegisterModel::beforePostCanAbandon()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(b.m.select());
    // The hook gets the model itself, so it can look at the typed values before they are written.
    // False ends submit with the row still in Insert and nothing stored.
    b.m.beforePost = [](RegisterModel &m) { return !m.text(QStringLiteral("BBCode")).isEmpty(); };
    QVERIFY(b.m.insertRow(b.m.rowCount()));
    b.m.setValue(QStringLiteral("BBBigName"), QStringLiteral("无码"));
    QVERIFY(!b.m.submit());
    QCOMPARE(b.m.state(), RegisterModel::Insert);
    QCOMPARE(b.db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 0);
    // Only the code is added. The name typed before the abandoned submit is still in the row.
    b.m.setValue(QStringLiteral("BBCode"), QStringLiteral("A01"));
    QVERIFY(b.m.submit());
    QCOMPARE(b.db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 1);
}

void TestRegisterModel::movingSubmitsChangedRowAndDropsUnchanged()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01'),('A02')")));
    QVERIFY(b.m.select());
    // select() leaves row 0 current, so this edits A01, and next() submits it before moving.
    b.m.setValue(QStringLiteral("BBBigName"), QStringLiteral("甲"));
    QVERIFY(b.m.next());
    QCOMPARE(b.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("甲"));
    QVERIFY(b.m.insertRow(b.m.rowCount())); // nothing typed: dropped when moving away
    QVERIFY(b.m.first());
    QCOMPARE(b.m.rowCount(), 2);
    QCOMPARE(b.db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 2);
    // A failing write (a code taken, in other letter case) keeps the row in
    // editing and does not move.
    QVERIFY(b.m.edit());
    b.m.setValue(QStringLiteral("BBCode"), QStringLiteral("a02"));
    QVERIFY(!b.m.next());
    // The move is given up together with the write, so the typed code stays on screen in the row
    // it belongs to.
    QCOMPARE(b.m.currentRow(), 0);
    QCOMPARE(b.m.state(), RegisterModel::Edit);
    QVERIFY(!b.m.lastError().isEmpty());
}

void TestRegisterModel::removeDeletesByKey()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01'),('A02'),('A03')")));
    QVERIFY(b.m.select());
    QVERIFY(b.m.setCurrentRow(1));
    // The deleted row was the current one, so the row after it, A03, takes its number and becomes
    // current.
    QVERIFY(b.m.removeRows(1, 1));
    QCOMPARE(codes(b.m), (QStringList{"A01", "A03"}));
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), QStringLiteral("A03"));
    // A03 goes from row 1 to row 0. The current row number has to be lowered with it, or it would
    // point past the end.
    QVERIFY(b.m.removeRows(0, 1)); // a row before the current one
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), QStringLiteral("A03"));
    QVERIFY(b.m.removeRows(b.m.currentRow(), 1));
    QVERIFY(b.m.isEmpty());
    // With no rows left the current row is -1. Passing that on to removeRows is refused with a
    // message.
    QCOMPARE(b.m.currentRow(), -1);
    QVERIFY(!b.m.removeRows(b.m.currentRow(), 1));
    QVERIFY(!b.m.lastError().isEmpty()); // says there is no row
    QCOMPARE(b.db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 0);
}

void TestRegisterModel::sortKeepsCurrentRow()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(
        b.db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBirDay) values ('A02','2023-05-01 00:00:00'),"
                                 "('A01',null),('A03','2022-01-01 00:00:00')")));
    QVERIFY(b.m.select());
    QVERIFY(b.m.setCurrentRow(2));
    // The second argument is true for ascending, so this is a descending sort. A03 goes from row 2
    // to row 0 and must stay current.
    QVERIFY(b.m.sortBy(QStringLiteral("BBCode"), false));
    QCOMPARE(codes(b.m), (QStringList{"A03", "A02", "A01"}));
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), QStringLiteral("A03"));
    // sort() is the entry point that Qt views call. It takes a column number and returns nothing,
    // so only the order of rows can be checked. The row without a date comes last when descending.
    b.m.sort(b.m.fieldIndex(QStringLiteral("BBBirDay")), Qt::DescendingOrder);
    QCOMPARE(codes(b.m), (QStringList{"A02", "A03", "A01"}));
    // An unknown column name is reported by the result.
    QVERIFY(!b.m.sortBy(QStringLiteral("NoSuchColumn"), true));
}

void TestRegisterModel::reselectStaysOnKey()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A02'),('A03')")));
    QVERIFY(b.m.select());
    QVERIFY(b.m.first());
    // The new row sorts ahead of the current one, so A02 moves from row 0 to row 1. Staying on the
    // row number instead of the key would end on A01.
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01')")));
    QVERIFY(b.m.reselect());
    QCOMPARE(codes(b.m), (QStringList{"A01", "A02", "A03"}));
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), QStringLiteral("A02"));
}

void TestRegisterModel::readOrderIgnoresLetterCase()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(
        db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('b1'),('A10'),('a2'),(' Z'),('A9')")));
    RegisterModel m(db.connection(), QStringLiteral("BBInfor"));
    // The field name itself is also matched without regard to letter case: the column is written
    // BBCode elsewhere.
    m.setReadOrder(QStringLiteral("bbcode"));
    QVERIFY(m.select());
    // Codes are compared as text, character by character. The leading space puts " Z" first, and
    // A10 comes before a2 because 1 is less than 2.
    QCOMPARE(codes(m), (QStringList{" Z", "A10", "a2", "A9", "b1"}));
    QCOMPARE(m.currentRow(), 0);
    // Row 3 is A9. The added a3 sorts just before it, so after the second read A9 is found at row
    // 4.
    QVERIFY(m.setCurrentRow(3));
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('a3')")));
    QVERIFY(m.reselect());
    QCOMPARE(codes(m), (QStringList{" Z", "A10", "a2", "a3", "A9", "b1"}));
    QCOMPARE(m.text(QStringLiteral("BBCode")), QStringLiteral("A9"));
}

void TestRegisterModel::hooksRun()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01'),('A02')")));
    int scrolls = 0;
    // Set before select(), since landing on the first row already runs it once.
    b.m.afterScroll = [&scrolls](RegisterModel &) { ++scrolls; };
    b.m.afterInsert = [](RegisterModel &m) { m.setValue(QStringLiteral("Gender"), QStringLiteral("男")); };
    QVERIFY(b.m.select());
    QCOMPARE(scrolls, 1);
    QVERIFY(b.m.next());
    QCOMPARE(scrolls, 2);
    // The call succeeds without moving, so the hook must stay silent.
    QVERIFY(b.m.next()); // already on the last row
    QCOMPARE(scrolls, 2);
    QVERIFY(b.m.insertRow(b.m.rowCount()));
    QCOMPARE(b.m.text(QStringLiteral("Gender")), QStringLiteral("男"));
}

void TestRegisterModel::insertDefaultsAreNotChanges()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01')")));
    b.m.afterInsert = [](RegisterModel &m) {
        m.setValue(QStringLiteral("BBCode"), QStringLiteral("A02"));
        m.setValue(QStringLiteral("Gender"), QStringLiteral("男"));
    };
    QVERIFY(b.m.select());
    QVERIFY(b.m.insertRow(b.m.rowCount()));
    // What afterInsert fills in does not count as typed. That is why first() below drops the row,
    // while an explicit submit() writes it.
    QVERIFY(!b.m.isModified());
    QVERIFY(b.m.first()); // only defaults: dropped
    QCOMPARE(b.m.rowCount(), 1);
    // The hook sets the code A02 a second time, which is free because the dropped row never
    // reached the table.
    QVERIFY(b.m.insertRow(b.m.rowCount()));
    QVERIFY(b.m.submit()); // saved on purpose: the defaults are written
    QCOMPARE(b.db.scalar(QStringLiteral("select Gender from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("男"));
}

void TestRegisterModel::hookStatementsUndoneWhenWriteFails()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode,FirPage) values ('A01','是')")));
    int posted = 0;
    // The hook's update and the model's own write have to form one unit. With the taken code A01
    // the insert fails and the update must be undone as well, so FirPage reads 是. With A02 both
    // are kept.
    b.m.beforePost = [&b](RegisterModel &) {
        return b.db.exec(QStringLiteral("update BBInfor set FirPage='否'"));
    };
    b.m.afterPost = [&posted](RegisterModel &) { ++posted; };
    QVERIFY(b.m.select());
    QVERIFY(b.m.insertRow(b.m.rowCount()));
    b.m.setValue(QStringLiteral("BBCode"), QStringLiteral("A01")); // taken
    QVERIFY(!b.m.submit());
    QCOMPARE(b.db.scalar(QStringLiteral("select FirPage from BBInfor")).toString(), QStringLiteral("是"));
    // afterPost runs after a successful write only, so the refused insert leaves the count at 0.
    QCOMPARE(posted, 0);
    b.m.setValue(QStringLiteral("BBCode"), QStringLiteral("A02"));
    QVERIFY(b.m.submit());
    QCOMPARE(b.db.scalar(QStringLiteral("select FirPage from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("否"));
    QCOMPARE(posted, 1);
}

void TestRegisterModel::originalAndStoredValues()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(
        b.db.exec(QStringLiteral("insert into BBInfor(BBCode,FirPage) values ('A01','否'),('A02','是')")));
    QVERIFY(b.m.select());
    b.m.setValue(QStringLiteral("FirPage"), QStringLiteral("是"));
    QCOMPARE(b.m.originalValue(QStringLiteral("FirPage")).toString(), QStringLiteral("否"));
    // Replaces the value held for row 1 without a write and without moving there. The final query
    // shows the table still has 是 for A02.
    b.m.setStoredValue(1, QStringLiteral("FirPage"), QStringLiteral("否"));
    QCOMPARE(b.m.state(), RegisterModel::Edit); // the row in editing stays so
    // For the row in editing the stored value and the typed one are kept apart: originalValue
    // becomes "?", and text() goes on giving 是.
    b.m.setStoredValue(0, QStringLiteral("FirPage"), QStringLiteral("?"));
    QCOMPARE(b.m.text(QStringLiteral("FirPage")), QStringLiteral("是")); // typed value kept
    QCOMPARE(b.m.originalValue(QStringLiteral("FirPage")).toString(), QStringLiteral("?"));
    QCOMPARE(b.m.value(1, QStringLiteral("FirPage")).toString(), QStringLiteral("否"));
    b.m.revert();
    QVERIFY(b.m.insertRow(b.m.rowCount()));
    // A row that was never saved has no stored values, so the result is null.
    QVERIFY(b.m.originalValue(QStringLiteral("FirPage")).isNull());
    QCOMPARE(b.db.scalar(QStringLiteral("select FirPage from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("是")); // nothing written
}

void TestRegisterModel::viewsHearOfEveryChange()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(
        b.db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ('A01','甲'),('A02','乙')")));
    // The spies are connected before select(), so the reset it sends is counted as the first.
    QSignalSpy reset(&b.m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&b.m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&b.m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&b.m, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&b.m, &RegisterModel::currentRowChanged);
    QVERIFY(b.m.select());
    QCOMPARE(reset.count(), 1);
    QCOMPARE(b.m.columnCount(), 8);
    // The lookup ignores letter case, and the header is compared in lower case because it may
    // carry the column's own spelling.
    const int name = b.m.fieldIndex(QStringLiteral("bbbigname"));
    QCOMPARE(b.m.headerData(name, Qt::Horizontal).toString().toLower(), QStringLiteral("bbbigname"));
    QCOMPARE(b.m.data(b.m.index(1, name)).toString(), QStringLiteral("乙"));
    QVERIFY(b.m.flags(b.m.index(0, name)) & Qt::ItemIsEditable);
    // The flags agree with setData, which refuses every row but the current one, so a view does
    // not open an editor that could not store its value.
    QVERIFY(!(b.m.flags(b.m.index(1, name)) & Qt::ItemIsEditable)); // only the current row

    b.m.setValue(QStringLiteral("BBBigName"), QStringLiteral("丙"));
    // One value set gives one signal, for row 0, although the same call also starts the editing.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
    QVERIFY(b.m.insertRow(b.m.rowCount())); // submits the row before
    QCOMPARE(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last, so index 1 is the first new row.
    // Two rows existed, which makes it row 2.
    QCOMPARE(inserted.last().at(1).toInt(), 2);
    QCOMPARE(current.last().at(0).toInt(), 2);
    b.m.revert();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.last().at(1).toInt(), 2);
    QCOMPARE(b.m.currentRow(), 0); // back where it was
    QVERIFY(b.m.sortBy(QStringLiteral("BBBigName"), false));
    // Submitting, inserting and reverting since select() were told to views without a reset, so
    // the sort accounts for the second one. After a reset a view loses its own selection, and the
    // model's current row is what remains.
    QCOMPARE(reset.count(), 2);
    QCOMPARE(codes(b.m), (QStringList{"A02", "A01"}));
    // A01 now has the name 丙, which comes after 乙 in descending order, so it is found at row 1 and
    // is still current.
    QCOMPARE(b.m.currentRow(), 1);
}

void TestRegisterModel::refusedInsertTriedAgainWhenTheHookChangesIt()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01'),('A02')")));
    QVERIFY(b.m.select());
    QStringList tried;
    // Runs when the insert is refused, and returning true asks for another try with the values now
    // in the row. The trace is A01 refused, changed to A02, refused again, changed to A03,
    // accepted, so two refusals are recorded.
    b.m.onInsertRefused = [&tried](RegisterModel &m) {
        tried << m.text(QStringLiteral("BBCode"));
        if (tried.size() == 1) // the next one is taken as well
            m.setValue(QStringLiteral("BBCode"), QStringLiteral("A02"));
        else if (tried.size() == 2)
            m.setValue(QStringLiteral("BBCode"), QStringLiteral("A03"));
        return tried.size() <= 2;
    };
    QVERIFY(b.m.insertRow(b.m.rowCount()));
    b.m.setValue(QStringLiteral("BBCode"), QStringLiteral("A01"));
    QVERIFY2(b.m.submit(), qPrintable(b.m.lastError()));
    QCOMPARE(tried, (QStringList{"A01", "A02"}));
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), QStringLiteral("A03"));
    // The key must belong to the row that was finally accepted, not to one of the refused tries.
    QCOMPARE(b.m.value(QStringLiteral("ID")).toInt(),
             b.db.scalar(QStringLiteral("select ID from BBInfor where BBCode='A03'")).toInt());

    // A hook that changes nothing leaves the engine's refusal.
    tried.clear();
    // Two entries are put in so that the next refusal makes the size 3. The hook then changes
    // nothing and returns false, and submit fails with the row still in Insert.
    tried << QString() << QString();
    QVERIFY(b.m.insertRow(b.m.rowCount()));
    b.m.setValue(QStringLiteral("BBCode"), QStringLiteral("A01"));
    QVERIFY(!b.m.submit());
    QVERIFY(!b.m.lastError().isEmpty());
    QCOMPARE(b.m.state(), RegisterModel::Insert);
    QCOMPARE(b.db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 3);
}

// Each row gives the hook's answer and the expected name and pet name, joined by a slash, in the
// table and in the model. With Overwrite the table ends as 丙/小乙: only the typed column is written,
// so the pet name saved elsewhere survives. The model goes on holding 丙 with the empty pet name it
// read. Read again replaces the typed name with what is stored.
void TestRegisterModel::rowChangedElsewhere_data()
{
    // The choice travels through the data table as an int and is cast back to the enum inside the
    // hook.
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("submitted");
    QTest::addColumn<QString>("stored"); // the name and pet name after
    QTest::addColumn<QString>("held");
    QTest::newRow("stop") << int(RegisterModel::ConflictChoice::Stop) << false << "乙/小乙"
                          << "丙/";
    QTest::newRow("overwrite") << int(RegisterModel::ConflictChoice::Overwrite) << true << "丙/小乙"
                               << "丙/";
    QTest::newRow("read again") << int(RegisterModel::ConflictChoice::Reread) << false << "乙/小乙"
                                << "乙/小乙";
}

void TestRegisterModel::rowChangedElsewhere()
{
    // A second connection to the same database stands for another workstation.
    QFETCH(int, choice);
    QFETCH(bool, submitted);
    QFETCH(QString, stored);
    QFETCH(QString, held);
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(
        b.db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ('A01','甲'),('A02','丁')")));
    Connection other;
    // The second connection is aimed at the same database before it is opened.
    b.db.pointAt(other);
    QVERIFY2(other.open(), qPrintable(other.lastError()));
    RegisterModel there(other, QStringLiteral("BBInfor"));
    there.setReadOrder(QStringLiteral("BBCode"));
    QVERIFY(there.select());
    // Both models must read the row before either one saves. Otherwise this model would already
    // hold the other's values and there would be no conflict.
    QVERIFY(b.m.select());
    int asked = 0;
    b.m.onConflict = [&](RegisterModel &) {
        ++asked;
        return RegisterModel::ConflictChoice(choice);
    };

    // Saved there after this one read the row.
    there.setValue(QStringLiteral("BBBigName"), QStringLiteral("乙"));
    there.setValue(QStringLiteral("BBSmallName"), QStringLiteral("小乙"));
    QVERIFY2(there.submit(), qPrintable(there.lastError()));

    b.m.setValue(QStringLiteral("BBBigName"), QStringLiteral("丙"));
    QCOMPARE(b.m.submit(), submitted);
    QCOMPARE(asked, 1);
    // Stop and Reread make submit return false with an empty error text. A caller can tell the
    // outcome chosen in the hook from a real failure by that.
    QVERIFY(b.m.lastError().isEmpty());
    // A null value turns into an empty string, which is why a missing pet name shows as "丙/" in
    // the expected values.
    const auto both = [](const QVariant &a, const QVariant &c) { return a.toString() + '/' + c.toString(); };
    QCOMPARE(both(b.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A01'")),
                  b.db.scalar(QStringLiteral("select BBSmallName from BBInfor where BBCode='A01'"))),
             stored);
    QCOMPARE(both(b.m.value(QStringLiteral("BBBigName")), b.m.value(QStringLiteral("BBSmallName"))), held);
    // Only Stop leaves the row in editing, with the typed name kept. Overwrite has saved it and
    // Reread has given it up.
    QCOMPARE(b.m.isEditing(), choice == int(RegisterModel::ConflictChoice::Stop));
    QCOMPARE(b.db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("丁"));

    // Rows nobody else touched are written without a question.
    asked = 0;
    // After Stop the row is still being edited, and last() would submit it again and run into the
    // same conflict. In the other two cases nothing is being edited any more.
    b.m.revert();
    QVERIFY(b.m.last());
    b.m.setValue(QStringLiteral("BBBigName"), QStringLiteral("戊"));
    QVERIFY(b.m.submit());
    QCOMPARE(asked, 0);
}

void TestRegisterModel::rowDeletedElsewhere()
{
    Babies b;
    QVERIFY(b.db.ok());
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01'),('A02'),('A03')")));
    QVERIFY(b.m.select());
    int asked = 0;
    // The hook would answer Overwrite, but a deleted row is not a conflict to be decided, so the
    // count has to stay 0 to the end.
    b.m.onConflict = [&asked](RegisterModel &) {
        ++asked;
        return RegisterModel::ConflictChoice::Overwrite;
    };
    QVERIFY(b.db.exec(QStringLiteral("delete from BBInfor where BBCode='A01'")));
    // A change to a row that is gone is not written anywhere; the row leaves.
    b.m.setValue(QStringLiteral("BBBigName"), QStringLiteral("甲"));
    // The update finds no row with this key. Submit reports that, takes the row out, ends the
    // editing and makes the following row, A02, current.
    QVERIFY(!b.m.submit());
    QCOMPARE(b.m.lastError(), QStringLiteral("该记录已被其他工作站删除。"));
    QCOMPARE(codes(b.m), (QStringList{"A02", "A03"}));
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), QStringLiteral("A02"));
    QVERIFY(!b.m.isEditing());
    // Deleting a row that is gone only takes it out here.
    QVERIFY(b.db.exec(QStringLiteral("delete from BBInfor where BBCode='A02'")));
    // The delete statement has no row to hit, yet the result is true, since the row is gone from
    // the table as wanted.
    QVERIFY(b.m.removeRows(b.m.currentRow(), 1));
    QCOMPARE(codes(b.m), QStringList{"A03"});
    QCOMPARE(asked, 0);
    QCOMPARE(b.db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 1);
}

// Sorting by the read order and by another column are both run in each direction. Codes are
// unique, while names repeat, so the name cases also test how rows of equal value are placed.
void TestRegisterModel::manyRowsReadAsShown_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("ascending");
    QTest::newRow("read order") << "BBCode" << true;
    QTest::newRow("read order, descending") << "BBCode" << false;
    QTest::newRow("another column") << "BBBigName" << true;
    QTest::newRow("another column, descending") << "BBBigName" << false;
}

void TestRegisterModel::manyRowsReadAsShown()
{
    // More rows than several pages hold, codes added out of order; names
    // shared by several babies (and one without) so that ties and NULLs
    // take their places too.
    QFETCH(QString, field);
    QFETCH(bool, ascending);
    Babies b;
    QVERIFY(b.db.ok());
    constexpr int kRows = 1234;
    struct Baby
    {
        QString code, name;
        int id;
    };
    QVector<Baby> babies;
    QStringList values;
    for (int i = 0; i < kRows; ++i) {
        // 7919 and 1234 have no common divisor, so the remainders run through 0 to 1233 without
        // repeating and every code is unique. For i = 1, 2, 3 the codes are a00515, A01030 and
        // a00311, which mixes both the order and the letter case.
        const QString code =
            QStringLiteral("%1%2").arg(i % 2 ? "a" : "A").arg((i * 7919) % kRows, 5, 10, QChar('0'));
        // Every 97th row, beginning with i = 0, has no name, which makes 13 of them. The others
        // share the 13 names ending in 0 to 12.
        const QString name = i % 97 == 0 ? QString() : QStringLiteral("宝宝%1").arg(i % 13);
        values << QStringLiteral("('%1',%2)")
                      .arg(code, name.isEmpty() ? QStringLiteral("null") : "'" + name + "'");
        // The id is expected to be i + 1: the table is new, and the keys are numbered from 1 in
        // the order of the inserted values. The sort below needs it to place rows with equal
        // names.
        babies.append({code, name, i + 1});
    }
    QVERIFY(b.db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ") + values.join(',')));
    // The order expected: the column's (letter case ignored, empty first
    // when ascending), rows with the same value by their key.
    const bool byCode = field == QLatin1String("BBCode");
    std::sort(babies.begin(), babies.end(), [&](const Baby &x, const Baby &y) {
        const QString &vx = byCode ? x.code : x.name, &vy = byCode ? y.code : y.name;
        // Reached when just one of the two is null: that one goes first when ascending and last
        // when descending. Two nulls compare as equal further down and are ordered by key.
        if (vx.isNull() != vy.isNull())
            return ascending ? vx.isNull() : vy.isNull();
        const int c = vx.compare(vy, Qt::CaseInsensitive);
        if (c != 0)
            return ascending ? c < 0 : c > 0;
        // The key ascends in both directions, so the descending order is not simply the ascending
        // one reversed. Rows sharing a name stay in key order within their group.
        return x.id < y.id;
    });
    QStringList expected;
    // as_const keeps the loop from detaching the shared vector, which would copy it.
    for (const Baby &baby : std::as_const(babies))
        expected << baby.code;

    QVERIFY(b.m.select());
    // A row deep in the table is made current, so that sorting has to find its new number far from
    // the start.
    QVERIFY(b.m.setCurrentRow(1000));
    const QString current = b.m.text(QStringLiteral("BBCode"));
    QVERIFY(b.m.sortBy(field, ascending));
    QCOMPARE(b.m.rowCount(), kRows);
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), current); // still the current row
    // The number is checked against the independently sorted list, where the code occurs once.
    QCOMPARE(b.m.currentRow(), int(expected.indexOf(current)));
    // Read backwards, so that the pages come in an order of their own.
    QStringList shown;
    for (int row = kRows - 1; row >= 0; --row)
        shown.prepend(b.m.data(b.m.index(row, b.m.fieldIndex(QStringLiteral("BBCode")))).toString());
    QCOMPARE(shown, expected);
    // And forwards from nothing held, each page from the one before it.
    b.m.forgetHeldRows();
    shown.clear();
    for (int row = 0; row < kRows; ++row)
        shown << b.m.value(row, QStringLiteral("BBCode")).toString();
    QCOMPARE(shown, expected);
    QStringList each;
    // The callback gets whole rows as vectors, indexed by field number, in the same order as
    // shown. It returns true for each one, so all 1234 rows arrive.
    QVERIFY(b.m.readEach([&](const QVector<QVariant> &row) {
        each << row.at(b.m.fieldIndex(QStringLiteral("BBCode"))).toString();
        return true;
    }));
    QCOMPARE(each, expected);

    // A row far from the current one changed and saved: every row shows it.
    QVERIFY(b.m.setCurrentRow(777));
    const QString moved = b.m.text(QStringLiteral("BBCode"));
    // In two of the four cases this is the very column the model is sorted by. The saved row still
    // stays at 777, so the expected list remains valid for the steps below.
    b.m.setValue(QStringLiteral("BBBigName"), QStringLiteral("改"));
    QVERIFY2(b.m.submit(), qPrintable(b.m.lastError()));
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), moved);
    QCOMPARE(b.m.text(QStringLiteral("BBBigName")), QStringLiteral("改"));
    // Moving far away first means the new name has to be right when row 777 is read as an ordinary
    // row and no longer as the current one.
    QVERIFY(b.m.setCurrentRow(3));
    QCOMPARE(b.m.value(777, QStringLiteral("BBBigName")).toString(), QStringLiteral("改"));

    // Deleting a row in the middle: the rows after it move up.
    QVERIFY(b.m.setCurrentRow(500));
    QVERIFY(b.m.removeRows(500, 1));
    // The expected list is shortened in the same way, so the current row 500 must now show what
    // was row 501 before.
    expected.removeAt(500);
    QCOMPARE(b.m.rowCount(), kRows - 1);
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), expected.at(500));
    // Row 1100 lies well behind the deleted one, and must have moved up by one like its
    // neighbours.
    QCOMPARE(b.m.value(1100, QStringLiteral("BBCode")).toString(), expected.at(1100));

    // After reading again, the model is in the read order and on the same row.
    const QString stay = b.m.value(1200, QStringLiteral("BBCode")).toString();
    QVERIFY(b.m.setCurrentRow(1200));
    // Reading again drops the sort chosen above and goes back to the order by code. The row is
    // found by its key, and its number may change from 1200 to another.
    QVERIFY(b.m.reselect());
    QCOMPARE(b.m.text(QStringLiteral("BBCode")), stay);
    // The code made for i = 0 comes first by code in all four cases, also after a descending sort.
    QCOMPARE(b.m.value(0, QStringLiteral("BBCode")).toString().toUpper(), QStringLiteral("A00000"));
}

// No GUI application is needed, since models and signal spies work without a display. The moc file
// has to be included here because the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestRegisterModel)
#include "tst_registermodel.moc"
