// Chunks from the scale turned into the weight box's text.
#include "scale/frameparser.h"

#include <QtTest>

using ScaleFrame::Reading;

class TestFrameParser : public QObject
{
    Q_OBJECT
private slots:
    void chunks_data();
    void chunks();
};

void TestFrameParser::chunks_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const int ignored = Reading::Ignored, weight = Reading::Weight, error = Reading::Error;
    QTest::newRow("frame with CR LF") << QByteArray("wn-00.620kg\r\n") << weight << "-0.62";
    QTest::newRow("two frames in one chunk")
        << QByteArray("wn003.620kg\r\nwn004.110kg\r\n") << weight << "3.62";
    QTest::newRow("ten characters") << QByteArray("wn03.620kg") << ignored << "";
    QTest::newRow("ten after trimming") << QByteArray("\r\n  wn03.620kg \r\n") << ignored << "";
    QTest::newRow("eleven letters") << QByteArray("abcdefghijk") << weight << "0";
    QTest::newRow("two decimal points") << QByteArray("wn1.2.345kg") << error << "“1.2.345”不是有效的数字";
    QTest::newRow("lone minus sign") << QByteArray("wn-abcdefgh") << error << "“-”不是有效的数字";
    QTest::newRow("minus between digits") << QByteArray("wn12-34.5kg") << error << "“12-34.5”不是有效的数字";
    QTest::newRow("lone point") << QByteArray("wn.abcdefgh") << error << "“.”不是有效的数字";
    QTest::newRow("plus sign and unit dropped") << QByteArray("wn+003.250kg") << weight << "3.25";
    QTest::newRow("half rounded away from zero") << QByteArray("ST+0003.255") << weight << "3.26";
    QTest::newRow("negative half") << QByteArray("ST-0000.005") << weight << "-0.01";
    QTest::newRow("negative zero") << QByteArray("ST-0000.001") << weight << "0.00";
    QTest::newRow("control characters around") << QByteArray("\x02wn-00.620kg\x03") << weight << "-0.62";
    QTest::newRow("only the first eleven count") << QByteArray("wn00.620kg  7") << weight << "0.62";
    QTest::newRow("bytes above 127") << QByteArray("\xffwn-00.620kg") << weight << "-0.62";
    QTest::newRow("null bytes like any other") << QByteArray("wn0\x00"
                                                             "1.500kg",
                                                             11)
                                               << weight << "1.50";
    QTest::newRow("empty chunk") << QByteArray() << ignored << "";
    QTest::newRow("only blanks") << QByteArray("            ") << ignored << "";
}

void TestFrameParser::chunks()
{
    QFETCH(QByteArray, chunk);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const Reading r = ScaleFrame::parse(chunk);
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.text, text);
}

QTEST_GUILESS_MAIN(TestFrameParser)
#include "tst_frameparser.moc"
