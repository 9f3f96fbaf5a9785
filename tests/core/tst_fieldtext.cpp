// The characters a name or a code may not hold, range by range.
#include "core/fieldtext.h"

#include <QtTest>

// Walks each listed range of code points and checks three functions against one expected answer:
// the test of a single character, the search through a text, and the check that returns a message.
// The accepted ranges matter as much as the refused ones, since they show that real names still
// pass.
class TestFieldText : public QObject
{
    Q_OBJECT
private slots:
    void ranges_data();
    void ranges();
};

void TestFieldText::ranges_data()
{
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("last");
    QTest::addColumn<bool>("refused");

    // Both ends belong to the range. Several accepted rows begin or end right beside a refused
    // one, as 0x20 does after 0x1F and 0xA0 after 0x9F, so a limit that is off by one fails.
    QTest::newRow("C0 controls, TAB CR LF among them") << 0x0u << 0x1Fu << true;
    QTest::newRow("DEL and C1 controls") << 0x7Fu << 0x9Fu << true;
    QTest::newRow("LRM, RLM") << 0x200Eu << 0x200Fu << true;
    QTest::newRow("embeddings, PDF, overrides") << 0x202Au << 0x202Eu << true;
    QTest::newRow("isolates") << 0x2066u << 0x2069u << true;
    QTest::newRow("Arabic letter mark") << 0x061Cu << 0x061Cu << true;
    QTest::newRow("zero-width space, joiners") << 0x200Bu << 0x200Du << true;
    QTest::newRow("line and paragraph separators") << 0x2028u << 0x2029u << true;
    QTest::newRow("word joiner") << 0x2060u << 0x2060u << true;
    QTest::newRow("byte order mark") << 0xFEFFu << 0xFEFFu << true;
    QTest::newRow("soft hyphen") << 0xADu << 0xADu << true;
    QTest::newRow("tag characters") << 0xE0001u << 0xE0001u << true;

    QTest::newRow("printable ASCII") << 0x20u << 0x7Eu << false;
    QTest::newRow("Latin-1 letters") << 0xC0u << 0xFFu << false;
    QTest::newRow("no-break space") << 0xA0u << 0xA0u << false;
    QTest::newRow("middle dot U+00B7") << 0xB7u << 0xB7u << false;
    QTest::newRow("katakana middle dot U+30FB") << 0x30FBu << 0x30FBu << false;
    QTest::newRow("ideographic space, CJK punctuation") << 0x3000u << 0x303Fu << false;
    QTest::newRow("CJK unified ideographs") << 0x4E00u << 0x9FFFu << false;
    QTest::newRow("CJK extension B") << 0x20000u << 0x2A6DFu << false;
    QTest::newRow("variation selectors") << 0xFE00u << 0xFE0Fu << false;
    QTest::newRow("ideographic variation selectors") << 0xE0100u << 0xE01EFu << false;
    QTest::newRow("fullwidth forms") << 0xFF01u << 0xFF5Eu << false;
}

void TestFieldText::ranges()
{
    QFETCH(uint, first);
    QFETCH(uint, last);
    QFETCH(bool, refused);
    for (char32_t c = first; c <= last; ++c) {
        // Built by hand: QString::fromUcs4 would drop a byte order mark.
        const QChar pair[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
        // Past U+FFFF a character takes two UTF-16 units: U+20000 becomes D840 DC00. The pair is
        // used only for those.
        const QString one = QChar::requiresSurrogates(c) ? QString(pair, 2) : QString(QChar(char16_t(c)));
        // The character stands between two others, so trimming the ends of the text could not hide
        // it.
        const QString text = QStringLiteral("王") + one + QStringLiteral("明");
        QVERIFY2(FieldText::isRefused(c) == refused, qPrintable(QString::number(uint(c), 16)));
        QVERIFY2(FieldText::holdsRefused(text) == refused, qPrintable(QString::number(uint(c), 16)));
        // An empty message means accepted, hence the negation.
        QCOMPARE(FieldText::check(QStringLiteral("宝宝姓名"), text).isEmpty(), !refused);
    }
}

QTEST_APPLESS_MAIN(TestFieldText)
#include "tst_fieldtext.moc"
