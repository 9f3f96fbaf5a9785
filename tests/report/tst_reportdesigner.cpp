// The report designer, headless: an object moved by the document, the mouse
// and the keys is found moved in the saved file and on the printed page; the
// shipped template goes through unchanged; damaged files are never written;
// resizing by the handles, objects kept on the paper, undo and redo, new
// objects, the property panel, deleting a picture the report fills, closing
// with unsaved changes, the designer within the screen, the line a damaged
// template is refused at, and the designer as drawn.
#include "app/ui/look.h"
#include "report/designercanvas.h"
#include "report/reportdesigner.h"
#include "report/reportdesignerdocument.h"
#include "report/reportengine.h"
#include "report/templatefile.h"
#include "support/fakemessages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Report;

using Edit = std::function<void(DesignerDocument &)>;
// Test columns travel as QVariant, which takes only types known to the meta-type system. Holding a
// std::function lets a data row carry the code to run beside the result expected of it.
Q_DECLARE_METATYPE(Edit)
using Action = std::function<void(ReportDesigner &)>;
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Report::ObjectKind)
Q_DECLARE_METATYPE(DesignerCanvas::Handle)
Q_DECLARE_METATYPE(Messages::SaveAnswer)

namespace {
// The source folder is joined to the path at compile time. The tests only read this file; the
// designer is opened on copies of it or on files made from its bytes.
const QString kShipped = QStringLiteral(ZR_SOURCE_DIR "/data/CPReport.fr3");

// A file that cannot be opened gives a null array, which compares equal to an empty one. Where a
// missing file and an empty file must be told apart, the caller has to ask QFile::exists() as
// well.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly cuts an existing file to nothing first. A failed write returns -1, which
// no size equals, so true means that all the bytes were taken.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// QVERIFY returns without a value and cannot stand in a function with a result, so a failed load
// only warns here. The caller notices it by what it then compares, and has to make sure that it is
// not comparing two templates that both failed to load.
Template loaded(const QString &path)
{
    Template t;
    QString error;
    if (!TemplateFile::load(path, &t, &error))
        qWarning("%s: %s", qPrintable(path), qPrintable(error));
    return t;
}

// The page of a template file as the report prints it, at 96 dpi.
QImage printedPage(const QString &path)
{
    // A template that does not load gives a null image. blank() calls such an image blank, so a
    // caller needs a check that the page does show something somewhere.
    ReportEngine e;
    if (!e.loadFromFile(path))
        return QImage();
    e.prepare();
    return e.pageImage(0, 96);
}

// Where an object (its rect as in the band) lies on a page drawn at 96 dpi.
QRect onPage(const Template &t, const QRectF &rect)
{
    // Object rects count from the band's corner, so the band's place on the page is added, and the
    // result is widened to whole pixels. Memo1 at 253.22851, 18.89765 in a band at 37.7953,
    // 56.69295 lies at 291.02381, 75.5906, and its pixel rect starts at 291, 75.
    return rect.translated(t.bandOnPage().topLeft()).toAlignedRect();
}

// A single pixel off pure white, such as the soft edge of a letter, makes the area not blank. An
// image without pixels counts as blank, because the loops never run.
bool blank(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// Moved and resized rects are sums of fractions such as 253.22851 - 200, so they are compared to a
// millionth of a unit instead of bit by bit.
bool near(const QRectF &a, const QRectF &b)
{
    return std::abs(a.left() - b.left()) < 1e-6 && std::abs(a.top() - b.top()) < 1e-6 &&
           std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// The match is exact, case included, and -1 means that no object has the name. The deletion test
// reads -1 as proof that the object is gone.
int indexOf(const DesignerDocument &doc, const QString &name)
{
    for (int i = 0; i < doc.objects().size(); ++i)
        if (doc.objects().at(i).name == name)
            return i;
    return -1;
}
} // namespace

// Qt Test calls init() and cleanup() around every row of a data-driven test, so each row starts
// with its own folder, a new copy of the shipped template and an empty message list. A test may
// therefore damage or delete its files without disturbing the next one.
class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first init(), so the canvas and the printed pages that are compared
    // pixel by pixel are drawn under the same fonts.
    void initTestCase() { Look::mapFonts(); }
    void init();
    void cleanup();
    void movedObjectIsSavedAndPrintedThere_data();
    void movedObjectIsSavedAndPrintedThere();
    void shippedTemplateGoesThroughUnchanged();
    void damagedTemplateIsNeverWritten_data();
    void damagedTemplateIsNeverWritten();
    void damagedTemplateNamesItsLine_data();
    void damagedTemplateNamesItsLine();
    void handlesResize_data();
    void handlesResize();
    void objectsStayOnThePaper_data();
    void objectsStayOnThePaper();
    void undoAndRedo_data();
    void undoAndRedo();
    void newObjects_data();
    void newObjects();
    void panelShowsAndEditsTheSelection();
    void deletingAFilledPictureAsksFirst_data();
    void deletingAFilledPictureAsksFirst();
    void closingAsksAboutUnsavedChanges_data();
    void closingAsksAboutUnsavedChanges();
    void failedSaveKeepsTheChanges();
    void opensWithinTheScreen();
    void designerAsDrawn();

private:
    std::unique_ptr<ReportDesigner> open(const QString &path);
    static QPoint centreOf(const ReportDesigner &d, const QString &name);

    // Removes the folder and what is in it when reset, so files made under it need no tidying in
    // the tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path; // a copy of the shipped template
    // Each designer works with this object for its questions and warnings, so it has to outlive
    // them. The designers are locals of the test functions and are gone before cleanup() resets
    // it.
    std::unique_ptr<FakeMessages> m_msg;
};

void TestReportDesigner::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure in init() keeps the test function from running, so no test goes on without its
    // template copy.
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("CPReport.fr3"));
    QVERIFY(writeFile(m_path, bytesOf(kShipped)));
    m_msg = std::make_unique<FakeMessages>();
}

void TestReportDesigner::cleanup()
{
    m_msg.reset();
    m_dir.reset();
}

// Opens the designer on a file and waits for it to be the active window, which shortcuts such as
// Ctrl+S depend on. It also returns a designer whose template was refused; the caller checks
// isLoaded(). The caller owns the window and must let it go before the test ends.
std::unique_ptr<ReportDesigner> TestReportDesigner::open(const QString &path)
{
    auto d = std::make_unique<ReportDesigner>(path, *m_msg);
    d->show();
    d->activateWindow();
    if (!QTest::qWaitForWindowActive(d.get()))
        qWarning("the designer did not become active");
    return d;
}

// The point is in canvas pixels and follows the zoom, so it has to be asked for after the zoom is
// set. The name must exist: the index from indexOf() is passed on unchecked, -1 included.
QPoint TestReportDesigner::centreOf(const ReportDesigner &d, const QString &name)
{
    return d.canvas()->objectRect(indexOf(*d.document(), name)).center().toPoint();
}

void TestReportDesigner::movedObjectIsSavedAndPrintedThere_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("delta"); // in report units

    // Far enough for the old place to be clear of the title, onto empty paper.
    QTest::newRow("document") << QStringLiteral("document") << 1.0 << QPoint(-200, -30);
    QTest::newRow("mouse drag") << QStringLiteral("mouse") << 1.0 << QPoint(-200, -30);
    QTest::newRow("mouse drag at 200%") << QStringLiteral("mouse") << 2.0 << QPoint(-200, -30);
    // An arrow key moves by one report unit, and by ten with Shift held.
    QTest::newRow("right arrow") << QStringLiteral("right") << 1.0 << QPoint(1, 0);
    QTest::newRow("shift+up arrow") << QStringLiteral("shift+up") << 1.0 << QPoint(0, -10);
}

void TestReportDesigner::movedObjectIsSavedAndPrintedThere()
{
    QFETCH(QString, how);
    QFETCH(double, zoom);
    QFETCH(QPoint, delta);
    const Template before = loaded(m_path);
    const QImage pageBefore = printedPage(m_path);
    // Taken by value, since the drag distance, the file and the pixels are all measured against
    // the place before the move.
    const QRectF from = before.object(QStringLiteral("Memo1"))->rect;

    auto d = open(m_path);
    QVERIFY(d->isLoaded());
    auto *zoomBox = child<QComboBox>(d.get(), "zoom");
    // The items of the box carry their factor as data. A factor that is not offered gives index
    // -1, and the comparison of the canvas zoom on the next line then fails.
    zoomBox->setCurrentIndex(zoomBox->findData(zoom));
    QCOMPARE(d->canvas()->zoom(), zoom);
    DesignerCanvas *canvas = d->canvas();
    if (how == QLatin1String("document")) {
        QVERIFY(d->document()->select(QStringLiteral("Memo1")));
        QVERIFY(d->document()->moveSelected(delta.x(), delta.y()));
    } else if (how == QLatin1String("mouse")) {
        const QPoint start = centreOf(*d, QStringLiteral("Memo1"));
        // The mouse travels in pixels while delta is in report units. At 200% the move of -200,
        // -30 becomes a drag of -400, -60 pixels, and the file must still show -200, -30.
        const QPoint end = start + delta * zoom;
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        // The drag goes through a point halfway, so there are two move events. They must add up to
        // one undo step and to the distance from the press, not to the sum of both positions.
        QTest::mouseMove(canvas, (start + end) / 2);
        QTest::mouseMove(canvas, end);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, end);
    } else {
        QTest::mouseClick(canvas, Qt::LeftButton, {}, centreOf(*d, QStringLiteral("Memo1")));
        QCOMPARE(d->document()->undoStack()->count(), 0); // a click only selects
        if (how == QLatin1String("right"))
            QTest::keyClick(canvas, Qt::Key_Right);
        else
            QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier);
    }
    // The drag starts with nothing selected, so the press itself has to pick the object up.
    QCOMPARE(d->document()->selected()->name, QStringLiteral("Memo1"));
    QCOMPARE(d->document()->undoStack()->count(), 1);
    // Saved by the button and by Ctrl+S.
    if (how == QLatin1String("mouse"))
        QTest::keyClick(d.get(), Qt::Key_S, Qt::ControlModifier);
    else
        child<QPushButton>(d.get(), "save")->click();
    QVERIFY(m_msg->shown.isEmpty());
    QVERIFY(!d->document()->isModified());

    // The file: the object moved, nothing else changed, and equal to what the designer holds.
    const Template after = loaded(m_path);
    const QRectF to = after.object(QStringLiteral("Memo1"))->rect;
    QVERIFY2(near(to, from.translated(delta)), qPrintable(describe(to)));
    // Only the rect of Memo1 is replaced, by the value just read and already checked within the
    // tolerance. The comparison can then be made over the whole template, and a change to any
    // other object or setting fails it.
    Template expected = before;
    expected.object(QStringLiteral("Memo1"))->rect = to;
    QVERIFY(after == expected);
    QVERIFY(after == d->document()->reportTemplate());

    // The printed page: the title's pixels where it went.
    const QImage pageAfter = printedPage(m_path);
    const QRect was = onPage(before, from);
    // At 96 dpi one report unit is one pixel, so the delta serves for pixels as it stands.
    const QRect now = was.translated(delta);
    // Without this check a page that failed to print would pass: two null images are equal and
    // both count as blank.
    QVERIFY(!blank(pageBefore.copy(was)));
    // The pixels can match exactly because the move is a whole number of units. The left edge goes
    // from 291.02381 to 91.02381, keeps its fraction, and the letters are smoothed the same way.
    QCOMPARE(pageAfter.copy(now), pageBefore.copy(was));
    // After a step of one unit the two places overlap, and the old one rightly still shows part of
    // the title.
    if (!was.intersects(now))
        QVERIFY(blank(pageAfter.copy(was)));
}

void TestReportDesigner::shippedTemplateGoesThroughUnchanged()
{
    const Template shipped = loaded(kShipped);
    // Guards the comparisons below: loaded() merely warns on failure, and two empty templates
    // would be equal.
    QCOMPARE(shipped.band.objects.size(), 54);
    QByteArray first;
    QImage firstCanvas;
    {
        auto d = open(m_path);
        QVERIFY(d->isLoaded());
        QVERIFY(d->document()->reportTemplate() == shipped);
        child<QPushButton>(d.get(), "save")->click();
        // Kept as the designer wrote it. The shipped file is compared by content only, since its
        // layout as text may differ from what the designer writes.
        first = bytesOf(m_path);
        QVERIFY(loaded(m_path) == shipped);
        firstCanvas = d->canvas()->grab().toImage();
        d->close();
    }
    // Opened again from what it wrote: the same objects, drawn the same, written the same.
    auto d = open(m_path);
    QVERIFY(d->document()->reportTemplate() == shipped);
    QCOMPARE(d->canvas()->grab().toImage(), firstCanvas);
    QVERIFY(d->save());
    // Writing is stable: saving what was read from a saved file gives the same bytes, so repeated
    // saves do not let numbers or order drift.
    QCOMPARE(bytesOf(m_path), first);
    // Covers the close in the block above too. Saving an unchanged template leaves nothing to ask
    // about.
    QVERIFY(m_msg->shown.isEmpty());
}

void TestReportDesigner::damagedTemplateIsNeverWritten_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QString>("reason");

    const QByteArray shipped = bytesOf(kShipped);
    // The added element is closed in itself, so the file is still well-formed XML and is refused
    // for the unknown element alone.
    QByteArray unknown = shipped;
    unknown.replace("<picture name=\"Picture3\"",
                    "<chart name=\"Chart1\"/>\n      <picture name=\"Picture3\"");
    QByteArray badNumber = shipped;
    badNumber.replace("width=\"226.7718\"", "width=\"22b.7718\"");
    // QByteArray::replace() does nothing when the text is not found. If the shipped template
    // changes and a marker is gone, this stops the rows from testing an undamaged file.
    QVERIFY(unknown != shipped && badNumber != shipped);

    QTest::newRow("truncated") << shipped.left(shipped.size() / 2) << QStringLiteral("第 ");
    QTest::newRow("unknown element") << unknown << QStringLiteral("<chart>");
    QTest::newRow("bad number") << badNumber << QStringLiteral("22b.7718");
    // An empty literal gives an array that is empty but not null, so a file of no bytes is
    // written. The null array of the last row means that no file is made.
    QTest::newRow("empty file") << QByteArray("") << QStringLiteral("不是报表模板");
    QTest::newRow("text after </report>") << shipped + "以下空白\n"
                                          << QStringLiteral("</report> 之后还有内容");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("文件不存在");
}

void TestReportDesigner::damagedTemplateIsNeverWritten()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = m_dir->filePath(QStringLiteral("broken.fr3"));
    // isNull() and not isEmpty(), or the row with the empty file would run without a file.
    if (!content.isNull())
        QVERIFY(writeFile(path, content));

    auto d = open(path);
    QVERIFY(!d->isLoaded());
    // Opening tells the fault once. The list is cleared after these checks, so what is shown later
    // can be told from it.
    QCOMPARE(m_msg->count(FakeMessages::Warning), 1);
    const QString told = m_msg->last();
    QVERIFY2(told.startsWith(QStringLiteral("报表模板 %1 无法打开：").arg(QDir::toNativeSeparators(path))),
             qPrintable(told));
    QVERIFY2(told.contains(reason), qPrintable(told));
    m_msg->clear();

    // Whatever the operator tries, nothing is written.
    auto *save = child<QPushButton>(d.get(), "save");
    QVERIFY(!save->isEnabled());
    // A click on a disabled button does nothing. The shortcut and the direct call to save() do not
    // pass through the button, so they must be refused on their own.
    save->click();
    QTest::keyClick(d.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!d->save());
    for (const char *add : {"addText", "addLine", "addPicture"}) {
        QVERIFY(!child<QPushButton>(d.get(), add)->isEnabled());
        child<QPushButton>(d.get(), add)->click();
    }
    // The document is asked directly, past the window: it returns an empty name, adds nothing and
    // refuses to save. An object accepted here would make a template that could be written over
    // the damaged file.
    QCOMPARE(d->document()->addObject(ObjectKind::Text), QString());
    QVERIFY(d->document()->objects().isEmpty());
    QVERIFY(!d->document()->save());
    d->close();
    QVERIFY(!d->isVisible());
    // Neither the attempts to save nor the close show a message; the refused document does not
    // count as changed.
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('\n'))));

    // Asked separately because bytesOf() gives an empty result for a missing file and for an empty
    // one.
    QCOMPARE(QFile::exists(path), !content.isNull());
    QCOMPARE(bytesOf(path), content.isNull() ? QByteArray() : content);
    // No half-written file beside it either.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), content.isNull() ? 1 : 2);
}

namespace {
// The line of the first occurrence of a marker in a file.
int lineOf(const QByteArray &text, const QByteArray &marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? -1 : int(text.left(at).count('\n')) + 1;
}
} // namespace

void TestReportDesigner::damagedTemplateNamesItsLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("marker"); // on the line the fault is said at; empty: read
    QTest::addColumn<QString>("says");

    const QByteArray shipped = bytesOf(kShipped);
    // The rows that append to the template rely on its last line being closed. Otherwise the added
    // text would stand on the line of </report> itself.
    QVERIFY(shipped.endsWith("</report>\n"));
    // Returns a changed copy and leaves the shipped bytes alone. If the text is not found, the
    // copy is undamaged, it reads without error, and the row fails at the check that reading was
    // refused.
    const auto with = [&shipped](const char *from, const char *to) {
        QByteArray b = shipped;
        b.replace(from, to);
        return b;
    };
    // The blank lines are allowed, so the fault is named at the line of the text, three below
    // </report>, and not where the extra content begins.
    QTest::newRow("text after </report>") << shipped + "\n\n  多余 的 字\n"
                                          << QByteArray("多余") << "</report> 之后还有内容";
    QTest::newRow("text on the line of </report>")
        << with("</report>\n", "</report> x\n") << QByteArray("</report>") << "</report> 之后还有内容";
    QTest::newRow("second root after </report>")
        << shipped + "<report version=\"1\"/>\n"
        << QByteArray("<report version=\"1\"/>") << "</report> 之后还有内容";
    QTest::newRow("comment and blanks after </report>") << shipped + "<!-- 备注 -->\n\n"
                                                        << QByteArray() << "";
    // The name given twice: the second object's own line, not its end.
    QTest::newRow("two objects of one name") << with("<text name=\"Memo3\"", "<text  name=\"Memo2\"")
                                             << QByteArray("<text  name=\"Memo2\"") << "对象名称重复：Memo2";
    // A tag written over several lines: the attribute's line.
    QTest::newRow("unknown attribute in a long tag")
        << with("<text name=\"Memo1\" left=\"253.22851\" top=\"18.89765\"",
                "<text name=\"Memo1\"\n        left=\"253.22851\"\n        angle=\"90\"\n        "
                "top=\"18.89765\"")
        << QByteArray("angle=") << "元素 <text> 不认识属性 \"angle\"";
    // The tag opens on the line before the bad number and ends on the line after it, so naming
    // either end of the tag would be one line off.
    QTest::newRow("bad number in a long tag")
        << with("<text name=\"Memo1\" left=\"253.22851\" top=\"18.89765\"",
                "<text name=\"Memo1\"\n        left=\"25x\"\n        top=\"18.89765\"")
        << QByteArray("left=\"25x\"") << "属性 \"left\" 不是数字";
    // Text where only elements belong, and in an element that holds none.
    QTest::newRow("stray text in the band")
        << with("      <picture name=\"Picture1\"", "      图片在下面\n      <picture name=\"Picture1\"")
        << QByteArray("图片在下面") << "多余的文字：图片在下面";
    // The text stands one line below the opening <font>, and it is the text's line that must be
    // named.
    QTest::newRow("text in a font")
        << with("<font family=\"Arial\" size=\"19\" bold=\"true\" color=\"#000000\"/>",
                "<font family=\"Arial\" size=\"19\" bold=\"true\" color=\"#000000\">\n          粗体\n       "
                " </font>")
        << QByteArray("粗体") << "元素 <font> 应为空";
}

void TestReportDesigner::damagedTemplateNamesItsLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, marker);
    QFETCH(QString, says);
    Template t;
    QString error;
    const bool read = TemplateFile::read(content, &t, &error);
    // The row without a marker is a good file: the comment and the blank lines are accepted and
    // leave no trace in the template.
    if (marker.isEmpty()) {
        QVERIFY2(read, qPrintable(error));
        QVERIFY(t == loaded(kShipped));
        return;
    }
    QVERIFY(!read);
    // The expected text is a beginning only; the reader may add details after it. The line number
    // is worked out from the same bytes that are read, so it stays right when the shipped template
    // grows.
    const QString expected = QStringLiteral("第 %1 行：").arg(lineOf(content, marker)) + says;
    QVERIFY2(error.startsWith(expected), qPrintable(error + QStringLiteral(" / expected ") + expected));

    // The designer says the same and refuses the file.
    const QString path = m_dir->filePath(QStringLiteral("damaged.fr3"));
    QVERIFY(writeFile(path, content));
    auto d = open(path);
    QVERIFY(!d->isLoaded());
    // The designer puts its own words with the path in front and passes on the reader's message
    // whole, line number included.
    QVERIFY2(m_msg->last().endsWith(error), qPrintable(m_msg->last()));
}

void TestReportDesigner::handlesResize_data()
{
    QTest::addColumn<DesignerCanvas::Handle>("handle");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QRectF>("change"); // added to left, top, width, height

    QTest::newRow("bottom-right corner")
        << DesignerCanvas::BottomRight << QPoint(20, 10) << QRectF(0, 0, 20, 10);
    // The opposite corner stays where it is: what left and top gain, width and height lose. The
    // other rows follow the same rule for the sides they move.
    QTest::newRow("top-left corner") << DesignerCanvas::TopLeft << QPoint(20, 10) << QRectF(20, 10, -20, -10);
    QTest::newRow("top-right corner") << DesignerCanvas::TopRight << QPoint(-5, -8) << QRectF(0, -8, -5, 8);
    QTest::newRow("right edge ignores up and down")
        << DesignerCanvas::Right << QPoint(15, 40) << QRectF(0, 0, 15, 0);
    QTest::newRow("top edge ignores sideways")
        << DesignerCanvas::Top << QPoint(30, -12) << QRectF(0, -12, 0, 12);
    QTest::newRow("bottom edge") << DesignerCanvas::Bottom << QPoint(0, -100) << QRectF(0, 0, 0, -100);
    // Dragged across the other side: the box turns over instead of going negative.
    QTest::newRow("left edge past the right")
        << DesignerCanvas::Left << QPoint(400, 0) << QRectF(347.71676, 0, 400 - 2 * 347.71676, 0);
}

void TestReportDesigner::handlesResize()
{
    QFETCH(DesignerCanvas::Handle, handle);
    QFETCH(QPoint, drag);
    QFETCH(QRectF, change);
    auto d = open(m_path);
    DesignerDocument *doc = d->document();
    DesignerCanvas *canvas = d->canvas();
    // The handles belong to the selected object, so the picture is selected before a handle's
    // place is asked for. The designer opens at 100%, where a pixel of drag is one report unit.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centreOf(*d, QStringLiteral("Picture1")));
    QCOMPARE(doc->selected()->name, QStringLiteral("Picture1"));
    const QRectF from = doc->selected()->rect;

    const QPoint start = canvas->handleCentre(handle).toPoint();
    // The centre was rounded to a whole pixel and must still hit its handle. Otherwise the press
    // could take hold of the picture and move it instead of resizing it.
    QCOMPARE(canvas->handleAt(start), handle);
    QTest::mousePress(canvas, Qt::LeftButton, {}, start);
    QTest::mouseMove(canvas, start + drag / 2);
    QTest::mouseMove(canvas, start + drag);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + drag);

    // For the left edge dragged past the right, the old right edge becomes the left one, 347.71676
    // further on. The width is then 400 - 347.71676 = 52.28324, which is 295.43352 less than
    // before, the 400 - 2 * 347.71676 of the row.
    const QRectF expected(from.left() + change.left(), from.top() + change.top(),
                          from.width() + change.width(), from.height() + change.height());
    // Holds although the press point was rounded, because the side moves by the distance the mouse
    // travels. A side set to the pointer's own position would be off by the fraction lost in
    // rounding.
    QVERIFY2(near(doc->selected()->rect, expected), qPrintable(describe(doc->selected()->rect)));
    QCOMPARE(doc->selected()->name, QStringLiteral("Picture1"));
    // Both mouse moves of the drag end up in one step, and undoing it gives back the rect from
    // before the press, not the one at the halfway point.
    QCOMPARE(doc->undoStack()->count(), 1);
    doc->undoStack()->undo();
    QCOMPARE(doc->selected()->rect, from);
}

void TestReportDesigner::objectsStayOnThePaper_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QRectF>("expected"); // relative to the band

    const Template shipped = loaded(kShipped);
    // The paper in the band's coordinates: its left and top edges lie before the band's corner.
    const QRectF paper(-37.7953, -56.69295, 793.7013, 1122.52041);
    // Captures by reference, which is fine only because it is called while the rows are being
    // built. The name must exist in the template, as the result of object() is not checked.
    const auto rectOf = [&](const char *name) { return shipped.object(QLatin1String(name))->rect; };
    // Captures nothing, so the actions below can take it by value. They are stored with the rows
    // and run after this function has returned, when a reference to it or to the other locals
    // would dangle.
    const auto drag = [](ReportDesigner &d, QPointF from, QPoint by) {
        QTest::mousePress(d.canvas(), Qt::LeftButton, {}, from.toPoint());
        QTest::mouseMove(d.canvas(), from.toPoint() + by / 2);
        QTest::mouseMove(d.canvas(), from.toPoint() + by);
        QTest::mouseRelease(d.canvas(), Qt::LeftButton, {}, from.toPoint() + by);
    };

    // A move beyond the paper is cut short at the edge, and the object keeps its size.
    const QRectF memo1 = rectOf("Memo1");
    QTest::newRow("moved far up and left")
        << "Memo1" << Action([](ReportDesigner &d) { d.document()->moveSelected(-5000, -5000); })
        << QRectF(paper.topLeft(), memo1.size());
    // The paper's far corner in band coordinates is 755.906, 1065.82746, from -37.7953 + 793.7013
    // and -56.69295 + 1122.52041. The picture's own far corner stops there, so its top left is
    // that point less its size.
    const QRectF picture3 = rectOf("Picture3");
    QTest::newRow("moved far down and right")
        << "Picture3" << Action([](ReportDesigner &d) { d.document()->moveSelected(5000, 5000); })
        << QRectF(paper.bottomRight() - QPointF(picture3.width(), picture3.height()), picture3.size());
    // Memo2 starts at 4.53544, and a drag of 100 to the left would put it at -95.46456. It stops
    // at the paper's edge, -37.7953, with its height on the page unchanged.
    const QRectF memo2 = rectOf("Memo2");
    QTest::newRow("dragged past the left edge") << "Memo2" << Action([drag](ReportDesigner &d) {
        drag(d, d.canvas()->objectRect(d.document()->selectedIndex()).center(), QPoint(-100, 0));
    }) << QRectF(paper.left(), memo2.top(), memo2.width(), memo2.height());
    // Resizing keeps the left side and cuts the width at the paper's edge, unlike a move, which
    // keeps the size. The two directions are limited separately, so the full 10 units of height
    // are still added.
    const QRectF picture2 = rectOf("Picture2");
    QTest::newRow("corner dragged past the right edge") << "Picture2" << Action([drag](ReportDesigner &d) {
        drag(d, d.canvas()->handleCentre(DesignerCanvas::BottomRight), QPoint(100, 10));
    }) << QRectF(picture2.left(), picture2.top(), paper.right() - picture2.left(), picture2.height() + 10);
    // The box takes millimetres, so 1000 is about 3780 units, far off the paper. A typed position
    // moves the object and keeps its width.
    const QRectF memo7 = rectOf("Memo7");
    QTest::newRow("left typed beyond the paper")
        << "Memo7" << Action([](ReportDesigner &d) { child<QDoubleSpinBox>(&d, "propLeft")->setValue(1000); })
        << QRectF(paper.right() - memo7.width(), memo7.top(), memo7.width(), memo7.height());
    // A typed height stretches the object from its top edge, so the paper's lower edge limits the
    // height and the top stays.
    QTest::newRow("height typed beyond the paper") << "Memo7" << Action([](ReportDesigner &d) {
        child<QDoubleSpinBox>(&d, "propHeight")->setValue(1500);
    }) << QRectF(memo7.left(), memo7.top(), memo7.width(), paper.bottom() - memo7.top());
    // At the edge already, the arrow key leaves it there (one step in all).
    QTest::newRow("arrow key at the edge") << "Memo1" << Action([](ReportDesigner &d) {
        // This first move takes the one undo step allowed by the test. The key press after it
        // changes nothing and must not leave an empty step behind.
        d.document()->moveSelected(-5000, 0);
        QTest::keyClick(d.canvas(), Qt::Key_Left);
    }) << QRectF(paper.left(), memo1.top(), memo1.width(), memo1.height());
}

void TestReportDesigner::objectsStayOnThePaper()
{
    QFETCH(QString, name);
    QFETCH(Action, action);
    QFETCH(QRectF, expected);
    auto d = open(m_path);
    DesignerDocument *doc = d->document();
    QTest::mouseClick(d->canvas(), Qt::LeftButton, {}, centreOf(*d, name));
    QCOMPARE(doc->selected()->name, name);
    action(*d);
    // Pushing an object against the edge must not lose the selection; the panel checks below read
    // the values of the selected object.
    QCOMPARE(doc->selected()->name, name);
    QVERIFY2(near(doc->selected()->rect, expected), qPrintable(describe(doc->selected()->rect)));
    QCOMPARE(doc->undoStack()->count(), 1);
    // The panel shows where it is, not what was typed.
    QCOMPARE(child<QDoubleSpinBox>(d.get(), "propLeft")->value(),
             std::round(expected.left() / kUnitsPerMm * 100) / 100);
    // The panel shows millimetres to two decimals, so the expected units are converted and rounded
    // the same way. The paper's left edge at -37.7953 units shows as -10 mm.
    QCOMPARE(child<QDoubleSpinBox>(d.get(), "propHeight")->value(),
             std::round(expected.height() / kUnitsPerMm * 100) / 100);

    // Saved, and read back as the designer holds it.
    QVERIFY(d->save());
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    QVERIFY(loaded(m_path) == doc->reportTemplate());
}

void TestReportDesigner::undoAndRedo_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("selectedAfterUndo");

    QTest::newRow("move") << Edit([](DesignerDocument &doc) {
        doc.select(QStringLiteral("Memo2"));
        doc.moveSelected(5, 7);
    }) << QStringLiteral("Memo2");
    // Undoing a deletion brings the object back and selects it again.
    QTest::newRow("delete") << Edit([](DesignerDocument &doc) {
        doc.select(QStringLiteral("Memo2"));
        doc.deleteSelected();
    }) << QStringLiteral("Memo2");
    QTest::newRow("resize") << Edit([](DesignerDocument &doc) {
        doc.select(QStringLiteral("Picture1"));
        doc.resizeSelected(QRectF(10, 400, 200, 150));
    }) << QStringLiteral("Picture1");
    // Typing is one step, however many keys it took.
    QTest::newRow("text typed") << Edit([](DesignerDocument &doc) {
        doc.select(QStringLiteral("Memo2"));
        doc.setText(QStringLiteral("检"));
        doc.setText(QStringLiteral("检查"));
    }) << QStringLiteral("Memo2");
    // Undoing the addition leaves nothing selected, because the object it had selected no longer
    // exists.
    QTest::newRow("add") << Edit([](DesignerDocument &doc) { doc.addObject(ObjectKind::Line); }) << QString();
}

void TestReportDesigner::undoAndRedo()
{
    QFETCH(Edit, edit);
    QFETCH(QString, selectedAfterUndo);
    auto d = open(m_path);
    DesignerDocument *doc = d->document();
    auto *undo = child<QPushButton>(d.get(), "undo");
    auto *redo = child<QPushButton>(d.get(), "redo");
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    // Kept as a copy, as is the state after the edit. A reference to the document's own template
    // would change with it and make the comparisons below meaningless.
    const Template before = doc->reportTemplate();
    edit(*doc);
    const Template after = doc->reportTemplate();
    QVERIFY(!(after == before));
    // The row that types text calls setText() twice and still has to arrive at one step here.
    QCOMPARE(doc->undoStack()->count(), 1);
    QVERIFY(doc->isModified());
    QVERIFY(undo->isEnabled() && !redo->isEnabled());

    undo->click();
    QVERIFY(doc->reportTemplate() == before);
    // Back at the state of the file, the document counts as unchanged, and closing would not ask.
    QVERIFY(!doc->isModified());
    QCOMPARE(doc->selected() ? doc->selected()->name : QString(), selectedAfterUndo);
    QVERIFY(!undo->isEnabled() && redo->isEnabled());

    // The keys and the buttons are mixed on purpose of coverage: undo by button, redo by Ctrl+Y,
    // undo by Ctrl+Z, redo by button, each giving the full template of its side.
    QTest::keyClick(d.get(), Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(doc->reportTemplate() == after);
    QVERIFY(doc->isModified());
    QTest::keyClick(d.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(doc->reportTemplate() == before);
    redo->click();
    QVERIFY(doc->reportTemplate() == after);
}

void TestReportDesigner::newObjects_data()
{
    QTest::addColumn<ObjectKind>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("names");

    // Numbered past the highest of any kind and case: Memo2, memo10 and a picture called Memo9
    // (the file refuses two names that differ only in case).
    QTest::newRow("text") << ObjectKind::Text << QStringLiteral("addText")
                          << QStringList{QStringLiteral("Memo11"), QStringLiteral("Memo12")};
    // Each name stem is numbered by itself: Line1 is the highest Line, so the Memo names do not
    // matter here.
    QTest::newRow("line") << ObjectKind::Line << QStringLiteral("addLine")
                          << QStringList{QStringLiteral("Line2"), QStringLiteral("Line3")};
    // The template already has a picture, but it is called Memo9. The number follows the names and
    // not the kinds, so the first new picture is Picture1.
    QTest::newRow("picture") << ObjectKind::Picture << QStringLiteral("addPicture")
                             << QStringList{QStringLiteral("Picture1"), QStringLiteral("Picture2")};
}

void TestReportDesigner::newObjects()
{
    QFETCH(ObjectKind, kind);
    QFETCH(QString, button);
    QFETCH(QStringList, names);
    Template t = newTemplate();
    // Set to known values, so that a new text can be shown to take over the template's default
    // font.
    t.defaultFont.family = QStringLiteral("宋体");
    t.defaultFont.pixelSize = 15;
    for (const auto &[k, name] :
         {std::pair{ObjectKind::Text, "Memo2"}, std::pair{ObjectKind::Text, "memo10"},
          std::pair{ObjectKind::Line, "Line1"}, std::pair{ObjectKind::Picture, "Memo9"}}) {
        Object o;
        o.kind = k;
        o.name = QLatin1String(name);
        o.rect = QRectF(100, 100, 50, 20);
        t.band.objects << o;
    }
    const QString path = m_dir->filePath(QStringLiteral("new.fr3"));
    // Passing no place for an error text drops the reason; the result alone says whether the file
    // was written.
    QVERIFY(TemplateFile::save(path, t, nullptr));

    auto d = open(path);
    DesignerDocument *doc = d->document();
    auto *add = child<QPushButton>(d.get(), button.toUtf8().constData());
    add->click();
    add->click();
    // The four objects of the file and the two just added, which go to the end of the list. That
    // is why they are found at 4 and 5.
    QCOMPARE(doc->objects().size(), 6);
    // These refer into the document's list and hold only as long as no object is added or removed,
    // so both clicks come first.
    const Object &first = doc->objects().at(4);
    const Object &second = doc->objects().at(5);
    QCOMPARE(QStringList({first.name, second.name}), names);
    QCOMPARE(doc->selected()->name, names.at(1));
    for (const Object &o : {first, second}) {
        QCOMPARE(o.kind, kind);
        QVERIFY(o.rect.width() > 0);
        if (kind == ObjectKind::Text)
            QVERIFY(o.font == t.defaultFont);
    }
    // The second does not hide the first.
    QVERIFY(first.rect.topLeft() != second.rect.topLeft());
    // The two additions are separate steps and do not merge as typing does.
    QCOMPARE(doc->undoStack()->count(), 2);

    QVERIFY(d->save());
    QVERIFY(loaded(path) == doc->reportTemplate());
}

void TestReportDesigner::panelShowsAndEditsTheSelection()
{
    auto d = open(m_path);
    DesignerDocument *doc = d->document();
    DesignerCanvas *canvas = d->canvas();
    auto *name = child<QLineEdit>(d.get(), "propName");
    auto *text = child<QPlainTextEdit>(d.get(), "propText");
    auto *family = child<QComboBox>(d.get(), "propFontFamily");
    auto *size = child<QDoubleSpinBox>(d.get(), "propFontSize");
    auto *bold = child<QCheckBox>(d.get(), "propBold");
    auto *frameTop = child<QCheckBox>(d.get(), "propFrameTop");
    auto *frameBottom = child<QCheckBox>(d.get(), "propFrameBottom");
    auto *left = child<QDoubleSpinBox>(d.get(), "propLeft");
    auto *top = child<QDoubleSpinBox>(d.get(), "propTop");
    auto *width = child<QDoubleSpinBox>(d.get(), "propWidth");
    auto *height = child<QDoubleSpinBox>(d.get(), "propHeight");
    QVERIFY(!name->isEnabled()); // nothing selected yet

    QTest::mouseClick(canvas, Qt::LeftButton, {}, centreOf(*d, QStringLiteral("Memo2")));
    // A copy, because selected() points at the live object, which the edits below change.
    const Object original = *doc->selected();
    QCOMPARE(name->text(), QStringLiteral("Memo2"));
    QCOMPARE(text->toPlainText(), QStringLiteral("检查日期：[CPDate]"));
    QCOMPARE(family->currentText(), QStringLiteral("Arial"));
    QCOMPARE(size->value(), 13.0);
    QVERIFY(!bold->isChecked() && !frameTop->isChecked());
    // Millimetres from the band's corner: 4.53544 x 68.03154, 147.40167 x 18.89765 units.
    QCOMPARE(left->value(), 1.2);
    QCOMPARE(top->value(), 18.0);
    QCOMPARE(width->value(), 39.0);
    QCOMPARE(height->value(), 5.0);
    QVERIFY(text->isEnabled());

    text->setPlainText(QStringLiteral("随访日期：[CPDate]"));
    // setPlainText() leaves the cursor at the start, so without this the typed characters would
    // land in front of the text.
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" 2"));
    family->setCurrentIndex(family->findText(QStringLiteral("宋体")));
    // The box works in the template's own pixel size and converts nothing: 16 typed is pixelSize
    // 16.
    size->setValue(16);
    bold->setChecked(true);
    frameTop->setChecked(true);
    frameBottom->setChecked(true);
    left->setValue(50);
    width->setValue(40);
    // Taking back the value the box shows does not move the object by its rounding.
    top->setValue(18.0);

    Object expected = original;
    expected.text = QStringLiteral("随访日期：[CPDate] 2");
    expected.font.family = QStringLiteral("宋体");
    expected.font.pixelSize = 16;
    expected.font.bold = true;
    expected.frame.top = expected.frame.bottom = true;
    // 50 mm and 40 mm at 3.77953 units each give 188.9765 and 151.1812. Top and height come from
    // the original, since neither was really changed.
    expected.rect = QRectF(188.9765, original.rect.top(), 151.1812, original.rect.height());
    QVERIFY(*doc->selected() == expected);
    // One step each; the typing merged into the text change.
    QCOMPARE(doc->undoStack()->count(), 8);
    QVERIFY(d->save());
    QVERIFY(*loaded(m_path).object(QStringLiteral("Memo2")) == expected);

    // A line: no text or font to edit, its top frame shown.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centreOf(*d, QStringLiteral("Line1")));
    QCOMPARE(name->text(), QStringLiteral("Line1"));
    QVERIFY(!text->isEnabled() && !family->isEnabled() && !bold->isEnabled());
    QVERIFY(frameTop->isChecked() && frameTop->isEnabled());

    // Undone to the start, the panel shows the object as it was.
    doc->select(QStringLiteral("Memo2"));
    // Undoing goes back past the save as well: the steps survive writing the file.
    while (doc->undoStack()->canUndo())
        doc->undoStack()->undo();
    QVERIFY(*doc->selected() == original);
    QCOMPARE(text->toPlainText(), original.text);
    QCOMPARE(family->currentText(), QStringLiteral("Arial"));
    QCOMPARE(left->value(), 1.2);
    QVERIFY(!bold->isChecked() && !frameTop->isChecked());

    // A click on empty paper selects nothing.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(QPointF(20, 20)).toPoint());
    // The click was at 20, 20 on the page, within the margins, as the band begins at 37.7953,
    // 56.69295.
    QVERIFY(!doc->selected());
    QVERIFY(!name->isEnabled());

    // Deleted: the panel shows nothing of the object that was.
    doc->select(QStringLiteral("Line1"));
    // The box has to be ticked before the deletion, or finding it clear afterwards would prove
    // nothing.
    QVERIFY(frameTop->isChecked());
    doc->deleteSelected();
    QVERIFY(!doc->selected());
    QCOMPARE(name->text(), QString());
    QCOMPARE(family->currentText(), QString());
    QVERIFY(!frameTop->isChecked() && !bold->isChecked());
    // A spin box holds a number even when it shows none, so value() could not tell an empty box.
    // Its text can.
    for (QDoubleSpinBox *box : {size, left, top, width, height})
        QCOMPARE(box->cleanText(), QString());
}

void TestReportDesigner::deletingAFilledPictureAsksFirst_data()
{
    QTest::addColumn<QString>("object"); // empty: a picture added in the designer
    QTest::addColumn<bool>("byKey");     // Delete on the page, else the "删除" button
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("asks"); // what the question names; empty: none
    QTest::addColumn<bool>("deleted");

    QTest::newRow("length chart, kept") << "Picture1" << false << false << "身长曲线" << false;
    QTest::newRow("weight chart, deleted") << "Picture2" << false << true << "体重曲线" << true;
    QTest::newRow("BMI chart by the key, kept") << "Picture3" << true << false << "BMI曲线" << false;
    QTest::newRow("BMI chart by the key, deleted") << "Picture3" << true << true << "BMI曲线" << true;
    QTest::newRow("weight-for-length chart, kept") << "Picture4" << true << false << "体重-身长曲线" << false;
    QTest::newRow("a picture of the operator's") << "" << false << false << "" << true;
    QTest::newRow("a text") << "Memo3" << true << false << "" << true;
}

void TestReportDesigner::deletingAFilledPictureAsksFirst()
{
    QFETCH(QString, object);
    QFETCH(bool, byKey);
    QFETCH(bool, answer);
    QFETCH(QString, asks);
    QFETCH(bool, deleted);
    auto d = open(m_path);
    DesignerDocument *doc = d->document();
    QString name = object;
    // The operator's picture is added first, which is an undo step of its own. The undo at the end
    // takes back the deletion alone, and the picture must be there again.
    if (name.isEmpty())
        name = doc->addObject(ObjectKind::Picture);
    doc->select(name);
    // Counted after the picture may have been added, so that both cases compare with the same
    // starting point.
    const int count = doc->objects().size();

    // The answer must be waiting before the key or button is used, because the question is asked
    // and answered within that call.
    m_msg->answer(answer);
    if (byKey) {
        d->canvas()->setFocus();
        QTest::keyClick(d->canvas(), Qt::Key_Delete);
    } else {
        child<QPushButton>(d.get(), "delete")->click();
    }

    if (asks.isEmpty()) {
        QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    } else {
        QCOMPARE(m_msg->shown.size(), 1);
        QCOMPARE(m_msg->shown.first().kind, FakeMessages::Confirm);
        // The question has to name both the object and the curve the report puts there, since a
        // name such as Picture1 alone says little to the operator.
        QVERIFY2(m_msg->last().contains(name) && m_msg->last().contains(asks), qPrintable(m_msg->last()));
    }
    QCOMPARE(indexOf(*doc, name) < 0, deleted);
    QCOMPARE(doc->objects().size(), deleted ? count - 1 : count);
    if (deleted) {
        // One undo step brings it back.
        doc->undoStack()->undo();
        QVERIFY(indexOf(*doc, name) >= 0);
    }
}

void TestReportDesigner::closingAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("undoIt");
    QTest::addColumn<Messages::SaveAnswer>("answer");
    QTest::addColumn<QString>("how");

    using A = Messages::SaveAnswer;
    QTest::newRow("保存 saves") << true << false << A::Save << QStringLiteral("close button");
    QTest::newRow("不保存 discards") << true << false << A::Discard << QStringLiteral("window");
    QTest::newRow("保存, closed by Esc") << true << false << A::Save << QStringLiteral("escape");
    QTest::newRow("取消 by the close button") << true << false << A::Cancel << QStringLiteral("close button");
    QTest::newRow("取消 by the frame") << true << false << A::Cancel << QStringLiteral("window");
    QTest::newRow("取消 by Esc") << true << false << A::Cancel << QStringLiteral("escape");
    // Save is ready as the answer although no question is expected. If one came, it would show in
    // the list of messages.
    QTest::newRow("nothing changed") << false << false << A::Save << QStringLiteral("close button");
    // What counts is whether the template differs from the file, not whether it was ever touched.
    QTest::newRow("changed and undone") << true << true << A::Save << QStringLiteral("window");
}

void TestReportDesigner::closingAsksAboutUnsavedChanges()
{
    QFETCH(bool, change);
    QFETCH(bool, undoIt);
    QFETCH(Messages::SaveAnswer, answer);
    QFETCH(QString, how);
    const QByteArray before = bytesOf(m_path);
    auto d = open(m_path);
    DesignerDocument *doc = d->document();
    if (change) {
        doc->select(QStringLiteral("Memo3"));
        doc->moveSelected(0, 40);
    }
    if (undoIt)
        doc->undoStack()->undo();
    // A copy of the template as it stands at the close, after any undo. A save must write exactly
    // this, and a cancelled close must leave it as it is.
    const Template edited = doc->reportTemplate();
    const int steps = doc->undoStack()->count();

    m_msg->saveAnswers << answer;
    if (how == QLatin1String("close button"))
        child<QPushButton>(d.get(), "close")->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(d.get(), Qt::Key_Escape);
    else
        d->close();

    const bool asked = change && !undoIt;
    QCOMPARE(m_msg->texts(), asked ? QStringList{QStringLiteral("是否保存修改？")} : QStringList());
    QCOMPARE(m_msg->shown.isEmpty() || m_msg->shown.first().kind == FakeMessages::SaveQuestion, true);
    // In the other cases the file is compared byte by byte, so even rewriting the same content in
    // another layout would fail.
    if (asked && answer == Messages::SaveAnswer::Save)
        QVERIFY(loaded(m_path) == edited);
    else
        QCOMPARE(bytesOf(m_path), before);
    // The designer has closed and the row ends here; what follows is for 取消 only.
    if (!asked || answer != Messages::SaveAnswer::Cancel) {
        QVERIFY(!d->isVisible());
        return;
    }

    // 取消: back in the designer with the changes, their undo steps and the
    // question again at the next close.
    QVERIFY(d->isVisible());
    QVERIFY(doc->isModified());
    QVERIFY(doc->reportTemplate() == edited);
    QCOMPARE(doc->undoStack()->count(), steps);
    QVERIFY(child<QPushButton>(d.get(), "undo")->isEnabled());
    m_msg->clear();
    // A second answer is needed because the first was used up. Discard lets this close go through
    // without writing.
    m_msg->saveAnswers << Messages::SaveAnswer::Discard;
    d->close();
    QVERIFY(!d->isVisible());
    QCOMPARE(m_msg->texts(), QStringList{QStringLiteral("是否保存修改？")});
    QCOMPARE(bytesOf(m_path), before);
}

void TestReportDesigner::failedSaveKeepsTheChanges()
{
    // The folder goes away under the open designer: nowhere to write.
    const QString folder = m_dir->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/CPReport.fr3");
    QVERIFY(QFile::copy(m_path, path));
    auto d = open(path);
    DesignerDocument *doc = d->document();
    doc->select(QStringLiteral("Memo3"));
    doc->moveSelected(0, 40);
    const Template edited = doc->reportTemplate();
    // The template is held in memory, so the designer goes on without its file. On Windows the
    // removal also needs the designer to have closed the file after reading it.
    QVERIFY(QDir(folder).removeRecursively());

    child<QPushButton>(d.get(), "save")->click();
    QCOMPARE(m_msg->count(FakeMessages::Warning), 1);
    QVERIFY2(m_msg->last().startsWith(
                 QStringLiteral("报表模板 %1 保存失败：").arg(QDir::toNativeSeparators(path))),
             qPrintable(m_msg->last()));
    // A failed save must not mark the document as saved, or the next close would drop the changes
    // without asking.
    QVERIFY(doc->isModified());
    QVERIFY(doc->reportTemplate() == edited);
    QVERIFY(child<QPushButton>(d.get(), "undo")->isEnabled());

    // Closing: 保存 tries again, fails, and the designer stays open with the changes.
    m_msg->clear();
    m_msg->saveAnswers << Messages::SaveAnswer::Save;
    d->close();
    QVERIFY(d->isVisible());
    // First the question, then the warning that the save failed. Closing after the failure would
    // have lost the changes.
    QCOMPARE(m_msg->shown.size(), 2);
    QCOMPARE(m_msg->shown.at(0).kind, FakeMessages::SaveQuestion);
    QCOMPARE(m_msg->shown.at(1).kind, FakeMessages::Warning);
    QVERIFY(doc->reportTemplate() == edited);

    // The folder back, the same designer saves.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(d->save());
    QVERIFY(loaded(path) == edited);
    // No answer is prepared, as the successful save has left nothing to ask about.
    d->close();
    QVERIFY(!d->isVisible());
}

void TestReportDesigner::opensWithinTheScreen()
{
    // The designed size is larger than a small screen (the off-screen one is
    // 800 x 600): it opens within the screen's room, over a parent that
    // stands partly off it as well.
    QWidget parent;
    QScreen *screen = parent.screen();
    QVERIFY(screen);
    const QRect room = screen->availableGeometry();
    // The parent's corner is put 200 by 150 short of the far corner of the room, so about half of
    // its 400 by 300 lies outside. A designer centred over it without correction would stick out
    // too.
    parent.setGeometry(room.right() - 200, room.bottom() - 150, 400, 300);
    parent.show();
    // Declared after its parent, so it is destroyed first. The other way round, the parent would
    // delete its child, which stands on the stack.
    ReportDesigner d(m_path, *m_msg, &parent);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The frame counts, title bar included, and its size is known only once the window is shown,
    // hence the wait before it.
    QVERIFY2(room.contains(d.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 beyond the screen's %5x%6")
                            .arg(d.frameGeometry().x())
                            .arg(d.frameGeometry().y())
                            .arg(d.frameGeometry().width())
                            .arg(d.frameGeometry().height())
                            .arg(room.width())
                            .arg(room.height())));
    // The page and the panel are still there to work with.
    QVERIFY(d.canvas()->visibleRegion().boundingRect().width() > 100);
    QVERIFY(child<QLineEdit>(&d, "propName")->isVisibleTo(&d));
    d.close();
}

void TestReportDesigner::designerAsDrawn()
{
    // The designer as the operator sees it, kept beside the tests.
    const QString out =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("designer-pictures"));
    QDir().mkpath(out);
    auto d = open(m_path);
    d->resize(1180, 800);
    DesignerDocument *doc = d->document();
    DesignerCanvas *canvas = d->canvas();
    // Another object than the title is selected, so that no selection marks lie over the title
    // when it is compared with the print.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centreOf(*d, QStringLiteral("Memo11")));
    QTest::qWait(20);
    // The picture is for looking at; no check compares it, and each run overwrites the last.
    QVERIFY(d->grab().save(out + QStringLiteral("/designer.png")));

    // The title on the canvas is the title on the printed page, pixel for pixel.
    const Template &t = doc->reportTemplate();
    const QRectF title = t.object(QStringLiteral("Memo1"))->rect;
    // Images of different formats do not compare equal even if they look alike, so the grabbed one
    // is brought to a fixed format first.
    const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Two pixels less on each side, so that the edge of the object's box stays out of the
    // comparison.
    const QRect inner = onPage(t, title).adjusted(2, 2, -2, -2);
    // The canvas leaves some room around the page; this is where the page's corner lies on it. It
    // is rounded to whole pixels to cut out the same piece from both images.
    const QPoint offset = canvas->toWidget(QPointF(0, 0)).toPoint();
    QCOMPARE(shown.copy(inner.translated(offset)), printedPage(m_path).copy(inner));
    // A picture without its picture: a shaded box, not empty paper.
    const QRectF picture = canvas->objectRect(indexOf(*doc, QStringLiteral("Picture1")));
    QCOMPARE(shown.pixelColor((picture.topLeft() + QPointF(6, 6)).toPoint()), QColor(0xf3, 0xf6, 0xf9));
    // The selection's handles.
    const QColor handle = shown.pixelColor(canvas->handleCentre(DesignerCanvas::BottomRight).toPoint());
    QCOMPARE(handle, QColor(0x2f, 0x7f, 0xbf));

    // Twice the zoom, twice the page.
    const QSize at100 = canvas->size();
    const QRectF memoAt100 = canvas->objectRect(indexOf(*doc, QStringLiteral("Memo11")));
    auto *zoom = child<QComboBox>(d.get(), "zoom");
    zoom->setCurrentIndex(zoom->findData(2.0));
    // The room beside the page, 48 pixels in all, does not grow with the zoom. A page of 793.7
    // makes a canvas of about 842 pixels at 100% and 1635 at 200%, against 2 * 842 - 48 = 1636;
    // the one pixel allowed is for rounding.
    QVERIFY(std::abs(canvas->width() - (2 * at100.width() - 48)) <= 1);
    const QRectF memoAt200 = canvas->objectRect(indexOf(*doc, QStringLiteral("Memo11")));
    // Only the sizes are compared. The positions include the fixed room around the page, so they
    // do not double.
    QVERIFY(near(QRectF(QPointF(), memoAt200.size()), QRectF(QPointF(), memoAt100.size() * 2)));
}

// Widgets need a full QApplication, which this main creates before the tests run.
QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
