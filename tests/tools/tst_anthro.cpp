// The batch tool: every row of a CSV assessed on its own, bad rows given a
// reason without stopping the run, the file's form (line ends, byte-order
// mark, quoting, Chinese text) kept, and the program's arguments and exits.
#include "assessment/referencelines.h"
#include "assessment/whoindicators.h"
#include "core/numfmt.h"
#include "support/childprocess.h"
#include "support/testdb.h"
#include "tools/anthro/anthrobatch.h"
#include "tools/onterminal.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <random>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Eight columns: a row needs as many fields, or it is refused with both counts. The age comes from
// age_days or from the two dates; id and name only pass through.
const QByteArray kHeader("id,name,sex,birthday,visit_date,age_days,length_cm,weight_kg");
// The optional columns of WHO's further indicators.
const QByteArray kWhoHeader("id,sex,age_days,length_cm,weight_kg,head_cm,measure,oedema");
// Starts with a comma because it is set straight after the input's own header. Eleven columns end
// with reason and eleven follow it, so a refused row reads as ten empty fields, its reason, and
// the eleven commas of kNoMore.
const QByteArray
    kResultHeader(",bmi,zlen,zwei,zbmi,plen,pwei,pbmi,len_category,wei_category,bmi_category,reason"
                  ",zwfl,pwfl,wfl_category,zhc,phc,hc_category,flen,fwei,fbmi,fwfl,fhc");
// The columns after reason of a row without results.
const QByteArray kNoMore(",,,,,,,,,,,");
} // namespace

// Qt Test runs the private slots in the order they are declared, a slot with a _data partner once
// for each row the partner adds. They share the database and reference lines of initTestCase();
// the files a slot writes lie in a temporary folder of its own.
class TestAnthro : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rows_data();
    void rows();
    void agreesWithTheCalculations();
    void windowsFileKeepsItsForm();
    void passedThroughColumns();
    void unusableInput_data();
    void unusableInput();
    void columnNamedTwice_data();
    void columnNamedTwice();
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
    void endsPromptly_data();
    void endsPromptly();

private:
    QByteArray run(const QByteArray &csv, Anthro::Summary *summary = nullptr);
    std::unique_ptr<TestDb> m_db;
    // Declared after m_db, whose connection it is built on: members are destroyed in reverse
    // order, so this one goes before the database does.
    std::unique_ptr<ReferenceLines> m_lines;
};

// Runs once before the other slots. When the database cannot be made, the failed check here keeps
// Qt Test from running the others, so they use m_db and m_lines without checking again.
void TestAnthro::initTestCase()
{
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_lines = std::make_unique<ReferenceLines>(m_db->connection());
}

// Assesses a whole CSV text in one call and returns what was written. A refusal is only warned
// about here; the caller notices it by an output that does not match. The counts go through a
// local summary because callers may pass no pointer.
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
// bad row of each kind; a file without the optional columns gets the columns
// up to reason as it always did, and the further ones after them.
void TestAnthro::rows_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");  // the row, then the columns up to reason
    QTest::addColumn<QByteArray>("more"); // the columns after reason
    QTest::addColumn<bool>("bad");

    // Worked through: 15 kg at 100 cm is a BMI of 15 / 1.00² = 15.00. The reason is empty,
    // weight-for-length follows it, the three head circumference fields are empty as the file has
    // no head_cm, and of the five flags the last one, fhc, is empty for the same reason.
    QTest::newRow("WHO boy 1000 d") << kHeader << QByteArray("1,王小明,1,,,1000,100,15")
                                    << QByteArray(
                                           "1,王小明,1,,,1000,100,15,15.00,1.70,0.69,-0.58,95.51,75.58,28.02,"
                                           "正常,正常,正常,")
                                    << QByteArray(",-0.29,38.69,正常,,,,0,0,0,0,") << false;
    // From 2018-01-01 to 2022-03-03 are 1461 days to the start of 2022 and 61 more, 1522. The tool
    // writes that age into the empty age_days field of the row, the one input field that changes.
    QTest::newRow("WHO girl 1522 d by dates")
        << kHeader << QByteArray("2,李,女,2018-01-01,2022-03-03,,105,17")
        << QByteArray("2,李,女,2018-01-01,2022-03-03,1522,105,17,15.42,"
                      "0.25,0.24,0.12,59.86,59.48,54.66,正常,正常,正常,")
        << QByteArray(",0.14,55.59,正常,,,,0,0,0,0,") << false;
    // The same values written otherwise read the same.
    QTest::newRow("WHO boy 1000 d, exponent and leading zeros")
        << kHeader << QByteArray("1,x,1,,,1000,1.0e2,0015.000")
        << QByteArray("1,x,1,,,1000,1.0e2,0015.000,15.00,1.70,0.69,-0.58,95.51,75.58,28.02,正常,正常,正常,")
        << QByteArray(",-0.29,38.69,正常,,,,0,0,0,0,") << false;
    // The weight z-score 5.28, BMI 6.00 and weight-for-length 6.03 all lie above +5, so three
    // flags are 1; the length at 1.70 keeps 0.
    QTest::newRow("restricted above +3")
        << kHeader << QByteArray("3,x,男,,,1000,100,25")
        << QByteArray("3,x,男,,,1000,100,25,25.00,1.70,5.28,6.00,95.51,100.00,100.00,正常,严重超重,肥胖,")
        << QByteArray(",6.03,100.00,肥胖,,,,0,1,1,1,") << false;
    // The flags part here: -5.22 for weight is still within its lower limit of -6, while -8.77 for
    // BMI and -8.30 for weight-for-length are beyond -5. The two last are also worded differently,
    // 严重消瘦 for BMI and 重度消瘦 for weight-for-length.
    QTest::newRow("restricted below -3")
        << kHeader << QByteArray("4,x,1,,,1000,100,7")
        << QByteArray("4,x,1,,,1000,100,7,7.00,1.70,-5.22,-8.77,95.51,0.00,0.00,正常,严重体重不足,严重消瘦,")
        << QByteArray(",-8.30,0.00,重度消瘦,,,,0,0,1,1,") << false;
    // BMI is 15 / 1.20² = 10.42. Length at 7.32 is beyond +6 and BMI at -5.19 beyond -5, so flen
    // and fbmi are 1, while weight-for-length at -4.33 keeps 0.
    QTest::newRow("length plain beyond +3")
        << kHeader << QByteArray("5,x,1,,,1000,120,15")
        << QByteArray("5,x,1,,,1000,120,15,10.42,7.32,0.69,-5.19,100.00,75.58,0.00,非常高大,正常,严重消瘦,")
        << QByteArray(",-4.33,0.00,重度消瘦,,,,1,0,1,0,") << false;
    // BMI's z-score and percentile from weight / length² itself, the BMI
    // written and classified with two decimals (14.05 would give -1.44 and 7.55).
    QTest::newRow("BMI z-score unrounded")
        << kHeader << QByteArray("28,x,1,,,1000,102.0,14.62")
        << QByteArray("28,x,1,,,1000,102.0,14.62,14.05,2.26,0.48,-1.43,98.80,68.40,7.58,高大,正常,正常,")
        << QByteArray(",-1.05,14.74,正常,,,,0,0,0,0,") << false;
    // BMI is 4.43 / 0.585² = 12.9447, written 12.94. The z-score lies below -3, where the
    // restricted method applies, so the unrounded value must reach that branch too.
    QTest::newRow("BMI z-score unrounded, restricted")
        << kHeader << QByteArray("29,x,1,,,100,58.5,4.43")
        << QByteArray(
               "29,x,1,,,100,58.5,4.43,12.94,-1.79,-3.27,-3.21,3.66,0.05,0.07,正常,严重体重不足,严重消瘦,")
        << QByteArray(",-2.82,0.24,消瘦,,,,0,0,0,0,") << false;
    // Without a length only the weight columns can be filled: zwei, pwei, wei_category and fwei. A
    // missing measurement is no error, so the reason stays empty.
    QTest::newRow("weight only") << kHeader << QByteArray("6,x,1,,,1000,,25")
                                 << QByteArray("6,x,1,,,1000,,25,,,5.28,,,100.00,,,严重超重,,")
                                 << QByteArray(",,,,,,,,1,,,") << false;
    // One unreadable value empties the results of the whole row, those of the good weight too. The
    // reason holds quotation marks, so as a CSV field it is quoted and each inner mark is doubled.
    QTest::newRow("number not a number")
        << kHeader << QByteArray("7,x,1,,,1000,abc,15")
        << QByteArray("7,x,1,,,1000,abc,15,,,,,,,,,,,\"length_cm \"\"abc\"\" is not a positive number\"")
        << kNoMore << true;
    // Zero reads as a number but is refused with the same words as a text, before any range is
    // named.
    QTest::newRow("number not positive")
        << kHeader << QByteArray("8,x,1,,,1000,100,0")
        << QByteArray("8,x,1,,,1000,100,0,,,,,,,,,,,\"weight_kg \"\"0\"\" is not a positive number\"")
        << kNoMore << true;
    // The form is right but the calendar has no such day, so reading the digits alone would not
    // catch it.
    QTest::newRow("date not a date") << kHeader << QByteArray("9,x,1,2020-02-30,2020-05-01,,60,6")
                                     << QByteArray(
                                            "9,x,1,2020-02-30,2020-05-01,,60,6,,,,,,,,,,,"
                                            "\"birthday \"\"2020-02-30\"\" is not a date (yyyy-mm-dd)\"")
                                     << kNoMore << true;
    // Day and month could be either way round in this form, so only yyyy-mm-dd is taken.
    QTest::newRow("date in another form")
        << kHeader << QByteArray("10,x,1,2020-01-01,01/05/2020,,60,6")
        << QByteArray("10,x,1,2020-01-01,01/05/2020,,60,6,,,,,,,,,,,"
                      "\"visit_date \"\"01/05/2020\"\" is not a date (yyyy-mm-dd)\"")
        << kNoMore << true;
    // The last day with a reference row is 1856, the upper end that the random visits below use as
    // well. This reason holds neither comma nor quotation mark and is written unquoted.
    QTest::newRow("age past the reference days")
        << kHeader << QByteArray("11,x,2,,,1857,100,15")
        << QByteArray("11,x,2,,,1857,100,15,,,,,,,,,,,age 1857 days is outside the reference days") << kNoMore
        << true;
    // February 2024 has 29 days, which gives -29. Unlike the good row with dates, the age is not
    // written into age_days here; it only shows in the reason.
    QTest::newRow("visit before the birthday")
        << kHeader << QByteArray("12,x,2,2024-03-01,2024-02-01,,50,3")
        << QByteArray(
               "12,x,2,2024-03-01,2024-02-01,,50,3,,,,,,,,,,,age -29 days is outside the reference days")
        << kNoMore << true;
    // A fraction is refused, not cut to 12 days.
    QTest::newRow("age not whole") << kHeader << QByteArray("13,x,1,,,12.5,100,15")
                                   << QByteArray("13,x,1,,,12.5,100,15,,,,,,,,,,,"
                                                 "\"age_days \"\"12.5\"\" is not a whole number\"")
                                   << kNoMore << true;
    // Both ways to an age are missing; the header has the columns, so this is the fault of one row
    // and not of the file.
    QTest::newRow("no age") << kHeader << QByteArray("14,x,1,,,,100,15")
                            << QByteArray("14,x,1,,,,100,15,,,,,,,,,,,"
                                          "no age: neither age_days nor birthday and visit_date are given")
                            << kNoMore << true;
    // The reason is quoted for its comma as well as for its quotation marks.
    QTest::newRow("unknown sex") << kHeader << QByteArray("15,x,M,,,1000,100,15")
                                 << QByteArray("15,x,M,,,1000,100,15,,,,,,,,,,,"
                                               "\"sex \"\"M\"\" is not 1, 2, 男 or 女\"")
                                 << kNoMore << true;
    // The ninth field is dropped from the output line, so that the reason still stands under its
    // own header.
    QTest::newRow("more fields than the header")
        << kHeader << QByteArray("16,x,1,,,1000,100,15,extra")
        << QByteArray("16,x,1,,,1000,100,15,,,,,,,,,,,\"line 2 has 9 fields, the header 8\"") << kNoMore
        << true;
    // Fewer fields: the values may not be in the columns they seem to be in,
    // even where every one read is there.
    QTest::newRow("fewer fields than the header")
        << QByteArray("sex,age_days,length_cm,weight_kg") << QByteArray("2,200")
        << QByteArray("2,200,,,,,,,,,,,,,第 2 行只有 2 个字段，表头有 4 列") << kNoMore << true;
    // The five fields given are filled up with three empty ones to the header's eight, then come
    // ten empty results and the reason. Leaving out optional columns at the end of a row is
    // refused like any other short row.
    QTest::newRow("fewer fields, the optional columns' left out")
        << kWhoHeader << QByteArray("61,1,1000,100,15")
        << QByteArray("61,1,1000,100,15,,,,,,,,,,,,,,第 2 行只有 5 个字段，表头有 8 列") << kNoMore << true;

    // Values no child can have (20 to 250 cm, 0.2 to 300 kg) are slips, not results.
    const QByteArray range(" 超出可测量的范围（20–250 cm）\"");
    // Both texts end with the quotation mark that closes the reason's CSV field; each row below
    // supplies the opening one with the column name and the value.
    const QByteArray weightRange(" 超出可测量的范围（0.2–300 kg）\"");
    // A finite number, so only the range check stops it; its square would overflow to infinity and
    // the BMI would come out as zero.
    QTest::newRow("length 1e308") << kHeader << QByteArray("17,x,1,,,1000,1e308,15")
                                  << "17,x,1,,,1000,1e308,15,,,,,,,,,,,\"length_cm \"\"1e308\"\"" + range
                                  << kNoMore << true;
    // The other extreme: positive, but its square underflows to zero, which the BMI would then
    // divide by.
    QTest::newRow("length 1e-308") << kHeader << QByteArray("18,x,1,,,1000,1e-308,15")
                                   << "18,x,1,,,1000,1e-308,15,,,,,,,,,,,\"length_cm \"\"1e-308\"\"" + range
                                   << kNoMore << true;
    // This and the next two rows lie a hundredth outside a limit. The limits themselves are
    // accepted, as the rows for the lowest and highest ends show.
    QTest::newRow("length just below 20")
        << kHeader << QByteArray("19,x,1,,,0,19.99,3")
        << "19,x,1,,,0,19.99,3,,,,,,,,,,,\"length_cm \"\"19.99\"\"" + range << kNoMore << true;
    QTest::newRow("length just above 250")
        << kHeader << QByteArray("20,x,1,,,1000,250.01,15")
        << "20,x,1,,,1000,250.01,15,,,,,,,,,,,\"length_cm \"\"250.01\"\"" + range << kNoMore << true;
    QTest::newRow("weight just below 0.2")
        << kHeader << QByteArray("21,x,1,,,0,50,0.19")
        << "21,x,1,,,0,50,0.19,,,,,,,,,,,\"weight_kg \"\"0.19\"\"" + weightRange << kNoMore << true;
    QTest::newRow("weight 1e308") << kHeader << QByteArray("22,x,1,,,1000,,1e308")
                                  << "22,x,1,,,1000,,1e308,,,,,,,,,,,\"weight_kg \"\"1e308\"\"" + weightRange
                                  << kNoMore << true;
    // 20 cm and 0.2 kg are accepted and give 0.2 / 0.20² = 5.00. Weight-for-length has no table
    // row for 20 cm: the word says so, its z-score, percentile and flag stay empty, and the reason
    // stays empty too, as the row is not a bad one.
    QTest::newRow("lowest ends") << kHeader << QByteArray("23,x,1,,,0,20,0.2")
                                 << QByteArray("23,x,1,,,0,20,0.2,5.00,-15.79,-7.96,-8.46,0.00,0.00,0.00,"
                                               "严重矮小,严重体重不足,严重消瘦,")
                                 << QByteArray(",,,身长超出参考范围,,,,1,1,1,,") << false;
    // The BMI is 300 / 2.50² = 48.00. At 1000 days the word speaks of 身高, standing height, where
    // the newborn above has 身长, lying length.
    QTest::newRow("highest ends") << kHeader << QByteArray("24,x,2,,,1000,250,300")
                                  << QByteArray(
                                         "24,x,2,,,1000,250,300,48.00,42.88,109.60,17.82,100.00,100.00,"
                                         "100.00,非常高大,严重超重,肥胖,")
                                  << QByteArray(",,,身高超出参考范围,,,,1,1,1,,") << false;
    // Texts that read as numbers but are none a range check could catch.
    QTest::newRow("length nan") << kHeader << QByteArray("25,x,1,,,1000,nan,15")
                                << QByteArray("25,x,1,,,1000,nan,15,,,,,,,,,,,"
                                              "\"length_cm \"\"nan\"\" is not a positive number\"")
                                << kNoMore << true;
    // Infinity is greater than zero, so a test for a positive number alone would let it through;
    // it has to be told apart as not finite.
    QTest::newRow("weight inf") << kHeader << QByteArray("26,x,1,,,1000,100,inf")
                                << QByteArray("26,x,1,,,1000,100,inf,,,,,,,,,,,"
                                              "\"weight_kg \"\"inf\"\" is not a positive number\"")
                                << kNoMore << true;
    // Negative zero compares equal to zero and is therefore not positive.
    QTest::newRow("length -0") << kHeader << QByteArray("27,x,1,,,1000,-0,15")
                               << QByteArray("27,x,1,,,1000,-0,15,,,,,,,,,,,"
                                             "\"length_cm \"\"-0\"\" is not a positive number\"")
                               << kNoMore << true;

    // WHO's further indicators from the optional columns, against its tables:
    // the SD tables round their lines (weight-for-length, boys, 60.0 cm: 4.7,
    // 5.1, 6.0, 7.1, 7.8 kg; head circumference, boys, birth: 30.7, 31.9,
    // 34.5, 37.0, 38.3 cm), so a value at a printed line is a hundredth or two
    // off it (6.0 kg at 60.0 cm is +0.02, 34.5 cm at birth +0.03); the words
    // take the z-score as written.
    QTest::newRow("weight-for-length, boys 60.0 cm, WHO's median 5.9907 kg")
        << kWhoHeader << QByteArray("30,1,100,60.0,5.99,,,")
        << QByteArray("30,1,100,60.0,5.99,,,,16.64,-1.06,-0.79,-0.25,14.42,21.44,40.18,正常,正常,正常,")
        << QByteArray(",0.00,49.94,正常,,,,0,0,0,0,") << false;
    // 60.05 cm is halfway between two table rows. 6.0 kg comes to +0.02 at 60.0 cm and to -0.01
    // here, so the value is worked out between the rows and not taken from the lower one.
    QTest::newRow("weight-for-length between the 0.1 cm rows")
        << kWhoHeader << QByteArray("31,1,100,60.05,6.0,,,")
        << QByteArray("31,1,100,60.05,6.0,,,,16.64,-1.04,-0.78,-0.25,14.98,21.86,40.19,正常,正常,正常,")
        << QByteArray(",-0.01,49.63,正常,,,,0,0,0,0,") << false;
    // 4.9 kg gives -2.50, between -3 and -2, and so 消瘦 without the 重度 that the rows below -3 get.
    // The BMI of 4.9 / 0.60² = 13.61 agrees with -2.63.
    QTest::newRow("weight-for-length 消瘦 (-2 SD 5.1 kg)")
        << kWhoHeader << QByteArray("32,1,100,60.0,4.9,,,")
        << QByteArray("32,1,100,60.0,4.9,,,,13.61,-1.06,-2.47,-2.63,14.42,0.68,0.43,正常,体重不足,消瘦,")
        << QByteArray(",-2.50,0.63,消瘦,,,,0,0,0,0,") << false;
    // The opposite side: 7.5 kg gives +2.59, between +2 and +3, and the word 超重 where values above
    // +3 get 肥胖.
    QTest::newRow("weight-for-length 超重 (+2 SD 7.1 kg)")
        << kWhoHeader << QByteArray("33,1,100,60.0,7.5,,,")
        << QByteArray("33,1,100,60.0,7.5,,,,20.83,-1.06,1.16,2.41,14.42,87.60,99.19,正常,正常,超重,")
        << QByteArray(",2.59,99.52,超重,,,,0,0,0,0,") << false;
    // 44.9 cm finds no table row, so fwfl is empty instead of 0: there is no z-score to judge. The
    // other three are judged as usual, -8.41 and -6.52 flagged and -3.68 not.
    QTest::newRow("length below the weight-for-length table")
        << kWhoHeader << QByteArray("34,1,100,44.9,2.5,,,")
        << QByteArray(
               "34,1,100,44.9,2.5,,,,12.40,-8.41,-6.52,-3.68,0.00,0.00,0.01,严重矮小,严重体重不足,严重消瘦,")
        << QByteArray(",,,身长超出参考范围,,,,1,1,0,,") << false;
    // The same at the upper end, now with the word for height because the child is 1000 days old.
    QTest::newRow("height above the weight-for-height table")
        << kWhoHeader << QByteArray("35,1,1000,120.1,20,,,")
        << QByteArray("35,1,1000,120.1,20,,,,13.87,7.35,3.08,-1.61,100.00,99.90,5.36,非常高大,严重超重,正常,")
        << QByteArray(",,,身高超出参考范围,,,,1,0,0,,") << false;
    // With head_cm given, all eleven further columns are filled. 34.46 cm lies just under the
    // median and is written 0.00, not -0.00.
    QTest::newRow("head circumference, boys at birth, WHO's median 34.4618 cm")
        << kWhoHeader << QByteArray("36,1,0,50,3.3,34.46,,")
        << QByteArray("36,1,0,50,3.3,34.46,,,13.20,0.06,-0.10,-0.16,52.44,46.20,43.52,正常,正常,正常,")
        << QByteArray(",-0.09,46.24,正常,0.00,49.94,正常,0,0,0,0,0") << false;
    // Written as 2.00 the value is still 正常: the word changes only beyond the line, as 37.1 cm
    // with 2.08 shows in the next row.
    QTest::newRow("head circumference on WHO's +2 SD line (37.0 cm)")
        << kWhoHeader << QByteArray("37,1,0,50,3.3,37.0,,")
        << QByteArray("37,1,0,50,3.3,37.0,,,13.20,0.06,-0.10,-0.16,52.44,46.20,43.52,正常,正常,正常,")
        << QByteArray(",-0.09,46.24,正常,2.00,97.72,正常,0,0,0,0,0") << false;
    QTest::newRow("head circumference above +2 SD")
        << kWhoHeader << QByteArray("38,1,0,50,3.3,37.1,,")
        << QByteArray("38,1,0,50,3.3,37.1,,,13.20,0.06,-0.10,-0.16,52.44,46.20,43.52,正常,正常,正常,")
        << QByteArray(",-0.09,46.24,正常,2.08,98.11,头围偏大,0,0,0,0,0") << false;
    // 31.8 cm is -2.10 and so 头围偏小. The flag stays 0, since it needs a z-score beyond -5.
    QTest::newRow("head circumference below -2 SD (31.9 cm)")
        << kWhoHeader << QByteArray("39,1,0,50,3.3,31.8,,")
        << QByteArray("39,1,0,50,3.3,31.8,,,13.20,0.06,-0.10,-0.16,52.44,46.20,43.52,正常,正常,正常,")
        << QByteArray(",-0.09,46.24,正常,-2.10,1.81,头围偏小,0,0,0,0,0") << false;
    // A length measured in the other position than usual for the age is
    // compared 0.7 cm longer (standing before 731 days) or shorter (lying
    // from 731 days): z-score, word, BMI and weight-for-length/height alike.
    // 81.5 cm lies below the -2 SD length at 730 d (81.69) and above it at
    // 731 d (81.02).
    QTest::newRow("730 d measured standing: 0.7 cm more")
        << kWhoHeader << QByteArray("40,1,730,81.5,10.5,,h,")
        << QByteArray("40,1,730,81.5,10.5,,h,,15.54,-1.83,-1.28,-0.16,3.33,10.07,43.57,正常,正常,正常,")
        << QByteArray(",-0.42,33.56,正常,,,,0,0,0,0,") << false;
    // Lying is the usual position at 730 days, so nothing is added: 10.5 / 0.815² = 15.81. The
    // standing child above counts as 82.2 cm, which gives 15.54 and lifts the length from 矮小 to
    // 正常.
    QTest::newRow("730 d measured lying: as measured")
        << kWhoHeader << QByteArray("41,1,730,81.5,10.5,,l,")
        << QByteArray("41,1,730,81.5,10.5,,l,,15.81,-2.06,-1.28,0.06,1.96,10.07,52.35,矮小,正常,正常,")
        << QByteArray(",-0.27,39.55,正常,,,,0,0,0,0,") << false;
    // One day later standing is the usual position, and the lying length counts as 80.8 cm: 10.5 /
    // 0.808² = 16.08. The weight-for-length result equals that of the lying child at 730 days,
    // though another table is used.
    QTest::newRow("731 d measured lying (卧): 0.7 cm less")
        << kWhoHeader << QByteArray("42,1,731,81.5,10.5,,卧,")
        << QByteArray("42,1,731,81.5,10.5,,卧,,16.08,-2.07,-1.28,0.05,1.92,9.99,52.04,矮小,正常,正常,")
        << QByteArray(",-0.27,39.55,正常,,,,0,0,0,0,") << false;
    // Nothing is taken off here, so the BMI is the 15.81 of the lying child at 730 days. 卧 and 立
    // stand for the same positions as l and h.
    QTest::newRow("731 d measured standing (立): as measured")
        << kWhoHeader << QByteArray("43,1,731,81.5,10.5,,立,")
        << QByteArray("43,1,731,81.5,10.5,,立,,15.81,-1.84,-1.28,-0.17,3.27,9.99,43.21,正常,正常,正常,")
        << QByteArray(",-0.42,33.56,正常,,,,0,0,0,0,") << false;
    // With oedema the weight says nothing of the child: every weight-based
    // result is empty, length and head circumference stay.
    QTest::newRow("oedema: no weight-based results")
        << kWhoHeader << QByteArray("44,1,1000,100,15,48,,y")
        << QByteArray("44,1,1000,100,15,48,,y,15.00,1.70,,,95.51,,,正常,,,")
        << QByteArray(",,,,-0.85,19.63,正常,0,,,,0") << false;
    // WHO's flags on the z-score as written: at a limit (the z-score itself a
    // little beyond it) 0, a hundredth beyond 1; the weight's limits differ.
    QTest::newRow("flen at +6 (6.003)")
        << kWhoHeader << QByteArray("45,1,1000,115.31,20,,,")
        << QByteArray(
               "45,1,1000,115.31,20,,,,15.04,6.00,3.08,-0.55,100.00,99.90,29.24,非常高大,严重超重,正常,")
        << QByteArray(",-0.27,39.20,正常,,,,0,0,0,0,") << false;
    // A hundredth of a centimetre more than the row above turns 6.00 into 6.01 and flen into 1.
    QTest::newRow("flen beyond +6")
        << kWhoHeader << QByteArray("46,1,1000,115.32,20,,,")
        << QByteArray(
               "46,1,1000,115.32,20,,,,15.04,6.01,3.08,-0.55,100.00,99.90,29.16,非常高大,严重超重,正常,")
        << QByteArray(",-0.28,39.12,正常,,,,1,0,0,0,") << false;
    // Weight has limits of its own, -6 and +5, where length has -6 and +6. The BMI at 5.61 and
    // weight-for-length at 5.66 are already beyond their +5, so only fwei shows the limit here.
    QTest::newRow("fwei at +5 (5.003)")
        << kWhoHeader << QByteArray("47,1,1000,100,24.37,,,")
        << QByteArray("47,1,1000,100,24.37,,,,24.37,1.70,5.00,5.61,95.51,100.00,100.00,正常,严重超重,肥胖,")
        << QByteArray(",5.66,100.00,肥胖,,,,0,0,1,1,") << false;
    // Ten grams more give 5.01, and fwei joins the other two flags.
    QTest::newRow("fwei beyond +5")
        << kWhoHeader << QByteArray("48,1,1000,100,24.38,,,")
        << QByteArray("48,1,1000,100,24.38,,,,24.38,1.70,5.01,5.62,95.51,100.00,100.00,正常,严重超重,肥胖,")
        << QByteArray(",5.66,100.00,肥胖,,,,0,1,1,1,") << false;
    // The lower limit of weight is -6, not -5: this value is at it and keeps 0, while BMI and
    // weight-for-length are far beyond -5.
    QTest::newRow("fwei at -6 (-6.0006)")
        << kWhoHeader << QByteArray("49,1,1000,100,6.06,,,")
        << QByteArray(
               "49,1,1000,100,6.06,,,,6.06,1.70,-6.00,-9.75,95.51,0.00,0.00,正常,严重体重不足,严重消瘦,")
        << QByteArray(",-9.27,0.00,重度消瘦,,,,0,0,1,1,") << false;
    // Ten grams less give -6.01 and turn fwei to 1.
    QTest::newRow("fwei beyond -6")
        << kWhoHeader << QByteArray("50,1,1000,100,6.05,,,")
        << QByteArray(
               "50,1,1000,100,6.05,,,,6.05,1.70,-6.01,-9.76,95.51,0.00,0.00,正常,严重体重不足,严重消瘦,")
        << QByteArray(",-9.28,0.00,重度消瘦,,,,0,1,1,1,") << false;
    // The z-score -5.001 is written -5.00 and judged as written, so fbmi is 0 although the value
    // itself is past the limit.
    QTest::newRow("fbmi at -5 (-5.001)")
        << kWhoHeader << QByteArray("51,1,1000,100,10.60,,,")
        << QByteArray("51,1,1000,100,10.60,,,,10.60,1.70,-2.23,-5.00,95.51,1.29,0.00,正常,体重不足,严重消瘦,")
        << QByteArray(",-4.57,0.00,重度消瘦,,,,0,0,0,0,") << false;
    // Only fbmi changes against the row above; weight-for-length at -4.58 is still inside.
    QTest::newRow("fbmi beyond -5")
        << kWhoHeader << QByteArray("52,1,1000,100,10.59,,,")
        << QByteArray("52,1,1000,100,10.59,,,,10.59,1.70,-2.24,-5.01,95.51,1.27,0.00,正常,体重不足,严重消瘦,")
        << QByteArray(",-4.58,0.00,重度消瘦,,,,0,0,1,0,") << false;
    // BMI at 4.93 is inside its limit, so fwfl is seen alone at +5, and in the next row alone
    // beyond it.
    QTest::newRow("fwfl at +5 (5.0003)")
        << kWhoHeader << QByteArray("53,1,1000,100,23.26,,,")
        << QByteArray("53,1,1000,100,23.26,,,,23.26,1.70,4.51,4.93,95.51,100.00,100.00,正常,严重超重,肥胖,")
        << QByteArray(",5.00,100.00,肥胖,,,,0,0,0,0,") << false;
    QTest::newRow("fwfl beyond +5")
        << kWhoHeader << QByteArray("54,1,1000,100,23.27,,,")
        << QByteArray("54,1,1000,100,23.27,,,,23.27,1.70,4.52,4.94,95.51,100.00,100.00,正常,严重超重,肥胖,")
        << QByteArray(",5.01,100.00,肥胖,,,,0,0,0,1,") << false;
    // fhc is the last column, so this row ends in 0 and the next one, a hundredth of a centimetre
    // less, in 1.
    QTest::newRow("fhc at -5 (-5.0004)")
        << kWhoHeader << QByteArray("55,1,0,50,3.3,28.11,,")
        << QByteArray("55,1,0,50,3.3,28.11,,,13.20,0.06,-0.10,-0.16,52.44,46.20,43.52,正常,正常,正常,")
        << QByteArray(",-0.09,46.24,正常,-5.00,0.00,头围偏小,0,0,0,0,0") << false;
    QTest::newRow("fhc beyond -5")
        << kWhoHeader << QByteArray("56,1,0,50,3.3,28.10,,")
        << QByteArray("56,1,0,50,3.3,28.10,,,13.20,0.06,-0.10,-0.16,52.44,46.20,43.52,正常,正常,正常,")
        << QByteArray(",-0.09,46.24,正常,-5.01,0.00,头围偏小,0,0,0,0,1") << false;
    // Values of the optional columns that are no measurement.
    QTest::newRow("measure not understood")
        << kWhoHeader << QByteArray("57,1,1000,100,15,48,s,")
        << QByteArray("57,1,1000,100,15,48,s,,,,,,,,,,,,\"measure \"\"s\"\" 无法识别（应为 l、h、卧 或 "
                      "立，或留空）\"")
        << kNoMore << true;
    // Only y, n or an empty field is understood. Reading another text as no oedema would bring out
    // weight results that a swollen child must not get, so the whole row is refused.
    QTest::newRow("oedema not understood")
        << kWhoHeader << QByteArray("58,1,1000,100,15,48,,yes")
        << QByteArray(
               "58,1,1000,100,15,48,,yes,,,,,,,,,,,\"oedema \"\"yes\"\" 无法识别（应为 y 或 n，或留空）\"")
        << kNoMore << true;
    // An optional column that is filled in badly empties the row as a required one does, even
    // though length and weight could be assessed.
    QTest::newRow("head circumference not a number")
        << kWhoHeader << QByteArray("59,1,1000,100,15,abc,,")
        << QByteArray("59,1,1000,100,15,abc,,,,,,,,,,,,,\"head_cm \"\"abc\"\" 不是有效的正数\"") << kNoMore
        << true;
    // Head circumference has a narrower range than length, 20 to 60 cm, and both ends are
    // accepted.
    QTest::newRow("head circumference above 60 cm")
        << kWhoHeader << QByteArray("60,1,1000,100,15,60.1,,")
        << QByteArray(
               "60,1,1000,100,15,60.1,,,,,,,,,,,,,\"head_cm \"\"60.1\"\" 超出可测量的范围（20–60 cm）\"")
        << kNoMore << true;
}

// Makes a file of one header and one row and compares the entire output with the expected one, so
// a shifted comma or an extra line fails as surely as a wrong number. The row must be counted
// once, and as bad only where the data says so.
void TestAnthro::rows()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, more);
    QFETCH(bool, bad);
    Anthro::Summary summary;
    const QByteArray result = run(header + "\n" + in + "\n", &summary);
    QCOMPARE(result, header + kResultHeader + "\n" + out + more + "\n");
    QCOMPARE(summary.rows, 1);
    QCOMPARE(summary.bad, bad ? 1 : 0);
}

// The tool works WHO's indicators out itself, without the allocations of the
// shared calculations; on random visits (both positions at every age, with
// and without oedema, beyond ±3, outside the tables) it writes the z-scores
// as those round them, their percentiles, words and flags.
void TestAnthro::agreesWithTheCalculations()
{
    // The seed is fixed, so a failure comes back with the same visits on the next run of the same
    // build.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> sexOf(1, 2), dayOf(0, 1856), pick(0, 9);
    // With a spread of 2.5, nearly one draw in four lies beyond ±3, where the restricted method
    // takes over.
    std::normal_distribution<double> z(0, 2.5);
    // The array below runs parallel to this one: the text at an index goes into the CSV and the
    // position at the same index into the measurement, so both must be changed together.
    const char *const positions[] = {"", "l", "h", "卧", "立"};
    const Growth::Position positionOf[] = {Growth::Position::NotRecorded, Growth::Position::Lying,
                                           Growth::Position::Standing, Growth::Position::Lying,
                                           Growth::Position::Standing};
    struct Visit
    {
        ReferenceQuery::Sex sex;
        Growth::Measurement m;
    };
    std::vector<Visit> visits;
    QByteArray csv = kWhoHeader + "\n";
    // Keeps the drawn values inside the ranges the tool accepts; one value outside would make a
    // bad row without results to compare.
    const auto clamp = [](double v, double low, double high) { return std::min(std::max(v, low), high); };
    for (int i = 0; i < 3000; ++i) {
        const int sex = sexOf(rng), day = dayOf(rng), position = pick(rng) % 5;
        // At 1000 days the middle is 50 + 31 = 81 cm. The ends of 30 and 130 cm are valid
        // measurements but lie outside the weight-for-length tables, so that case is drawn as
        // well.
        const QByteArray length = QByteArray::number(clamp(50 + day * 0.031 + z(rng) * 3, 30, 130), 'f', 2);
        const QByteArray weight = QByteArray::number(clamp(3.3 + day * 0.0083 + z(rng), 0.5, 40), 'f', 2);
        // Half of the visits have no head circumference and must get empty columns for it. The
        // limits are the accepted 20 and 60 cm.
        const QByteArray head =
            pick(rng) < 5 ? QByteArray()
                          : QByteArray::number(clamp(34 + day * 0.008 + z(rng) * 1.5, 20, 60), 'f', 1);
        const bool oedema = pick(rng) < 2;
        // The fields must follow the order of kWhoHeader. The id is the index of the visit, which
        // makes a failing line easy to find.
        csv += QByteArray::number(i) + ',' + QByteArray::number(sex) + ',' + QByteArray::number(day) + ',' +
               length + ',' + weight + ',' + head + ',' + positions[position] + ',' + (oedema ? "y" : "") +
               '\n';
        Visit v;
        v.sex = sex == 1 ? ReferenceQuery::Sex::Boys : ReferenceQuery::Sex::Girls;
        v.m.ageDays = day;
        // Read back from the text in the CSV and not from the drawn number, so that both sides
        // start from the same rounded value.
        v.m.lengthCm = length.toDouble();
        v.m.weightKg = weight.toDouble();
        v.m.headCm = head.isEmpty() ? Growth::Measurement::kNone : head.toDouble();
        v.m.position = positionOf[position];
        v.m.oedema = oedema;
        visits.push_back(v);
    }
    Anthro::Summary summary;
    const QList<QByteArray> lines = run(csv, &summary).split('\n');
    // A refused row would have no results, so this is settled before the columns are compared.
    QCOMPARE(summary.bad, 0);
    // No field in these lines holds a comma or a quotation mark, so a plain split finds the
    // columns.
    const QList<QByteArray> names = lines.at(0).split(',');
    const auto column = [&names](const char *name) { return int(names.indexOf(QByteArray(name))); };

    // The texts a result gives: z-score, percentile, word, flag.
    const auto texts = [](const Growth::IndicatorResult &r) {
        // Without a result the z-score, percentile and flag are empty. The word still tells why,
        // for instance a length outside the table, except with oedema, where the tool writes none.
        if (r.status != Growth::IndicatorResult::Done)
            return QList<QByteArray>{"", "",
                                     r.status == Growth::IndicatorResult::Oedema ? "" : r.word.toUtf8(), ""};
        return QList<QByteArray>{NumFmt::fixed(r.reportedZ, 2).toLatin1(),
                                 NumFmt::fixed(r.percentile, 2).toLatin1(), r.word.toUtf8(),
                                 r.implausible ? "1" : "0"};
    };
    for (size_t i = 0; i < visits.size(); ++i) {
        const Visit &v = visits[i];
        const QList<QByteArray> got = lines.at(qsizetype(i) + 1).split(',');
        Growth::ReferenceRow day;
        bool found = false;
        QString error;
        // row() reports through found whether the day has a row; both must hold before day is
        // used.
        QVERIFY2(m_lines->row(v.sex, *v.m.ageDays, &day, &found, &error) && found, qPrintable(error));
        // Both weight tables are handed to weightForLength(), which has the position and age in
        // the measurement to choose by. The pointers are borrowed from m_lines and not deleted
        // here.
        const Growth::LmsTable *forLength = nullptr, *forHeight = nullptr, *head = nullptr;
        QVERIFY(m_lines->table(v.sex, ReferenceLines::Table::WeightForLength, &forLength, &error));
        QVERIFY(m_lines->table(v.sex, ReferenceLines::Table::WeightForHeight, &forHeight, &error));
        QVERIFY(m_lines->table(v.sex, ReferenceLines::Table::HeadForAge, &head, &error));
        // Pairs each shared calculation with the columns it must agree with. For length, weight
        // and BMI no word is compared here, as their category columns are checked by rows().
        const struct
        {
            Growth::IndicatorResult result;
            const char *z, *p, *word, *flag; // the columns; no word column: null
        } expected[] = {
            {Growth::lengthForAge(v.m, day.lengthLms), "zlen", "plen", nullptr, "flen"},
            {Growth::weightForAge(v.m, day.weightLms), "zwei", "pwei", nullptr, "fwei"},
            {Growth::bmiForAge(v.m, day.bmiLms), "zbmi", "pbmi", nullptr, "fbmi"},
            {Growth::weightForLength(v.m, *forLength, *forHeight), "zwfl", "pwfl", "wfl_category", "fwfl"},
            {Growth::headForAge(v.m, *head), "zhc", "phc", "hc_category", "fhc"},
        };
        for (const auto &e : expected) {
            const QList<QByteArray> want = texts(e.result);
            const QByteArray line = lines.at(qsizetype(i) + 1);
            // The whole CSV line is the failure message, since it holds the visit's input as well
            // as the tool's results.
            QVERIFY2(got.at(column(e.z)) == want.at(0), line.constData());
            QVERIFY2(got.at(column(e.p)) == want.at(1), line.constData());
            // The null test comes first so that column() is not called without a name.
            QVERIFY2(!e.word || got.at(column(e.word)) == want.at(2), line.constData());
            QVERIFY2(got.at(column(e.flag)) == want.at(3), line.constData());
        }
    }
}

// A file as Excel writes it: byte-order mark, CR LF, the last line ended too.
// The output keeps both, and bad rows in between do not stop the rest.
void TestAnthro::windowsFileKeepsItsForm()
{
    const QByteArray bom("\xEF\xBB\xBF");
    // The second row has a bad age and a blank line follows it: the third row must still come out,
    // with its own results.
    const QByteArray in =
        bom + kHeader + "\r\n1,a,1,,,1000,100,15\r\n2,b,1,,,x,100,15\r\n\r\n3,c,2,,,1522,105,17\r\n";
    Anthro::Summary summary;
    const QByteArray out = run(in, &summary);
    QVERIFY(out.startsWith(bom + kHeader + kResultHeader + "\r\n"));
    // Splitting at the line feed leaves the carriage return at the end of each line. Counting
    // exactly one there also catches a line end written twice.
    const QList<QByteArray> lines = out.mid(bom.size()).split('\n');
    QCOMPARE(lines.size(), 5); // header, three rows (the blank line skipped), the end
    for (int i = 0; i < 4; ++i)
        QVERIFY2(lines.at(i).endsWith('\r') && lines.at(i).count('\r') == 1, lines.at(i).constData());
    QVERIFY(lines.at(1).startsWith("1,a,1,,,1000,100,15,15.00,1.70,"));
    QVERIFY(lines.at(2).contains("age_days"));
    QVERIFY(lines.at(3).startsWith("3,c,2,,,1522,105,17,15.42,"));
    QCOMPARE(lines.at(4), QByteArray());
    // The bad row counts among the rows; the blank line does not.
    QCOMPARE(summary.rows, 3);
    QCOMPARE(summary.bad, 1);
}

// Other columns go through as they came, quoted where they must be; columns
// in another order and letter case are found by name.
void TestAnthro::passedThroughColumns()
{
    // The last field holds doubled quotation marks and a line break, so one record spans two
    // lines. The results must follow its closing quotation mark and not the first line end.
    const QByteArray in = "Weight_KG,备注,SEX,Length_cm,age_days,note\n"
                          "15,\"王小明, 一号\",男,100,1000,\"说 \"\"好\"\"\n第二行\"\n";
    const QByteArray out = run(in);
    // The header keeps its own spelling, Weight_KG and SEX included, though the columns are
    // matched without regard to case. The quoted fields are written back quoted, with the inner
    // marks doubled again.
    QCOMPARE(
        out,
        QByteArray("Weight_KG,备注,SEX,Length_cm,age_days,note") + kResultHeader +
            "\n15,\"王小明, 一号\",男,100,1000,\"说 \"\"好\"\"\n第二行\",15.00,1.70,0.69,-0.58,95.51,75.58,"
            "28.02,正常,正常,正常,,-0.29,38.69,正常,,,,0,0,0,0,\n");
}

void TestAnthro::unusableInput_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << QByteArray() << "the input is empty: a header line is needed";
    // The byte c4 opens a two-byte character in UTF-8, and d0 cannot be its second byte, so the
    // input is recognised as another encoding.
    QTest::newRow("not UTF-8 (GBK)") << QByteArray("sex,age_days,length_cm,weight_kg\n\xc4\xd0,1,2,3\n")
                                     << "the input is not UTF-8 text (save the CSV as UTF-8)";
    QTest::newRow("no length column")
        << QByteArray("sex,age_days,weight_kg\n1,1,3\n") << "the header lacks the column(s): length_cm";
    // birthday alone gives no age: it counts only together with visit_date, so the message names
    // both ways.
    QTest::newRow("no age columns")
        << QByteArray("sex,birthday,length_cm,weight_kg\n1,2020-01-01,50,3\n")
        << "the header lacks the column(s): age_days (or birthday and visit_date)";
    // The open field swallows the rest of the input. The line named is the one on which the record
    // begins.
    QTest::newRow("quote left open") << QByteArray("sex,age_days,length_cm,weight_kg\n1,1,\"50,3\n")
                                     << "line 2: a quoted field is not closed";
    // Not kept in memory to the end of a file however large.
    QTest::newRow("a quote left open before 17 MiB")
        << QByteArray("sex,age_days,length_cm,weight_kg\n1,1,50,3\n1,1,\"50,3\n" + QByteArray(17 << 20, 'x'))
        << "line 3: a record longer than 16 MiB (is a quote left open?)";
}

// Here the tool must refuse the file as a whole, unlike a bad row, and give exactly this message.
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

// A column the tool reads or fills in, named twice in any letter case or
// spacing, is refused: of "sex" 1 and "sex" 2, either might be meant. Other
// columns only pass through and may repeat (Excel's unnamed ones do).
void TestAnthro::columnNamedTwice_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QString>("error"); // empty: taken

    // The columns are counted from 1 in the message: sex is the second and the sixth.
    QTest::newRow("sex twice") << QByteArray("id,sex,age_days,length_cm,weight_kg,sex\n1,1,1000,100,15,2\n")
                               << "表头中有重复的列：sex（第 2、6 列）";
    // The spaces around the name and its letter case are put aside first, so " Sex " is the same
    // column as SEX, and the message uses the plain name.
    QTest::newRow("sex twice, in other letters and spaces")
        << QByteArray("SEX,age_days,length_cm,weight_kg, Sex \n1,1000,100,15,2\n")
        << "表头中有重复的列：sex（第 1、5 列）";
    QTest::newRow("age_days twice") << QByteArray(
                                           "sex,age_days,length_cm,weight_kg,Age_Days\n1,1000,100,15,30\n")
                                    << "表头中有重复的列：age_days（第 2、5 列）";
    // Every place of a repeated name is listed, and several names are joined in one message. zlen
    // is no input, but the tool writes a column of that name, so it may not be there twice.
    QTest::newRow("birthday three times, a result column twice")
        << QByteArray("sex,birthday,visit_date,birthday,length_cm,weight_kg,birthday,zlen,zlen\n")
        << "表头中有重复的列：birthday（第 2、4、7 列），zlen（第 8、9 列）";
    // note stands twice and two columns have no name at all; the row is assessed as usual.
    QTest::newRow("other columns repeated")
        << QByteArray("sex,age_days,note,length_cm,weight_kg,note,,\n1,1000,a,100,15,b,,\n") << QString();
    // Names are compared whole: sex_note is not sex, and age_days_2 is not age_days.
    QTest::newRow("names that only begin alike")
        << QByteArray("sex,sex_note,age_days,age_days_2,length_cm,weight_kg\n1,,1000,,100,15\n") << QString();
}

void TestAnthro::columnNamedTwice()
{
    QFETCH(QByteArray, in);
    QFETCH(QString, error);
    QByteArray out;
    Anthro::Summary summary;
    QString why;
    const bool taken = Anthro::process(in, *m_lines, &out, &summary, &why);
    // Compared before the result, so that an unexpected refusal shows its message in the failure.
    QCOMPARE(why, error);
    QCOMPARE(taken, error.isEmpty());
    if (taken) {
        QCOMPARE(summary.rows, 1);
        QCOMPARE(summary.bad, 0);
    }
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
    // Several of these are halves only in decimal writing. 8.45 - 8 is stored as a little less
    // than 0.45; on 12 significant digits it is 0.450000000000 again and rounds to 0.5 with one
    // decimal, where the stored value alone would give 0.4.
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
    // The value in the first column is checked too, so a sweep of 300000 makes 300001 comparisons.
    QTest::newRow("a sweep, 2 decimals") << 1.0 << 2 << 300000;
    QTest::newRow("a sweep, 1 decimal") << 1.0 << 1 << 100000;
}

// Checks the value of the row first, then as many drawn ones as the sweep asks for, and stops at
// the first text that differs, naming the value with the 17 digits that identify it.
void TestAnthro::fixedAsTheProgramWritesIt()
{
    QFETCH(double, from);
    QFETCH(int, decimals);
    QFETCH(int, sweep);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    // Together with the mantissa this gives sizes from far below the last written decimal up to
    // about 1e15, more digits than the 12 that are kept.
    std::uniform_int_distribution<int> exponent(-8, 14);
    // Makes the halves: 267 with two decimals becomes (267 + 0.5) / 100 = 2.675. By the remainder
    // of i by 3 the value is then moved 1e-13 down, left there, or moved 1e-13 up.
    std::uniform_int_distribution<int> cents(-100000, 100000);
    double v = from;
    for (int i = 0; i <= sweep; ++i) {
        // Made anew in each round because appendFixed() adds to the text it is given.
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
    // Opens itself, so it can be read from as soon as it is built.
    Trickle(const QByteArray &data, qint64 piece) : m_data(data), m_piece(piece) { open(ReadOnly); }
    // As for a pipe, the reader can learn no size in advance and cannot go back.
    bool isSequential() const override { return true; }

protected:
    // Gives the smallest of what is asked for, the piece size and what is left; at the end that is
    // 0 bytes.
    qint64 readData(char *to, qint64 max) override
    {
        const qint64 n = qMin(qMin(max, m_piece), qint64(m_data.size()) - m_at);
        memcpy(to, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    // QIODevice requires the method; -1 reports an error to whoever tries to write.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_piece;
    // The number of bytes handed out so far, from 0 up to the size of m_data.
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

    // Puts the delicate places in one input: a three-byte mark at the start, a bad row, a blank
    // line, a quoted field with doubled marks and a line break, and a last row without a line end.
    const QByteArray windows =
        "\xEF\xBB\xBF" + kHeader +
        "\r\n1,a,1,,,1000,100,15\r\n2,b,1,,,x,100,15\r\n\r\n3,\"王, \"\"小\"\"\r\n红\",2,,,1522,"
        "105,17\r\n4,李,女,2018-01-01,2022-03-03,,105,17";
    // Holds an empty quoted field and one whose four marks stand for a single quotation mark.
    // There, whether a mark closes the field or is doubled can be told only from the next byte,
    // which may come with the next read.
    const QByteArray quoted = "Weight_KG,备注,SEX,Length_cm,age_days,note\n"
                              "15,\"王小明, 一号\",男,100,1000,\"说 \"\"好\"\"\n第二行\"\n"
                              "15,\"\",女,100,1000,\"\"\"\"\n\n";
    // The Chinese characters and the byte-order mark take three bytes each, so reads of 1 and 2
    // bytes cut them in the middle; 7 puts the cuts at ever different places.
    for (const qint64 piece : {1, 2, 3, 7}) {
        QTest::addRow("Excel's form, %lld bytes a read", piece) << windows << piece;
        QTest::addRow("quoted fields, %lld bytes a read", piece) << quoted << piece;
    }
    QTest::newRow("a quote left open, 1 byte a read")
        << QByteArray(kHeader + "\n1,a,1,,,1000,\"100,15\n") << qint64(1);
    QTest::newRow("not UTF-8 after the header, 2 bytes a read")
        << QByteArray("sex,age_days,length_cm,weight_kg\n\xc4\xd0,1,2,3\n") << qint64(2);
    // Two reasons for refusal in one input. Reading in pieces must name the same one as reading
    // the whole text.
    QTest::newRow("a missing column before a byte not UTF-8, 5 bytes a read")
        << QByteArray("sex,age_days,weight_kg\n1,1,3\n\xff\n") << qint64(5);
}

// The run on the whole text supplies what is expected, so this test holds no results of its own;
// that they are right is shown by the tests above.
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
    // Collects the output blocks as they come; returning true tells process() that each was taken.
    const Anthro::Sink sink = [&out](const char *data, qsizetype size) {
        out.append(data, size);
        return true;
    };
    const Anthro::Status status = Anthro::process(&trickle, *m_lines, sink, &summary, &error);
    // After a refusal the status and the message are compared, not what either run had put out by
    // then.
    QCOMPARE(status, ok ? Anthro::Status::Done : Anthro::Status::Unusable);
    QCOMPARE(error, wholeError);
    if (ok) {
        QCOMPARE(out, whole);
        QCOMPARE(summary.rows, wholeSummary.rows);
        QCOMPARE(summary.bad, wholeSummary.bad);
    }
}

namespace {
// What a folder holds: each name with its kind and size, to see that nothing was touched.
QStringList listing(const QString &folder)
{
    QStringList l;
    const QDir dir(folder);
    // System brings in pipes and broken links, Hidden the names that begin with a dot, so a
    // temporary file left behind would show up. The entries come sorted, which makes two listings
    // comparable.
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        struct stat st;
        // lstat describes a symbolic link itself and not its target, so a link replaced by a
        // regular file is noticed through its mode.
        if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0)
            return {QStringLiteral("cannot stat ") + name};
        // The mode is written in octal with the bits for the kind of file. Contents are not part
        // of the listing; the tests compare those separately.
        l << QStringLiteral("%1 mode %2 size %3").arg(name).arg(st.st_mode, 0, 8).arg(qint64(st.st_size));
    }
    return l;
}

// True only when all bytes were accepted. The file is closed as f goes out of scope, so a program
// started afterwards finds it complete.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

// The program: standard output or a file, the count on standard error, exits.
void TestAnthro::program()
{
    QTemporaryDir dir;
    // The Chinese file names here and below check that arguments reach the program in the right
    // encoding.
    const QString in = dir.filePath(QStringLiteral("体检.csv"));
    QFile f(in);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kHeader + "\n1,a,1,,,1000,100,15\n2,b,1,,,1000,100,abc\n");
    // Closed before the program starts, as QFile may still hold the bytes in its buffer.
    f.close();
    const QString twice = dir.filePath(QStringLiteral("twice.csv"));
    QVERIFY(writeFile(twice, "sex,age_days,length_cm,weight_kg,Sex\n1,1000,100,15,2\n"));
    const QStringList db{QStringLiteral("--db"), m_db->dbPath()};

    QProcess p;
    p.start(QStringLiteral(ZR_ANTHRO_EXE), db + QStringList{in});
    QVERIFY(p.waitForFinished(30000));
    // Bad rows do not make the run a failure: the exit is 0 and the count goes to standard error,
    // apart from the result.
    QCOMPARE(p.exitCode(), 0);
    const QByteArray toStdout = p.readAllStandardOutput();
    QVERIFY(toStdout.startsWith(kHeader + kResultHeader + "\n1,a,1,,,1000,100,15,15.00,1.70,"));
    QCOMPARE(p.readAllStandardError(),
             QByteArray("1 of 2 rows could not be assessed (see the reason column)\n"));

    const QString out = dir.filePath(QStringLiteral("结果.csv"));
    p.start(QStringLiteral(ZR_ANTHRO_EXE), db + QStringList{in, out});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // The file must hold the same bytes as standard output did in the first run, and standard
    // output must now be empty.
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
        {db + QStringList{twice}, 2, "twice.csv: 表头中有重复的列：sex（第 1、5 列）"},
    };
    // The exit is 2 for wrong arguments and for a repeated column, and 1 where the database or the
    // input is missing. Only the help has no text for standard error; it is looked for on standard
    // output.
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

    // These words are part of the tool's messages, so each row checks the reason as well as the
    // refusal.
    const QString input = QStringLiteral("就是输入文件");
    const QString database = QStringLiteral("就是数据库");
    const QString notRegular = QStringLiteral("不是普通文件");
    QTest::newRow("the input") << "in.csv"
                               << "" << false << false << input;
    // The text differs from the input's name but leads to the same file; the folder sub must exist
    // for the path to resolve, and the test makes it.
    QTest::newRow("the input by another spelling") << "sub/../in.csv"
                                                   << "" << false << false << input;
    QTest::newRow("a symbolic link to the input") << "link.csv"
                                                  << "symlink in.csv" << false << false << input;
    // A hard link is a second name for the same file, which no comparison of resolved paths would
    // reveal.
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
    // Without --db the tool looks beside its own executable, and the database found that way must
    // be protected as well.
    QTest::newRow("the database next to the program") << "ZIRiru.mdb"
                                                      << "" << false << true << database;
    QTest::newRow("standard output appended to the database")
        << "ZIRiru.mdb"
        << "" << true << false << QStringLiteral("标准输出指向数据库");
    QTest::newRow("standard output appended to the input")
        << "in.csv"
        << "" << true << false << QStringLiteral("标准输出指向输入文件");
    // Opening a pipe for writing waits for a reader. A tool that tried would hang and fail at the
    // time limit below.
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
    // A copy, so that a tool that does write over its database cannot spoil the one the other
    // tests use.
    QVERIFY(QFile::copy(m_db->dbPath(), db));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString out = dir.filePath(output);
    // The part after the first space: "symlink in.csv" gives in.csv. For rows that make no link
    // the value is not used.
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
        // The program is copied into the folder, next to the database it must then find by itself,
        // and made executable.
        program = dir.filePath(QStringLiteral("ziriru-anthro"));
        QVERIFY(QFile::copy(QStringLiteral(ZR_ANTHRO_EXE), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    } else {
        args << QStringLiteral("--db") << QStringLiteral("ZIRiru.mdb");
    }
    args << QStringLiteral("in.csv");
    QProcess p;
    // The input, the output and the --db path are given as names relative to this folder.
    p.setWorkingDirectory(dir.path());
    // Append matters: by default QProcess would empty the file before the program starts, and the
    // test would have destroyed what it watches.
    if (toStdout)
        p.setStandardOutputFile(out, QIODevice::Append);
    else
        args << output;
    const QByteArray dbBytes = TestDb::fileContents(db);
    // Taken after the links, the pipe and the copied program are in place, so that any later
    // difference comes from the run.
    const QStringList before = listing(dir.path());

    p.start(program, args);
    QVERIFY(p.waitForFinished(30000));
    const QByteArray said = p.readAllStandardError();
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(QString::fromUtf8(said).contains(says), said.constData());
    // The message must repeat the output as it was typed; standard output has no name to repeat.
    QVERIFY2(said.contains(output.toUtf8()) || toStdout, said.constData());
    // The listing shows files added, removed, resized or changed in kind; the two comparisons
    // after it catch a change that kept the size.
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
    // On Linux each write to this device fails as on a full disk. Where it is not a character
    // device the row is skipped.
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
    // An earlier result under the same name must survive the failed run.
    QVERIFY(writeFile(out, "earlier result"));
    const QStringList before = listing(dir.path());

    QProcess p;
    QStringList args{QStringLiteral("--db"), m_db->dbPath(), in};
    if (toStdout) {
        p.setStandardOutputFile(QString::fromLatin1(full));
    } else {
        args << out;
        // Runs in the child after the fork and before the program is loaded, so the limit holds
        // for the tool and not for the test. Limits and ignored signals both carry over to the
        // loaded program. 64 KiB is less than the result of about 140 kB, so the write fails
        // midway.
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
    // Also shows that no half-written or temporary file was left; the next line checks the bytes
    // of the earlier result.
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

// All rows are good, so the line counting bad rows is absent, and whatever reaches standard error
// is progress.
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
        // A QProcess offers only pipes and files for standard error, so the terminal case goes
        // through a pseudo-terminal.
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
    // The header and 20000 rows, each with its line end. The result must be complete wherever the
    // progress goes.
    QCOMPARE(TestDb::fileContents(out).count('\n'), 20001);
    if (stderrTo == QLatin1String("terminal")) {
        // Written over in place, the last one at the end of the file.
        QVERIFY2(said.startsWith("\r已处理 "), said.constData());
        QVERIFY2(said.contains(QStringLiteral("\r已处理 20,000 行（100%）").toUtf8()), said.constData());
        // The program ends the progress with a line feed, which the terminal turns into "\r\n".
        QVERIFY2(said.endsWith("\r\n"), said.constData());
    } else {
        QCOMPARE(said, QByteArray());
    }
}

// The program ends by itself at a refused record however much input follows,
// and Ctrl-C or a kill ends it promptly wherever it is: among rows or blank
// lines, reading a refused input's rest for its encoding, waiting for input
// that does not come, copying the result to standard output nobody reads.
// Stopped, it leaves no file and ends by the signal. A run that does not end
// in time is killed and fails the test.
void TestAnthro::endsPromptly_data()
{
    QTest::addColumn<QString>("how");       // zero (/dev/zero), fed, stalled (fed, then not), stdout
    QTest::addColumn<QByteArray>("header"); // given first
    QTest::addColumn<QByteArray>("rest");   // given over and over
    QTest::addColumn<int>("signal");        // sent once the run is under way; 0: none
    QTest::addColumn<QString>("says");

    const QByteArray header("sex,age_days,length_cm,weight_kg\n");
    const QByteArray row("1,1000,100,15\n");
    const QString stopped = QStringLiteral("stopped: nothing was written");
    // No line feed ever comes, so the first record grows until it passes the limit of 16 MiB. The
    // test sends no signal: the program has to stop reading by itself.
    QTest::newRow("endless zeros: the record refused")
        << "zero" << QByteArray() << QByteArray() << 0
        << "/dev/zero: line 1: a record longer than 16 MiB (is a quote left open?)";
    QTest::newRow("rows: SIGTERM") << "fed" << header << row << int(SIGTERM) << stopped;
    QTest::newRow("blank lines: SIGTERM") << "fed" << header << QByteArray("\n") << int(SIGTERM) << stopped;
    QTest::newRow("a refused header's rest read for its encoding: SIGTERM")
        << "fed" << QByteArray("sex,age\n") << QByteArray("1,1000\n") << int(SIGTERM) << stopped;
    // The program is blocked in a read when the signal comes, so the signal has to break the wait.
    QTest::newRow("waiting for input: SIGINT") << "stalled" << header << row << int(SIGINT) << stopped;
    // Here part of the result has already gone out and cannot be taken back, so the message
    // differs from that of the runs that write a file.
    QTest::newRow("standard output nobody reads: SIGTERM")
        << "stdout" << header << row << int(SIGTERM)
        << QStringLiteral("已停止：标准输出只收到了结果的前一部分");
}

// Starts the program, feeds it where the row says so, sends the signal once underWay() finds it in
// the wanted state, and watches two time limits. Then the message, the way it ended and the folder
// are checked.
void TestAnthro::endsPromptly()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, rest);
    QFETCH(int, signal);
    QFETCH(QString, says);
    const bool feeding = how == QLatin1String("fed") || how == QLatin1String("stalled");
    // More than the program could leave lying in a pipe, so it has surely read rows by then.
    constexpr qint64 kFedFirst = 2 << 20;  // read by the program before it is stopped
    constexpr qint64 kStopsWithin = 10000; // ms
    constexpr qint64 kRunsAtMost = 30000;  // ms

    QTemporaryDir dir;
    QStringList args{QStringLiteral("--db"), m_db->dbPath()};
    int pipeEnds[2] = {-1, -1}; // standard output's, read here at no time
    // Declared before the process, so the ends are closed after it is gone, also when a check
    // returns early.
    const auto closeEnds = qScopeGuard([&pipeEnds] {
        for (const int fd : pipeEnds)
            if (fd >= 0)
                ::close(fd);
    });
    QProcess p;
    if (how == QLatin1String("zero")) {
        args << QStringLiteral("/dev/zero") << dir.filePath(QStringLiteral("out.csv"));
    } else if (feeding) {
        args << QStringLiteral("/dev/stdin") << dir.filePath(QStringLiteral("out.csv"));
    } else {
        // A result of about 1.5 MB, more than a pipe holds.
        const QString in = dir.filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(in, header + rest.repeated(20000)));
        args << in;
        // Close-on-exec keeps both ends out of the loaded program. The copy that dup2 makes on
        // standard output does not have that mark and stays open.
        QVERIFY(::pipe2(pipeEnds, O_CLOEXEC) == 0);
        const int writeEnd = pipeEnds[1];
        p.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    }
    const QStringList before = listing(dir.path());

    p.start(QStringLiteral(ZR_ANTHRO_EXE), args);
    QVERIFY(p.waitForStarted());
    // A failed check returns from the function at once; this still ends a program that hangs, and
    // waits for it.
    const auto killLeftOver = qScopeGuard([&p] {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    });
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
        // Marked as closed so that the guard does not close the number again, which by then might
        // belong to another file.
        pipeEnds[1] = -1;
    }
    // Whole rows up to at least 64 KiB: with a row of 14 bytes, 4682 of them, 65548 bytes. A chunk
    // cut inside a row would make bad rows.
    QByteArray chunk;
    while (feeding && chunk.size() < 64 * 1024)
        chunk += rest;
    if (feeding)
        p.write(header);
    qint64 fed = 0;
    // The last two stay invalid until started, which the loop uses to tell whether the signal was
    // sent and whether the feeding has paused.
    QElapsedTimer running, sinceSignal, stalled;
    running.start();
    auto underWay = [&] {
        if (how == QLatin1String("stdout")) {
            // The pipe is full once it holds as many bytes as its size. Nobody reads it, so the
            // program is then stuck in a write.
            int held = 0;
            return ::ioctl(pipeEnds[0], FIONREAD, &held) == 0 && held >= ::fcntl(pipeEnds[0], F_GETPIPE_SZ);
        }
        // Handed to the pipe, so read but for what the pipe holds.
        if (fed - p.bytesToWrite() < kFedFirst)
            return false;
        if (how == QLatin1String("fed"))
            return true;
        // Time to read what the pipe holds and wait for more.
        if (!stalled.isValid())
            stalled.start();
        // Half a second without new input lets the program use up what is there and go into its
        // wait.
        return stalled.elapsed() > 500;
    };
    // Ends when the program does, after 30 seconds in all, or 10 seconds after the signal,
    // whichever comes first.
    while (p.state() == QProcess::Running && running.elapsed() < kRunsAtMost &&
           !(sinceSignal.isValid() && sinceSignal.elapsed() > kStopsWithin)) {
        // In the stalled case the feeding stops at 2 MiB but the channel stays open, so the
        // program sees no end of input and waits.
        const bool feed = feeding && !(how == QLatin1String("stalled") && fed >= kFedFirst);
        // Keeps less than two chunks queued. Without this bound the test would pile up memory
        // faster than the program reads.
        if (feed && p.bytesToWrite() < chunk.size()) {
            p.write(chunk);
            fed += chunk.size();
        }
        // Sent once only. The timer starts with it, so the 10 seconds count from the signal and
        // not from the start.
        if (signal && !sinceSignal.isValid() && underWay()) {
            ::kill(pid_t(p.processId()), signal);
            sinceSignal.start();
        }
        if (feed)
            p.waitForBytesWritten(10);
        else
            p.waitForFinished(10);
    }
    QVERIFY2(p.state() == QProcess::NotRunning,
             qPrintable(QStringLiteral("still running after %1 ms%2")
                            .arg(running.elapsed())
                            .arg(sinceSignal.isValid()
                                     ? QStringLiteral(", %1 ms after the signal").arg(sinceSignal.elapsed())
                                     : QString())));
    const QString said = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(said.contains(says), qPrintable(said));
    if (signal) {
        // A program that had already finished would also have stopped in time; this tells the two
        // apart.
        QVERIFY2(sinceSignal.isValid(), "ended before it was stopped");
        // Qt reports CrashExit for a process ended by a signal. A program that caught the signal
        // and returned an exit code would fail here.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit); // by the signal itself, as a shell expects
    } else {
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
    }
    // Taken after the input was written, the earlier listing has no out.csv, so neither that file
    // nor a temporary one may be there now.
    QCOMPARE(listing(dir.path()), before);
}

// Supplies main() with an application object and the run over the slots. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestAnthro)
#include "tst_anthro.moc"
