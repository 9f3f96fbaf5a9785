// The reference query family: its texts, and what each form returns.
#include "assessment/referencelines.h"
#include "assessment/referencequery.h"
#include "db/sqlstatement.h"
#include "support/testdb.h"

#include <QSqlRecord>
#include <QtTest>

using namespace ReferenceQuery;

namespace {
// A select's result read whole.
struct Rows
{
    bool ok = false;
    QStringList fields;
    QVector<QVector<QVariant>> rows;

    int count() const { return int(rows.size()); }
    QVariant at(int row, const QString &column) const
    {
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).compare(column, Qt::CaseInsensitive) == 0)
                return row < rows.size() ? rows.at(row).at(i) : QVariant();
        return QVariant();
    }
    double number(const QString &column, int row = 0) const { return at(row, column).toDouble(); }
};
} // namespace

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
    void lmsTablesByLengthAndDay_data();
    void lmsTablesByLengthAndDay();

private:
    std::unique_ptr<TestDb> m_db;
    int m_referenceDays = 0;
    Rows run(const QString &sql, const QString &code, int day = -1, const QVariantMap &more = {});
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

Rows TestReferenceQuery::run(const QString &sql, const QString &code, int day, const QVariantMap &more)
{
    Rows r;
    SqlStatement q(m_db->data().connection, sql);
    q.bind(QStringLiteral("BBCode"), code);
    if (day >= 0)
        q.bind(QStringLiteral("day"), day);
    for (auto it = more.begin(); it != more.end(); ++it)
        q.bind(it.key(), it.value());
    if (!q.exec()) {
        qWarning("%s", qPrintable(q.error()));
        return r;
    }
    const QSqlRecord rec = q.query().record();
    for (int i = 0; i < rec.count(); ++i)
        r.fields << rec.fieldName(i);
    while (q.next()) {
        QVector<QVariant> row;
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        r.rows << row;
    }
    r.ok = true;
    return r;
}

void TestReferenceQuery::textLengths_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    const int full = int(Form::Full), measured = int(Form::MeasuredOnly), day = int(Form::Day);
    QTest::newRow("length full") << int(Variant::Length) << full << QString() << 600;
    QTest::newRow("length measured") << int(Variant::Length) << measured << QString() << 630;
    QTest::newRow("weight full") << int(Variant::Weight) << full << QString() << 600;
    QTest::newRow("weight measured") << int(Variant::Weight) << measured << QString() << 630;
    QTest::newRow("bmi full") << int(Variant::Bmi) << full << QString() << 634;
    QTest::newRow("bmi measured") << int(Variant::Bmi) << measured << QString() << 664;
    QTest::newRow("overall full") << int(Variant::Overall) << full << QString() << 594;
    QTest::newRow("overall measured") << int(Variant::Overall) << measured << QString() << 624;
    QTest::newRow("day") << int(Variant::Day) << day << QString() << 610;
    QTest::newRow("point Length") << int(Variant::AnniversaryPoint) << day << QStringLiteral("Length") << 616;
    QTest::newRow("point Weight") << int(Variant::AnniversaryPoint) << day << QStringLiteral("Weight") << 616;
    QTest::newRow("point BMI") << int(Variant::AnniversaryPoint) << day << QStringLiteral("BMI") << 613;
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
        const Rows q = run(sql, QStringLiteral("A01"), 10);
        QVERIFY(q.ok);
        QCOMPARE(q.fields.size(), 26);
    }
}

void TestReferenceQuery::dayFormIsTheQuotedText()
{
    const QString quoted = QStringLiteral(
        "select a.day,a.sd0 as sd0bmi,a.sd2 as sd2bmi,a.sd3 as sd3bmi,a.sd2neg as sd2negbmi,a.sd3neg as "
        "sd3negbmi,"
        "a1.sd0 as sd0len,a1.sd2 as sd2len,a1.sd3 as sd3len,a1.sd2neg as sd2neglen,a1.sd3neg as sd3neglen,"
        "a2.sd0 as sd0wei,a2.sd2 as sd2wei,a2.sd3 as sd3wei,a2.sd2neg as sd2negwei,a2.sd3neg as sd3negwei,"
        "b.length,b.weight,b.weight/nullif((b.length/100)*(b.length/100),0) As "
        "BMI,a.sd0,a.sd2,a.sd3,a.sd2neg,a.sd3neg,"
        "b.length as Bvalue,a.sd from ((BoyBMI a inner join BoyLen a1 on a.day=a1.day) inner join BoyWei a2 "
        "on "
        "a.day=a2.day)left join (select * from cpfx where BBCode=:BBCode) b on a.day=b.bday where "
        "a.day=:day");
    QCOMPARE(variant(Variant::Day, Sex::Boys, Form::Day), quoted);
    QString girls = quoted;
    girls.replace(QStringLiteral("Boy"), QStringLiteral("Gir"));
    QCOMPARE(variant(Variant::Day, Sex::Girls, Form::Day), girls);
    QVERIFY(
        variant(Variant::Weight, Sex::Boys, Form::MeasuredOnly)
            .endsWith(QStringLiteral("a2.sd from ((BoyBMI a inner join BoyLen a1 on a.day=a1.day) inner join "
                                     "BoyWei a2 on a.day=a2.day) left join (select * from cpfx where "
                                     "BBCode=:BBCode) b on a.day=b.bday where coalesce(b.length,0)<>0")));
}

void TestReferenceQuery::resultColumns()
{
    const Rows q = run(variant(Variant::Bmi, Sex::Boys, Form::Day), QStringLiteral("A01"), 10);
    const QStringList expected{"day",    "sd0bmi", "sd2bmi",    "sd3bmi",    "sd2negbmi", "sd3negbmi",
                               "sd0len", "sd2len", "sd3len",    "sd2neglen", "sd3neglen", "sd0wei",
                               "sd2wei", "sd3wei", "sd2negwei", "sd3negwei", "length",    "weight",
                               "BMI",    "sd0",    "sd2",       "sd3",       "sd2neg",    "sd3neg",
                               "Bvalue", "sd"};
    QStringList names = q.fields;
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(names.at(i).compare(expected.at(i), Qt::CaseInsensitive) == 0, qPrintable(names.at(i)));
    QCOMPARE(q.count(), 1);
    QCOMPARE(q.number(QStringLiteral("length")), 60.0);
    QCOMPARE(q.number(QStringLiteral("Bvalue")), 6.0 / 0.36);
    QCOMPARE(q.number(QStringLiteral("sd0")), q.number(QStringLiteral("SD0BMI")));
    QVERIFY(q.number(QStringLiteral("sd")) > 0);
}

void TestReferenceQuery::babyWithoutVisits()
{
    const Rows q = run(variant(Variant::Length, Sex::Boys, Form::Full), QStringLiteral("A09"));
    QCOMPARE(q.count(), m_referenceDays);
    for (int row = 0; row < q.count(); ++row) {
        for (const char *f : {"length", "weight", "BMI", "Bvalue"})
            QVERIFY(q.at(row, QLatin1String(f)).isNull());
    }
    QCOMPARE(run(variant(Variant::Length, Sex::Boys, Form::MeasuredOnly), QStringLiteral("A09")).count(), 0);
}

void TestReferenceQuery::measuredOnlySkipsZeroAndMissingLength()
{
    const Rows q = run(variant(Variant::Weight, Sex::Girls, Form::MeasuredOnly), QStringLiteral("A01"));
    QCOMPARE(q.count(), 1);
    QCOMPARE(q.at(0, QStringLiteral("day")).toInt(), 10);
    QCOMPARE(q.number(QStringLiteral("Bvalue")), 6.0);
    // The full form keeps them, a length of 0 without a BMI (no division by zero).
    const Rows full = run(variant(Variant::Bmi, Sex::Girls, Form::Day), QStringLiteral("A01"), 20);
    QCOMPARE(full.count(), 1);
    QCOMPARE(full.number(QStringLiteral("weight")), 5.0);
    QVERIFY(full.at(0, QStringLiteral("BMI")).isNull());
    QVERIFY(full.at(0, QStringLiteral("Bvalue")).isNull());
}

void TestReferenceQuery::onlyTheGivenBabyIsJoined()
{
    const QString length = QStringLiteral("length");
    QCOMPARE(run(variant(Variant::Day, Sex::Boys, Form::Day), QStringLiteral("A01"), 10).number(length),
             60.0);
    QCOMPARE(run(variant(Variant::Day, Sex::Boys, Form::Day), QStringLiteral("A02"), 10).number(length),
             61.0);
    // Codes compare without letter case on both engines.
    QCOMPARE(run(variant(Variant::Day, Sex::Boys, Form::Day), QStringLiteral("a02"), 10).number(length),
             61.0);
    QCOMPARE(run(variant(Variant::Length, Sex::Boys, Form::MeasuredOnly), QStringLiteral("A02")).count(), 1);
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
    const Rows q = run(variant(Variant::Day, sexOf(gender), Form::Day), QStringLiteral("A01"), 0);
    // WHO length-for-age medians at birth: boys 49.8842 cm, girls 49.1477 cm.
    QCOMPARE(qRound(q.number(QStringLiteral("sd0len")) * 100), boys ? 4988 : 4915);
}

void TestReferenceQuery::dayBeyondLastRowGivesNoRow()
{
    const int last = m_db->scalar(QStringLiteral("select max(day) from GirLen")).toInt();
    QCOMPARE(run(variant(Variant::Day, Sex::Girls, Form::Day), QStringLiteral("A01"), last).count(), 1);
    QCOMPARE(run(variant(Variant::Day, Sex::Girls, Form::Day), QStringLiteral("A01"), last + 1).count(), 0);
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

    QCOMPARE(run(full + rangeUpTo(Form::Full, 731), QStringLiteral("A01")).count(), 732);
    QCOMPARE(run(full + rangeBetween(Form::Full, 366, 731), QStringLiteral("A01")).count(), 366);
    QCOMPARE(run(measured + rangeUpTo(Form::MeasuredOnly, 9), QStringLiteral("A01")).count(), 0);
    const QVariantMap params{{QStringLiteral("begindate"), 5}, {QStringLiteral("enddate"), 15}};
    QCOMPARE(run(measured + rangeBetweenParams(Form::MeasuredOnly, QStringLiteral("begindate"),
                                               QStringLiteral("enddate")),
                 QStringLiteral("A01"), -1, params)
                 .count(),
             1);
    QCOMPARE(
        run(full + rangeBetweenParams(Form::Full, QStringLiteral("begindate"), QStringLiteral("enddate")),
            QStringLiteral("A01"), -1, params)
            .count(),
        11);
}

void TestReferenceQuery::anniversaryPointReadsStoredColumn()
{
    const Rows q = run(variant(Variant::AnniversaryPoint, Sex::Boys, Form::Day, QStringLiteral("BMI")),
                       QStringLiteral("A01"), 10);
    QCOMPARE(q.number(QStringLiteral("Bvalue")), 16.667);
    QCOMPARE(q.number(QStringLiteral("sd0")), q.number(QStringLiteral("sd0len")));
}

// The tables by length (mm) and by day as the database holds them: the first
// and last key of each, and a row in the middle at its key.
void TestReferenceQuery::lmsTablesByLengthAndDay_data()
{
    QTest::addColumn<bool>("boys");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("M");
    QTest::addColumn<double>("S");
    using T = ReferenceLines::Table;
    QTest::newRow("boys for length 60.0 cm")
        << true << int(T::WeightForLength) << 450 << 1100 << 600 << -0.3521 << 5.9907 << 0.08342;
    QTest::newRow("girls for height 100.0 cm")
        << false << int(T::WeightForHeight) << 650 << 1200 << 1000 << -0.3833 << 15.2246 << 0.09088;
    QTest::newRow("boys head at birth")
        << true << int(T::HeadForAge) << 0 << 1856 << 0 << 1.0 << 34.4618 << 0.03686;
    QTest::newRow("girls head at 365 days")
        << false << int(T::HeadForAge) << 0 << 1856 << 365 << 1.0 << 44.894 << 0.03027;
}

void TestReferenceQuery::lmsTablesByLengthAndDay()
{
    QFETCH(bool, boys);
    QFETCH(int, table);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, key);
    QFETCH(double, L);
    QFETCH(double, M);
    QFETCH(double, S);
    ReferenceLines lines(m_db->data().connection);
    const Growth::LmsTable *t = nullptr;
    QString error;
    QVERIFY2(lines.table(boys ? ReferenceQuery::Sex::Boys : ReferenceQuery::Sex::Girls,
                         ReferenceLines::Table(table), &t, &error),
             qPrintable(error));
    QCOMPARE(t->firstKey(), first);
    QCOMPARE(t->lastKey(), last);
    const Growth::LmsTable::Lookup at = t->at(key);
    QVERIFY(at.found());
    QCOMPARE(at.lms.L, L);
    QCOMPARE(at.lms.M, M);
    QCOMPARE(at.lms.S, S);
}

QTEST_GUILESS_MAIN(TestReferenceQuery)
#include "tst_referencequery.moc"
