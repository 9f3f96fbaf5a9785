// A baby's visits under its fields in the register: oldest first, the
// position as recorded or the usual one for the age, measures not taken
// left empty, another baby's visits never among them.
#include "records/visithistory.h"
#include "support/testdb.h"

#include <QtTest>

class TestVisitHistory : public QObject
{
    Q_OBJECT
private slots:
    void visitsOfOneBaby();
    void noBabyNoRows();
};

void TestVisitHistory::visitsOfOneBaby()
{
    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // The rows go in out of date order, and the positions recorded at 300 and 801 days are the
    // opposite of the usual ones, so a model that ignored either point would fail.
    QVERIFY(db.exec(
        QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI,HeadCirc,Position) values "
                       "('A01',800,'2025-03-11 00:00:00',86.5,12,16.038,null,null),"
                       "('A01',300,'2024-07-27 00:00:00',70.25,8.5,17.223,44.5,'立位'),"
                       "('A01',730,'2024-12-31 00:00:00',85,11.8,16.332,47,null),"
                       "('A01',801,'2025-03-12 00:00:00',86.4,12,16.075,null,'卧位'),"
                       "('A02',10,'2023-03-11 00:00:00',52,3.6,13.314,36,null)")));
    VisitHistoryModel m(db.connection());
    QString error;
    QVERIFY2(m.load(QStringLiteral("a01"), &error), qPrintable(error)); // codes compare without case
    QCOMPARE(m.columnCount(), int(VisitHistoryModel::ColumnCount));
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    // Without a recorded position, day 730 reads 卧位 and day 800 reads 立位. BMI is shown to two
    // decimals, 16.038 as 16.04 and 16.075 as 16.08, while 12 gets no trailing zeros; a null head
    // measure leaves the last cell empty.
    QCOMPARE(rows, (QStringList{QStringLiteral("2024-07-27|300|70.25|立位|8.5|17.22|44.5"),
                                QStringLiteral("2024-12-31|730|85|卧位|11.8|16.33|47"),
                                QStringLiteral("2025-03-11|800|86.5|立位|12|16.04|"),
                                QStringLiteral("2025-03-12|801|86.4|卧位|12|16.08|")}));
    QCOMPARE(m.headerData(VisitHistoryModel::Head, Qt::Horizontal).toString(), QStringLiteral("头围(cm)"));
    QCOMPARE(m.headerData(VisitHistoryModel::Position, Qt::Horizontal).toString(),
             QStringLiteral("测量姿势"));
    // Another baby: its own visits only.
    QVERIFY(m.load(QStringLiteral("A02"), &error));
    // The second load replaces the four rows of the first instead of adding to them, hence 1 and
    // not 5.
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.index(0, VisitHistoryModel::Head).data().toString(), QStringLiteral("36"));
}

void TestVisitHistory::noBabyNoRows()
{
    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // The table is not empty, so the zero rows below come from how the load treats a missing code.
    QVERIFY(db.exec(QStringLiteral("insert into CpFx(BBCode,Bday,Length,Weight) values ('',1,50,3)")));
    VisitHistoryModel m(db.connection());
    QString error;
    // A null code is a successful load without rows, not an error.
    QVERIFY(m.load(QString(), &error));
    QCOMPARE(m.rowCount(), 0);
}

// The model needs no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestVisitHistory)
#include "tst_visithistory.moc"
