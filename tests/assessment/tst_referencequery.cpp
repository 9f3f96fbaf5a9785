// The reference query family: its texts, and what each form returns.
#include "assessment/referencelines.h"
#include "assessment/referencequery.h"
#include "db/sqlstatement.h"
#include "support/testdb.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QtTest>

using namespace ReferenceQuery;

namespace {
// A select's result read whole.
struct Rows
{
    // Set only as run() finishes, so false means the select failed, while true with no rows means
    // it ran and matched nothing.
    bool ok = false;
    // Column names in select order; the value at index i of a row belongs to the name at index i.
    QStringList fields;
    QVector<QVector<QVariant>> rows;

    int count() const { return int(rows.size()); }
    // Finds the column by scanning the names without regard to case. An unknown column or a row
    // past the end gives an invalid QVariant, which counts as null and converts to 0; row must not
    // be negative.
    QVariant at(int row, const QString &column) const
    {
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).compare(column, Qt::CaseInsensitive) == 0)
                return row < rows.size() ? rows.at(row).at(i) : QVariant();
        return QVariant();
    }
    // A null cell reads as 0.0 here, so tests that care about the difference ask at() for isNull()
    // instead.
    double number(const QString &column, int row = 0) const { return at(row, column).toDouble(); }
};
} // namespace

// The tests share one database, filled once in initTestCase() and only read afterwards, so they
// don't depend on each other's order. Most of them build a select with variant(), execute it
// through run() and inspect the returned Rows.
class TestReferenceQuery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyVariantRuns_data();
    void everyVariantRuns();
    void dayFormJoinsTheDaysRowsAndTheVisit_data();
    void dayFormJoinsTheDaysRowsAndTheVisit();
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
    // Row count of BoyBMI, used as the expected size of a full-form result for girls as well as
    // boys.
    int m_referenceDays = 0;
    // A negative day leaves :day unbound, for selects that cover a span of days; more holds
    // further placeholders by name, such as the bounds of a day range.
    Rows run(const QString &sql, const QString &code, int day = -1, const QVariantMap &more = {});
};

// The stored BMIs are rounded to three decimals: 6 / 0.60² = 16.6667 is kept as 16.667. Later
// tests rely on that gap to tell the stored column from a BMI computed out of length and weight.
// A01 and A02 both have a visit on day 10, so a join that ignored the code would show up.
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
    // Without a lower bound an empty table would make the expected count 0, and a full form that
    // returned nothing would pass.
    QVERIFY(m_referenceDays >= 1828);
}

// Reads the whole result into memory, so the statement is finished with before the caller looks at
// any value. Failure is reported through ok, not by a test macro: QVERIFY contains a plain return,
// which a function returning Rows can't use.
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
    // The column names exist only once the statement has run. They are taken before the first row
    // is fetched, so a result without rows still lists its fields.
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

void TestReferenceQuery::everyVariantRuns_data()
{
    // The enums travel as int, which Qt Test can store and fetch without a metatype declaration;
    // the test casts them back.
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("rows"); // for A01 (its day 10 where a day is asked)
    const int full = int(Form::Full), measured = int(Form::MeasuredOnly), day = int(Form::Day);
    const int all = -1; // every reference day
    QTest::newRow("length full") << int(Variant::Length) << full << QString() << all;
    // One row out of A01's three visits: only day 10 has a length above 0.
    QTest::newRow("length measured") << int(Variant::Length) << measured << QString() << 1;
    QTest::newRow("weight full") << int(Variant::Weight) << full << QString() << all;
    QTest::newRow("weight measured") << int(Variant::Weight) << measured << QString() << 1;
    QTest::newRow("bmi full") << int(Variant::Bmi) << full << QString() << all;
    QTest::newRow("bmi measured") << int(Variant::Bmi) << measured << QString() << 1;
    QTest::newRow("overall full") << int(Variant::Overall) << full << QString() << all;
    QTest::newRow("overall measured") << int(Variant::Overall) << measured << QString() << 1;
    QTest::newRow("day") << int(Variant::Day) << day << QString() << 1;
    // The anniversary point is the one variant here that is given a field name; the others pass an
    // empty one.
    QTest::newRow("point Length") << int(Variant::AnniversaryPoint) << day << QStringLiteral("Length") << 1;
    QTest::newRow("point Weight") << int(Variant::AnniversaryPoint) << day << QStringLiteral("Weight") << 1;
    QTest::newRow("point BMI") << int(Variant::AnniversaryPoint) << day << QStringLiteral("BMI") << 1;
}

void TestReferenceQuery::everyVariantRuns()
{
    // Every member runs on the engine, for both sexes, with the 26 columns
    // and the rows it is for.
    QFETCH(int, variant);
    QFETCH(int, form);
    QFETCH(QString, field);
    QFETCH(int, rows);
    for (Sex sex : {Sex::Boys, Sex::Girls}) {
        // The qualified name is needed because the fetched int called variant hides the function
        // of the same name.
        const QString sql = ReferenceQuery::variant(Variant(variant), sex, Form(form), field);
        // Day 10 is passed for all forms, yet the full form must still return all reference days
        // and not just that one.
        const Rows q = run(sql, QStringLiteral("A01"), 10);
        QVERIFY(q.ok);
        QCOMPARE(q.fields.size(), 26);
        QCOMPARE(q.count(), rows < 0 ? m_referenceDays : rows);
    }
}

void TestReferenceQuery::dayFormJoinsTheDaysRowsAndTheVisit_data()
{
    QTest::addColumn<int>("sex");
    // Start of the reference table names, joined below with BMI, Len or Wei, as in BoyBMI or
    // GirLen.
    QTest::addColumn<QString>("prefix");
    QTest::newRow("boys") << int(Sex::Boys) << "Boy";
    QTest::newRow("girls") << int(Sex::Girls) << "Gir";
}

void TestReferenceQuery::dayFormJoinsTheDaysRowsAndTheVisit()
{
    // The day's row of each table under its own names, the visit's values
    // and its BMI computed from them, the length as the plotted value.
    QFETCH(int, sex);
    QFETCH(QString, prefix);
    const Rows q = run(variant(Variant::Day, Sex(sex), Form::Day), QStringLiteral("A01"), 10);
    QVERIFY(q.ok);
    QCOMPARE(q.count(), 1);
    // By name without regard to letter case (PostgreSQL gives them in lower case).
    const auto cell = [](const Rows &r, const QString &column) {
        // The anchors ask for the whole name, so sd0 can't stop at sd0bmi. The column goes into
        // the pattern as it stands and must therefore hold no regular expression characters.
        const int i = int(r.fields.indexOf(QRegularExpression(
            QStringLiteral("^") + column + QStringLiteral("$"), QRegularExpression::CaseInsensitiveOption)));
        return i < 0 || r.rows.isEmpty() ? QVariant() : r.rows.at(0).at(i);
    };
    const auto at = [&](const QString &column) { return cell(q, column); };
    // Fetches the expected value straight from the one table, for example "select sd2neg from
    // BoyLen where day=10", so the joined select is checked against its source and not against
    // itself.
    const auto table = [&](const QString &name, const QString &column) {
        return m_db->scalar(QStringLiteral("select %1 from %2%3 where day=10").arg(column, prefix, name))
            .toDouble();
    };
    QCOMPARE(at(QStringLiteral("day")).toInt(), 10);
    for (const QString &c : {QStringLiteral("sd0"), QStringLiteral("sd2"), QStringLiteral("sd3"),
                             QStringLiteral("sd2neg"), QStringLiteral("sd3neg")}) {
        // The joined names are the table's column plus a suffix: sd2neg of the BMI table comes
        // back as sd2negbmi.
        QCOMPARE(at(c + QStringLiteral("bmi")).toDouble(), table(QStringLiteral("BMI"), c));
        QCOMPARE(at(c + QStringLiteral("len")).toDouble(), table(QStringLiteral("Len"), c));
        QCOMPARE(at(c + QStringLiteral("wei")).toDouble(), table(QStringLiteral("Wei"), c));
    }
    QCOMPARE(at(QStringLiteral("length")).toDouble(), 60.0);
    QCOMPARE(at(QStringLiteral("weight")).toDouble(), 6.0);
    // 6.0 / 0.36 is 16.66667; the stored 16.667 is about 0.0003 away and would fail this
    // tolerance, which proves the value is computed.
    QVERIFY(qAbs(at(QStringLiteral("BMI")).toDouble() - 6.0 / 0.36) < 1e-9);
    QCOMPARE(at(QStringLiteral("Bvalue")).toDouble(), 60.0);
    // Another baby's visit on that day is not joined; no visit leaves its columns empty.
    const Rows none = run(variant(Variant::Day, Sex(sex), Form::Day), QStringLiteral("A09"), 10);
    // The reference row must survive without a visit, so the visit may only be joined optionally.
    QCOMPARE(none.count(), 1);
    // cell() gives a null for an unknown column too, so the column's presence is checked before
    // its emptiness.
    QVERIFY(none.fields.contains(QStringLiteral("Bvalue"), Qt::CaseInsensitive));
    QVERIFY(cell(none, QStringLiteral("Bvalue")).isNull());
}

void TestReferenceQuery::resultColumns()
{
    const Rows q = run(variant(Variant::Bmi, Sex::Boys, Form::Day), QStringLiteral("A01"), 10);
    // The order counts as well as the names, since the loop below compares position by position.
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
    // The unsuffixed lines repeat those of the variant's own table, here BMI. The upper-case
    // spelling works because Rows::at() ignores case.
    QCOMPARE(q.number(QStringLiteral("sd0")), q.number(QStringLiteral("SD0BMI")));
    // A null would read as 0, so this also requires the column to be filled.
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
    // The measured form starts from a visit with a length, so a baby without any gets no rows
    // instead of rows with empty cells.
    QCOMPARE(run(variant(Variant::Length, Sex::Boys, Form::MeasuredOnly), QStringLiteral("A09")).count(), 0);
}

void TestReferenceQuery::measuredOnlySkipsZeroAndMissingLength()
{
    // Of days 10, 20 and 30 only the first has a usable length; the other two drop out even though
    // the weight asked for is present.
    const Rows q = run(variant(Variant::Weight, Sex::Girls, Form::MeasuredOnly), QStringLiteral("A01"));
    QCOMPARE(q.count(), 1);
    QCOMPARE(q.at(0, QStringLiteral("day")).toInt(), 10);
    QCOMPARE(q.number(QStringLiteral("Bvalue")), 6.0);
    // The full form keeps them, a length of 0 without a BMI (no division by zero).
    const Rows full = run(variant(Variant::Bmi, Sex::Girls, Form::Day), QStringLiteral("A01"), 20);
    QCOMPARE(full.count(), 1);
    QCOMPARE(full.number(QStringLiteral("weight")), 5.0);
    QVERIFY(full.at(0, QStringLiteral("BMI")).isNull());
    // For the BMI variant the plotted value is the computed BMI, so it is empty whenever that is.
    QVERIFY(full.at(0, QStringLiteral("Bvalue")).isNull());
}

void TestReferenceQuery::onlyTheGivenBabyIsJoined()
{
    const QString length = QStringLiteral("length");
    // Both babies were visited on day 10, so only the code can separate 60 from 61.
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
    // Only 男 selects the boys' tables; the other texts tried, "male" among them, fall to the
    // girls'.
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
    // A01 has no visit on day 0, but the reference columns come regardless, and the medians at
    // birth differ enough to show which sex's table was read.
    const Rows q = run(variant(Variant::Day, sexOf(gender), Form::Day), QStringLiteral("A01"), 0);
    // WHO length-for-age medians at birth: boys 49.8842 cm, girls 49.1477 cm.
    QCOMPARE(qRound(q.number(QStringLiteral("sd0len")) * 100), boys ? 4988 : 4915);
}

void TestReferenceQuery::dayBeyondLastRowGivesNoRow()
{
    // The last day is read from the table, so the test keeps working if the series is extended.
    const int last = m_db->scalar(QStringLiteral("select max(day) from GirLen")).toInt();
    QCOMPARE(run(variant(Variant::Day, Sex::Girls, Form::Day), QStringLiteral("A01"), last).count(), 1);
    QCOMPARE(run(variant(Variant::Day, Sex::Girls, Form::Day), QStringLiteral("A01"), last + 1).count(), 0);
}

void TestReferenceQuery::dayRangesAppend()
{
    const QString full = variant(Variant::Length, Sex::Boys, Form::Full);
    const QString measured = variant(Variant::Length, Sex::Boys, Form::MeasuredOnly);
    // Appends the range condition to a finished select, which must therefore end where a further
    // condition can follow. The form is passed to both builders and has to be the same in each.
    const auto between = [&](const QString &sql, Form form, int from, int to) {
        return run(sql + rangeBetweenParams(form, QStringLiteral("first"), QStringLiteral("last")),
                   QStringLiteral("A01"), -1, {{QStringLiteral("first"), from}, {QStringLiteral("last"), to}})
            .count();
    };
    // Both bounds are included: 0 to 731 is 732 days, and 366 to 731 is 366.
    QCOMPARE(between(full, Form::Full, 0, 731), 732);
    QCOMPARE(between(full, Form::Full, 366, 731), 366);
    // The only measured visit is on day 10, just past this range.
    QCOMPARE(between(measured, Form::MeasuredOnly, 0, 9), 0);
    // Different placeholder names show that the caller chooses them. Days 5 to 15 hold the one
    // measured visit, and 11 reference days in the full form.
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
    // The stored, rounded figure; a BMI computed from 60 and 6 would be 16.66667 and fail.
    QCOMPARE(q.number(QStringLiteral("Bvalue")), 16.667);
    // The lines still come from the length table although the plotted field is BMI.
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
    // Millimetres for the tables by length or height, so 60.0 cm is 600; days for head
    // circumference.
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
    // Kept in scope while t is in use; the test reads the table through that pointer and never
    // deletes it.
    ReferenceLines lines(m_db->data().connection);
    const Growth::LmsTable *t = nullptr;
    QString error;
    // On failure the macro leaves the test, so t is not dereferenced while still null.
    QVERIFY2(lines.table(boys ? ReferenceQuery::Sex::Boys : ReferenceQuery::Sex::Girls,
                         ReferenceLines::Table(table), &t, &error),
             qPrintable(error));
    QCOMPARE(t->firstKey(), first);
    QCOMPARE(t->lastKey(), last);
    const Growth::LmsTable::Lookup at = t->at(key);
    // Checked before lms is read, since a lookup may find no row.
    QVERIFY(at.found());
    QCOMPARE(at.lms.L, L);
    QCOMPARE(at.lms.M, M);
    QCOMPARE(at.lms.S, S);
}

// Runs without a GUI application, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestReferenceQuery)
#include "tst_referencequery.moc"
