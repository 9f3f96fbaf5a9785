// The export of the main chart: the chosen type written under the name
// entered (with that type's extension when the name has none), and the PDF
// as a vector drawing on a page of the chart's shape with the baby's name,
// code and the date under it.
#include "app/ui/look.h"
#include "charts/chartexport.h"
#include "charts/chartwindow.h"
#include "charts/growthchart.h"
#include "core/clock.h"
#include "support/agetree.h"
#include "support/childprocess.h"
#include "support/fakemessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <unistd.h>

namespace {
// Both days are fixed so that ages come out the same in each run: from kBorn to kToday is 446
// days, the Bday stored for today's visit in init().
const QDate kToday(2024, 6, 1);
const QDate kBorn(2023, 3, 13);

// The folder where the tests keep what they draw.
QString picturesFolder()
{
    // The folder lies beside the test program, not in m_out, whose content goes away with the
    // temporary folder.
    const QString out =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("chart-pictures"));
    QDir().mkpath(out);
    return out;
}

// A file that cannot be opened reads as empty, so a missing export fails the comparison with its
// first bytes instead of stopping the test.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a poppler tool prints for a file; empty when the tool is missing.
QString poppler(const char *tool, const QStringList &args)
{
    const QString exe = QStandardPaths::findExecutable(QLatin1String(tool));
    if (exe.isEmpty())
        return QString();
    QProcess p;
    p.start(exe, args);
    // A failed run gives a text that is not empty. The callers skip on an empty result, so a tool
    // that is installed but fails makes the test fail and shows its error output.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// Drives the chart window as a user would: openChart() shows it for the baby stored by init(),
// exportAs() answers the save dialog and presses the export button, and the tests then look at the
// files in m_out and the messages in m_msg. Qt Test calls init() and cleanup() around each data
// row, so database, messages and clock start afresh while m_out is shared. A window is a local of
// its test and is gone before cleanup() drops the database and messages it was given.
class TestChartExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Look::mapFonts(); }
    void init();
    void cleanup();
    void extensionAddedWhenTheNameHasNone_data();
    void extensionAddedWhenTheNameHasNone();
    void exportWritesTheChosenFormat_data();
    void exportWritesTheChosenFormat();
    void exportCancelledOrFailed();
    void readOnlyPlacesSayWhy_data();
    void readOnlyPlacesSayWhy();
    void pdfIsAVectorPageOfTheChartsShape();
    void captionNamesTheAssessedVisit_data();
    void captionNamesTheAssessedVisit();
    // Qt Test runs the slots in the order declared here. This one has to stay last, since the look
    // it applies to the application would change the windows of tests after it.
    void saveDialogListsShowTheirCurrentEntry();

private:
    std::unique_ptr<ChartWindow> openChart(CurveKind kind, const QString &ageDays = QString());
    QString exportAs(ChartWindow &w, const QString &name, int filter);
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<FakeMessages> m_msg;
    // One folder for the whole run. init() clears the files directly in it but no subfolders, so a
    // test that makes subfolders has to remove them itself.
    QTemporaryDir m_out;
};

void TestChartExport::init()
{
    // The clock is set before the database and the window exist, so that all of them work with the
    // same today; the export date in the captions, 2024-06-01, comes from it.
    Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY(
        m_db->exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) "
                                  "values ('A01','王小明','小明',:b,'男','是')"),
                   {{QStringLiteral("b"), kBorn}}));
    // Two visits, at day 100 and at day 446, which is kToday. The BMI fits the other columns: 6.3
    // / 0.61² = 16.931 and 10.5 / 0.80² = 16.406. No visit is stored at day 200, which
    // captionNamesTheAssessedVisit() relies on.
    QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
                                      "('A01',100,:d,61,6.3,16.931),('A01',446,:t,80,10.5,16.406)"),
                       {{QStringLiteral("d"), kBorn.addDays(100)}, {QStringLiteral("t"), kToday}}));
    m_db->session().currentBaby.code = QStringLiteral("A01");
    m_db->session().currentBaby.smallName = QStringLiteral("小明");
    m_db->session().currentBaby.sex = QStringLiteral("男");
    m_db->session().currentBaby.birthday = kBorn.startOfDay();
    m_msg = std::make_unique<FakeMessages>();
    // Files of the row before would otherwise show up in the list exportAs() returns, which the
    // tests compare with a single name.
    for (const QString &f : QDir(m_out.path()).entryList(QDir::Files))
        QFile::remove(m_out.filePath(f));
}

void TestChartExport::cleanup()
{
    m_msg.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

std::unique_ptr<ChartWindow> TestChartExport::openChart(CurveKind kind, const QString &ageDays)
{
    ChartSnapshot snapshot;
    // The full name is given here, while the session's baby carries the small name 小明. The
    // captions expected below show the full one, so the two sources cannot be mixed up unnoticed.
    snapshot.name = QStringLiteral("王小明");
    snapshot.ageDays = ageDays; // the assessed visit; today's without one
    auto w = std::make_unique<ChartWindow>(m_db->connection(), m_db->session().currentBaby, snapshot, *m_msg);
    w->showCurveKind(kind, false);
    // A set size makes the chart, and with it the page measured in the PDF test, the same in each
    // run.
    w->resize(ChartWindow::kDesignSize);
    w->show();
    return w;
}

// "导出" with the name typed and the filter chosen in the save dialog; the
// files the folder then holds.
QString TestChartExport::exportAs(ChartWindow &w, const QString &name, int filter)
{
    // Stands in for the save dialog: it fills in path and filter and returns true for "accepted".
    // The filter index is 0 for BMP, 1 for PNG and 2 for PDF. The lambda refers to this call's
    // parameters, so it is good for the click below and not for one after the return; set a new
    // chooser before clicking again.
    w.setExportChooser([&](QWidget *, QString *p, QString *f) {
        *p = m_out.filePath(name);
        *f = ChartExport::filters().at(filter);
        return true;
    });
    child<QPushButton>(&w, "exportButton")->click();
    // The names are joined with "|", so comparing with one name also proves that no second file
    // was written. Subfolders are not listed, and a failed export into an empty folder gives an
    // empty string.
    return QDir(m_out.path()).entryList(QDir::Files).join(QLatin1Char('|'));
}

void TestChartExport::extensionAddedWhenTheNameHasNone_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension, BMP") << "曲线" << int(ChartExport::Format::Bmp) << "曲线.bmp";
    QTest::newRow("no extension, PNG") << "曲线" << int(ChartExport::Format::Png) << "曲线.png";
    QTest::newRow("no extension, PDF") << "曲线" << int(ChartExport::Format::Pdf) << "曲线.pdf";
    // The text after the last dot is "1", which is no offered extension, so the date stays whole
    // and .pdf is added.
    QTest::newRow("a date in the name")
        << "小明 2024.6.1" << int(ChartExport::Format::Pdf) << "小明 2024.6.1.pdf";
    // A closing dot counts as no extension; the new one brings its own dot, hence two.
    QTest::newRow("ends in a dot") << "chart." << int(ChartExport::Format::Png) << "chart..png";
    QTest::newRow("its own extension") << "chart.png" << int(ChartExport::Format::Png) << "chart.png";
    QTest::newRow("in capitals") << "CHART.PDF" << int(ChartExport::Format::Pdf) << "CHART.PDF";
    // An extension of any of the three types is kept, even when the format passed is a different
    // one.
    QTest::newRow("another offered type's") << "chart.png" << int(ChartExport::Format::Bmp) << "chart.png";
    // The dot belongs to the folder a.b, not to the file name. The path is handled as text here;
    // nothing is written to it.
    QTest::newRow("a folder with a dot")
        << "/tmp/a.b/chart" << int(ChartExport::Format::Bmp) << "/tmp/a.b/chart.bmp";
}

void TestChartExport::extensionAddedWhenTheNameHasNone()
{
    QFETCH(QString, typed);
    QFETCH(int, format);
    QFETCH(QString, written);
    QCOMPARE(ChartExport::withExtension(typed, ChartExport::Format(format)), written);
}

void TestChartExport::exportWritesTheChosenFormat_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    // The first bytes of each format. They show what was really written, whatever the file is
    // called: with the BMP filter and the name a03.png the content has to start as PNG.
    const QByteArray bmp("BM"), png("\x89PNG"), pdf("%PDF");
    // The filter decides for a name without one of the three extensions.
    QTest::newRow("BMP filter, no extension") << 0 << "曲线"
                                              << "曲线.bmp" << bmp;
    QTest::newRow("PNG filter, no extension") << 1 << "chart"
                                              << "chart.png" << png;
    QTest::newRow("PDF filter, no extension") << 2 << "曲线"
                                              << "曲线.pdf" << pdf;
    // .jpg is not among the three extensions, so it is treated as part of the name and the
    // filter's .pdf follows it.
    QTest::newRow("PDF filter, another extension") << 2 << "a03.jpg"
                                                   << "a03.jpg.pdf" << pdf;
    // A typed extension decides, in any letter case.
    QTest::newRow("PNG filter, .png") << 1 << "chart.png"
                                      << "chart.png" << png;
    QTest::newRow("PDF filter, .pdf") << 2 << "chart.pdf"
                                      << "chart.pdf" << pdf;
    QTest::newRow("BMP filter, .png") << 0 << "a03.png"
                                      << "a03.png" << png;
    QTest::newRow("BMP filter, .PDF") << 0 << "a03.PDF"
                                      << "a03.PDF" << pdf;
    QTest::newRow("PDF filter, .bmp") << 2 << "x.bmp"
                                      << "x.bmp" << bmp;
    QTest::newRow("PNG filter, .Bmp") << 1 << "x.Bmp"
                                      << "x.Bmp" << bmp;
    QTest::newRow("PDF filter, .pNg") << 2 << "x.pNg"
                                      << "x.pNg" << png;
}

void TestChartExport::exportWritesTheChosenFormat()
{
    QFETCH(int, filter);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    auto w = openChart(CurveKind::Length);
    clickAgeNode(w.get(), QStringLiteral("第1年")); // the pending re-apply is used up
    // The flag has to be down before the export; otherwise the check after it would pass without
    // the export having raised it.
    QVERIFY(!w->logic().reapplyPending());
    QCOMPARE(exportAs(*w, name, filter), written);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    QCOMPARE(contents(m_out.filePath(written)).left(magic.size()), magic);
    QVERIFY(w->logic().reapplyPending());
    if (magic == "BM") {
        // The main chart's client area as drawn.
        const QImage picture(m_out.filePath(written), "BMP");
        QCOMPARE(picture.size(), w->chart(ChartId::Main)->size());
    }
}

void TestChartExport::exportCancelledOrFailed()
{
    auto w = openChart(CurveKind::Weight);
    // Cancelled: nothing written, and the next click into the tree brings the node's range back.
    clickAgeNode(w.get(), QStringLiteral("第1年"));
    // Returning false is the answer of a dialog closed without saving.
    w->setExportChooser([](QWidget *, QString *, QString *) { return false; });
    child<QPushButton>(w.get(), "exportButton")->click();
    QVERIFY(w->logic().reapplyPending());
    QVERIFY(m_msg->shown.isEmpty());
    // Failed: the message says where and why, and no re-apply is pending; so for a PDF.
    for (const char *name : {"no/such/folder/chart.bmp", "no/such/folder/chart"}) {
        // The cancelled export above left a re-apply pending. The click uses it up, so the check
        // at the end of the round tells about this failed export alone.
        clickAgeNode(w.get(), QStringLiteral("第1年"));
        QVERIFY(!w->logic().reapplyPending());
        m_msg->clear();
        exportAs(*w, QLatin1String(name), QString::fromLatin1(name).endsWith("bmp") ? 0 : 2);
        // The message has to name the final path: the second name has no extension and goes with
        // filter 2, so it is reported as chart.pdf.
        const QString path = m_out.filePath(QStringLiteral("no/such/folder/chart.") +
                                            (QString::fromLatin1(name).endsWith("bmp") ? "bmp" : "pdf"));
        QCOMPARE(m_msg->texts(),
                 QStringList{QStringLiteral("导出出现错误！无法写入 %1：文件夹不存在").arg(path)});
        QCOMPARE(m_msg->shown.first().kind, FakeMessages::Warning);
        QVERIFY(!w->logic().reapplyPending());
    }
}

void TestChartExport::readOnlyPlacesSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("reason");
    // readonly/ allows no writing; open/ does, but holds a read-only chart.png;
    // closed/ may not be entered (whether its sub/ exists cannot be seen).
    QTest::newRow("read-only folder, PNG") << "readonly/chart.png" << 1 << "readonly/chart.png"
                                           << "文件夹是只读的，没有写入权限";
    QTest::newRow("read-only folder, PDF") << "readonly/chart" << 2 << "readonly/chart.pdf"
                                           << "文件夹是只读的，没有写入权限";
    // The BMP filter is chosen, but the typed .png decides, so the export meets the existing
    // chart.png and not a new chart.bmp, which open/ would accept.
    QTest::newRow("read-only file") << "open/chart.png" << 0 << "open/chart.png"
                                    << "文件是只读的";
    // Without the right to enter closed/, a look at sub/ fails as if it were not there. The reason
    // expected is the missing permission, not 文件夹不存在.
    QTest::newRow("a folder not to be entered") << "closed/sub/chart.bmp" << 0 << "closed/sub/chart.bmp"
                                                << "没有打开该文件夹的权限";
}

void TestChartExport::readOnlyPlacesSayWhy()
{
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(QString, reason);
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                   QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QDir out(m_out.path());
    QVERIFY(out.mkpath(QStringLiteral("readonly")) && out.mkpath(QStringLiteral("open")) &&
            out.mkpath(QStringLiteral("closed/sub")));
    QFile old(out.filePath(QStringLiteral("open/chart.png")));
    // Known content, compared again at the end: a refused export must not have emptied or replaced
    // the old file.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // A temporary folder is open to its owner alone. The export may run as another user, who has
    // to get through this folder first; otherwise each row would fail here and not at the place it
    // is about.
    QVERIFY(QFile::setPermissions(m_out.path(), readable | enterable | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(out.filePath(QStringLiteral("readonly")), readable | enterable));
    // Anyone may write in this folder, which leaves the file's own mode as the one obstacle.
    QVERIFY(QFile::setPermissions(out.filePath(QStringLiteral("open")), all));
    // Reading and writing are allowed but entering is not. The mode is set after sub/ was made,
    // which needed that right.
    QVERIFY(QFile::setPermissions(out.filePath(QStringLiteral("closed")), readable | QFile::WriteOwner));
    QVERIFY(old.setPermissions(readable));

    auto w = openChart(CurveKind::Length);
    // Permissions do not bind root: the export runs as nobody then.
    const QString outcome = runInChild([&]() -> QString {
        // The group is changed first: once the user id is given up, the process may no longer
        // change its group. This happens in the child, so the test itself keeps the rights it
        // needs to clean up.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return QStringLiteral("cannot become nobody");
        m_msg->clear();
        exportAs(*w, name, filter);
        const QStringList expected{
            QStringLiteral("导出出现错误！无法写入 %1：%2").arg(m_out.filePath(written), reason)};
        // The child reports by its return value, an empty string meaning success; the QVERIFY2 on
        // the outcome below turns anything else into a failure in the test process.
        if (m_msg->texts() != expected)
            return QStringLiteral("boxes: ") + m_msg->texts().join(QLatin1Char('|'));
        return QString();
    });
    // The modes are put back before the outcome is checked, because a failing check leaves the
    // function at once and the folders could then not be removed.
    for (const char *folder : {"readonly", "closed"})
        QFile::setPermissions(out.filePath(QLatin1String(folder)), all);
    QFile::setPermissions(m_out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("readonly/chart.png"))));
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("readonly/chart.pdf"))));
    QCOMPARE(contents(old.fileName()), QByteArray("old"));
    // The next row makes these folders again and opens open/chart.png for writing, which the
    // read-only file left from this row would prevent.
    for (const char *folder : {"readonly", "open", "closed"})
        QVERIFY(QDir(out.filePath(QLatin1String(folder))).removeRecursively());
}

void TestChartExport::pdfIsAVectorPageOfTheChartsShape()
{
    auto w = openChart(CurveKind::Length);
    // The page is compared with the chart's size below, so the window has to be on screen and laid
    // out before the export.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(exportAs(*w, QStringLiteral("曲线"), 2), QStringLiteral("曲线.pdf"));
    const QString pdf = m_out.filePath(QStringLiteral("曲线.pdf"));
    const QByteArray bytes = contents(pdf);
    // Drawn, not a picture of the screen: no image in the file, and small.
    // Kept beside the tests.
    QFile::remove(picturesFolder() + QStringLiteral("/export.pdf"));
    // QFile::copy() does not overwrite, so the copy of an earlier run is removed first.
    QFile::copy(pdf, picturesFolder() + QStringLiteral("/export.pdf"));
    QVERIFY(!bytes.contains("/Subtype /Image"));
    QVERIFY2(bytes.size() < 300 * 1024, qPrintable(QString::number(bytes.size())));

    // One page as wide as the chart, a little taller for the line under it.
    const QSize chart = w->chart(ChartId::Main)->size();
    // The page size in the file is in points. This match also catches an unreadable PDF, whose
    // empty content would pass the two checks above.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(bytes));
    QVERIFY(m.hasMatch());
    const double width = m.captured(1).toDouble(), height = m.captured(2).toDouble();
    // A pixel at 96 per inch is 0.75 points at 72 per inch: a chart 800 pixels wide needs a page
    // of 600 points. One point is left for rounding.
    QVERIFY2(qAbs(width - chart.width() * 0.75) < 1, qPrintable(m.captured(0)));
    // The line under the chart has to add some height, but less than 40 points.
    QVERIFY2(height > chart.height() * 0.75 && height < chart.height() * 0.75 + 40,
             qPrintable(m.captured(0)));
    // The newline or space after the word keeps /Type /Pages, the page tree, out of the count.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1);

    // The chart's own lettering is text, and under it the baby's name, code and the date.
    const QString text = poppler("pdftotext", {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // A few CJK glyphs map back to their Kangxi radicals: compared in compatibility form.
    const QString plain = text.normalized(QString::NormalizationForm_KC);
    QVERIFY2(plain.contains(QStringLiteral("--年龄")), qPrintable(plain)); // the title
    // The visit's day and the export day are both today, as the window was opened without an age.
    const QString caption =
        ChartExport::caption(QStringLiteral("王小明"), QStringLiteral("A01"), kToday, kToday);
    // pdftotext -layout pads the text with spaces to keep its position, so runs of white space are
    // reduced to one on both sides.
    QVERIFY2(plain.simplified().contains(caption.normalized(QString::NormalizationForm_KC).simplified()),
             qPrintable(plain));
    QVERIFY(caption.contains(QStringLiteral("王小明")) && caption.contains(QStringLiteral("A01")) &&
            caption.contains(QStringLiteral("2024-06-01")));
    // The caption is the page's last line, under the chart.
    const QStringList lines = plain.trimmed().split(QLatin1Char('\n'));
    // trimmed() also takes off the form feed pdftotext puts after a page, which would otherwise be
    // the last line.
    QVERIFY2(lines.last().contains(QStringLiteral("A01")), qPrintable(lines.last()));
}

void TestChartExport::captionNamesTheAssessedVisit_data()
{
    QTest::addColumn<QString>("ageDays");
    QTest::addColumn<QString>("caption");
    // Day 100 after 2023-03-13 is 2023-06-21, the date of the older visit stored by init().
    QTest::newRow("an older visit") << "100"
                                    << "姓名：王小明 编号：A01 测评日期：2023-06-21 导出日期：2024-06-01";
    QTest::newRow("today's visit") << "446"
                                   << "姓名：王小明 编号：A01 测评日期：2024-06-01 导出日期：2024-06-01";
    // No row exists for day 200, so the caption leaves out 测评日期 altogether instead of showing a
    // computed day.
    QTest::newRow("no visit stored that day") << "200"
                                              << "姓名：王小明 编号：A01 导出日期：2024-06-01";
}

void TestChartExport::captionNamesTheAssessedVisit()
{
    // The line under an exported chart names the visit the current value
    // marks, the one of the assessment window's date, when it is stored.
    QFETCH(QString, ageDays);
    QFETCH(QString, caption);
    auto w = openChart(CurveKind::Weight, ageDays);
    QCOMPARE(exportAs(*w, QStringLiteral("曲线"), 2), QStringLiteral("曲线.pdf"));
    const QString text =
        poppler("pdftotext",
                {QStringLiteral("-layout"), m_out.filePath(QStringLiteral("曲线.pdf")), QStringLiteral("-")});
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QStringList lines =
        text.normalized(QString::NormalizationForm_KC).trimmed().split(QLatin1Char('\n'));
    // Compared for equality, not with contains(), so a visit date that should be left out would be
    // noticed.
    QCOMPARE(lines.last().simplified(), caption.normalized(QString::NormalizationForm_KC));
}

void TestChartExport::saveDialogListsShowTheirCurrentEntry()
{
    // The program's look (last here: it stays for the rest of the run).
    Look::apply(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    auto w = openChart(CurveKind::Length);
    w->setExportChooser(nullptr); // the save dialog itself
    QStringList lists, blank;
    // The click below does not return while the modal dialog is open. The timer therefore has to
    // be started before it; it fires in the dialog's own event loop, and the locals it refers to
    // are still alive then.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (QComboBox *c : dialog->findChildren<QComboBox *>()) {
            // A hidden or empty list has no current row on screen that could be measured.
            if (!c->isVisible() || c->count() == 0)
                continue;
            lists << c->objectName();
            // The popup has to be open for the view to have its rows laid out; visualRect() below
            // depends on that.
            c->showPopup();
            QAbstractItemView *view = c->view();
            // The current entry's row of the open list holds its text: dark pixels.
            const QImage row = view->viewport()->grab(view->visualRect(view->currentIndex())).toImage();
            int dark = 0;
            // Each comparison adds 1 or 0. Lightness runs from 0 to 255, so text in a dark colour
            // counts and a light background does not; a row without its text stays near 0, under
            // the limit of 15.
            for (int y = 0; y < row.height(); ++y)
                for (int x = 0; x < row.width(); ++x)
                    dark += row.pixelColor(x, y).lightness() < 110;
            if (dark < 15)
                blank << QStringLiteral("%1 (%2: %3 dark pixels)")
                             .arg(c->objectName(), c->currentText())
                             .arg(dark);
            c->hidePopup();
        }
        // Ends the dialog as cancelled, which lets the click return; no file is written and no
        // message is expected.
        dialog->reject();
    });
    child<QPushButton>(w.get(), "exportButton")->click();
    // Guards the next check: if no list had been looked at, the list of blank ones would be empty
    // too. fileTypeCombo is the object name in Qt's own file dialog, so a native dialog would not
    // pass here.
    QVERIFY2(lists.contains(QStringLiteral("fileTypeCombo")), qPrintable(lists.join(QLatin1Char(' '))));
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QLatin1Char(' '))));
    QVERIFY(m_msg->shown.isEmpty());
}

QTEST_MAIN(TestChartExport)
#include "tst_chartexport.moc"
