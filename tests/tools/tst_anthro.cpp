// The batch tool: every row of a CSV assessed on its own, bad rows given a
// reason without stopping the run, the file's form (line ends, byte-order
// mark, quoting, Chinese text) kept, and the program's arguments and exits.
#include "assessment/referencelines.h"
#include "support/testdb.h"
#include "tools/anthro/anthrobatch.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray kHeader("id,name,sex,birthday,visit_date,age_days,length_cm,weight_kg");
const QByteArray
    kResultHeader(",bmi,zlen,zwei,zbmi,plen,pwei,pbmi,len_category,wei_category,bmi_category,reason");
} // namespace

class TestAnthro : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rows_data();
    void rows();
    void windowsFileKeepsItsForm();
    void passedThroughColumns();
    void unusableInput_data();
    void unusableInput();
    void program();

private:
    QByteArray run(const QByteArray &csv, Anthro::Summary *summary = nullptr);
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<ReferenceLines> m_lines;
};

void TestAnthro::initTestCase()
{
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_lines = std::make_unique<ReferenceLines>(m_db->connection());
}

QByteArray TestAnthro::run(const QByteArray &csv, Anthro::Summary *summary)
{
    QByteArray out;
    Anthro::Summary s;
    QString error;
    if (!Anthro::process(csv, *m_lines, &out, &s, &error))
        qWarning("refused: %s", qPrintable(error));
    if (summary)
        *summary = s;
    return out;
}

// One input row, the line written for it. The WHO anthro test cases, the
// restricted method beyond ±3 for weight and BMI but not for length, and a
// bad row of each kind.
void TestAnthro::rows_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<bool>("bad");

    QTest::newRow("WHO boy 1000 d") << QByteArray("1,王小明,1,,,1000,100,15")
                                    << QByteArray(
                                           "1,王小明,1,,,1000,100,15,15.00,1.70,0.69,-0.58,95.5,75.6,28.0,"
                                           "正常,正常,正常,")
                                    << false;
    QTest::newRow("WHO girl 1522 d by dates") << QByteArray("2,李,女,2018-01-01,2022-03-03,,105,17")
                                              << QByteArray("2,李,女,2018-01-01,2022-03-03,1522,105,17,15.42,"
                                                            "0.25,0.24,0.12,59.9,59.5,54.7,正常,正常,正常,")
                                              << false;
    QTest::newRow("restricted above +3")
        << QByteArray("3,x,男,,,1000,100,25")
        << QByteArray("3,x,男,,,1000,100,25,25.00,1.70,5.28,6.00,95.5,100.0,100.0,正常,严重超重,肥胖,")
        << false;
    QTest::newRow("restricted below -3")
        << QByteArray("4,x,1,,,1000,100,7")
        << QByteArray("4,x,1,,,1000,100,7,7.00,1.70,-5.22,-8.77,95.5,0.0,0.0,正常,严重体重不足,严重消瘦,")
        << false;
    QTest::newRow("length plain beyond +3")
        << QByteArray("5,x,1,,,1000,120,15")
        << QByteArray("5,x,1,,,1000,120,15,10.42,7.32,0.69,-5.19,100.0,75.6,0.0,非常高大,正常,严重消瘦,")
        << false;
    QTest::newRow("weight only") << QByteArray("6,x,1,,,1000,,25")
                                 << QByteArray("6,x,1,,,1000,,25,,,5.28,,,100.0,,,严重超重,,") << false;
    QTest::newRow("number not a number")
        << QByteArray("7,x,1,,,1000,abc,15")
        << QByteArray("7,x,1,,,1000,abc,15,,,,,,,,,,,\"length_cm \"\"abc\"\" is not a positive number\"")
        << true;
    QTest::newRow("number not positive")
        << QByteArray("8,x,1,,,1000,100,0")
        << QByteArray("8,x,1,,,1000,100,0,,,,,,,,,,,\"weight_kg \"\"0\"\" is not a positive number\"")
        << true;
    QTest::newRow("date not a date") << QByteArray("9,x,1,2020-02-30,2020-05-01,,60,6")
                                     << QByteArray(
                                            "9,x,1,2020-02-30,2020-05-01,,60,6,,,,,,,,,,,"
                                            "\"birthday \"\"2020-02-30\"\" is not a date (yyyy-mm-dd)\"")
                                     << true;
    QTest::newRow("date in another form")
        << QByteArray("10,x,1,2020-01-01,01/05/2020,,60,6")
        << QByteArray("10,x,1,2020-01-01,01/05/2020,,60,6,,,,,,,,,,,"
                      "\"visit_date \"\"01/05/2020\"\" is not a date (yyyy-mm-dd)\"")
        << true;
    QTest::newRow("age past the reference days")
        << QByteArray("11,x,2,,,1857,100,15")
        << QByteArray("11,x,2,,,1857,100,15,,,,,,,,,,,age 1857 days is outside the reference days") << true;
    QTest::newRow("visit before the birthday")
        << QByteArray("12,x,2,2024-03-01,2024-02-01,,50,3")
        << QByteArray(
               "12,x,2,2024-03-01,2024-02-01,,50,3,,,,,,,,,,,age -29 days is outside the reference days")
        << true;
    QTest::newRow("age not whole") << QByteArray("13,x,1,,,12.5,100,15")
                                   << QByteArray("13,x,1,,,12.5,100,15,,,,,,,,,,,"
                                                 "\"age_days \"\"12.5\"\" is not a whole number\"")
                                   << true;
    QTest::newRow("no age") << QByteArray("14,x,1,,,,100,15")
                            << QByteArray("14,x,1,,,,100,15,,,,,,,,,,,"
                                          "no age: neither age_days nor birthday and visit_date are given")
                            << true;
    QTest::newRow("unknown sex") << QByteArray("15,x,M,,,1000,100,15")
                                 << QByteArray("15,x,M,,,1000,100,15,,,,,,,,,,,"
                                               "\"sex \"\"M\"\" is not 1, 2, 男 or 女\"")
                                 << true;
    QTest::newRow("more fields than the header")
        << QByteArray("16,x,1,,,1000,100,15,extra")
        << QByteArray("16,x,1,,,1000,100,15,,,,,,,,,,,\"line 2 has 9 fields, the header 8\"") << true;
}

void TestAnthro::rows()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QFETCH(bool, bad);
    Anthro::Summary summary;
    const QByteArray result = run(kHeader + "\n" + in + "\n", &summary);
    QCOMPARE(result, kHeader + kResultHeader + "\n" + out + "\n");
    QCOMPARE(summary.rows, 1);
    QCOMPARE(summary.bad, bad ? 1 : 0);
}

// A file as Excel writes it: byte-order mark, CR LF, the last line ended too.
// The output keeps both, and bad rows in between do not stop the rest.
void TestAnthro::windowsFileKeepsItsForm()
{
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray in =
        bom + kHeader + "\r\n1,a,1,,,1000,100,15\r\n2,b,1,,,x,100,15\r\n\r\n3,c,2,,,1522,105,17\r\n";
    Anthro::Summary summary;
    const QByteArray out = run(in, &summary);
    QVERIFY(out.startsWith(bom + kHeader + kResultHeader + "\r\n"));
    const QList<QByteArray> lines = out.mid(bom.size()).split('\n');
    QCOMPARE(lines.size(), 5); // header, three rows (the blank line skipped), the end
    for (int i = 0; i < 4; ++i)
        QVERIFY2(lines.at(i).endsWith('\r') && lines.at(i).count('\r') == 1, lines.at(i).constData());
    QVERIFY(lines.at(1).startsWith("1,a,1,,,1000,100,15,15.00,1.70,"));
    QVERIFY(lines.at(2).contains("age_days"));
    QVERIFY(lines.at(3).startsWith("3,c,2,,,1522,105,17,15.42,"));
    QCOMPARE(lines.at(4), QByteArray());
    QCOMPARE(summary.rows, 3);
    QCOMPARE(summary.bad, 1);
}

// Other columns go through as they came, quoted where they must be; columns
// in another order and letter case are found by name.
void TestAnthro::passedThroughColumns()
{
    const QByteArray in = "Weight_KG,备注,SEX,Length_cm,age_days,note\n"
                          "15,\"王小明, 一号\",男,100,1000,\"说 \"\"好\"\"\n第二行\"\n";
    const QByteArray out = run(in);
    QCOMPARE(
        out,
        QByteArray("Weight_KG,备注,SEX,Length_cm,age_days,note") + kResultHeader +
            "\n15,\"王小明, 一号\",男,100,1000,\"说 \"\"好\"\"\n第二行\",15.00,1.70,0.69,-0.58,95.5,75.6,"
            "28.0,正常,正常,正常,\n");
}

void TestAnthro::unusableInput_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << QByteArray() << "the input is empty: a header line is needed";
    QTest::newRow("not UTF-8 (GBK)") << QByteArray("sex,age_days,length_cm,weight_kg\n\xc4\xd0,1,2,3\n")
                                     << "the input is not UTF-8 text (save the CSV as UTF-8)";
    QTest::newRow("no length column")
        << QByteArray("sex,age_days,weight_kg\n1,1,3\n") << "the header lacks the column(s): length_cm";
    QTest::newRow("no age columns")
        << QByteArray("sex,birthday,length_cm,weight_kg\n1,2020-01-01,50,3\n")
        << "the header lacks the column(s): age_days (or birthday and visit_date)";
    QTest::newRow("quote left open") << QByteArray("sex,age_days,length_cm,weight_kg\n1,1,\"50,3\n")
                                     << "line 2: a quoted field is not closed";
}

void TestAnthro::unusableInput()
{
    QFETCH(QByteArray, in);
    QFETCH(QString, error);
    QByteArray out;
    Anthro::Summary summary;
    QString why;
    QVERIFY(!Anthro::process(in, *m_lines, &out, &summary, &why));
    QCOMPARE(why, error);
}

// The program: standard output or a file, the count on standard error, exits.
void TestAnthro::program()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("体检.csv"));
    QFile f(in);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kHeader + "\n1,a,1,,,1000,100,15\n2,b,1,,,1000,100,abc\n");
    f.close();
    const QStringList db{QStringLiteral("--db"), m_db->dbPath()};

    QProcess p;
    p.start(QStringLiteral(ZR_ANTHRO_EXE), db + QStringList{in});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray toStdout = p.readAllStandardOutput();
    QVERIFY(toStdout.startsWith(kHeader + kResultHeader + "\n1,a,1,,,1000,100,15,15.00,1.70,"));
    QCOMPARE(p.readAllStandardError(),
             QByteArray("1 of 2 rows could not be assessed (see the reason column)\n"));

    const QString out = dir.filePath(QStringLiteral("结果.csv"));
    p.start(QStringLiteral(ZR_ANTHRO_EXE), db + QStringList{in, out});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(TestDb::fileContents(out), toStdout);
    QVERIFY(p.readAllStandardOutput().isEmpty());

    // Exits: the help, wrong arguments, no database, a file it cannot use.
    const struct
    {
        QStringList args;
        int exit;
        const char *says;
    } cases[] = {
        {{QStringLiteral("--help")}, 0, nullptr},
        {{}, 2, "usage:"},
        {{QStringLiteral("--nope"), in}, 2, "unknown argument: --nope"},
        {{QStringLiteral("--db"), dir.filePath(QStringLiteral("none.mdb")), in}, 1, "no database at"},
        {db + QStringList{dir.filePath(QStringLiteral("missing.csv"))}, 1, "cannot read"},
    };
    for (const auto &c : cases) {
        p.start(QStringLiteral(ZR_ANTHRO_EXE), c.args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), c.exit);
        const QByteArray said = p.readAllStandardError();
        if (c.says)
            QVERIFY2(said.contains(c.says), said.constData());
        else
            QVERIFY(p.readAllStandardOutput().contains("zlen, zwei, zbmi"));
    }
}

QTEST_MAIN(TestAnthro)
#include "tst_anthro.moc"
