// Frames from the scale turned into the weight box's text, and the port's
// chunks cut into the frames seen whole.
#include "scale/frameparser.h"

#include <QtTest>

using ScaleFrame::Reading;

// Checks two stages of turning a scale's serial bytes into text, by table-driven Qt tests. The
// first pair of methods gives single chunks to ScaleFrame::parse and compares the kind and text it
// returns. The second pair gives sequences of chunks to ScaleFrame::Framer, which carries an
// unfinished frame from one call to the next, so the order of chunks within a row matters. Framer
// objects are created anew for each row, so nothing leaks from row to row.
class TestFrameParser : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its table by the _data suffix, so renaming one slot without the
    // other cuts the test off from its rows.
    void chunks_data();
    void chunks();
    void framer_data();
    void framer();
};

void TestFrameParser::chunks_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // Rows are streamed by type, so the enumerators are first made ints to match the "kind"
    // column.
    const int ignored = Reading::Ignored, weight = Reading::Weight, error = Reading::Error;
    QTest::newRow("frame with CR LF") << QByteArray("wn-00.620kg\r\n") << weight << "-0.62";
    QTest::newRow("two frames in one chunk")
        << QByteArray("wn003.620kg\r\nwn004.110kg\r\n") << weight << "3.62";
    QTest::newRow("ten characters") << QByteArray("wn03.620kg") << ignored << "";
    // The chunk is 16 bytes long, but 10 remain once blanks and line ends are trimmed, one short
    // of a frame.
    QTest::newRow("ten after trimming") << QByteArray("\r\n  wn03.620kg \r\n") << ignored << "";
    // Eleven characters are enough for a weight even with no digit among them; the text is then
    // "0", not "0.00".
    QTest::newRow("eleven letters") << QByteArray("abcdefghijk") << weight << "0";
    QTest::newRow("two decimal points") << QByteArray("wn1.2.345kg") << error << "“1.2.345”不是有效的数字";
    QTest::newRow("lone minus sign") << QByteArray("wn-abcdefgh") << error << "“-”不是有效的数字";
    QTest::newRow("minus between digits") << QByteArray("wn12-34.5kg") << error << "“12-34.5”不是有效的数字";
    QTest::newRow("lone point") << QByteArray("wn.abcdefgh") << error << "“.”不是有效的数字";
    QTest::newRow("plus sign and unit dropped") << QByteArray("wn+003.250kg") << weight << "3.25";
    // The nearest double to 3.255 lies slightly below it, so plain binary rounding to two places
    // could give 3.25 instead of 3.26.
    QTest::newRow("half rounded away from zero") << QByteArray("ST+0003.255") << weight << "3.26";
    QTest::newRow("negative half") << QByteArray("ST-0000.005") << weight << "-0.01";
    // -0.001 rounds to zero, and the minus sign must go with it.
    QTest::newRow("negative zero") << QByteArray("ST-0000.001") << weight << "0.00";
    QTest::newRow("control characters around") << QByteArray("\x02wn-00.620kg\x03") << weight << "-0.62";
    QTest::newRow("only the first eleven count") << QByteArray("wn00.620kg  7") << weight << "0.62";
    QTest::newRow("bytes above 127") << QByteArray("\xffwn-00.620kg") << weight << "-0.62";
    // The explicit length keeps QByteArray from stopping at the null byte. The literal is split
    // because "\x001" would be read as one hex escape that swallows the digit 1.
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

// Each chunk written as the port hands it over: a leading "|" when it came
// after a pause, a trailing "|" when a pause ended it (else the 4096-byte
// limit did). readings: the reading of each chunk, "" when none.
void TestFrameParser::framer_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<QStringList>("readings");
    QTest::newRow("port opened inside a frame")
        << QByteArrayList{"0kg\r\nwn004.150kg\r\nwn004.150kg\r\n|"}
        << QByteArrayList{"wn004.150kg", "wn004.150kg"} << QStringList{"4.15"};
    QTest::newRow("chunk begins with the end of a frame")
        << QByteArrayList{"50kg\r\nwn004.150kg\r\n|"} << QByteArrayList{"wn004.150kg"} << QStringList{"4.15"};
    // "50 kg gross" is itself eleven characters and would read as 50.00, so length alone cannot
    // expose it as a remainder. With no pause before it, everything up to the first line end is
    // dropped.
    QTest::newRow("long frames: the rest of one is dropped")
        << QByteArrayList{"50 kg gross\r\nST 0004.150 kg gross\r\n|"}
        << QByteArrayList{"ST 0004.150 kg gross"} << QStringList{"4.15"};
    QTest::newRow("after a pause the first bytes begin a frame")
        << QByteArrayList{"|50 kg gross\r\nST 0004.150 kg gross\r\n|"}
        << QByteArrayList{"50 kg gross", "ST 0004.150 kg gross"} << QStringList{"50.00"};
    QTest::newRow("several frames after a pause: the first")
        << QByteArrayList{"|wn001.000kg\r\nwn002.000kg\r\n|"} << QByteArrayList{"wn001.000kg", "wn002.000kg"}
        << QStringList{"1.00"};
    // The blank line yields no frame at all. "ok" is a frame but too short to be a weight, so the
    // reading comes from the next one.
    QTest::newRow("a short first frame gives way to the next")
        << QByteArrayList{"|\r\nok\r\nwn002.000kg\r\n|"} << QByteArrayList{"ok", "wn002.000kg"}
        << QStringList{"2.00"};
    QTest::newRow("no line end, after a pause")
        << QByteArrayList{"|wn004.150kg|"} << QByteArrayList{"wn004.150kg"} << QStringList{"4.15"};
    QTest::newRow("no line end, not after a pause")
        << QByteArrayList{"wn004.150kg|"} << QByteArrayList{} << QStringList{""};
    // With no line end the 22 characters stay one frame, and its first eleven, "wn+003.250k", give
    // 3.25.
    QTest::newRow("frames without line ends, after a pause")
        << QByteArrayList{"|wn+003.250kgwn004.110kg|"} << QByteArrayList{"wn+003.250kgwn004.110kg"}
        << QStringList{"3.25"};
    // "wn004.1" is held and completed by "50kg", so the second chunk reads 4.15, ahead of the 9.99
    // that follows it.
    QTest::newRow("limit cuts a frame: joined with its rest")
        << QByteArrayList{"|wn003.000kg\r\nwn004.1", "50kg\r\nwn009.990kg\r\n|"}
        << QByteArrayList{"wn003.000kg", "wn004.150kg", "wn009.990kg"} << QStringList{"3.00", "4.15"};
    QTest::newRow("limit cuts a frame without line end")
        << QByteArrayList{"|wn004.1", "50kg|"} << QByteArrayList{"wn004.150kg"} << QStringList{"", "4.15"};
    // The LF opening the second chunk must neither produce an empty frame nor disturb the one
    // after it.
    QTest::newRow("limit cuts between CR and LF")
        << QByteArrayList{"|wn003.000kg\r", "\nwn004.150kg\r\n|"}
        << QByteArrayList{"wn003.000kg", "wn004.150kg"} << QStringList{"3.00", "4.15"};
    QTest::newRow("LF alone") << QByteArrayList{"kg\nwn001.000kg\nwn002.000kg\n|"}
                              << QByteArrayList{"wn001.000kg", "wn002.000kg"} << QStringList{"1.00"};
    QTest::newRow("CR alone") << QByteArrayList{"kg\rwn001.000kg\rwn002.000kg\r|"}
                              << QByteArrayList{"wn001.000kg", "wn002.000kg"} << QStringList{"1.00"};
    QTest::newRow("a pause ends a frame, the next chunk begins one")
        << QByteArrayList{"|wn001.000kg|", "|wn002.000kg\r\n|"}
        << QByteArrayList{"wn001.000kg", "wn002.000kg"} << QStringList{"1.00", "2.00"};
    const QByteArray noise(ScaleFrame::Framer::kFrameLimit + 1, 'x');
    // The overlong frame is dropped right up to its line end, so its tail "wn009kg" does not
    // appear as a frame either.
    QTest::newRow("a frame longer than the limit is dropped")
        << QByteArrayList{"|" + noise.left(3000), noise.mid(3000) + "wn009kg\r\nwn004.150kg\r\n|"}
        << QByteArrayList{"wn004.150kg"} << QStringList{"", "4.15"};
}

void TestFrameParser::framer()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArrayList, frames);
    QFETCH(QStringList, readings);
    // Both feed and read advance the held bytes, so each gets its own Framer; one object would
    // take in every chunk twice.
    ScaleFrame::Framer framer, reader;
    QByteArrayList got;
    QStringList read;
    for (QByteArray chunk : chunks) {
        // Both marks are looked up before either is stripped, since they belong to the table's
        // notation and must not reach the framer as data.
        const bool afterPause = chunk.startsWith('|');
        const bool endsInPause = chunk.endsWith('|');
        chunk = chunk.mid(afterPause ? 1 : 0);
        chunk.chop(endsInPause ? 1 : 0);
        got += framer.feed(chunk, afterPause, endsInPause);
        // One text is added per chunk, empty when there is no reading, which keeps the list
        // aligned with the chunks.
        read << reader.read(chunk, afterPause, endsInPause).text;
        QVERIFY(framer.held() <= ScaleFrame::Framer::kFrameLimit);
        // Equal held counts after each chunk show that reading and framing keep the same amount of
        // unfinished data.
        QCOMPARE(reader.held(), framer.held());
    }
    QCOMPARE(got, frames);
    QCOMPARE(read, readings);
}

QTEST_GUILESS_MAIN(TestFrameParser)
#include "tst_frameparser.moc"
