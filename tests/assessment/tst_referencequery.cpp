// The reference query family: its texts, and what each form returns.
#include "assessment/referencequery.h"
#include "db/query.h"
#include "support/testdb.h"

#include <QtTest>

using namespace ReferenceQuery;

class TestReferenceQuery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void textLengths_data();
    void textLengths();
    void dayFormIsTheQuotedText();
    void resultColumns();
    void babyWithoutVisits();
    void measuredOnlySkipsZeroAndMissingLength();
    void onlyTheGivenBabyIsJoined();
    void sexTextSelectsTables_data();
    void sexTextSelectsTables();
    void dayBeyondLastRowGivesNoRow();
    void dayRangesAppend();
    void anniversaryPointReadsStoredColumn();

private:
    std::unique_ptr<TestDb> m_db;
    int m_referenceDays = 0;
    Query run(const QString &sql, const QString &code, int day = -1, const QVariantMap &more = {});
};

void TestReferenceQuery::initTestCase()
{
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // A01: a measured visit, a weight-only visit with length 0, one without a length.
    QVERIFY(m_db->exec(QStringLiteral(
        "insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
        "('A01',10,'2024-01-11 00:00:00',60,6,16.667),('A01',20,'2024-01-21 00:00:00',0,5,null),"
        "('A01',30,'2024-01-31 00:00:00',null,5.5,null),('A02',10,'2024-03-11 00:00:00',61,6.2,16.662)")));
    m_referenceDays = m_db->scalar(QStringLiteral("select count(*) from BoyBMI")).toInt();
    QVERIFY(m_referenceDays >= 1828);
}

Query TestReferenceQuery::run(const QString &sql, const QString &code, int day, const QVariantMap &more)
{
    Query q(m_db->data().connection);
    q.setSql(sql);
    q.setParam(QStringLiteral("BBCode"), code);
    if (day >= 0)
        q.setParam(QStringLiteral("day"), day);
    for (auto it = more.begin(); it != more.end(); ++it)
        q.setParam(it.key(), it.value());
    if (!q.open())
        qWarning("%s", qPrintable(q.lastError()));
    return q;
}

void TestReferenceQuery::textLengths_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    const int full = int(Form::Full), measured = int(Form::MeasuredOnly), day = int(Form::Day);
    QTest::newRow("length full") << int(Variant::Length) << full << QString() << 592;
    QTest::newRow("length measured") << int(Variant::Length) << measured << QString() << 636;
    QTest::newRow("weight full") << int(Variant::Weight) << full << QString() << 592;
    QTest::newRow("weight measured") << int(Variant::Weight) << measured << QString() << 636;
    QTest::newRow("bmi full") << int(Variant::Bmi) << full << QString() << 618;
    QTest::newRow("bmi measured") << int(Variant::Bmi) << measured << QString() << 662;
    QTest::newRow("overall full") << int(Variant::Overall) << full << QString() << 586;
    QTest::newRow("overall measured") << int(Variant::Overall) << measured << QString() << 630;
    QTest::newRow("day") << int(Variant::Day) << day << QString() << 602;
    QTest::newRow("point Length") << int(Variant::AnniversaryPoint) << day << QStringLiteral("Length") << 608;
    QTest::newRow("point Weight") << int(Variant::AnniversaryPoint) << day << QStringLiteral("Weight") << 608;
    QTest::newRow("point BMI") << int(Variant::AnniversaryPoint) << day << QStringLiteral("BMI") << 605;
}

void TestReferenceQuery::textLengths()
{
    QFETCH(int, variant);
    QFETCH(int, form);
    QFETCH(QString, field);
    QFETCH(int, length);
    for (Sex sex : {Sex::Boys, Sex::Girls}) {
        const QString sql = ReferenceQuery::variant(Variant(variant), sex, Form(form), field);
        QCOMPARE(sql.size(), length);
        // Every member runs on the engine and gives the 26 columns.
        const Query q = run(sql, QStringLiteral("A01"), 10);
        QVERIFY(q.isActive());
        QCOMPARE(q.fieldNames().size(), 26);
    }
}

void TestReferenceQuery::dayFormIsTheQuotedText()
{
    const QString quoted = QStringLiteral(
        "select a.day,a.sd0 as sd0bmi,a.sd2 as sd2bmi,a.sd3 as sd3bmi,a.sd2neg as sd2negbmi,a.sd3neg as "
        "sd3negbmi,"
        "a1.sd0 as sd0len,a1.sd2 as sd2len,a1.sd3 as sd3len,a1.sd2neg as sd2neglen,a1.sd3neg as sd3neglen,"
        "a2.sd0 as sd0wei,a2.sd2 as sd2wei,a2.sd3 as sd3wei,a2.sd2neg as sd2negwei,a2.sd3neg as sd3negwei,"
        "b.length,b.weight,b.weight/((b.length/100)*(b.length/100)) As "
        "BMI,a.sd0,a.sd2,a.sd3,a.sd2neg,a.sd3neg,"
        "b.length as Bvalue,a.sd from ((BoyBMI a inner join BoyLen a1 on a.day=a1.day) inner join BoyWei a2 "
        "on "
        "a.day=a2.day)left join (select * from cpfx where BBCode=:BBCode) b on a.day=b.bday where "
        "a.day=:day");
    QCOMPARE(variant(Variant::Day, Sex::Boys, Form::Day), quoted);
    QString girls = quoted;
    girls.replace(QStringLiteral("Boy"), QStringLiteral("Gir"));
    QCOMPARE(variant(Variant::Day, Sex::Girls, Form::Day), girls);
    QVERIFY(variant(Variant::Weight, Sex::Boys, Form::MeasuredOnly)
                .endsWith(QStringLiteral(
                    "a2.sd from ((BoyBMI a inner join BoyLen a1 on a.day=a1.day) inner join "
                    "BoyWei a2 on a.day=a2.day) left join (select * from cpfx where "
                    "BBCode=:BBCode) b on a.day=b.bday where iif(isnull(b.length) ,0,b.length) "
                    "<>0")));
}

void TestReferenceQuery::resultColumns()
{
    const Query q = run(variant(Variant::Bmi, Sex::Boys, Form::Day), QStringLiteral("A01"), 10);
    const QStringList expected{"day",    "sd0bmi", "sd2bmi",    "sd3bmi",    "sd2negbmi", "sd3negbmi",
                               "sd0len", "sd2len", "sd3len",    "sd2neglen", "sd3neglen", "sd0wei",
                               "sd2wei", "sd3wei", "sd2negwei", "sd3negwei", "length",    "weight",
                               "BMI",    "sd0",    "sd2",       "sd3",       "sd2neg",    "sd3neg",
                               "Bvalue", "sd"};
    QStringList names = q.fieldNames();
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(names.at(i).compare(expected.at(i), Qt::CaseInsensitive) == 0, qPrintable(names.at(i)));
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.asDouble(QStringLiteral("length")), 60.0);
    QCOMPARE(q.asDouble(QStringLiteral("Bvalue")), 6.0 / 0.36);
    QCOMPARE(q.asDouble(QStringLiteral("sd0")), q.asDouble(QStringLiteral("SD0BMI")));
    QVERIFY(q.asDouble(QStringLiteral("sd")) > 0);
}

void TestReferenceQuery::babyWithoutVisits()
{
    Query q = run(variant(Variant::Length, Sex::Boys, Form::Full), QStringLiteral("A09"));
    QCOMPARE(q.recordCount(), m_referenceDays);
    for (; !q.eof(); q.next()) {
        for (const char *f : {"length", "weight", "BMI", "Bvalue"})
            QVERIFY(q.isNull(QLatin1String(f)));
    }
    QCOMPARE(
        run(variant(Variant::Length, Sex::Boys, Form::MeasuredOnly), QStringLiteral("A09")).recordCount(), 0);
}

void TestReferenceQuery::measuredOnlySkipsZeroAndMissingLength()
{
    Query q = run(variant(Variant::Weight, Sex::Girls, Form::MeasuredOnly), QStringLiteral("A01"));
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.asInt(QStringLiteral("day")), 10);
    QCOMPARE(q.asDouble(QStringLiteral("Bvalue")), 6.0);
}

void TestReferenceQuery::onlyTheGivenBabyIsJoined()
{
    QCOMPARE(run(variant(Variant::Day, Sex::Boys, Form::Day), QStringLiteral("A01"), 10).asDouble("length"),
             60.0);
    QCOMPARE(run(variant(Variant::Day, Sex::Boys, Form::Day), QStringLiteral("A02"), 10).asDouble("length"),
             61.0);
    QCOMPARE(run(variant(Variant::Day, Sex::Boys, Form::Day), QStringLiteral("a02"), 10).asDouble("length"),
             61.0);
    Query q = run(variant(Variant::Length, Sex::Boys, Form::MeasuredOnly), QStringLiteral("A02"));
    QCOMPARE(q.recordCount(), 1);
}

void TestReferenceQuery::sexTextSelectsTables_data()
{
    QTest::addColumn<QString>("gender");
    QTest::addColumn<bool>("boys");
    QTest::newRow("男") << QStringLiteral("男") << true;
    QTest::newRow("女") << QStringLiteral("女") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("other") << QStringLiteral("male") << false;
}

void TestReferenceQuery::sexTextSelectsTables()
{
    QFETCH(QString, gender);
    QFETCH(bool, boys);
    QCOMPARE(sexOf(gender) == Sex::Boys, boys);
    const Query q = run(variant(Variant::Day, sexOf(gender), Form::Day), QStringLiteral("A01"), 0);
    // WHO length-for-age medians at birth: boys 49.8842 cm, girls 49.1477 cm.
    QCOMPARE(qRound(q.asDouble(QStringLiteral("sd0len")) * 100), boys ? 4988 : 4915);
}

void TestReferenceQuery::dayBeyondLastRowGivesNoRow()
{
    const int last = m_db->scalar(QStringLiteral("select max(day) from GirLen")).toInt();
    QCOMPARE(run(variant(Variant::Day, Sex::Girls, Form::Day), QStringLiteral("A01"), last).recordCount(), 1);
    QCOMPARE(run(variant(Variant::Day, Sex::Girls, Form::Day), QStringLiteral("A01"), last + 1).recordCount(),
             0);
}

void TestReferenceQuery::dayRangesAppend()
{
    const QString full = variant(Variant::Length, Sex::Boys, Form::Full);
    const QString measured = variant(Variant::Length, Sex::Boys, Form::MeasuredOnly);
    QCOMPARE(rangeUpTo(Form::Full, 731), QStringLiteral(" where a.day<=731"));
    QCOMPARE(rangeUpTo(Form::MeasuredOnly, 731), QStringLiteral(" and a.day<=731"));
    QCOMPARE(rangeBetween(Form::Full, 366, 731), QStringLiteral(" where a.day between 366 and 731"));
    QCOMPARE(rangeBetweenParams(Form::MeasuredOnly, QStringLiteral("beginday"), QStringLiteral("endday")),
             QStringLiteral(" and a.day between :beginday and :endday"));

    QCOMPARE(run(full + rangeUpTo(Form::Full, 731), QStringLiteral("A01")).recordCount(), 732);
    QCOMPARE(run(full + rangeBetween(Form::Full, 366, 731), QStringLiteral("A01")).recordCount(), 366);
    QCOMPARE(run(measured + rangeUpTo(Form::MeasuredOnly, 9), QStringLiteral("A01")).recordCount(), 0);
    const QVariantMap params{{QStringLiteral("begindate"), 5}, {QStringLiteral("enddate"), 15}};
    QCOMPARE(run(measured + rangeBetweenParams(Form::MeasuredOnly, QStringLiteral("begindate"),
                                               QStringLiteral("enddate")),
                 QStringLiteral("A01"), -1, params)
                 .recordCount(),
             1);
    QCOMPARE(
        run(full + rangeBetweenParams(Form::Full, QStringLiteral("begindate"), QStringLiteral("enddate")),
            QStringLiteral("A01"), -1, params)
            .recordCount(),
        11);
}

void TestReferenceQuery::anniversaryPointReadsStoredColumn()
{
    const Query q = run(variant(Variant::AnniversaryPoint, Sex::Boys, Form::Day, QStringLiteral("BMI")),
                        QStringLiteral("A01"), 10);
    QCOMPARE(q.asDouble(QStringLiteral("Bvalue")), 16.667);
    QCOMPARE(q.asDouble(QStringLiteral("sd0")), q.asDouble(QStringLiteral("sd0len")));
}

QTEST_GUILESS_MAIN(TestReferenceQuery)
#include "tst_referencequery.moc"
