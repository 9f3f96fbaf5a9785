// The assessment report of the chart window, built from the three small
// charts and the assessment's texts, read back from its PDF (the main chart's
// export: tst_chartexport).
#include "app/appdir.h"
#include "app/clock.h"
#include "app/ui/look.h"
#include "assessment/assessmentlogic.h"
#include "assessment/referencelines.h"
#include "charts/assessmentreport.h"
#include "charts/chartexport.h"
#include "charts/chartwindow.h"
#include "charts/growthchart.h"
#include "report/reportengine.h"
#include "support/childprocess.h"
#include "support/fakemessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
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
    void readOnlyFolderStopsTheReport();

private:
    std::unique_ptr<TfrmDBChart> openChart(CurveKind kind, const ChartSnapshot &snapshot = ChartSnapshot());
    ChartSnapshot assessmentOf(const QString &length, const QString &weight);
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
    logic.activated(); // the front-page baby, today
    logic.lengthEdited(length);
    logic.weightEdited(weight);
    return logic.chartSnapshot();
}

std::unique_ptr<TfrmDBChart> TestChartReport::openChart(CurveKind kind, const ChartSnapshot &snapshot)
{
    auto w = std::make_unique<TfrmDBChart>(m_db->connection(), m_db->session().currentBaby, snapshot);
    w->ShowCurveKind(kind, false);
    w->resize(TfrmDBChart::kDesignSize);
    w->show();
    return w;
}

void TestChartReport::reportTakesTheAssessmentsTexts()
{
    // The visit of today, 80 cm and 10.5 kg, as the assessment window shows it.
    const ChartSnapshot snapshot = assessmentOf(QStringLiteral("80"), QStringLiteral("10.5"));
    QCOMPARE(snapshot.BBBmi, QStringLiteral("16.41"));             // 10.5 / 0.64 = 16.40625
    QVERIFY(!snapshot.ZLen.isEmpty() && !snapshot.PBmi.isEmpty()); // the z-score columns are filled
    auto w = openChart(CurveKind::Overall, snapshot);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    QString bbAge = QStringLiteral("unset");
    QStringList pictures;
    w->setPreviewShower([&](const ReportEngine &engine, QWidget *) {
        bbAge = engine.value(QStringLiteral("BBAge"));
        for (const char *name : {"Picture1", "Picture2", "Picture3"})
            if (const Report::Object *o = engine.reportTemplate().object(QLatin1String(name)))
                pictures << QStringLiteral("%1 %2x%3")
                                .arg(QLatin1String(name))
                                .arg(o->picture.width())
                                .arg(o->picture.height());
        QVERIFY(engine.exportPdf(pdf));
        // The page as the preview shows it, kept beside the tests.
        const QString artefacts =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("chart-pictures"));
        QDir().mkpath(artefacts);
        QVERIFY(engine.pageImage(0, 100).save(artefacts + QStringLiteral("/report.png")));
    });
    child<QPushButton>(w.get(), "btnReport")->click();
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    QCOMPARE(bbAge, QString());
    // The pictures are the small charts drawn three times their size.
    const QSize small = w->chart(ChartId::Length)->size() * TfrmDBChart::kReportScale;
    const QString size = QStringLiteral("%1x%2").arg(small.width()).arg(small.height());
    QCOMPARE(pictures, (QStringList{"Picture1 " + size, "Picture2 " + size, "Picture3 " + size}));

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
    child<QPushButton>(w.get(), "btnReport")->click();
    for (const QString &b : bitmaps) {
        QVERIFY2(QFile::exists(b), qPrintable(b));
        QCOMPARE(head(b, 2), QByteArray("BM"));
        // Marked, to see the second report write them anew.
        QFile f(b);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    child<QPushButton>(w.get(), "btnReport")->click();
    QCOMPARE(shown, 2);
    for (const QString &b : bitmaps)
        QCOMPARE(head(b, 2), QByteArray("BM"));
    child<QPushButton>(w.get(), "bsSkinButton5")->click(); // "关闭"
    for (const QString &b : bitmaps)
        QVERIFY(!QFile::exists(b));
    // Closing a window that made no report finds nothing to remove.
    auto again = openChart(CurveKind::Length);
    again->close();
    QVERIFY(m_msg->shown.isEmpty());
}

void TestChartReport::missingTemplateOrPictures()
{
    auto w = openChart(CurveKind::Overall, assessmentOf(QStringLiteral("80"), QStringLiteral("10.5")));
    int shown = 0;
    w->setPreviewShower([&](const ReportEngine &, QWidget *) { ++shown; });
    // No template: a warning naming the file, no preview.
    QVERIFY(QFile::remove(AssessmentReport::templatePath()));
    child<QPushButton>(w.get(), "btnReport")->click();
    QCOMPARE(shown, 0);
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(m_msg->shown.first().kind, FakeMessages::Warning);
    QVERIFY2(m_msg->last().contains(AssessmentReport::templatePath()), qPrintable(m_msg->last()));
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
    child<QPushButton>(w.get(), "btnReport")->click();
    QCOMPARE(shown, 1);
    QVERIFY2(m_msg->last().contains(QStringLiteral("Picture2")), qPrintable(m_msg->last()));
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
        child<QPushButton>(w.get(), "btnReport")->click();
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

QTEST_MAIN(TestChartReport)
#include "tst_chartreport.moc"
