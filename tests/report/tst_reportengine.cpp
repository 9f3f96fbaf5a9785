// The report engine: the template file read strictly and written back the
// same, a template beyond its limits neither read, written nor drawn, the
// expressions of the variables, and the page as drawn against the template's
// layout.
#include "app/ui/look.h"
#include "report/reportengine.h"
#include "report/reportpreview.h"
#include "report/templatefile.h"
#include "support/childprocess.h"
#include "support/fakemessages.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Report;

using Edit = std::function<void(Template &)>;
// Lets the function type travel in a QVariant, which addColumn<Edit> and QFETCH need to hand an
// edit from a data row to its test.
Q_DECLARE_METATYPE(Edit)

namespace {
// The build must define ZR_SOURCE_DIR as a string literal, since it is joined to the path by
// literal concatenation. The tests thus read the template of the source tree.
const QString kShipped = QStringLiteral(ZR_SOURCE_DIR "/data/CPReport.fr3");

// Opened without text mode, so line ends stay as they are and the result can be compared byte by
// byte with what the writer gives. A file that cannot be opened gives an empty array.
QByteArray shippedBytes()
{
    QFile f(kShipped);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page rectangle of an object in device pixels at a resolution.
QRect onPage(const Template &t, const QString &name, double dpi)
{
    // Report units are 96 to the inch (3.77953 per millimetre times 25.4), so 150 dpi makes 1.5625
    // pixels of each unit. The object must exist: its pointer is used unchecked. Its rectangle is
    // relative to the band, hence the shift, and toAlignedRect rounds outwards, so pixels covered
    // in part belong to the result.
    const double dpu = dpi / 96.0;
    const QRectF band = t.bandOnPage();
    const QRectF r = t.object(name)->rect.translated(band.topLeft());
    return QRectF(r.left() * dpu, r.top() * dpu, r.width() * dpu, r.height() * dpu).toAlignedRect();
}

// The longest values the program puts into the report: a five-year age, a
// name and a pet name of twenty characters, the longest words.
QList<QPair<QString, QString>> longestValues()
{
    // BBSex and BBArge are not among the variables the shipped template declares, so setting them
    // adds them. The Z values carry the typographic minus sign and the V values the ASCII hyphen,
    // which differ in width.
    return {{QStringLiteral("CPDate"), QStringLiteral("2024-06-01")},
            {QStringLiteral("BBName"), QStringLiteral("欧阳娜娜丽丽莎莎王宝宝李大山张三丰赵钱")},
            {QStringLiteral("BBSName"), QStringLiteral("小\"豆\"豆豆豆豆豆豆豆豆豆豆豆豆豆豆豆豆")},
            {QStringLiteral("BBBir"), QStringLiteral("2019-07-12")},
            {QStringLiteral("BBSex"), QStringLiteral("女")},
            {QStringLiteral("BBArge"), QStringLiteral("4年10月25天  (共1790天)")},
            {QStringLiteral("BBLen"), QStringLiteral("112.5")},
            {QStringLiteral("BBWei"), QStringLiteral("19.85")},
            {QStringLiteral("BBBmi"), QStringLiteral("15.68")},
            {QStringLiteral("LLen"), QStringLiteral("超出参考范围")},
            {QStringLiteral("LWei"), QStringLiteral("严重体重不足")},
            {QStringLiteral("LBmi"), QStringLiteral("超出参考范围")},
            {QStringLiteral("LTog"), QStringLiteral("不正常")},
            {QStringLiteral("VLen"), QStringLiteral("-12.3")},
            {QStringLiteral("VWei"), QStringLiteral("-4.56")},
            {QStringLiteral("VBmi"), QStringLiteral("-10.88")},
            {QStringLiteral("ZLen"), QStringLiteral("−3.41")},
            {QStringLiteral("ZWei"), QStringLiteral("+12.50")},
            {QStringLiteral("ZBmi"), QStringLiteral("−5.08")},
            {QStringLiteral("PLen"), QStringLiteral("<0.1")},
            {QStringLiteral("PWei"), QStringLiteral(">99.9")},
            {QStringLiteral("PBmi"), QStringLiteral("<0.1")}};
}

// Each value goes in as a quoted literal, so quotes or brackets in it are text and not part of an
// expression. prepare() follows the last setVariable(), as in the other tests that set variables.
void fill(ReportEngine &e, const QList<QPair<QString, QString>> &values)
{
    for (const auto &[name, value] : values)
        e.setVariable(name, ReportEngine::quoted(value));
    e.prepare();
}

// The values as paintTemplate() and expand() take them: already evaluated, and keyed by the name
// in lower case, so that [BBName] is looked up as "bbname".
QHash<QString, QString> valuesOf(const ReportEngine &e)
{
    QHash<QString, QString> values;
    for (const Variable &v : e.reportTemplate().variables)
        values.insert(v.name.toLower(), e.value(v.name));
    return values;
}

// The text objects that show a variable.
QList<const Object *> variableTexts(const Template &t)
{
    // The pointers lead into the template's own object list, so the template must outlive them and
    // its objects must not be added to or removed meanwhile. An opening bracket alone marks a text
    // as having a variable.
    QList<const Object *> out;
    for (const Object &o : t.band.objects)
        if (o.kind == ObjectKind::Text && o.text.contains(QLatin1Char('[')))
            out << &o;
    return out;
}

// One object alone, drawn at a zoom onto a picture of the page around the
// box `at`: the box's own width to its left, three times its width to its
// right and its height above and below.
QImage drawnAlone(const Template &page, const Object &o, const QHash<QString, QString> &values, double zoom,
                  const QRectF &at)
{
    // The picture is laid out from `at` and not from the object's own box, so two objects of
    // different size drawn with the same `at` and zoom give pictures of one size with the same
    // origin. A box of 200 by 20 at zoom 1.5 gives 1500 by 90 pixels.
    const QRectF box = at.translated(page.bandOnPage().topLeft());
    const QRectF around(box.left() - box.width(), box.top() - box.height(), box.width() * 5,
                        box.height() * 3);
    QImage img((around.size() * zoom).toSize(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper has to be filled in before anything is
    // drawn.
    img.fill(Qt::white);
    // The copy keeps paper, margins and band, so the object lands where it does on the full page;
    // just its neighbours are gone.
    Template alone = page;
    alone.band.objects = {o};
    QPainter p(&img);
    // The shift is in pixels, already multiplied by the zoom, because paintTemplate() applies the
    // zoom itself to what it draws.
    p.translate(-around.topLeft() * zoom);
    paintTemplate(p, alone, values, zoom);
    return img;
}

// The pixels that are dark in one picture and not in the other.
int inkDifference(const QImage &a, const QImage &b)
{
    // Both pictures must be of one size, as the second is read at the coordinates of the first.
    // Grey levels run from 0 to 255, and a pixel counts when they are more than 96 apart in either
    // direction, so faint differences of edge smoothing are let pass while a lost or moved stroke
    // is found.
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96;
    return differ;
}

// One plain colour, so scaling into a box leaves the colour as it was and the page's pixels can be
// compared exactly.
QImage solid(QColor c)
{
    QImage img(300, 230, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
} // namespace

// The class has no fields: each test builds its own engine, template and temporary directory, so
// no test depends on another. Qt Test runs the slots in the order declared, and a slot ending in
// _data supplies the rows for the test of the same name, which then runs once per row.
class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so that every layout and picture made below comes after the
    // font mapping.
    void initTestCase() { Look::mapFonts(); }
    void shippedTemplateIsTheDesign();
    void writtenTemplateReadsBackTheSame();
    void damagedTemplatesAreRefused_data();
    void damagedTemplatesAreRefused();
    void missingFileIsNotLoaded();
    void fifoInTheTemplatesPlaceIsRefusedAtOnce();
    void templateBeyondItsLimitsIsNeverWritten_data();
    void templateBeyondItsLimitsIsNeverWritten();
    void onlyAPrintableReportIsDrawn();
    void previewOfALargePageStaysSmall();
    void expressions_data();
    void expressions();
    void variablesAreAddedWhenMissing();
    void pageFollowsTheLayout();
    void textNeverLeavesItsBox();
    void longestValuesStayWhole_data();
    void longestValuesStayWhole();
    void longestValuesStayWholeInThePdf();
    void tooLongTextShrinksInsteadOfBeingCut_data();
    void tooLongTextShrinksInsteadOfBeingCut();
    void previewZoomFitsPageOrWidth();
};

// Pins the shipped file to its design by sampling positions, fonts and texts. A deliberate change
// of the layout has to be made here as well.
void TestReportEngine::shippedTemplateIsTheDesign()
{
    Template t;
    QString error;
    QVERIFY2(TemplateFile::load(kShipped, &t, &error), qPrintable(error));
    QCOMPARE(t.paperMm, QSizeF(210, 297));
    QVERIFY(!t.landscape);
    QCOMPARE(t.marginLeftMm, 10.0);
    QCOMPARE(t.band.name, QStringLiteral("PageHeader1"));
    // QCOMPARE on doubles allows for a tiny relative rounding error, so the decimals of the file
    // can be written here as they stand.
    QCOMPARE(t.band.rect.top(), 18.89765); // 5 mm below the top margin
    QCOMPARE(t.band.objects.size(), 54);
    // A few objects of the design, in report units (3.77953 per millimetre).
    QCOMPARE(t.object(QStringLiteral("Memo1"))->rect, QRectF(253.22851, 18.89765, 226.7718, 28.34647));
    QCOMPARE(t.object(QStringLiteral("Memo1"))->font.pixelSize, 19.0);
    QVERIFY(t.object(QStringLiteral("Memo1"))->font.bold);
    // In millimetres from the top of the band: 253.22851 is 67 and 343.93723 is 91. The chart box
    // below, 347.71676 by 268.34663, is 92 by 71.
    QCOMPARE(t.object(QStringLiteral("Memo4"))->rect.top(), 253.22851);
    QCOMPARE(t.object(QStringLiteral("Memo21"))->rect.top(), 343.93723);
    QCOMPARE(t.object(QStringLiteral("Picture3"))->rect.size(), QSizeF(347.71676, 268.34663));
    // Weight against length beside the BMI chart, at its height.
    QCOMPARE(t.object(QStringLiteral("Picture4"))->rect.size(),
             t.object(QStringLiteral("Picture3"))->rect.size());
    QCOMPARE(t.object(QStringLiteral("Picture4"))->rect.top(),
             t.object(QStringLiteral("Picture3"))->rect.top());
    QCOMPARE(t.object(QStringLiteral("Memo2"))->text, QStringLiteral("检查日期：[CPDate]"));
    QCOMPARE(t.object(QStringLiteral("Line4"))->kind, ObjectKind::Line);
    // The z-score and percentile columns on the result rows, right of the deviations.
    QCOMPARE(t.object(QStringLiteral("Memo28"))->text, QStringLiteral("[ZLen]"));
    // An equal top is what puts two objects on the same row, as the template knows no table.
    QCOMPARE(t.object(QStringLiteral("Memo28"))->rect.top(), t.object(QStringLiteral("Memo22"))->rect.top());
    QCOMPARE(t.object(QStringLiteral("Memo33"))->text, QStringLiteral("[PBmi]"));
    QCOMPARE(t.object(QStringLiteral("Memo33"))->rect.top(), t.object(QStringLiteral("Memo24"))->rect.top());
    // Object rectangles are relative to the band, so the right edge is measured against the band's
    // width and not against its right edge on the page.
    QVERIFY(t.object(QStringLiteral("Memo33"))->rect.right() <= t.band.rect.width());
    QCOMPARE(t.variableCategory, QStringLiteral(" New Category1"));
    QStringList names;
    // The names are compared as a list, so their order in the file counts too. There are 31 of
    // them, a number variablesAreAddedWhenMissing() builds on.
    for (const Variable &v : t.variables)
        names << v.name;
    QCOMPARE(names, (QStringList{"CPDate", "BBName", "BBAge", "BBSName", "BBBir", "BBLen", "BBWei",  "BBBmi",
                                 "LLen",   "LWei",   "LBmi",  "LTog",    "VLen",  "VWei",  "VBmi",   "ZLen",
                                 "ZWei",   "ZBmi",   "PLen",  "PWei",    "PBmi",  "BBPos", "BBHead", "LWfl",
                                 "VWfl",   "ZWfl",   "PWfl",  "LHead",   "VHead", "ZHead", "PHead"}));
    // The rows of weight-for-length/height and head circumference under the overall word.
    QCOMPARE(t.object(QStringLiteral("Memo35"))->text, QStringLiteral("[LWfl]"));
    QVERIFY(t.object(QStringLiteral("Memo35"))->rect.top() > t.object(QStringLiteral("Memo21"))->rect.top());
    QVERIFY(t.object(QStringLiteral("Memo43"))->rect.bottom() <
            t.object(QStringLiteral("Line2"))->rect.top());
}

// Three rules at once: reading back gives an equal template, a second writing gives the same
// bytes, and those bytes are the shipped file's. So the shipped file has to stay in the writer's
// own form; an edit by hand with other spacing could still be readable and yet fail here.
void TestReportEngine::writtenTemplateReadsBackTheSame()
{
    Template t;
    // A caller that does not want the message may pass a null pointer for it.
    QVERIFY(TemplateFile::read(shippedBytes(), &t, nullptr));
    const QByteArray once = TemplateFile::write(t);
    Template again;
    QString error;
    QVERIFY2(TemplateFile::read(once, &again, &error), qPrintable(error));
    QVERIFY(again == t);
    QCOMPARE(TemplateFile::write(again), once);
    // What the generator wrote is what the writer writes.
    QCOMPARE(once, shippedBytes());
}

// Each row spoils the shipped file in one way and names a piece of the message expected. replace()
// leaves the file as it was when its pattern is not found; the row then reads well and fails, so a
// pattern gone stale shows itself.
void TestReportEngine::damagedTemplatesAreRefused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("says");
    const QByteArray good = shippedBytes();
    // Where the cut falls depends on the length of the file, so just the first character of the
    // place in the message is asked for, without a line number.
    QTest::newRow("truncated") << good.left(good.size() / 2) << "第";
    QTest::newRow("not a template") << QByteArray("<html><body/></html>") << "不是报表模板";
    QTest::newRow("unknown element") << QByteArray(good).replace("<line name=\"Line1\"",
                                                                 "<shape name=\"Line1\"")
                                     << "不认识的元素 <shape>";
    QTest::newRow("unknown attribute")
        << QByteArray(good).replace("name=\"Memo1\"", "name=\"Memo1\" angle=\"90\"")
        << "不认识属性 \"angle\"";
    QTest::newRow("bad number") << QByteArray(good).replace("left=\"253.22851\"", "left=\"25x\"")
                                << "不是数字";
    // Renaming Memo3 to a name already taken makes the pair; objects are looked up by name, so
    // names have to be unique.
    QTest::newRow("two objects of one name")
        << QByteArray(good).replace("name=\"Memo3\"", "name=\"Memo2\"") << "对象名称重复";
    QTest::newRow("newer version") << QByteArray(good).replace("<report version=\"1\">",
                                                               "<report version=\"2\">")
                                   << "版本";

    // Sizes beyond what a template may hold, refused at their line.
    const auto with = [&good](const char *from, const char *to) {
        // QByteArray::replace() changes the array it is called on, so each row works on a copy of
        // its own.
        return QByteArray(good).replace(from, to);
    };
    // The start of the page element without its end, so the orientation and the margins that
    // follow stay in place.
    const char *paper = "<page width=\"210\" height=\"297\"";
    const QString paperRange = QStringLiteral("第 3 行：纸张大小应在 50 到 1200 mm 之间");
    QTest::newRow("paper of 5 m") << with(paper, "<page width=\"5000\" height=\"5000\"") << paperRange;
    QTest::newRow("paper of no width") << with(paper, "<page width=\"0\" height=\"297\"") << paperRange;
    QTest::newRow("paper of negative height")
        << with(paper, "<page width=\"210\" height=\"-297\"") << paperRange;
    // This row and the next lie a tenth of a millimetre outside the range of 50 to 1200, which
    // pins down both ends of it.
    QTest::newRow("paper just too small") << with(paper, "<page width=\"49.9\" height=\"297\"") << paperRange;
    QTest::newRow("paper just too large")
        << with(paper, "<page width=\"210\" height=\"1200.1\"") << paperRange;
    // 1e300 is a proper double, so it passes as a number and has to be stopped by the range.
    QTest::newRow("paper of an absurd number")
        << with(paper, "<page width=\"1e300\" height=\"297\"") << paperRange;
    // The pattern begins inside the orientation attribute, so it hits the page's margin and no
    // object that has the same left edge.
    QTest::newRow("negative margin") << with("portrait\" left=\"10\"", "portrait\" left=\"-5\"")
                                     << "第 3 行：页边距不能为负数";
    // 110 and 110 mm make 220 mm of margins on paper 210 mm wide, though each margin alone would
    // fit.
    QTest::newRow("margins wider than the paper")
        << with("left=\"10\" top=\"10\" right=\"10\"", "left=\"110\" top=\"10\" right=\"110\"")
        << "第 3 行：页边距超出纸张";
    // 900 units are about 238 mm, and with the left margin of 10 mm the band would begin at 248 mm
    // on paper 210 mm wide.
    QTest::newRow("band starting off the paper")
        << with("<band name=\"PageHeader1\" left=\"0\"", "<band name=\"PageHeader1\" left=\"900\"")
        << "第 5 行：报表区的起点不在纸张上";
    // The band is measured against the largest paper and not against its own: the shipped one is
    // 292 mm high and starts 15 mm down, so it ends at 307 mm on paper of 297 mm and is still
    // accepted. It is the objects that have to lie on the paper.
    QTest::newRow("band of an absurd size")
        << with("height=\"1103.62276\"", "height=\"1e12\"") << "第 5 行：报表区大于最大的纸张";
    // The paper is the limit, not the margin. The left margin of 10 mm is 37.8 units, so at -40
    // the object begins 2.2 units off the paper.
    QTest::newRow("object left of the paper")
        << with("left=\"253.22851\"", "left=\"-40\"") << "第 6 行：对象 Memo1 超出纸张";
    // 377.953 and 400 units with the margin's 37.8 end at about 815.7, past the paper's 793.7. The
    // width it has in the design ends at 752.
    QTest::newRow("object past the right edge")
        << with("name=\"Memo7\" left=\"377.953\" top=\"90.70872\" width=\"336.37817\"",
                "name=\"Memo7\" left=\"377.953\" top=\"90.70872\" width=\"400\"")
        << "第 26 行：对象 Memo7 超出纸张";
    QTest::newRow("object below the paper")
        << with("top=\"751.37056\"", "top=\"5000\"") << "第 202 行：对象 Picture3 超出纸张";
    QTest::newRow("object of an absurd size")
        << with("top=\"751.37056\" width=\"347.71676\"", "top=\"751.37056\" width=\"1e300\"")
        << "第 202 行：对象 Picture3 超出纸张";
    // The page turned: the charts at the foot no longer fit its height.
    QTest::newRow("landscape") << with("orientation=\"portrait\"", "orientation=\"landscape\"")
                               << "第 200 行：对象 Picture1 超出纸张";
    // The font range stops both ends: zero here and a huge number in the next row.
    QTest::newRow("font of no size") << with("size=\"19\"", "size=\"0\"")
                                     << "第 7 行：字号应在 1 到 400 之间";
    QTest::newRow("font of an absurd size")
        << with("size=\"19\"", "size=\"1e9\"") << "第 7 行：字号应在 1 到 400 之间";
    QTest::newRow("frame line of an absurd width")
        << with("<frame top=\"true\" width=\"1\"", "<frame top=\"true\" width=\"1e6\"")
        << "第 51 行：边框宽度应在 0 到 100 之间";

    // A document type could declare entities; an external one was read as empty text.
    QTest::newRow("external entity")
        << with("<report version=\"1\">",
                "<!DOCTYPE report [<!ENTITY who SYSTEM \"file:///etc/hostname\">]>\n<report version=\"1\">")
               .replace("朗瑞婴幼儿测评报表", "&who;")
        << "第 2 行：模板中不能有 DOCTYPE 或实体声明";
    // A document type that declares nothing is refused as well, so the rule does not hang on what
    // stands inside it.
    QTest::newRow("document type alone")
        << with("<report version=\"1\">", "<!DOCTYPE report>\n<report version=\"1\">")
        << "第 2 行：模板中不能有 DOCTYPE 或实体声明";
}

void TestReportEngine::damagedTemplatesAreRefused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, says);
    Template t;
    // A mark set before reading: the caller's template has to come out of a failed read with it
    // still in place.
    t.band.name = QStringLiteral("untouched");
    QString error;
    QVERIFY(!TemplateFile::read(xml, &t, &error));
    // The row gives a part of the message, so the wording around it may change without touching
    // the data.
    QVERIFY2(error.contains(says), qPrintable(error));
    QCOMPARE(t.band.name, QStringLiteral("untouched")); // nothing half-read
}

void TestReportEngine::missingFileIsNotLoaded()
{
    ReportEngine e;
    QString error;
    // A failed load leaves an engine that can still be asked: it reports itself as not loaded and
    // finds no object, so callers get a null pointer to check and not a stale one.
    QVERIFY(!e.loadFromFile(QStringLiteral("/nonexistent/CPReport.fr3"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!e.isLoaded());
    QVERIFY(!e.findObject(QStringLiteral("Picture1")));
}

// A FIFO where the template should be: refused at once, not waited on (a
// child that an alarm ends, should it wait).
void TestReportEngine::fifoInTheTemplatesPlaceIsRefusedAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CPReport.fr3"));
    // mkfifo() takes the path in the file system's own encoding and returns 0 when the FIFO has
    // been made.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Opening a FIFO for reading blocks until someone writes to it, and nobody does here. The wait
    // would hang the whole test program, so the load runs in a child process which SIGALRM ends
    // after ten seconds. The child answers with an empty string when all is as expected.
    const QString outcome = runInChild([&]() -> QString {
        ::alarm(10);
        ReportEngine e;
        QString error;
        if (e.loadFromFile(path, &error))
            return QStringLiteral("loaded");
        // A refusal for some other reason does not pass: its message is handed back and shown as
        // the failure.
        return error.contains(QStringLiteral("不是普通文件")) ? QString() : QStringLiteral("says: ") + error;
    });
    QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
}

// Edits made to a template in memory, where the reader's checks no longer stand in the way, so
// that save() has to find the fault itself.
void TestReportEngine::templateBeyondItsLimitsIsNeverWritten_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("says");
    QTest::newRow("object off the paper")
        << Edit([](Template &t) { t.object(QStringLiteral("Memo1"))->rect.moveLeft(5000); })
        << "对象 Memo1 超出纸张";
    QTest::newRow("paper of 5 m") << Edit([](Template &t) { t.paperMm = QSizeF(5000, 5000); }) << "纸张大小";
    QTest::newRow("paper of no size") << Edit([](Template &t) { t.paperMm = QSizeF(0, 0); }) << "纸张大小";
    // The default font belongs to the template as a whole, so the limits are seen to cover more
    // than the objects.
    QTest::newRow("font of no size") << Edit([](Template &t) { t.defaultFont.pixelSize = 0; }) << "字号";
}

void TestReportEngine::templateBeyondItsLimitsIsNeverWritten()
{
    QFETCH(Edit, edit);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CPReport.fr3"));
    // A good template already lies at the path, so a save that emptied or replaced the file before
    // checking would be noticed.
    QVERIFY(QFile::copy(kShipped, path));
    Template t;
    QVERIFY(TemplateFile::load(path, &t, nullptr));
    edit(t);
    QString error;
    QVERIFY(!TemplateFile::save(path, t, &error));
    QVERIFY2(error.contains(says), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), shippedBytes()); // the file as it was
    // Hidden files are listed too, so a temporary file left beside the template by the refused
    // save would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"CPReport.fr3"});
}

// The check is made when a page is asked for and not just on loading. Pictures answer a refusal
// with a null image, while exportPdf() and print() return false; exportPdf() also leaves no file
// behind.
void TestReportEngine::onlyAPrintableReportIsDrawn()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QString error;

    // Nothing loaded (a refused template): nothing drawn, and no PDF said to be written.
    ReportEngine none;
    QVERIFY(!none.loadFromFile(QStringLiteral("/nonexistent/CPReport.fr3")));
    // prepare() may be called without a template; it then leaves a report of no pages.
    none.prepare();
    QCOMPARE(none.pageCount(), 0);
    QVERIFY(none.pageImage(0, 96).isNull());
    QVERIFY(!none.exportPdf(pdf, &error));
    QVERIFY2(error.contains(QStringLiteral("没有载入报表模板")), qPrintable(error));
    QVERIFY(!QFile::exists(pdf));

    ReportEngine e;
    QVERIFY(e.loadFromFile(kShipped));
    e.prepare();
    // A4 at 300 dpi is drawn; at 700 dpi (190 MB) it would take more memory than a page may.
    QCOMPARE(e.pageImage(0, 300).size(), QSize(2480, 3508));
    // 700 dpi makes 5787 by 8185 pixels of A4, some 47 million at four bytes each. 300 dpi makes
    // 2480 by 3508, which is within the limit.
    QVERIFY(e.pageImage(0, 700).isNull());

    // An object moved off the paper in code after loading: as the file would be, refused.
    e.findObject(QStringLiteral("Memo1"))->rect.moveTop(-500);
    // findObject() gives access to the engine's own template, and prepare() has not run since the
    // change, so drawing has to look at the objects as they are now.
    QVERIFY(e.pageImage(0, 96).isNull());
    QVERIFY(!e.exportPdf(pdf, &error));
    QVERIFY2(error.contains(QStringLiteral("对象 Memo1 超出纸张")), qPrintable(error));
    QVERIFY(!QFile::exists(pdf));
    QPdfWriter writer(pdf);
    QVERIFY(!e.print(writer));

    // Back to its place in the design, the same engine exports at once, without loading or
    // preparing again: a refusal is not remembered.
    e.findObject(QStringLiteral("Memo1"))->rect.moveTop(18.89765);
    QVERIFY(e.exportPdf(pdf, &error));
    // A rough check that the file holds a page and not just an empty shell.
    QVERIFY(QFileInfo(pdf).size() > 1000);
}

// 1200 mm are about 4535 units, so zoom 2 asks for some 9071 by 9071 pixels, or 82 million at four
// bytes each.
void TestReportEngine::previewOfALargePageStaysSmall()
{
    // The largest paper at twice its size would take 330 MB as one picture: shown smaller.
    FakeMessages messages;
    QTemporaryDir dir;
    Template big = newTemplate();
    big.paperMm = QSizeF(kMaxPaperMm, kMaxPaperMm);
    Object title;
    title.name = QStringLiteral("Memo1");
    title.text = QStringLiteral("标题");
    title.rect = QRectF(0, 0, 200, 40);
    big.band.objects << title;
    const QString path = dir.filePath(QStringLiteral("big.fr3"));
    // The template takes the way through a file, which also shows that paper of exactly the
    // largest size is accepted by both save() and loadFromFile().
    QVERIFY(TemplateFile::save(path, big, nullptr));
    ReportEngine e;
    QVERIFY(e.loadFromFile(path));
    e.prepare();
    ReportPreview preview(e, messages);
    preview.setZoom(2);
    const QPixmap shown = child<QLabel>(&preview, "page")->pixmap();
    const qint64 pixels = qint64(shown.width()) * shown.height();
    // The lower bound matters as much as the upper one: the picture is to be reduced as far as the
    // limit asks, and a tiny one would satisfy the limit just as well.
    QVERIFY2(pixels <= ReportEngine::kMaxImagePixels && pixels > ReportEngine::kMaxImagePixels / 2,
             qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));

    // Saved as PDF from the preview after the template went wrong: said, not done.
    e.findObject(QStringLiteral("Memo1"))->rect.setWidth(1e9);
    const QString pdf = dir.filePath(QStringLiteral("big.pdf"));
    QVERIFY(!preview.savePdf(pdf));
    // The count covers the whole test, so it also shows that the smaller picture above was not
    // reported as an error.
    QCOMPARE(messages.count(FakeMessages::Error), 1);
    QVERIFY2(messages.last().contains(QStringLiteral("对象 Memo1 超出纸张")), qPrintable(messages.last()));
    QVERIFY(!QFile::exists(pdf));
}

// Each text goes through quoted() and back through evaluate(). Quotes are the hard case, since
// quoted() doubles each one: a''b becomes 'a''''b' and has to come back with two.
void TestReportEngine::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "王小明";
    QTest::newRow("single quote") << "O'Brien";
    QTest::newRow("two quotes together") << "a''b";
    QTest::newRow("brackets") << "[BBName]";
    // An empty text has to come back empty, and not as a pair of quotes.
    QTest::newRow("empty") << "";
}

void TestReportEngine::expressions()
{
    QFETCH(QString, text);
    QCOMPARE(ReportEngine::evaluate(ReportEngine::quoted(text)), text);
    QCOMPARE(ReportEngine::quoted(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // What is not one literal prints as written.
    QCOMPARE(ReportEngine::evaluate(QStringLiteral("'a'b'")), QStringLiteral("'a'b'"));
    // Bracketed names in a value are not expanded again.
    const QHash<QString, QString> values{{QStringLiteral("bbname"), QStringLiteral("[CPDate]")},
                                         {QStringLiteral("cpdate"), QStringLiteral("x")}};
    // Names are looked up in lower case and replaced in one pass: [BBName] gives the text
    // [CPDate], which stays although cpdate has a value. [Nope] has no value and gives nothing, so
    // the blank before it remains in front of the exclamation mark.
    QCOMPARE(ReportEngine::expand(QStringLiteral("名：[BBName] [Nope]!"), values),
             QStringLiteral("名：[CPDate] !"));
}

// BBSex is not declared by the template and is added, making 32 of its 31 variables. bbname
// differs from BBName in case alone and has to set the existing one; a second entry would make the
// count 33.
void TestReportEngine::variablesAreAddedWhenMissing()
{
    ReportEngine e;
    QVERIFY(e.loadFromFile(kShipped));
    e.setVariable(QStringLiteral("BBSex"), ReportEngine::quoted(QStringLiteral("男")));
    e.setVariable(QStringLiteral("bbname"), ReportEngine::quoted(QStringLiteral("李")));
    e.prepare();
    QCOMPARE(e.value(QStringLiteral("BBSex")), QStringLiteral("男"));
    QCOMPARE(e.value(QStringLiteral("BBName")), QStringLiteral("李"));
    QCOMPARE(e.value(QStringLiteral("BBAge")), QString()); // shown nowhere, never filled
    QCOMPARE(e.reportTemplate().variables.size(), 32);
    // A second run replaces the first one's values.
    e.setVariable(QStringLiteral("BBName"), ReportEngine::quoted(QStringLiteral("王")));
    // The new value counts from this call on, and preparing again replaces the page and does not
    // add a second one.
    e.prepare();
    QCOMPARE(e.value(QStringLiteral("BBName")), QStringLiteral("王"));
    QCOMPARE(e.pageCount(), 1);
}

void TestReportEngine::pageFollowsTheLayout()
{
    ReportEngine e;
    QVERIFY(e.loadFromFile(kShipped));
    QVERIFY(e.setPicture(QStringLiteral("Picture1"), solid(QColor(255, 0, 0))));
    QVERIFY(e.setPicture(QStringLiteral("Picture2"), solid(QColor(0, 255, 0))));
    QVERIFY(e.setPicture(QStringLiteral("Picture3"), solid(QColor(0, 0, 255))));
    QVERIFY(!e.setPicture(QStringLiteral("Memo1"), solid(Qt::black))); // not a picture object
    e.prepare();
    // At 150 dpi A4 comes to 1240 by 1754 pixels.
    const double dpi = 150;
    const QImage page = e.pageImage(0, dpi);
    QCOMPARE(page.size(), QSize(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi)));
    const Template &t = e.reportTemplate();
    // Each picture fills its box and nothing outside it.
    const std::pair<const char *, QColor> pictures[] = {
        {"Picture1", QColor(255, 0, 0)}, {"Picture2", QColor(0, 255, 0)}, {"Picture3", QColor(0, 0, 255)}};
    for (const auto &[name, colour] : pictures) {
        const QRect r = onPage(t, QLatin1String(name), dpi);
        // Probed two pixels inside the box and three outside it, because onPage() rounds outwards
        // and the pixels on the edge itself may be a mix of both colours.
        QCOMPARE(page.pixelColor(r.center()), colour);
        QCOMPARE(page.pixelColor(r.topLeft() + QPoint(2, 2)), colour);
        QCOMPARE(page.pixelColor(r.bottomRight() - QPoint(2, 2)), colour);
        QCOMPARE(page.pixelColor(r.topLeft() - QPoint(3, 3)), QColor(Qt::white));
        QCOMPARE(page.pixelColor(r.bottomRight() + QPoint(3, 3)), QColor(Qt::white));
    }
    // The title sits at the top, around the page's centre line.
    const QRect title = onPage(t, QStringLiteral("Memo1"), dpi);
    // The bounds start the wrong way round, left at the page's width and right at 0, so the first
    // dark pixel sets both.
    int ink = 0, left = page.width(), right = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            if (page.pixelColor(x, y).lightness() < 128) {
                ++ink;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // This has to come before the check of the centre. With no ink at all, left would stay 1240
    // and right 0, whose middle, 620, is just the middle of the page, and a missing title would
    // pass as centred.
    QVERIFY(ink > 200);
    QVERIFY(title.bottom() < page.height() / 10);
    // The title's box is centred 107 mm from the left edge and the page at 105 mm, so the middle
    // may be off a little: up to a twelfth of the width, about 103 pixels.
    QVERIFY2(std::abs((left + right) / 2 - page.width() / 2) < page.width() / 12,
             qPrintable(QStringLiteral("title from %1 to %2").arg(left).arg(right)));
}

void TestReportEngine::textNeverLeavesItsBox()
{
    // Long values in every variable: the text is cut at its box, not run into
    // its neighbours. With only the text objects on the page, every dark
    // pixel lies in the box of a text object.
    ReportEngine e;
    QVERIFY(e.loadFromFile(kShipped));
    const QString longText =
        QStringLiteral("非常非常长的文字 very long text that does not fit 1234567890 ").repeated(4);
    // Setting a variable that is missing adds it to the template's list. This loop walks that
    // list, so it sets just names already in it, and the undeclared ones follow after it.
    for (const Variable &v : e.reportTemplate().variables)
        e.setVariable(v.name, ReportEngine::quoted(longText));
    for (const char *extra : {"BBSex", "BBArge", "BBDay"})
        e.setVariable(QLatin1String(extra), ReportEngine::quoted(longText));
    e.prepare();
    Template texts = e.reportTemplate();
    // Lines and pictures have dark pixels of their own outside the text boxes, which would be
    // counted as text that had run out. The engine's own template is left alone, as this is a
    // copy.
    texts.band.objects.erase(std::remove_if(texts.band.objects.begin(), texts.band.objects.end(),
                                            [](const Object &o) { return o.kind != ObjectKind::Text; }),
                             texts.band.objects.end());
    const double dpi = 120;
    QImage page((texts.pageSizeUnits() * dpi / 96).toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // the pixels are read.
        QPainter p(&page);
        QHash<QString, QString> values;
        for (const Variable &v : e.reportTemplate().variables)
            values.insert(v.name.toLower(), e.value(v.name));
        paintTemplate(p, texts, values, dpi / 96);
    }
    QVector<QRect> boxes;
    // One pixel of slack on each side for strokes smoothed across the edge of a box.
    for (const Object &o : texts.band.objects)
        boxes << onPage(texts, o.name, dpi).adjusted(-1, -1, 1, 1);
    int outside = 0, inside = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            // Anything lighter than 200 passes for paper, so the faint fringe of smoothed letters
            // is not counted.
            if (page.pixelColor(x, y).lightness() > 200)
                continue;
            bool in = false;
            for (const QRect &b : boxes)
                in = in || b.contains(x, y);
            (in ? inside : outside)++;
        }
    // Without this an empty page would pass, as it has nothing outside the boxes either.
    QVERIFY(inside > 1000);
    QCOMPARE(outside, 0);
}

void TestReportEngine::longestValuesStayWhole_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("50 %") << 0.5;
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("150 %") << 1.5;
}

// Goes through drawnAlone() twice with the same `at`, so both pictures show the same piece of the
// page. The comparison needs text set from the top left of its box; centred text would move as the
// box grows.
void TestReportEngine::longestValuesStayWhole()
{
    // Each text with a variable, drawn in its box, is the same as the text
    // drawn in a box five times as wide and three times as high (where
    // nothing can be cut or wrapped): one whole line at the template's size.
    QFETCH(double, zoom);
    ReportEngine e;
    QVERIFY(e.loadFromFile(kShipped));
    fill(e, longestValues());
    const QHash<QString, QString> values = valuesOf(e);
    const Template &t = e.reportTemplate();
    for (const Object *o : variableTexts(t)) {
        const QImage inBox = drawnAlone(t, *o, values, zoom, o->rect);
        Object roomy = *o;
        // Four widths by two heights from the same corner is just what the picture holds to the
        // right of and below that corner, so the picture itself cuts nothing off the roomy box.
        roomy.rect.setSize(QSizeF(o->rect.width() * 4, o->rect.height() * 2));
        const QImage whole = drawnAlone(t, roomy, values, zoom, o->rect);
        const QString what = o->name + QStringLiteral(" ") + ReportEngine::expand(o->text, values);
        QVERIFY2(inkDifference(inBox, QImage(whole.size(), QImage::Format_RGB32)) > 0, qPrintable(what));
        // Not one differing pixel is allowed: smaller letters, a second line or a cut end would
        // each leave some.
        QVERIFY2(inkDifference(inBox, whole) == 0, qPrintable(what));
    }
}

void TestReportEngine::longestValuesStayWholeInThePdf()
{
    // The PDF's words of each text with a variable, read back with their
    // places: the whole text, each word inside its box.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The tool is not part of the program, so its absence skips the test and does not fail it.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF's text is not checked");
    ReportEngine e;
    QVERIFY(e.loadFromFile(kShipped));
    fill(e, longestValues());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(e.exportPdf(pdf));
    QProcess p;
    // With -bbox the tool writes each word with the rectangle it takes up, and the lone hyphen
    // sends this to standard output, from where it is read.
    p.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    struct Word
    {
        QRectF place; // in points
        QString text;
    };
    QList<Word> words;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The output is HTML, so a value such as <0.1 arrives with its bracket as an entity. That
        // is why the pattern may stop at the next < and why the text is decoded here.
        const QString text = QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText();
        words << Word{QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                      text};
    }
    QVERIFY(!words.isEmpty());
    const Template &t = e.reportTemplate();
    const QHash<QString, QString> values = valuesOf(e);
    for (const Object *o : variableTexts(t)) {
        const QRectF box = o->rect.translated(t.bandOnPage().topLeft());
        // From 96 units to 72 points an inch, a factor of 0.75. The Memo1 box, 226.7718 units
        // wide, is 170 points wide in the PDF.
        const QRectF points(box.topLeft() * 0.75, box.size() * 0.75);
        QString inside;
        // A word is given to the box that holds its centre, and then has to lie in that box as a
        // whole, with half a point to spare. One that has run past the edge is therefore found and
        // not just passed over.
        for (const Word &w : words)
            if (points.contains(w.place.center())) {
                QVERIFY2(points.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.place),
                         qPrintable(o->name + QStringLiteral(": ") + w.text));
                // The words are joined in the order the tool gives them and without blanks, so the
                // blanks are taken out of the expected text as well.
                inside += w.text;
            }
        // A radical the PDF's text map gives for a character stands for it here.
        const QString expected = ReportEngine::expand(o->text, values).remove(QLatin1Char(' '));
        QString read = inside;
        // U+2E80 to U+2FDF are the blocks of CJK radicals, whose signs look like ordinary
        // characters: 女 (U+5973) may be read back as U+2F25. The exchange is made just where an
        // ideograph is expected at the same position, so any other wrong character still fails the
        // comparison.
        for (int i = 0; i < read.size() && i < expected.size(); ++i)
            if (read.at(i).unicode() >= 0x2E80 && read.at(i).unicode() <= 0x2FDF &&
                expected.at(i).unicode() >= 0x3400)
                read[i] = expected.at(i);
        QCOMPARE(read, expected);
    }
}

// The rows set out the order in which layoutText() gives way: first it wraps, if that is allowed
// and the height has room, and then it makes the letters smaller. The same age text keeps its size
// on two lines in a box 40 high, but shrinks to one line in a box 20 high.
void TestReportEngine::tooLongTextShrinksInsteadOfBeingCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("fits as it is") << "宝宝年龄：1年2月3天" << QSizeF(200, 20) << true << 1 << false;
    QTest::newRow("one line, wrapping")
        << "宝宝年龄：4年10月25天  (共1790天)" << QSizeF(150, 20) << true << 1 << true;
    QTest::newRow("one line, not wrapping")
        << "宝宝年龄：4年10月25天  (共1790天)" << QSizeF(150, 20) << false << 1 << true;
    QTest::newRow("two lines fit") << "宝宝年龄：4年10月25天  (共1790天)" << QSizeF(150, 40) << true << 2
                                   << false;
    // Broken where it must rather than drawn tiny on one line.
    QTest::newRow("a word wider than the box")
        << "ABCDEFGHIJKLMNOPQRSTUVWXYZ" << QSizeF(60, 20) << true << 2 << true;
    // Without wrapping a word may not be broken, so all 26 letters shrink onto one line where the
    // row before settles for two.
    QTest::newRow("a word wider than the box, not wrapping")
        << "ABCDEFGHIJKLMNOPQRSTUVWXYZ" << QSizeF(60, 20) << false << 1 << true;
    // A line end in the text begins a new line although both parts would fit side by side.
    QTest::newRow("line ends kept") << "第一行\n第二行" << QSizeF(200, 40) << true << 2 << false;
}

void TestReportEngine::tooLongTextShrinksInsteadOfBeingCut()
{
    QFETCH(QString, text);
    QFETCH(QSizeF, box);
    QFETCH(bool, wrap);
    QFETCH(int, lines);
    QFETCH(bool, smaller);
    Template t = newTemplate();
    Object o;
    o.name = QStringLiteral("Memo1");
    o.rect = QRectF(QPointF(20, 20), box);
    o.text = text;
    o.wordWrap = wrap;
    t.band.objects << o;
    // The object supplies font, box and wrapping, and the text is passed on its own. The lines
    // come back relative to the box's own corner, which is why they are checked against a box at
    // 0,0 and not at 20,20.
    const TextBlock b = layoutText(o, text);
    QVERIFY(b.fits);
    QCOMPARE(b.lines.size(), lines);
    QCOMPARE(b.pixelSize < o.font.pixelSize, smaller);
    // Shrinking has to stay above a quarter of the size asked for; below that the text would fit
    // but could not be read.
    QVERIFY(b.pixelSize > o.font.pixelSize / 4);
    for (const QRectF &line : b.lines)
        QVERIFY2(QRectF(QPointF(0, 0), box).adjusted(-0.01, -0.01, 0.01, 0.01).contains(line),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(line.x())
                                .arg(line.y())
                                .arg(line.width())
                                .arg(line.height())));
    // Drawn, it is the same at every zoom as in a box where nothing is cut.
    for (double zoom : {0.5, 1.0, 1.5}) {
        // No values are needed, as none of the texts has a name in brackets.
        const QImage inBox = drawnAlone(t, o, {}, zoom, o.rect);
        // A box as wide and twice as high, at the size the text was fitted
        // to, lays it out the same way and cuts nothing.
        Object roomy = o;
        roomy.rect.setHeight(box.height() * 2);
        roomy.font.pixelSize = b.pixelSize;
        QCOMPARE(inkDifference(inBox, drawnAlone(t, roomy, {}, zoom, o.rect)), 0);
    }
}

// Follows the two fitting zooms through a change of the window's size, and then a fixed one, which
// must not follow.
void TestReportEngine::previewZoomFitsPageOrWidth()
{
    ReportEngine e;
    QVERIFY(e.loadFromFile(kShipped));
    e.prepare();
    FakeMessages msgs;
    ReportPreview preview(e, msgs);
    preview.resize(900, 760);
    preview.show();
    // The scroll area gets its real size once the window is shown and its events are handled, so
    // measuring earlier would give wrong numbers. The same holds after each change of zoom or size
    // below.
    QCoreApplication::processEvents();
    auto *zoom = child<QComboBox>(&preview, "zoom");
    auto *scroll = preview.findChild<QScrollArea *>();
    QVERIFY(scroll);
    QCOMPARE(zoom->currentText(), QStringLiteral("100%"));
    // Measured anew at each call, because the preview puts another picture into the label. The
    // size is independent of the device's pixel ratio, so it can be compared with the viewport's
    // also on a screen with scaling.
    const auto shown = [&] { return child<QLabel>(&preview, "page")->pixmap().deviceIndependentSize(); };
    const auto room = [&] { return QSizeF(scroll->viewport()->size()); };

    // The whole page in the window: as high as the room (A4 is taller than wide here).
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("整页")));
    QCoreApplication::processEvents();
    // Up to six pixels may be left over, but none may be missing: a page larger than the room
    // would bring up scroll bars.
    QVERIFY2(shown().height() <= room().height() && shown().height() > room().height() - 6 &&
                 shown().width() <= room().width(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(shown().width())
                            .arg(shown().height())
                            .arg(room().width())
                            .arg(room().height())));
    // The page as wide as the room, which then scrolls down.
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("页宽")));
    QCoreApplication::processEvents();
    QVERIFY2(shown().width() <= room().width() && shown().width() > room().width() - 6,
             qPrintable(QStringLiteral("%1 in %2").arg(shown().width()).arg(room().width())));
    // A4 is 1.41 times as high as it is wide, so a page filling a window some 900 wide is about
    // 1270 high, far more than the 760 there are.
    QVERIFY(shown().height() > room().height());
    // A larger window: the page follows it.
    const double before = shown().width();
    preview.resize(1400, 1000);
    QCoreApplication::processEvents();
    // The window has grown by 500, so the page has to gain well over 300 even after borders and
    // scroll bar.
    QVERIFY(shown().width() > before + 300);
    QVERIFY(shown().width() <= room().width() && shown().width() > room().width() - 6);
    // A zoom of its own again stays put.
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("50%")));
    preview.resize(900, 760);
    QCoreApplication::processEvents();
    // The page is 793.7 units wide, so half size is 397 pixels whatever the window measures.
    QCOMPARE(qRound(shown().width()), qRound(e.pageSizeUnits().width() * 0.5));
}

// Supplies main() with the application object that widgets and fonts need. The moc file is
// included below because the class with Q_OBJECT stands in this source file and not in a header.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
