// Number patterns: halves away from zero on the decimal value.
#include "core/numfmt.h"

#include <QtTest>

class TestNumFmt : public QObject
{
    Q_OBJECT
private slots:
    void fixed_data();
    void fixed();
    void general_data();
    void general();
};

void TestNumFmt::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // Halves, including those whose binary value lies just below the half.
    QTest::newRow("0.25") << 0.25 << 1 << "0.3";
    QTest::newRow("-0.25") << -0.25 << 1 << "-0.3";
    QTest::newRow("2.675") << 2.675 << 2 << "2.68";
    QTest::newRow("16.405") << 16.405 << 2 << "16.41";
    QTest::newRow("1.005") << 1.005 << 2 << "1.01";
    QTest::newRow("-1.005") << -1.005 << 2 << "-1.01";
    QTest::newRow("0.0005 to three") << 0.0005 << 3 << "0.001";
    QTest::newRow("just below half") << 0.2499999 << 1 << "0.2";
    // A value that rounds to zero shows no sign.
    QTest::newRow("-0.04") << -0.04 << 1 << "0.0";
    QTest::newRow("-0.004") << -0.004 << 2 << "0.00";
    QTest::newRow("negative zero") << -0.0 << 1 << "0.0";
    // Carries through every digit and into a new one.
    QTest::newRow("9.95") << 9.95 << 1 << "10.0";
    QTest::newRow("999.995") << 999.995 << 2 << "1000.00";
    QTest::newRow("-99.96") << -99.96 << 1 << "-100.0";
    // Padding, no grouping, no exponent.
    QTest::newRow("zero") << 0.0 << 2 << "0.00";
    QTest::newRow("integer") << 50.0 << 2 << "50.00";
    QTest::newRow("large") << 1234567.0 << 1 << "1234567.0";
    QTest::newRow("tiny") << 1e-9 << 3 << "0.000";
    QTest::newRow("exponent form input") << 1.5e-3 << 3 << "0.002";
    // The stored BMI and the one shown for 75.5 cm, 9.2 kg.
    QTest::newRow("bmi stored") << 9.2 / (0.755 * 0.755) << 3 << "16.140";
    QTest::newRow("bmi shown") << 9.2 / (0.755 * 0.755) << 2 << "16.14";
    QTest::newRow("bmi 10kg 75cm") << 10.0 / (0.75 * 0.75) << 2 << "17.78";
    // Deviations after a subtraction that is not exact in binary.
    QTest::newRow("72.5-70") << 72.5 - 70.0 << 1 << "2.5";
    QTest::newRow("61-62") << 61.0 - 62.0 << 1 << "-1.0";
    QTest::newRow("8.45-8") << 8.45 - 8.0 << 1 << "0.5";
    QTest::newRow("bmi 10kg 80cm") << 10.0 / ((80.0 / 100) * (80.0 / 100)) << 2 << "15.63";
}

void TestNumFmt::fixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(NumFmt::fixed(value, decimals), text);
}

void TestNumFmt::general_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("75.50") << 75.50 << "75.5";
    QTest::newRow("whole") << 75.0 << "75";
    QTest::newRow("two decimals") << 9.25 << "9.25";
    QTest::newRow("negative") << -0.62 << "-0.62";
    QTest::newRow("upper end") << 200.0 << "200";
}

void TestNumFmt::general()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumFmt::general(value), text);
}

QTEST_GUILESS_MAIN(TestNumFmt)
#include "tst_numfmt.moc"
