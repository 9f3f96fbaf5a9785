// The chooser's list read from the database as it is shown: every baby by
// pages, the babies a text finds (looked for in steps, going on from the
// event loop), on both engines.
#include "assessment/babychooser.h"
#include "support/testdb.h"

#include <QtTest>

class TestBabyListModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyBabyByPages();
    void textFinds_data();
    void textFinds();
    void searchGoesOnAcrossSteps();
    void longerTextNarrowsWhatWasFound();

private:
    // Babies B00001… in ID order; names 甲 / 乙 taking turns, a few special.
    void addBabies(int n);
    static QStringList codes(const BabyListModel &m);

    std::unique_ptr<TestDb> m_db;
};

void TestBabyListModel::init()
{
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestBabyListModel::cleanup()
{
    m_db.reset();
}

void TestBabyListModel::addBabies(int n)
{
    QVERIFY(m_db->exec(QStringLiteral("delete from BBInfor")));
    const QString sql =
        QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed,FirPage) "
                       "values(:c,:n,'','2024-01-02 00:00:00','女','是','否')");
    Transaction t(m_db->connection());
    for (int i = 1; i <= n; ++i) {
        QString name = i % 2 ? QStringLiteral("甲") : QStringLiteral("乙");
        if (i == 7)
            name = QStringLiteral("50%_折扣");
        if (i == 8)
            name = QStringLiteral("505折扣");
        QVERIFY(m_db->exec(sql, {{QStringLiteral("c"), QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'))},
                                 {QStringLiteral("n"), name}}));
    }
    QVERIFY(t.commit());
}

QStringList TestBabyListModel::codes(const BabyListModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.codeAt(r);
    return out;
}

void TestBabyListModel::everyBabyByPages()
{
    addBabies(450);
    BabyListModel m(m_db->connection());
    m.setText(QString());
    QCOMPARE(m.rowCount(), 450);
    // Rows of any page, in ID order, read as they are asked for.
    for (int row : {449, 0, 200, 399, 17})
        QCOMPARE(m.index(row, BabyListModel::Code).data().toString(),
                 QStringLiteral("B%1").arg(row + 1, 5, 10, QLatin1Char('0')));
    QCOMPARE(m.index(6, BabyListModel::Name).data().toString(), QStringLiteral("50%_折扣"));
    QCOMPARE(m.index(6, BabyListModel::Birthday).data().toString(), QStringLiteral("2024-01-02"));
    QVERIFY(!m.index(450, BabyListModel::Code).data().isValid());
    // The chosen baby's row, found without reading the rows before it.
    const qint64 id =
        m_db->scalar(QStringLiteral("select ID from BBInfor where BBCode='B00321'")).toLongLong();
    QCOMPARE(m.rowOf(id, QStringLiteral("b00321")), 320);
    QCOMPARE(m.rowOf(id, QStringLiteral("B00322")), -1);
    QCOMPARE(m.rowOf(0, QString()), -1);

    // Read again at the next opening: a baby added elsewhere shows.
    QVERIFY(m_db->exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values('Z1','新')")));
    QCOMPARE(m.rowCount(), 450);
    m.setText(QStringLiteral("  "));
    QCOMPARE(m.rowCount(), 451);
    QCOMPARE(m.codeAt(450), QStringLiteral("Z1"));
}

void TestBabyListModel::textFinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("code, other case")
        << "b0000" << QStringList{"B00001", "B00002", "B00003", "B00004", "B00005",
                                  "B00006", "B00007", "B00008", "B00009"};
    QTest::newRow("name") << "折扣" << QStringList{"B00007", "B00008"};
    QTest::newRow("percent is no wildcard") << "0%" << QStringList{"B00007"};
    QTest::newRow("underscore is no wildcard") << "%_" << QStringList{"B00007"};
    QTest::newRow("nothing") << "丙" << QStringList{};
    QTest::newRow("blanks around") << "  B00010 " << QStringList{"B00010"};
}

void TestBabyListModel::textFinds()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    addBabies(12);
    BabyListModel m(m_db->connection());
    m.setText(text);
    QTRY_COMPARE(codes(m), found);
}

void TestBabyListModel::searchGoesOnAcrossSteps()
{
    // Matches far apart in a register larger than one step of the search:
    // the first ones show at once, the rest come from the event loop in ID
    // order, and the model says when there is nothing more.
    addBabies(9000);
    QVERIFY(m_db->exec(QStringLiteral("update BBInfor set BBBigName='要找' where BBCode in "
                                      "('B00003','B04500','B08999')")));
    BabyListModel m(m_db->connection());
    m.setText(QStringLiteral("要找"));
    QTRY_COMPARE(codes(m), (QStringList{"B00003", "B04500", "B08999"}));
    QVERIFY(!m.canFetchMore(QModelIndex()));

    // More matches than a page: a page at first, then more as asked for.
    m.setText(QStringLiteral("乙"));
    QCOMPARE(m.rowCount(), 200);
    QVERIFY(m.canFetchMore(QModelIndex()));
    m.fetchMore(QModelIndex());
    QCOMPARE(m.rowCount(), 400);
    QCOMPARE(m.codeAt(399), QStringLiteral("B00802"));
}

void TestBabyListModel::longerTextNarrowsWhatWasFound()
{
    addBabies(12);
    BabyListModel m(m_db->connection());
    m.setText(QStringLiteral("5"));
    QTRY_COMPARE(codes(m), (QStringList{"B00005", "B00007", "B00008"}));
    // Each longer text at once, from what was found.
    m.setText(QStringLiteral("50"));
    QCOMPARE(codes(m), (QStringList{"B00007", "B00008"}));
    m.setText(QStringLiteral("505"));
    QCOMPARE(codes(m), (QStringList{"B00008"}));
    // Another text is looked for in the database again.
    QVERIFY(m_db->exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values('Z505','新')")));
    m.setText(QStringLiteral("05"));
    QTRY_COMPARE(codes(m), (QStringList{"B00005", "B00008", "Z505"}));
}

QTEST_GUILESS_MAIN(TestBabyListModel)
#include "tst_babylistmodel.moc"
