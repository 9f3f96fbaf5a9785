// The batch tool: every row of a CSV assessed on its own, bad rows given a
// reason without stopping the run, the file's form (line ends, byte-order
// mark, quoting, Chinese text) kept, and the program's arguments and exits.
#include "assessment/referencelines.h"
#include "core/numfmt.h"
#include "support/childprocess.h"
#include "support/testdb.h"
#include "tools/anthro/anthrobatch.h"
#include "tools/onterminal.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
    void fixedAsTheProgramWritesIt_data();
    void fixedAsTheProgramWritesIt();
    void readInPieces_data();
    void readInPieces();
    void program();
    void progressOnlyOnATerminal_data();
    void progressOnlyOnATerminal();
    void refusesToWriteOverItsOwnFiles_data();
    void refusesToWriteOverItsOwnFiles();
    void failedWriteNamesItsCause_data();
    void failedWriteNamesItsCause();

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
                                           "1,王小明,1,,,1000,100,15,15.00,1.70,0.69,-0.58,95.51,75.58,28.02,"
                                           "正常,正常,正常,")
                                    << false;
    QTest::newRow("WHO girl 1522 d by dates")
        << QByteArray("2,李,女,2018-01-01,2022-03-03,,105,17")
        << QByteArray("2,李,女,2018-01-01,2022-03-03,1522,105,17,15.42,"
                      "0.25,0.24,0.12,59.86,59.48,54.66,正常,正常,正常,")
        << false;
    // The same values written otherwise read the same.
    QTest::newRow("WHO boy 1000 d, exponent and leading zeros")
        << QByteArray("1,x,1,,,1000,1.0e2,0015.000")
        << QByteArray("1,x,1,,,1000,1.0e2,0015.000,15.00,1.70,0.69,-0.58,95.51,75.58,28.02,正常,正常,正常,")
        << false;
    QTest::newRow("restricted above +3")
        << QByteArray("3,x,男,,,1000,100,25")
        << QByteArray("3,x,男,,,1000,100,25,25.00,1.70,5.28,6.00,95.51,100.00,100.00,正常,严重超重,肥胖,")
        << false;
    QTest::newRow("restricted below -3")
        << QByteArray("4,x,1,,,1000,100,7")
        << QByteArray("4,x,1,,,1000,100,7,7.00,1.70,-5.22,-8.77,95.51,0.00,0.00,正常,严重体重不足,严重消瘦,")
        << false;
    QTest::newRow("length plain beyond +3")
        << QByteArray("5,x,1,,,1000,120,15")
        << QByteArray("5,x,1,,,1000,120,15,10.42,7.32,0.69,-5.19,100.00,75.58,0.00,非常高大,正常,严重消瘦,")
        << false;
    // BMI's z-score and percentile from weight / length² itself, the BMI
    // written and classified with two decimals (14.05 would give -1.44 and 7.55).
    QTest::newRow("BMI z-score unrounded")
        << QByteArray("28,x,1,,,1000,102.0,14.62")
        << QByteArray("28,x,1,,,1000,102.0,14.62,14.05,2.26,0.48,-1.43,98.80,68.40,7.58,高大,正常,正常,")
        << false;
    QTest::newRow("BMI z-score unrounded, restricted")
        << QByteArray("29,x,1,,,100,58.5,4.43")
        << QByteArray(
               "29,x,1,,,100,58.5,4.43,12.94,-1.79,-3.27,-3.21,3.66,0.05,0.07,正常,严重体重不足,严重消瘦,")
        << false;
    QTest::newRow("weight only") << QByteArray("6,x,1,,,1000,,25")
                                 << QByteArray("6,x,1,,,1000,,25,,,5.28,,,100.00,,,严重超重,,") << false;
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

    // Values no child can have (20 to 250 cm, 0.2 to 300 kg) are slips, not results.
    const QByteArray range(" 超出可测量的范围（20–250 cm）\"");
    const QByteArray weightRange(" 超出可测量的范围（0.2–300 kg）\"");
    QTest::newRow("length 1e308") << QByteArray("17,x,1,,,1000,1e308,15")
                                  << "17,x,1,,,1000,1e308,15,,,,,,,,,,,\"length_cm \"\"1e308\"\"" + range
                                  << true;
    QTest::newRow("length 1e-308") << QByteArray("18,x,1,,,1000,1e-308,15")
                                   << "18,x,1,,,1000,1e-308,15,,,,,,,,,,,\"length_cm \"\"1e-308\"\"" + range
                                   << true;
    QTest::newRow("length just below 20")
        << QByteArray("19,x,1,,,0,19.99,3")
        << "19,x,1,,,0,19.99,3,,,,,,,,,,,\"length_cm \"\"19.99\"\"" + range << true;
    QTest::newRow("length just above 250")
        << QByteArray("20,x,1,,,1000,250.01,15")
        << "20,x,1,,,1000,250.01,15,,,,,,,,,,,\"length_cm \"\"250.01\"\"" + range << true;
    QTest::newRow("weight just below 0.2")
        << QByteArray("21,x,1,,,0,50,0.19")
        << "21,x,1,,,0,50,0.19,,,,,,,,,,,\"weight_kg \"\"0.19\"\"" + weightRange << true;
    QTest::newRow("weight 1e308") << QByteArray("22,x,1,,,1000,,1e308")
                                  << "22,x,1,,,1000,,1e308,,,,,,,,,,,\"weight_kg \"\"1e308\"\"" + weightRange
                                  << true;
    QTest::newRow("lowest ends") << QByteArray("23,x,1,,,0,20,0.2")
                                 << QByteArray("23,x,1,,,0,20,0.2,5.00,-15.79,-7.96,-8.46,0.00,0.00,0.00,"
                                               "严重矮小,严重体重不足,严重消瘦,")
                                 << false;
    QTest::newRow("highest ends") << QByteArray("24,x,2,,,1000,250,300")
                                  << QByteArray(
                                         "24,x,2,,,1000,250,300,48.00,42.88,109.60,17.82,100.00,100.00,"
                                         "100.00,非常高大,严重超重,肥胖,")
                                  << false;
    // Texts that read as numbers but are none a range check could catch.
    QTest::newRow("length nan") << QByteArray("25,x,1,,,1000,nan,15")
                                << QByteArray("25,x,1,,,1000,nan,15,,,,,,,,,,,"
                                              "\"length_cm \"\"nan\"\" is not a positive number\"")
                                << true;
    QTest::newRow("weight inf") << QByteArray("26,x,1,,,1000,100,inf")
                                << QByteArray("26,x,1,,,1000,100,inf,,,,,,,,,,,"
                                              "\"weight_kg \"\"inf\"\" is not a positive number\"")
                                << true;
    QTest::newRow("length -0") << QByteArray("27,x,1,,,1000,-0,15")
                               << QByteArray("27,x,1,,,1000,-0,15,,,,,,,,,,,"
                                             "\"length_cm \"\"-0\"\" is not a positive number\"")
                               << true;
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
            "\n15,\"王小明, 一号\",男,100,1000,\"说 \"\"好\"\"\n第二行\",15.00,1.70,0.69,-0.58,95.51,75.58,"
            "28.02,正常,正常,正常,\n");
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
    // Not kept in memory to the end of a file however large.
    QTest::newRow("a quote left open before 17 MiB")
        << QByteArray("sex,age_days,length_cm,weight_kg\n1,1,50,3\n1,1,\"50,3\n" + QByteArray(17 << 20, 'x'))
        << "line 3: a record longer than 16 MiB (is a quote left open?)";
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

// The tool writes its numbers without NumFmt's allocations; the text must be
// NumFmt::fixed's to the byte: halves away from zero on 12 significant
// digits, the exact expansion at a tie, signs, carries, the far and the odd.
void TestAnthro::fixedAsTheProgramWritesIt_data()
{
    QTest::addColumn<double>("from"); // a value, or the first of a sweep
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("sweep"); // more values after it: random, of every size

    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {0.0, -0.0, 2.675, 0.445, -0.005, -0.004999, 1.005, 99.995, -99.995, 999999.995,
                            0.5, -0.5, 8.45 - 8, 1e-300, -1e-300, 5e-3, 4.99999e-3, 123456789012.5,
                            9.999999995, -9.99999999995e5, 1e20, 1e25, -1e300, inf, -inf, std::nan(""), 0.125,
                            100, -0.0049, 0.0050000001,
                            // On a half of the twelfth digit, the binary value below or above it.
                            0.0449999999995, 2.674999999995, -1.004999999995, 0.124999999999500001,
                            44.9999999999500, 0.00449999999995};
    for (const double v : cases)
        for (int d = 0; d <= 3; ++d)
            QTest::addRow("%.17g, %d decimals", v, d) << v << d << 0;
    QTest::newRow("a sweep, 2 decimals") << 1.0 << 2 << 300000;
    QTest::newRow("a sweep, 1 decimal") << 1.0 << 1 << 100000;
}

void TestAnthro::fixedAsTheProgramWritesIt()
{
    QFETCH(double, from);
    QFETCH(int, decimals);
    QFETCH(int, sweep);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-8, 14);
    std::uniform_int_distribution<int> cents(-100000, 100000);
    double v = from;
    for (int i = 0; i <= sweep; ++i) {
        std::string fast;
        Anthro::appendFixed(&fast, v, decimals);
        const QString slow = NumFmt::fixed(v, decimals);
        if (QString::fromStdString(fast) != slow)
            QFAIL(qPrintable(
                QStringLiteral("%1: %2 instead of %3").arg(v, 0, 'g', 17).arg(fast.c_str(), slow)));
        // Every other value sits on or next to a half of the last decimal.
        v = i % 2 ? mantissa(rng) * std::pow(10.0, exponent(rng))
                  : (cents(rng) + 0.5) / std::pow(10.0, decimals) + double(i % 3 - 1) * 1e-13;
    }
}

namespace {
// An input that comes in pieces of at most a few bytes, as a pipe may give it.
class Trickle : public QIODevice
{
public:
    Trickle(const QByteArray &data, qint64 piece) : m_data(data), m_piece(piece) { open(ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *to, qint64 max) override
    {
        const qint64 n = qMin(qMin(max, m_piece), qint64(m_data.size()) - m_at);
        memcpy(to, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_piece;
    qint64 m_at = 0;
};
} // namespace

// The input is read a block at a time: records, quoted fields, line ends, a
// byte-order mark and characters cut anywhere between two reads come out as
// from the whole text at once, and so do the refusals.
void TestAnthro::readInPieces_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<qint64>("piece");

    const QByteArray windows =
        "\xEF\xBB\xBF" + kHeader +
        "\r\n1,a,1,,,1000,100,15\r\n2,b,1,,,x,100,15\r\n\r\n3,\"王, \"\"小\"\"\r\n红\",2,,,1522,"
        "105,17\r\n4,李,女,2018-01-01,2022-03-03,,105,17";
    const QByteArray quoted = "Weight_KG,备注,SEX,Length_cm,age_days,note\n"
                              "15,\"王小明, 一号\",男,100,1000,\"说 \"\"好\"\"\n第二行\"\n"
                              "15,\"\",女,100,1000,\"\"\"\"\n\n";
    for (const qint64 piece : {1, 2, 3, 7}) {
        QTest::addRow("Excel's form, %lld bytes a read", piece) << windows << piece;
        QTest::addRow("quoted fields, %lld bytes a read", piece) << quoted << piece;
    }
    QTest::newRow("a quote left open, 1 byte a read")
        << QByteArray(kHeader + "\n1,a,1,,,1000,\"100,15\n") << qint64(1);
    QTest::newRow("not UTF-8 after the header, 2 bytes a read")
        << QByteArray("sex,age_days,length_cm,weight_kg\n\xc4\xd0,1,2,3\n") << qint64(2);
    QTest::newRow("a missing column before a byte not UTF-8, 5 bytes a read")
        << QByteArray("sex,age_days,weight_kg\n1,1,3\n\xff\n") << qint64(5);
}

void TestAnthro::readInPieces()
{
    QFETCH(QByteArray, in);
    QFETCH(qint64, piece);
    QByteArray whole;
    Anthro::Summary wholeSummary;
    QString wholeError;
    const bool ok = Anthro::process(in, *m_lines, &whole, &wholeSummary, &wholeError);

    Trickle trickle(in, piece);
    QByteArray out;
    Anthro::Summary summary;
    QString error;
    const Anthro::Sink sink = [&out](const char *data, qsizetype size) {
        out.append(data, size);
        return true;
    };
    const Anthro::Status status = Anthro::process(&trickle, *m_lines, sink, &summary, &error);
    QCOMPARE(status, ok ? Anthro::Status::Done : Anthro::Status::Unusable);
    QCOMPARE(error, wholeError);
    if (ok) {
        QCOMPARE(out, whole);
        QCOMPARE(summary.rows, wholeSummary.rows);
        QCOMPARE(summary.bad, wholeSummary.bad);
    }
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

namespace {
// What a folder holds: each name with its kind and size, to see that nothing was touched.
QStringList listing(const QString &folder)
{
    QStringList l;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        struct stat st;
        if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0)
            return {QStringLiteral("cannot stat ") + name};
        l << QStringLiteral("%1 mode %2 size %3").arg(name).arg(st.st_mode, 0, 8).arg(qint64(st.st_size));
    }
    return l;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

// The result never goes over the input or the database, whatever the name or
// link it is given by, nor into something that is not a regular file; the
// tool says why and touches nothing.
void TestAnthro::refusesToWriteOverItsOwnFiles_data()
{
    QTest::addColumn<QString>("output"); // in the folder of in.csv and ZIRiru.mdb
    QTest::addColumn<QString>("make");   // what output is made as beforehand
    QTest::addColumn<bool>("toStdout");  // standard output appended to output instead
    QTest::addColumn<bool>("defaultDb"); // no --db: the database next to the program
    QTest::addColumn<QString>("says");

    const QString input = QStringLiteral("就是输入文件");
    const QString database = QStringLiteral("就是数据库");
    const QString notRegular = QStringLiteral("不是普通文件");
    QTest::newRow("the input") << "in.csv"
                               << "" << false << false << input;
    QTest::newRow("the input by another spelling") << "sub/../in.csv"
                                                   << "" << false << false << input;
    QTest::newRow("a symbolic link to the input") << "link.csv"
                                                  << "symlink in.csv" << false << false << input;
    QTest::newRow("a hard link to the input") << "hard.csv"
                                              << "hardlink in.csv" << false << false << input;
    QTest::newRow("the database") << "ZIRiru.mdb"
                                  << "" << false << false << database;
    QTest::newRow("the database by another spelling") << "./sub/../ZIRiru.mdb"
                                                      << "" << false << false << database;
    QTest::newRow("a symbolic link to the database") << "link.mdb"
                                                     << "symlink ZIRiru.mdb" << false << false << database;
    QTest::newRow("a hard link to the database") << "hard.mdb"
                                                 << "hardlink ZIRiru.mdb" << false << false << database;
    QTest::newRow("the database next to the program") << "ZIRiru.mdb"
                                                      << "" << false << true << database;
    QTest::newRow("standard output appended to the database")
        << "ZIRiru.mdb"
        << "" << true << false << QStringLiteral("标准输出指向数据库");
    QTest::newRow("standard output appended to the input")
        << "in.csv"
        << "" << true << false << QStringLiteral("标准输出指向输入文件");
    QTest::newRow("a named pipe") << "pipe.csv"
                                  << "fifo" << false << false << notRegular;
    QTest::newRow("a folder") << "sub"
                              << "" << false << false << notRegular;
}

void TestAnthro::refusesToWriteOverItsOwnFiles()
{
    QFETCH(QString, output);
    QFETCH(QString, make);
    QFETCH(bool, toStdout);
    QFETCH(bool, defaultDb);
    QFETCH(QString, says);

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString db = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    const QByteArray csv = kHeader + "\n1,a,1,,,1000,100,15\n";
    QVERIFY(writeFile(in, csv));
    QVERIFY(QFile::copy(m_db->dbPath(), db));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString out = dir.filePath(output);
    const QByteArray target = QFile::encodeName(dir.filePath(make.section(QLatin1Char(' '), 1)));
    if (make.startsWith(QLatin1String("symlink")))
        QVERIFY(::symlink(target.constData(), QFile::encodeName(out).constData()) == 0);
    else if (make.startsWith(QLatin1String("hardlink")))
        QVERIFY(::link(target.constData(), QFile::encodeName(out).constData()) == 0);
    else if (make == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(out).constData(), 0644) == 0);

    QString program = QStringLiteral(ZR_ANTHRO_EXE);
    QStringList args;
    if (defaultDb) {
        program = dir.filePath(QStringLiteral("ziriru-anthro"));
        QVERIFY(QFile::copy(QStringLiteral(ZR_ANTHRO_EXE), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    } else {
        args << QStringLiteral("--db") << QStringLiteral("ZIRiru.mdb");
    }
    args << QStringLiteral("in.csv");
    QProcess p;
    p.setWorkingDirectory(dir.path());
    if (toStdout)
        p.setStandardOutputFile(out, QIODevice::Append);
    else
        args << output;
    const QByteArray dbBytes = TestDb::fileContents(db);
    const QStringList before = listing(dir.path());

    p.start(program, args);
    QVERIFY(p.waitForFinished(30000));
    const QByteArray said = p.readAllStandardError();
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(QString::fromUtf8(said).contains(says), said.constData());
    QVERIFY2(said.contains(output.toUtf8()) || toStdout, said.constData());
    QCOMPARE(listing(dir.path()), before);
    QCOMPARE(TestDb::fileContents(in), csv);
    QVERIFY(TestDb::fileContents(db) == dbBytes);
}

// A write that fails says why, and an earlier result file stays as it was.
void TestAnthro::failedWriteNamesItsCause_data()
{
    QTest::addColumn<bool>("toStdout");
    QTest::addColumn<QString>("says");
    QTest::newRow("standard output on a full disk") << true << QStringLiteral("磁盘已满");
    QTest::newRow("a file past the size limit") << false << QStringLiteral("文件超过了允许的大小");
}

void TestAnthro::failedWriteNamesItsCause()
{
    QFETCH(bool, toStdout);
    QFETCH(QString, says);
    const char *const full = "/dev/full";
    struct stat st;
    if (toStdout && (::stat(full, &st) != 0 || !S_ISCHR(st.st_mode)))
        QSKIP("no /dev/full device here");

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    QByteArray csv = kHeader + "\n";
    for (int i = 0; i < 2000; ++i)
        csv += "1,a,1,,,1000,100,15\n"; // a result of about 140 kB
    QVERIFY(writeFile(in, csv));
    const QString out = dir.filePath(QStringLiteral("结果.csv"));
    QVERIFY(writeFile(out, "earlier result"));
    const QStringList before = listing(dir.path());

    QProcess p;
    QStringList args{QStringLiteral("--db"), m_db->dbPath(), in};
    if (toStdout) {
        p.setStandardOutputFile(QString::fromLatin1(full));
    } else {
        args << out;
        p.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of the process
            setSoftLimit(RLIMIT_FSIZE, 64 * 1024);
        });
    }
    p.start(QStringLiteral(ZR_ANTHRO_EXE), args);
    QVERIFY(p.waitForFinished(30000));
    const QString said = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(said.contains(says), qPrintable(said));
    if (!toStdout)
        QVERIFY2(said.contains(out), qPrintable(said));
    QCOMPARE(listing(dir.path()), before);
    QCOMPARE(TestDb::fileContents(out), QByteArray("earlier result"));
}

// "已处理 … 行" goes to standard error only while a person can watch it: on
// a terminal, not into a file or a pipe.
void TestAnthro::progressOnlyOnATerminal_data()
{
    QTest::addColumn<QString>("stderrTo"); // terminal, pipe or file
    QTest::newRow("a terminal") << "terminal";
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a file") << "file";
}

void TestAnthro::progressOnlyOnATerminal()
{
    QFETCH(QString, stderrTo);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    QByteArray csv = kHeader + "\n";
    for (int i = 0; i < 20000; ++i)
        csv += "1,a,1,,,1000,100,15\n";
    QVERIFY(writeFile(in, csv));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    const QStringList args{QStringLiteral("--db"), m_db->dbPath(), in, out};

    QByteArray said;
    int exitCode = -1;
    if (stderrTo == QLatin1String("terminal")) {
        const TerminalRun run = runOnTerminal(QStringLiteral(ZR_ANTHRO_EXE), args);
        said = run.said;
        exitCode = run.exitCode;
    } else {
        QProcess p;
        const QString errFile = dir.filePath(QStringLiteral("stderr.txt"));
        if (stderrTo == QLatin1String("file"))
            p.setStandardErrorFile(errFile);
        p.start(QStringLiteral(ZR_ANTHRO_EXE), args);
        QVERIFY(p.waitForFinished(60000));
        exitCode = p.exitCode();
        said = stderrTo == QLatin1String("file") ? TestDb::fileContents(errFile) : p.readAllStandardError();
    }
    QCOMPARE(exitCode, 0);
    QCOMPARE(TestDb::fileContents(out).count('\n'), 20001);
    if (stderrTo == QLatin1String("terminal")) {
        // Written over in place, the last one at the end of the file.
        QVERIFY2(said.startsWith("\r已处理 "), said.constData());
        QVERIFY2(said.contains(QStringLiteral("\r已处理 20,000 行（100%）").toUtf8()), said.constData());
        QVERIFY2(said.endsWith("\r\n"), said.constData());
    } else {
        QCOMPARE(said, QByteArray());
    }
}

QTEST_MAIN(TestAnthro)
#include "tst_anthro.moc"
