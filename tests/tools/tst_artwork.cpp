// The pictures of the two information pages, drawn from docs/manual.html and
// docs/growth-knowledge.html: their sizes, the link areas left free for the
// pages' own links, every heading placed and drawn, the flow of a document
// around a reserved band, and the generator stopping with a message when a
// document is missing or wrong.
#include "app/ui/look.h"
#include "shell/infolayout.h"
#include "tools/artwork/documentrender.h"
#include "tools/artwork/infopictures.h"
#include "tools/artwork/windowfigures.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace Artwork;

namespace {
// Uses the source directory compiled in through ZR_SOURCE_DIR, so the documents are found whatever
// directory the test is started from.
QString docPath(const char *name)
{
    return QStringLiteral(ZR_SOURCE_DIR "/docs/") + QLatin1String(name);
}

// A file that cannot be opened gives an empty string and no error. The callers notice it by their
// own checks: no heading is counted, or the text to replace is not found.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Plain grey pictures in place of the windows, at the width asked for.
QImage stubFigure(const QString &name, int width, QString *)
{
    // A null image is the answer for a name nobody knows. The error argument is left alone, so the
    // "unknown figure" message has to come from the code that asked for the figure.
    if (!WindowFigures::names().contains(name) && name != QLatin1String("growth-curves"))
        return QImage();
    // A width of 0 or less gets 300 x 120; any other width gets two fifths of it as height, so 500
    // gives 500 x 200.
    QImage img(width > 0 ? width : 300, width > 0 ? width * 2 / 5 : 120, QImage::Format_RGB32);
    img.fill(QColor(0x90, 0x90, 0x90));
    return img;
}

// The sum of the three channel differences, alpha left out: 0 for equal colours, 765 between black
// and white. The limits of 100 and 200 in the tests are on this scale.
int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// The largest step between neighbouring pixels (`step` apart) inside `area`:
// small on a plain or gradient background, large at any stroke of text.
int largestStep(const QImage &img, const QRect &area, int step)
{
    int largest = 0;
    // After clipping to the picture, the left and top edges move in by `step`, so the neighbours
    // at x - step and y - step are still inside the area. If no pixels remain, the loops do not
    // run and the result is 0, the same as for a plain area.
    const QRect r = area.intersected(img.rect()).adjusted(step, step, 0, 0);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            largest = qMax(largest, qMax(distance(img.pixel(x, y), img.pixel(x - step, y)),
                                         distance(img.pixel(x, y), img.pixel(x, y - step))));
    return largest;
}

// A link area with a little room around it: the page draws its link there,
// so the picture keeps it plain.
QRect aroundLink(const InfoLayout::Page &page, const InfoLayout::Link &link)
{
    // More room on the left than elsewhere: a link over columns 100 to 199 and rows 50 to 69 is
    // checked over columns 76 to 209 and rows 40 to 79.
    return page.linkInPicture(link).adjusted(-24, -10, 10, 10);
}

struct PageCase
{
    const InfoLayout::Page *page;
    const char *document;
    const char *picture;
};

// The order matters: the data rows pass 0 or 1 as an index into this list, and the tests take page
// 0 to be the manual.
QList<PageCase> pageCases()
{
    return {{&InfoLayout::instructions(), "manual.html", "CZSM.jpg"},
            {&InfoLayout::growthKnowledge(), "growth-knowledge.html", "SZFYZS.jpg"}};
}

// Reads the document and draws it in this process, which gives the tests the list of placed blocks
// as well as the pixels. The page is recognised by its address, so the case must point at the very
// object InfoLayout::instructions() returns.
bool drawPage(const PageCase &c, const FigureSource &figures, Picture *out, QString *error)
{
    HtmlParts parts;
    if (!parts.read(docPath(c.document), error))
        return false;
    return c.page == &InfoLayout::instructions() ? manualPicture(parts, figures, out, error)
                                                 : knowledgePicture(parts, figures, out, error);
}
} // namespace

class TestArtwork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void generatedPictures_data();
    void generatedPictures();
    void documentKeepsClearOfLinks_data();
    void documentKeepsClearOfLinks();
    void headingsArePlacedAndDrawn_data();
    void headingsArePlacedAndDrawn();

    void flowAroundBand_data();
    void flowAroundBand();
    void flowTooLongFails();

    void wrongDocumentsFail_data();
    void wrongDocumentsFail();
    void missingDocumentStopsTheGenerator();

private:
    QTemporaryDir m_out;
    // Set once by initTestCase; until then it is not 0, so it cannot pass for a successful run.
    int m_exitCode = -1;
    QString m_stderr;
};

void TestArtwork::initTestCase()
{
    Look::mapFonts();
    // The generator as the build runs it, with the real windows as figures.
    QVERIFY(m_out.isValid());
    QProcess p;
    p.start(QStringLiteral(ZR_ARTWORK_EXE),
            {m_out.path(), docPath("manual.html"), docPath("growth-knowledge.html")});
    QVERIFY(p.waitForFinished(120000));
    // The exit code is only kept here. A failed check in initTestCase would skip every test, while
    // this way generatedPictures reports the generator's message and the tests that draw for
    // themselves still run.
    m_exitCode = p.exitCode();
    m_stderr = QString::fromLocal8Bit(p.readAllStandardError());
}

void TestArtwork::generatedPictures_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("CZSM.jpg") << 0;
    QTest::newRow("SZFYZS.jpg") << 1;
}

void TestArtwork::generatedPictures()
{
    QFETCH(int, page);
    // Checked before any picture is opened, so a failed generator shows its own message rather
    // than a wrong picture size.
    QVERIFY2(m_exitCode == 0, qPrintable(m_stderr));
    const PageCase c = pageCases().at(page);
    const QImage img(m_out.filePath(QLatin1String(c.picture)));
    QCOMPARE(img.size(), c.page->pictureSize);
    for (const InfoLayout::Link &l : c.page->links)
        QVERIFY2(largestStep(img, aroundLink(*c.page, l), 2) < 100, l.name);
    QVERIFY(!QImage(m_out.filePath(QStringLiteral("Main.jpg"))).isNull());
}

void TestArtwork::documentKeepsClearOfLinks_data()
{
    generatedPictures_data();
}

void TestArtwork::documentKeepsClearOfLinks()
{
    QFETCH(int, page);
    const PageCase c = pageCases().at(page);
    Picture pic;
    QString error;
    QVERIFY2(drawPage(c, stubFigure, &pic, &error), qPrintable(error));
    QCOMPARE(pic.image.size(), c.page->pictureSize);
    QVERIFY(pic.blocks.size() > 10);

    for (const InfoLayout::Link &l : c.page->links) {
        const QRect keepOut = aroundLink(*c.page, l);
        // Two checks of the same area: the rectangles name the block that intrudes, and the pixels
        // below also catch strokes that no block accounts for.
        for (const PlacedBlock &b : pic.blocks)
            QVERIFY2(!b.rect.intersects(keepOut), qPrintable(b.part + ": " + b.text));
        QVERIFY2(largestStep(pic.image, keepOut, 1) < 100, l.name);
    }
    // The manual's body stays off the whole middle band, and every part stays in the picture.
    const QRect mid = c.page->linkInPicture(c.page->links.value(1));
    for (const PlacedBlock &b : pic.blocks) {
        QVERIFY2(QRect(QPoint(0, 0), c.page->pictureSize).contains(b.rect), qPrintable(b.text));
        // Only rows are compared, so body text beside the link counts as well. With a link on rows
        // 400 to 439, a body block must end by row 377 or start at row 462 or later.
        if (page == 0 && b.part == QLatin1String("body"))
            QVERIFY2(b.rect.bottom() < mid.top() - 22 || b.rect.top() > mid.bottom() + 22,
                     qPrintable(b.text));
    }
}

void TestArtwork::headingsArePlacedAndDrawn_data()
{
    generatedPictures_data();
}

void TestArtwork::headingsArePlacedAndDrawn()
{
    QFETCH(int, page);
    const PageCase c = pageCases().at(page);
    Picture pic;
    QString error;
    QVERIFY2(drawPage(c, stubFigure, &pic, &error), qPrintable(error));

    // The back reference makes the closing tag match the opening level. Only headings without
    // attributes and on one line are found, since the dot does not match a line break.
    static const QRegularExpression heading(QStringLiteral("<h([1-3])>(.*?)</h\\1>"));
    auto it = heading.globalMatch(readText(docPath(c.document)));
    int found = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The captured part is still HTML; going through a text document turns "A &amp; B" into "A
        // & B", the form in which it is compared with the blocks.
        QTextDocument plain;
        plain.setHtml(m.captured(2));
        const QString text = plain.toPlainText();
        const int level = m.captured(1).toInt();
        const PlacedBlock *placed = nullptr;
        for (const PlacedBlock &b : pic.blocks)
            if (b.headingLevel == level && b.text == text)
                placed = &b;
        QVERIFY2(placed, qPrintable(text));
        // Drawn: strokes inside its rectangle.
        QVERIFY2(largestStep(pic.image, placed->rect, 1) > 200, qPrintable(text));
        ++found;
    }
    // A lower limit, so that an unreadable document or a pattern that matches nothing cannot pass
    // with an empty loop.
    QVERIFY(found >= (page == 0 ? 15 : 5));
}

void TestArtwork::flowAroundBand_data()
{
    QTest::addColumn<int>("bandTop");
    // Across the first heading, mid-paragraph, on a heading's last row, near the end.
    for (int top : {0, 37, 150, 333, 600})
        QTest::newRow(qPrintable(QString::number(top))) << top;
}

void TestArtwork::flowAroundBand()
{
    QFETCH(int, bandTop);
    QString html;
    // Each round adds a heading, a paragraph of 60 characters and a table of one cell, which makes
    // the 18 blocks expected below. The first arg() fills both places of %1, the second fills %2.
    for (int i = 0; i < 6; ++i)
        html += QStringLiteral("<h2>第 %1 节</h2><p>%2</p><table bgcolor=\"#eeeeee\" cellpadding=\"8\">"
                               "<tr><td>表 %1</td></tr></table>")
                    .arg(i)
                    .arg(QString(60, QChar(0x5b57)));
    DocumentPart part;
    QString error;
    QVERIFY2(part.load(html, {QString(), Look::familyFor(QStringLiteral("微软雅黑")), 15, {{2, 24}}}, 400,
                       stubFigure, &error),
             qPrintable(error));
    const int heightBefore = part.height();
    // The part starts at row 100, so the band is given on the same scale: bandTop 37 reserves rows
    // 137 to 196.
    const Band band{100 + bandTop, 100 + bandTop + 60};
    QVERIFY2(part.flow(100, 5000, {band}, &error), qPrintable(error));

    QList<PlacedBlock> blocks = part.blocks();
    QCOMPARE(blocks.size(), 18);
    int previousTop = -1;
    for (int i = 0; i < blocks.size(); ++i) {
        // Block rectangles count from the top of the part; adding the starting row makes them
        // comparable with the band. Its bottom is the first free row, so a block may start exactly
        // there.
        const QRect r = blocks[i].rect.translated(0, 100);
        QVERIFY2(r.bottom() < band.top || r.top() >= band.bottom, qPrintable(blocks[i].text));
        QVERIFY(r.top() > previousTop); // the order stays
        previousTop = r.top();
        // A heading is never left alone above the band.
        if (blocks[i].headingLevel == 2 && i + 1 < blocks.size() && r.bottom() < band.top)
            QVERIFY2(blocks[i + 1].rect.translated(0, 100).bottom() < band.top, qPrintable(blocks[i].text));
    }
    // Only moved as far as needed: at most the band and a heading's room.
    QVERIFY(part.height() <= heightBefore + 60 + 120);
}

void TestArtwork::flowTooLongFails()
{
    DocumentPart part;
    QString error;
    QVERIFY(part.load(QStringLiteral("<p>一</p><p>二</p><p>三</p>"),
                      {QString(), Look::familyFor(QStringLiteral("微软雅黑")), 15, {}}, 300, stubFigure,
                      &error));
    const int h = part.height();
    // A part exactly as high as the room fits; with five rows less, the message must give the
    // excess as 5 pixels.
    QVERIFY(part.flow(0, h, {}, &error));
    QVERIFY(!part.flow(0, h - 5, {}, &error));
    QVERIFY2(error.contains(QStringLiteral("5 pixels past")), qPrintable(error));
    // A band in the way makes a part that fitted too long.
    QVERIFY(!part.flow(0, h + 10, {{2, 40}}, &error));
}

void TestArtwork::wrongDocumentsFail_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("said");
    const QString band = QStringLiteral("<!-- part: band -->");
    QTest::newRow("no markers") << QStringLiteral("<!-- part: ") << QStringLiteral("<!-- ")
                                << QStringLiteral("no <!-- part: NAME --> markers");
    QTest::newRow("unknown part") << band << QStringLiteral("<!-- part: sidebar -->")
                                  << QStringLiteral("unknown part \"sidebar\"");
    QTest::newRow("part twice") << QStringLiteral("<!-- part: footer -->")
                                << QStringLiteral("<!-- part: band -->")
                                << QStringLiteral("the part \"band\" appears twice");
    // Only the page's link areas can be clicked.
    QTest::newRow("a link") << QStringLiteral("<h2>13")
                            << QStringLiteral("<p><a href=\"https://help.ziriru.test/\">网站</a></p><h2>13")
                            << QStringLiteral("a picture cannot be clicked");
    QTest::newRow("unknown figure") << QStringLiteral("figure:backup") << QStringLiteral("figure:chart")
                                    << QStringLiteral("unknown figure \"chart\"");
    QTest::newRow("picture file") << QStringLiteral("figure:backup") << QStringLiteral("backup.png")
                                  << QStringLiteral("only figure:NAME pictures");
    QTest::newRow("too long") << QStringLiteral("<h2>13")
                              << QString(QStringLiteral("<p>长</p>")).repeated(40) + "<h2>13"
                              << QStringLiteral("pixels past row");
}

void TestArtwork::wrongDocumentsFail()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, said);
    const QString original = readText(docPath("manual.html"));
    // Without this, a row whose text has gone from the manual would test an unchanged document.
    QVERIFY(original.contains(from));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("manual.html"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Replaces every occurrence, which is how the "no markers" row removes all the markers at
    // once.
    f.write(QString(original).replace(from, to).toUtf8());
    f.close();

    HtmlParts parts;
    Picture pic;
    QString error;
    // The drawing runs only if reading succeeded, so the error comes from the first step that
    // failed; a row may fail in either.
    const bool ok = parts.read(path, &error) && manualPicture(parts, stubFigure, &pic, &error);
    QVERIFY(!ok);
    QVERIFY2(error.contains(said), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error)); // says which file
}

void TestArtwork::missingDocumentStopsTheGenerator()
{
    QTemporaryDir out;
    const QString missing = out.filePath(QStringLiteral("no-such-manual.html"));
    QProcess p;
    p.start(QStringLiteral(ZR_ARTWORK_EXE), {out.path(), missing, docPath("growth-knowledge.html")});
    QVERIFY(p.waitForFinished(60000));
    // A crash would also give no pictures, so the generator must end by itself, with a code other
    // than 0 and the missing path in its message.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
    QVERIFY(QString::fromLocal8Bit(p.readAllStandardError()).contains(missing));
    QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty()); // no picture half made
}

// Fonts and text documents need a GUI application object, so the guiless main would not do here.
QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
