// The assessment report of the chart window, built from the three small
// charts and the assessment's texts, read back from its PDF (the main chart's
// export: tst_chartexport).
#include "app/ui/look.h"
#include "assessment/assessmentlogic.h"
#include "assessment/referencelines.h"
#include "charts/assessmentreport.h"
#include "charts/chartexport.h"
#include "charts/chartwindow.h"
#include "charts/growthchart.h"
#include "charts/reportcharts.h"
#include "core/appdir.h"
#include "core/clock.h"
#include "report/reportengine.h"
#include "support/agetree.h"
#include "support/childprocess.h"
#include "support/fakemessages.h"
#include "support/pdfwords.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <unistd.h>

namespace {
const QDate kToday(2024, 6, 1);
const QDate kBorn(2023, 3, 13);

QByteArray head(const QString &path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// The pictures the tests keep beside the program, for a look at them.
QString artefact(const QString &name)
{
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("chart-pictures"));
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// The committed reference rendering and text of the report. Run the test with
// ZR_UPDATE_GOLDEN=1 to write them anew from this build.
const QString kGolden = QStringLiteral(ZR_SOURCE_DIR "/tests/charts/golden/");
bool updatingGolden()
{
    return qEnvironmentVariableIntValue("ZR_UPDATE_GOLDEN") == 1;
}

// The pixels whose colour differs by more than a trace of anti-aliasing.
int differingPixels(const QImage &a, const QImage &b, QImage *marked = nullptr)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    if (marked)
        *marked = a.convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                std::abs(qBlue(p) - qBlue(q)) > 48) {
                ++differ;
                if (marked)
                    marked->setPixel(x, y, qRgb(255, 0, 255));
            }
        }
    return differ;
}

// A picture object's box on a page drawn at dpu device pixels to a unit.
QRect boxOnPage(const ReportEngine &engine, const char *name, double dpu)
{
    const Report::Template &t = engine.reportTemplate();
    const QRectF r = t.object(QLatin1String(name))->rect.translated(t.bandOnPage().topLeft());
    return QRectF(r.topLeft() * dpu, r.size() * dpu).toAlignedRect();
}

// The width over the height of each blob of one colour in a picture (its
// pixels joined side by side), from the spread of its pixels, for blobs of
// at least minPixels.
QList<double> aspectsOfColour(const QImage &img, QRgb colour, int minPixels, int maxExtent = INT_MAX,
                              double minFill = 0)
{
    const int w = img.width(), h = img.height();
    QVector<char> mask(qsizetype(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = img.pixel(x, y);
            mask[qsizetype(y) * w + x] = std::abs(qRed(p) - qRed(colour)) < 40 &&
                                         std::abs(qGreen(p) - qGreen(colour)) < 40 &&
                                         std::abs(qBlue(p) - qBlue(colour)) < 40;
        }
    QList<double> aspects;
    QVector<QPoint> stack;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (!mask[qsizetype(y0) * w + x0])
                continue;
            double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0;
            QRect extent(x0, y0, 1, 1);
            mask[qsizetype(y0) * w + x0] = 0;
            stack = {QPoint(x0, y0)};
            while (!stack.isEmpty()) {
                const QPoint q = stack.takeLast();
                extent |= QRect(q, QSize(1, 1));
                n += 1;
                sx += q.x();
                sy += q.y();
                sxx += double(q.x()) * q.x();
                syy += double(q.y()) * q.y();
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint r = q + d;
                    if (r.x() >= 0 && r.y() >= 0 && r.x() < w && r.y() < h &&
                        mask[qsizetype(r.y()) * w + r.x()]) {
                        mask[qsizetype(r.y()) * w + r.x()] = 0;
                        stack.append(r);
                    }
                }
            }
            if (n < minPixels || extent.width() > maxExtent || extent.height() > maxExtent ||
                n < minFill * extent.width() * extent.height())
                continue;
            const double vx = sxx / n - (sx / n) * (sx / n), vy = syy / n - (sy / n) * (sy / n);
            aspects << std::sqrt(vx / vy);
        }
    return aspects;
}
} // namespace

class TestChartReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Look::mapFonts(); }
    void init();
    void cleanup();
    void reportTakesTheAssessmentsTexts();
    void bitmapsOverwrittenAndRemovedOnClose();
    void missingTemplateOrPictures();
    void dataFolderWithoutATemplateGetsTheShippedOne();
    void readOnlyFolderStopsTheReport();
    void reportMatchesItsGoldenPage();
    void samePageFromAnyWindow();
    void reportDotsAreRound();
    void reportChartsCoverTheChildsAge_data();
    void reportChartsCoverTheChildsAge();
    void reportOnlyOfTheStoredVisit_data();
    void reportOnlyOfTheStoredVisit();
    void currentValueIsTheReportsVisit_data();
    void currentValueIsTheReportsVisit();
    void pdfHoldsOnlyTheTextDrawn_data();
    void pdfHoldsOnlyTheTextDrawn();

private:
    std::unique_ptr<ChartWindow> openChart(CurveKind kind, const ChartSnapshot &snapshot = ChartSnapshot(),
                                           const QSize &size = ChartWindow::kDesignSize);
    // The report of the overall view as the preview gets it.
    std::unique_ptr<ReportEngine> report(ChartWindow &w);
    ChartSnapshot assessmentOf(const QString &length, const QString &weight);
    // The operator in the assessment window: the visit date, then the babies
    // chosen in turn, then what is typed; what it hands to the chart window.
    struct Steps
    {
        QDate date;
        QStringList babies;
        QString length, head;
        bool standing = false;
        bool save = false;
    };
    ChartSnapshot assessed(const Steps &steps);
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<FakeMessages> m_msg;
};

void TestChartReport::init()
{
    Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY(QFile::copy(QStringLiteral(ZR_SOURCE_DIR "/data/CPReport.fr3"),
                        AppDir::file(QStringLiteral("CPReport.fr3"))));
    QVERIFY(
        m_db->exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) "
                                  "values ('A01',:n,'小明',:b,'男','是')"),
                   {{QStringLiteral("n"), QStringLiteral("王O'明")}, {QStringLiteral("b"), kBorn}}));
    QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
                                      "('A01',100,:d,61,6.3,16.931),('A01',446,:t,80,10.5,16.406)"),
                       {{QStringLiteral("d"), kBorn.addDays(100)}, {QStringLiteral("t"), kToday}}));
    m_msg = std::make_unique<FakeMessages>();
}

void TestChartReport::cleanup()
{
    m_msg.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

ChartSnapshot TestChartReport::assessmentOf(const QString &length, const QString &weight)
{
    // What the assessment window hands over, from its own logic.
    ReferenceLines lines(m_db->connection());
    AssessmentLogic logic(m_db->connection(), lines, m_db->session());
    logic.open();
    Outcome said;
    logic.activated(said); // the front-page baby, today
    logic.lengthEdited(said, length);
    logic.weightEdited(said, weight);
    Tell::show(*m_msg, said);
    return logic.chartSnapshot();
}

ChartSnapshot TestChartReport::assessed(const Steps &steps)
{
    ReferenceLines lines(m_db->connection());
    AssessmentLogic logic(m_db->connection(), lines, m_db->session());
    logic.open();
    m_msg->run([&](Outcome &o) { logic.activated(o); }); // the front-page baby, today
    m_msg->run([&](Outcome &o) { logic.visitDateChanged(o, steps.date); });
    for (const QString &code : steps.babies)
        m_msg->run([&](Outcome &o) { logic.babyChosen(o, code); });
    if (!steps.length.isEmpty())
        m_msg->run([&](Outcome &o) { logic.lengthEdited(o, steps.length); });
    if (!steps.head.isEmpty()) {
        m_msg->run([&](Outcome &o) { logic.headEdited(o, steps.head); });
        m_msg->run([&](Outcome &o) { logic.headFinished(o); });
    }
    if (steps.standing)
        m_msg->run([&](Outcome &o) { logic.positionChosen(o, Growth::Position::Standing); });
    if (steps.save)
        m_msg->run([&](Outcome &o) { logic.saveVisit(o); });
    return logic.chartSnapshot();
}

std::unique_ptr<ChartWindow> TestChartReport::openChart(CurveKind kind, const ChartSnapshot &snapshot,
                                                        const QSize &size)
{
    auto w = std::make_unique<ChartWindow>(m_db->connection(), m_db->session().currentBaby, snapshot, *m_msg);
    w->showCurveKind(kind, false);
    w->resize(size);
    w->show();
    return w;
}

std::unique_ptr<ReportEngine> TestChartReport::report(ChartWindow &w)
{
    auto engine = std::make_unique<ReportEngine>();
    w.setPreviewShower([&](const ReportEngine &prepared, QWidget *) { *engine = prepared; });
    child<QPushButton>(&w, "reportButton")->click();
    return engine;
}

void TestChartReport::reportTakesTheAssessmentsTexts()
{
    // The visit of today, 80 cm and 10.5 kg, as the assessment window shows it.
    const ChartSnapshot snapshot = assessmentOf(QStringLiteral("80"), QStringLiteral("10.5"));
    QCOMPARE(snapshot.bmi, QStringLiteral("16.41")); // 10.5 / 0.64 = 16.40625
    QVERIFY(!snapshot.lengthZ.isEmpty() &&
            !snapshot.bmiPercentile.isEmpty()); // the z-score columns are filled
    auto w = openChart(CurveKind::Overall, snapshot);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    QString bbAge = QStringLiteral("unset");
    QStringList pictures;
    w->setPreviewShower([&](const ReportEngine &engine, QWidget *) {
        bbAge = engine.value(QStringLiteral("BBAge"));
        for (const char *name : {"Picture1", "Picture2", "Picture3", "Picture4"})
            if (const Report::Object *o = engine.reportTemplate().object(QLatin1String(name)))
                pictures << QStringLiteral("%1 %2x%3")
                                .arg(QLatin1String(name))
                                .arg(o->picture.width())
                                .arg(o->picture.height());
        QVERIFY(engine.exportPdf(pdf));
    });
    child<QPushButton>(w.get(), "reportButton")->click();
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    QCOMPARE(bbAge, QString());
    // The pictures have their boxes' shape at the print resolution, whatever the window's size.
    const QSize print = (AssessmentReport::shippedBox() * ReportCharts::kBitmapDpi / 96).toSize();
    const QString size = QStringLiteral("%1x%2").arg(print.width()).arg(print.height());
    QCOMPARE(pictures,
             (QStringList{"Picture1 " + size, "Picture2 " + size, "Picture3 " + size, "Picture4 " + size}));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // The PDF maps a few CJK glyphs back to their Kangxi radicals (⼩ for 小):
    // compared in compatibility form.
    const QString text =
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    QVERIFY(QFileInfo(pdf).size() < 1024 * 1024);
    for (const auto &[name, value] : AssessmentReport::variables(snapshot, m_db->session().currentBaby)) {
        if (value.isEmpty())
            continue;
        // pdftotext turns runs of blanks into one.
        QVERIFY2(text.simplified().contains(value.simplified()),
                 qPrintable(name + QStringLiteral(": ") + value + QStringLiteral("\n") + text));
    }
    QVERIFY(text.contains(QStringLiteral("王O'明")));
    QVERIFY(text.contains(QStringLiteral("16.41")));
    QVERIFY(text.contains(QStringLiteral("Z值")) && text.contains(QStringLiteral("百分位")));
    QVERIFY(text.contains(QStringLiteral("朗瑞婴幼儿测评报表")));
    QVERIFY(text.contains(QStringLiteral("2023-03-13"))); // the birthday
}

void TestChartReport::bitmapsOverwrittenAndRemovedOnClose()
{
    auto w = openChart(CurveKind::Overall, assessmentOf(QStringLiteral("80"), QStringLiteral("10.5")));
    int shown = 0;
    w->setPreviewShower([&](const ReportEngine &, QWidget *) { ++shown; });
    const QStringList bitmaps{AssessmentReport::lengthBitmap(), AssessmentReport::weightBitmap(),
                              AssessmentReport::bmiBitmap()};
    child<QPushButton>(w.get(), "reportButton")->click();
    for (const QString &b : bitmaps) {
        QVERIFY2(QFile::exists(b), qPrintable(b));
        QCOMPARE(head(b, 2), QByteArray("BM"));
        // Marked, to see the second report write them anew.
        QFile f(b);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    child<QPushButton>(w.get(), "reportButton")->click();
    QCOMPARE(shown, 2);
    for (const QString &b : bitmaps)
        QCOMPARE(head(b, 2), QByteArray("BM"));
    child<QPushButton>(w.get(), "closeButton")->click(); // "关闭"
    for (const QString &b : bitmaps)
        QVERIFY(!QFile::exists(b));
    // Closing a window that made no report finds nothing to remove.
    auto again = openChart(CurveKind::Length);
    again->close();
    QVERIFY(m_msg->shown.isEmpty());
}

// A data folder made without a template (ziriru-setup, ZIRIRU_DATA): "报表"
// copies the shipped one there and prints; an edited one is never replaced.
void TestChartReport::dataFolderWithoutATemplateGetsTheShippedOne()
{
    const QString own = AppDir::file(QStringLiteral("CPReport.fr3"));
    const QString shipped = AppDir::sharedPath() + QStringLiteral("CPReport.fr3");
    QVERIFY2(QFile::exists(shipped), qPrintable(shipped));
    QVERIFY(QFile::remove(own));
    auto w = openChart(CurveKind::Overall, assessmentOf(QStringLiteral("80"), QStringLiteral("10.5")));
    int shown = 0;
    w->setPreviewShower([&](const ReportEngine &, QWidget *) { ++shown; });
    child<QPushButton>(w.get(), "reportButton")->click();
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    QCOMPARE(shown, 1);
    QCOMPARE(TestDb::fileContents(own), TestDb::fileContents(shipped));
    QCOMPARE(QFileInfo(own).permissions() & (QFile::ReadOther | QFile::WriteOther),
             QFileDevice::Permissions());
    // Edited: kept as it is.
    QFile edited(own);
    QVERIFY(edited.open(QIODevice::Append));
    edited.write("<!-- edited -->\n");
    edited.close();
    const QByteArray mine = TestDb::fileContents(own);
    child<QPushButton>(w.get(), "reportButton")->click();
    QCOMPARE(shown, 2);
    QCOMPARE(TestDb::fileContents(own), mine);
}

void TestChartReport::missingTemplateOrPictures()
{
    auto w = openChart(CurveKind::Overall, assessmentOf(QStringLiteral("80"), QStringLiteral("10.5")));
    int shown = 0;
    w->setPreviewShower([&](const ReportEngine &, QWidget *) { ++shown; });
    // A template that cannot be read (a folder in its place): a warning
    // naming the file, no preview.
    const QString templateFile = AppDir::file(QStringLiteral("CPReport.fr3"));
    QVERIFY(QFile::remove(templateFile));
    QVERIFY(QDir().mkdir(templateFile));
    child<QPushButton>(w.get(), "reportButton")->click();
    QCOMPARE(shown, 0);
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(m_msg->shown.first().kind, FakeMessages::Warning);
    QVERIFY2(m_msg->last().contains(AssessmentReport::templatePath()), qPrintable(m_msg->last()));
    QVERIFY(QDir().rmdir(templateFile));
    m_msg->clear();
    // A template without the second picture object: said, and the rest still shows.
    QFile in(QStringLiteral(ZR_SOURCE_DIR "/data/CPReport.fr3"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray xml = in.readAll();
    xml.replace("name=\"Picture2\"", "name=\"Picture9\"");
    QFile outFile(AssessmentReport::templatePath());
    QVERIFY(outFile.open(QIODevice::WriteOnly));
    outFile.write(xml);
    outFile.close();
    m_msg->clear();
    child<QPushButton>(w.get(), "reportButton")->click();
    QCOMPARE(shown, 1);
    QVERIFY2(m_msg->last().contains(QStringLiteral("Picture2")), qPrintable(m_msg->last()));
    // A template made before weight against length had its place: nothing to say.
    xml.replace("name=\"Picture9\"", "name=\"Picture2\"");
    const int fourth = int(xml.indexOf("<picture name=\"Picture4\""));
    QVERIFY(fourth > 0);
    xml.remove(fourth, xml.indexOf('\n', fourth) - fourth + 1);
    QVERIFY(outFile.open(QIODevice::WriteOnly));
    outFile.write(xml);
    outFile.close();
    m_msg->clear();
    child<QPushButton>(w.get(), "reportButton")->click();
    QCOMPARE(shown, 2);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
}

void TestChartReport::readOnlyFolderStopsTheReport()
{
    auto w = openChart(CurveKind::Overall, assessmentOf(QStringLiteral("80"), QStringLiteral("10.5")));
    const QString folder = QFileInfo(AssessmentReport::bmiBitmap()).absolutePath();
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Permissions do not bind root: the click runs as nobody then.
    const QString outcome = runInChild([&]() -> QString {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return QStringLiteral("cannot become nobody");
        bool shown = false;
        w->setPreviewShower([&](const ReportEngine &, QWidget *) { shown = true; });
        child<QPushButton>(w.get(), "reportButton")->click();
        if (shown)
            return QStringLiteral("the preview showed");
        if (m_msg->count(FakeMessages::Error) != 1 || !m_msg->last().contains(QStringLiteral("Bmi.bmp")))
            return QStringLiteral("boxes: ") + m_msg->texts().join(QLatin1Char('|'));
        return QString();
    });
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
    for (const QString &b :
         {AssessmentReport::lengthBitmap(), AssessmentReport::weightBitmap(), AssessmentReport::bmiBitmap()})
        QVERIFY(!QFile::exists(b));
}

void TestChartReport::reportMatchesItsGoldenPage()
{
    // The fixed baby of these tests, with the pet name that was once cut.
    QVERIFY(m_db->exec(QStringLiteral("update BBInfor set BBSmallName=:s"),
                       {{QStringLiteral("s"), QStringLiteral("小\"豆\"豆")}}));
    auto w = openChart(CurveKind::Overall, assessmentOf(QStringLiteral("80"), QStringLiteral("10.5")));
    const std::unique_ptr<ReportEngine> engine = report(*w);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    // Kept beside the program: the page at 150 dpi and its PDF.
    const QImage page = engine->pageImage(0, 150);
    QVERIFY(page.save(artefact(QStringLiteral("report.png"))));
    const QString pdf = artefact(QStringLiteral("report.pdf"));
    QVERIFY(engine->exportPdf(pdf));
    QVERIFY2(QFileInfo(pdf).size() < 500 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));

    const QString goldenPage = kGolden + QStringLiteral("report.png");
    if (updatingGolden()) {
        QDir().mkpath(kGolden);
        QVERIFY(page.save(goldenPage));
        qInfo("wrote %s", qPrintable(goldenPage));
    }
    const QImage golden(goldenPage);
    QVERIFY2(!golden.isNull(),
             qPrintable(goldenPage + QStringLiteral(" is missing (ZR_UPDATE_GOLDEN=1 writes it)")));
    QCOMPARE(page.size(), golden.size());
    QImage marked;
    const int differ = differingPixels(page.convertToFormat(QImage::Format_RGB32),
                                       golden.convertToFormat(QImage::Format_RGB32), &marked);
    if (differ > 0)
        marked.save(artefact(QStringLiteral("report-differences.png")));
    // A few hundred pixels of anti-aliasing at most; a moved word is thousands.
    QVERIFY2(differ <= page.width() * page.height() / 5000,
             qPrintable(QStringLiteral("%1 pixels differ from %2 (marked in %3)")
                            .arg(differ)
                            .arg(goldenPage, artefact(QStringLiteral("report-differences.png")))));

    // The PDF drawn by poppler shows the same page, its charts in their boxes:
    // compared in blocks of 8 x 8 pixels, where the two renderers' lettering
    // no longer differs.
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed: the PDF is neither drawn nor read back");
    {
        QProcess r;
        r.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), pdf, artefact(QStringLiteral("report-pdf"))});
        QVERIFY(r.waitForFinished(30000));
        // Rounded up or down by a pixel.
        const QImage printed = QImage(artefact(QStringLiteral("report-pdf.png"))).copy(page.rect());
        const QSize blocks = page.size() / 8;
        const QImage a = page.scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage b = printed.convertToFormat(QImage::Format_RGB32)
                             .scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int apart = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                apart += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 48;
        QVERIFY2(apart <= a.width() * a.height() / 200,
                 qPrintable(QStringLiteral("%1 blocks differ").arg(apart)));
        qInfo("%d of %d blocks differ between the page and its PDF", apart, a.width() * a.height());
    }

    // The PDF's text as pdftotext reads it, against the committed text.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF's text is not compared");
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Look-alike radicals in place of characters: the text map of the PDF's font is wrong.
    const bool radicals = std::any_of(text.begin(), text.end(),
                                      [](QChar c) { return c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF; });
    const QString goldenText = kGolden + QStringLiteral("report.txt");
    if (updatingGolden()) {
        if (radicals)
            QFAIL("the PDF's text holds radicals in place of characters; not written as the expected text");
        QFile out(goldenText);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        qInfo("wrote %s", qPrintable(goldenText));
    }
    QFile file(goldenText);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(goldenText));
    const QString expected = QString::fromUtf8(file.readAll());
    if (radicals) {
        // All else the same, a radical standing where a character should.
        QString read = text;
        for (int i = 0; i < read.size() && i < expected.size(); ++i)
            if (read.at(i).unicode() >= 0x2E80 && read.at(i).unicode() <= 0x2FDF &&
                expected.at(i).unicode() >= 0x3400)
                read[i] = expected.at(i);
        QCOMPARE(read, expected);
        QEXPECT_FAIL("", "the PDF's font maps some Chinese characters to radicals (see the font choice)",
                     Continue);
    }
    QCOMPARE(text, expected);
}

void TestChartReport::samePageFromAnyWindow()
{
    // The report from a small window on the two-year view and from a large
    // one on another node of the tree: the same page.
    const ChartSnapshot snapshot = assessmentOf(QStringLiteral("80"), QStringLiteral("10.5"));
    auto small = openChart(CurveKind::Overall, snapshot, QSize(1024, 768));
    const QImage fromSmall = report(*small)->pageImage(0, 150);
    small.reset();
    auto large = openChart(CurveKind::Overall, snapshot, QSize(1920, 1080));
    clickAgeNode(large.get(), QStringLiteral("第1年"));
    QVERIFY(large->chart(ChartId::Length)->width() > 800);
    const std::unique_ptr<ReportEngine> engine = report(*large);
    const QImage fromLarge = engine->pageImage(0, 150);
    QVERIFY(!fromSmall.isNull());
    QCOMPARE(differingPixels(fromSmall, fromLarge), 0);
    // The bitmaps too: the box's shape at the print resolution.
    const QImage length(AssessmentReport::lengthBitmap());
    QCOMPARE(length.size(), (AssessmentReport::shippedBox() * ReportCharts::kBitmapDpi / 96).toSize());
}

void TestChartReport::reportDotsAreRound()
{
    // The legend's red squares, drawn at ten times the page's size with the
    // rest of the chart: as wide as they are high, as the dots beside them
    // (the 当前值 dot here has reference lines across it, which the shape
    // measure cannot tell from a squeeze). The red reference lines are far
    // larger than a square, and a piece of line does not fill its extent.
    QVERIFY(m_db->exec(QStringLiteral("delete from CpFx where Bday=100")));
    auto w = openChart(CurveKind::Overall, assessmentOf(QStringLiteral("80"), QStringLiteral("10.5")));
    const std::unique_ptr<ReportEngine> engine = report(*w);
    const auto check = [](const QImage &chart, const QString &what) {
        const int least = chart.height() / 150 * (chart.height() / 150);
        const QList<double> aspects =
            aspectsOfColour(chart, qRgb(255, 0, 0), least, chart.height() / 10, 0.9);
        QVERIFY2(!aspects.isEmpty(), qPrintable(what + QStringLiteral(": no dot")));
        for (double aspect : aspects)
            QVERIFY2(std::abs(aspect - 1) < 0.05, qPrintable(QStringLiteral("%1: %2").arg(what).arg(aspect)));
    };
    const double dpu = 10;
    for (const char *name : {"Picture1", "Picture2", "Picture3", "Picture4"}) {
        const QRect box = boxOnPage(*engine, name, dpu);
        QImage img(box.size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.translate(-box.topLeft());
        engine->paintPage(p, 0, dpu);
        p.end();
        check(img, QLatin1String(name));
    }
    // The bitmaps have the boxes' shape.
    const QSizeF box = engine->reportTemplate().object(QStringLiteral("Picture1"))->rect.size();
    for (const QString &bitmap : {AssessmentReport::lengthBitmap(), AssessmentReport::weightBitmap(),
                                  AssessmentReport::bmiBitmap()}) {
        const QImage img(bitmap);
        QVERIFY2(std::abs(img.width() / double(img.height()) / (box.width() / box.height()) - 1) < 0.005,
                 qPrintable(bitmap));
    }
}

void TestChartReport::reportChartsCoverTheChildsAge_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("lastDay");
    // The two-year view ends with the lying table, on day 730.
    QTest::newRow("a year and a bit") << 446 << 730;
    QTest::newRow("two years to the day") << 730 << 730;
    QTest::newRow("a day past two years") << 731 << 1856;
    QTest::newRow("nearly five") << 1790 << 1856;
}

void TestChartReport::reportChartsCoverTheChildsAge()
{
    // Whatever the window shows (here its two-year view), the report's charts
    // run to the end of the two-year view up to day 730 of age and over the
    // five years beyond, with the visit of the assessment on them.
    QFETCH(int, age);
    QFETCH(int, lastDay);
    const QDate born = kToday.addDays(-age);
    QVERIFY(m_db->exec(QStringLiteral("update BBInfor set BBBirDay=:b"), {{QStringLiteral("b"), born}}));
    QVERIFY(m_db->exec(QStringLiteral("delete from CpFx")));
    QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
                                      "('A01',:a,:t,95,14,15.51)"),
                       {{QStringLiteral("a"), age}, {QStringLiteral("t"), kToday}}));
    const ChartSnapshot snapshot = assessmentOf(QStringLiteral("95"), QStringLiteral("14"));
    QCOMPARE(snapshot.ageDays, QString::number(age));
    ReportCharts charts(m_db->connection(), m_db->session().currentBaby, snapshot);
    for (ChartId id : {ChartId::Length, ChartId::Weight, ChartId::Bmi}) {
        const ChartContent c = charts.logic().content(id);
        QVERIFY(!c.series[2].isEmpty());
        QCOMPARE(int(c.series[2].last().x()), lastDay);
        QVERIFY2(!c.series[5].isEmpty() && int(c.series[5].last().x()) == age, "the visit is on the chart");
    }
    // Weight against length below 731 days, against height from 731: the
    // visit at its length in the usual position.
    const ChartContent wfl = charts.weightForLength().content(ChartId::Main);
    QCOMPARE(wfl.title, age < 731 ? QStringLiteral("体重-身长（0–2岁，卧位）")
                                  : QStringLiteral("体重-身高（2–5岁，立位）"));
    QCOMPARE(wfl.series[5].size(), 1);
    QCOMPARE(wfl.series[5].first(), QPointF(95, 14));
}

void TestChartReport::reportOnlyOfTheStoredVisit_data()
{
    // A02: a girl born the same day with one visit, at day 200.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("babies");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("head");
    QTest::addColumn<bool>("standing");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("refused"); // empty: the page shows
    QTest::addColumn<QString>("pageLength");
    QTest::addColumn<QString>("pageHead");
    const QDate older = kBorn.addDays(100);
    const QString noVisit = QStringLiteral("访问日期 %1 没有保存的测评记录，请先保存后再打印报表。");
    const QString notSaved =
        QStringLiteral("访问日期 %1 的测评数据已修改，还没有保存，请先保存后再打印报表。");
    QTest::newRow("today's visit as stored") << kToday << QStringList() << ""
                                             << "" << false << false << ""
                                             << "80"
                                             << "未测量";
    QTest::newRow("the same length typed again") << kToday << QStringList() << "80.0"
                                                 << "" << false << false << ""
                                                 << "80"
                                                 << "未测量";
    QTest::newRow("an older visit") << older << QStringList() << ""
                                    << "" << false << false << ""
                                    << "61"
                                    << "未测量";
    QTest::newRow("changed and saved") << kToday << QStringList() << "81.5"
                                       << "46.5" << false << true << ""
                                       << "81.5"
                                       << "46.5";
    QTest::newRow("a day without a visit") << kToday.addDays(-1) << QStringList() << ""
                                           << "" << false << false << noVisit.arg("2024-05-31") << ""
                                           << "";
    QTest::newRow("a day without a visit, values typed")
        << kToday.addDays(-1) << QStringList() << "75"
        << "" << false << false << noVisit.arg("2024-05-31") << ""
        << "";
    QTest::newRow("another baby's date") << older << QStringList{"A02"} << ""
                                         << "" << false << false << noVisit.arg("2023-06-21") << ""
                                         << "";
    QTest::newRow("length changed, not saved") << kToday << QStringList() << "81.5"
                                               << "" << false << false << notSaved.arg("2024-06-01") << ""
                                               << "";
    QTest::newRow("head entered, not saved") << kToday << QStringList() << ""
                                             << "46.5" << false << false << notSaved.arg("2024-06-01") << ""
                                             << "";
    QTest::newRow("position changed, not saved") << kToday << QStringList() << ""
                                                 << "" << true << false << notSaved.arg("2024-06-01") << ""
                                                 << "";
}

void TestChartReport::reportOnlyOfTheStoredVisit()
{
    // "报表" prints the visit stored for the baby and date the assessment
    // window stands on, and nothing else: no page of the 50 cm and 5 kg of a
    // day without a visit, nor of values not saved.
    QFETCH(QDate, date);
    QFETCH(QStringList, babies);
    QFETCH(QString, length);
    QFETCH(QString, head);
    QFETCH(bool, standing);
    QFETCH(bool, save);
    QFETCH(QString, refused);
    QFETCH(QString, pageLength);
    QFETCH(QString, pageHead);
    QVERIFY(
        m_db->exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) "
                                  "values ('A02','李红红','红红',:b,'女','否')"),
                   {{QStringLiteral("b"), kBorn}}));
    QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
                                      "('A02',200,:d,66,7.5,17.218)"),
                       {{QStringLiteral("d"), kBorn.addDays(200)}}));
    Steps steps;
    steps.date = date;
    steps.babies = babies;
    steps.length = length;
    steps.head = head;
    steps.standing = standing;
    steps.save = save;
    const ChartSnapshot snapshot = assessed(steps);
    auto w = openChart(CurveKind::Overall, snapshot);
    m_msg->clear();
    AssessmentReport::removeBitmaps();
    bool shown = false;
    ReportEngine engine;
    w->setPreviewShower([&](const ReportEngine &prepared, QWidget *) {
        shown = true;
        engine = prepared;
    });
    child<QPushButton>(w.get(), "reportButton")->click();
    if (!refused.isEmpty()) {
        QVERIFY(!shown);
        QCOMPARE(m_msg->texts(), QStringList{refused});
        QCOMPARE(m_msg->shown.first().kind, FakeMessages::Warning);
        QVERIFY(!QFile::exists(AssessmentReport::lengthBitmap())); // no page made
        return;
    }
    QVERIFY(shown);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    QCOMPARE(engine.value(QStringLiteral("BBLen")), pageLength);
    QCOMPARE(engine.value(QStringLiteral("BBHead")), pageHead);
    QCOMPARE(engine.value(QStringLiteral("CPDate")), date.toString(QStringLiteral("yyyy-MM-dd")));
}

void TestChartReport::currentValueIsTheReportsVisit_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("weight");
    QTest::newRow("an older visit") << kBorn.addDays(100) << 100 << 61.0 << 6.3;
    QTest::newRow("the latest visit") << kToday << 446 << 80.0 << 10.5;
}

void TestChartReport::currentValueIsTheReportsVisit()
{
    // The report's red dot marks the visit the page is of, on each age chart.
    QFETCH(QDate, date);
    QFETCH(int, day);
    QFETCH(double, length);
    QFETCH(double, weight);
    Steps steps;
    steps.date = date;
    ReportCharts charts(m_db->connection(), m_db->session().currentBaby, assessed(steps));
    const Milestones::ChartState state{446, 0, 731, 1};
    const QList<QPair<ChartId, double>> values{{ChartId::Length, length},
                                               {ChartId::Weight, weight},
                                               {ChartId::Bmi, weight / (length * length / 1e4)}};
    for (const auto &[id, value] : values) {
        const QVector<MarkerDot> dots = charts.logic().markers(id, state);
        QVERIFY(!dots.isEmpty());
        const MarkerDot &current = dots.last();
        QCOMPARE(current.color, 0xff0000u);
        QCOMPARE(current.day, day);
        QVERIFY(qAbs(current.value - value) < 1e-9);
        QVERIFY(current.drawn);
    }
}

void TestChartReport::pdfHoldsOnlyTheTextDrawn_data()
{
    QTest::addColumn<int>("age");
    QTest::newRow("two-year view") << 446;
    QTest::newRow("five-year view") << 1674;
}

void TestChartReport::pdfHoldsOnlyTheTextDrawn()
{
    // Every word of the report's PDF is drawn on its page: the charts hold
    // their age numbers and no day numbers nobody sees.
    if (!PdfWords::available())
        QSKIP("pdftotext and pdftoppm (poppler-utils) are not installed");
    QFETCH(int, age);
    QVERIFY(m_db->exec(QStringLiteral("update BBInfor set BBBirDay=:b"),
                       {{QStringLiteral("b"), kToday.addDays(-age)}}));
    QVERIFY(
        m_db->exec(QStringLiteral("update CpFx set Bday=:a where Bday=446"), {{QStringLiteral("a"), age}}));
    auto w = openChart(CurveKind::Overall, assessmentOf(QStringLiteral("80"), QStringLiteral("10.5")));
    const std::unique_ptr<ReportEngine> engine = report(*w);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(engine->exportPdf(pdf));
    QString error;
    const QList<PdfWords::Word> words = PdfWords::read(pdf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList texts;
    for (const PdfWords::Word &word : words)
        texts << word.text;
    const QString title = age > 730 ? QStringLiteral("年龄(年)") : QStringLiteral("年龄(月)");
    QCOMPARE(texts.count(title), 3); // under each age chart
    const QStringList unseen = PdfWords::unseen(pdf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(unseen.isEmpty(), qPrintable(QStringLiteral("not drawn: ") + unseen.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestChartReport)
#include "tst_chartreport.moc"
