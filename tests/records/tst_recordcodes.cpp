// Codes of babies and operators, including past A99.
#include "records/recordcodes.h"

#include <QtTest>

// Checks two ways to choose the next code from a list: the lowest number not in use, and one above
// the highest. Each test takes its rows from the _data slot of the same name, and the long runs
// are built by range. Both rules go by number and not by text, so A100 follows A99, and both give
// A01 for an empty list.
class TestRecordCodes : public QObject
{
    Q_OBJECT
private slots:
    void lowestFree_data();
    void lowestFree();
    void afterHighest_data();
    void afterHighest();
};

namespace {
QStringList range(int from, int to)
{
    // Both ends are included: range(1, 100) holds 100 codes.
    QStringList c;
    for (int i = from; i <= to; ++i)
        c << RecordCodes::codeFor(i);
    return c;
}
} // namespace

void TestRecordCodes::lowestFree_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << QStringList() << "A01";
    QTest::newRow("gap filled") << QStringList{"A01", "A02", "A04"} << "A03";
    QTest::newRow("first free") << QStringList{"A02", "A03"} << "A01";
    QTest::newRow("unordered") << QStringList{"A03", "A01", "A02"} << "A04";
    QTest::newRow("A01-A99") << range(1, 99) << "A100";
    QTest::newRow("A01-A100") << range(1, 100) << "A101";
    QTest::newRow("gap past A99") << (range(1, 100) << "A102") << "A101";
    QTest::newRow("other codes ignored") << QStringList{"A01", "B02", "Ax3", "", "A"} << "A02";
    QTest::newRow("letter case") << QStringList{"a01"} << "A02";
    // A001 counts as 1 and A2 as 2, so the next free number is 3.
    QTest::newRow("long forms count") << QStringList{"A001", "A2"} << "A03";
}

void TestRecordCodes::lowestFree()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);
    QCOMPARE(RecordCodes::lowestFree(codes), next);
}

void TestRecordCodes::afterHighest_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");
    QTest::newRow("none") << QStringList() << "A01";
    QTest::newRow("gap not filled") << QStringList{"A01", "A02", "A05"} << "A06";
    QTest::newRow("A01-A99") << range(1, 99) << "A100";
    QTest::newRow("A01-A100") << range(1, 100) << "A101";
    // In text order A99 comes last; by number 100 is the highest, which gives A101.
    QTest::newRow("A100 above A99 in text order") << QStringList{"A99", "A100", "A20"} << "A101";
    QTest::newRow("other codes ignored") << QStringList{"guest", "A03", "Admin"} << "A04";
    QTest::newRow("A00") << QStringList{"A00"} << "A01";
}

void TestRecordCodes::afterHighest()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);
    QCOMPARE(RecordCodes::afterHighest(codes), next);
}

QTEST_GUILESS_MAIN(TestRecordCodes)
#include "tst_recordcodes.moc"
