// The assessment report of the chart window's overall view, for a two-year-old
// boy of the benchmark database: from the click on "报表" to the preview
// shown (the three charts drawn into bitmaps at three times their size, the
// template loaded, the page prepared and drawn), and the report written as PDF
// with its size.
#include "app/appdir.h"
#include "bench/benchdatabase.h"
#include "charts/assessmentreport.h"
#include "charts/chartwindow.h"
#include "report/reportengine.h"
#include "report/reportpreview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

std::unique_ptr<TfrmDBChart> overallView()
{
    BenchDatabase &db = BenchDatabase::get();
    QFile::copy(QStringLiteral(ZR_SOURCE_DIR "/data/CPReport.fr3"),
                AppDir::file(QStringLiteral("CPReport.fr3")));
    const int i = 731;
    CurrentBabyRecord b;
    b.Code = BenchDatabase::code(i);
    b.SmallName = QStringLiteral("小%1").arg(i);
    b.Sex = QStringLiteral("男");
    b.Birthday = BenchDatabase::birthday(i).startOfDay();
    ChartSnapshot s;
    s.BBName = QStringLiteral("宝宝%1").arg(i);
    s.CPDate = BenchDatabase::kToday.toString(QStringLiteral("yyyy-MM-dd"));
    s.BBLen = QStringLiteral("71.93");
    s.BBWei = QStringLiteral("9.148");
    s.BBBmi = QStringLiteral("17.68");
    s.LLen = s.LWei = s.LBmi = s.LTog = QStringLiteral("正常");
    auto w = std::make_unique<TfrmDBChart>(db.connection(), b, s);
    w->ShowCurveKind(CurveKind::Overall, false);
    w->resize(TfrmDBChart::kDesignSize);
    w->show();
    QCoreApplication::processEvents();
    return w;
}

void BM_ReportToPreview(benchmark::State &state)
{
    auto w = overallView();
    QPushButton *report = w->findChild<QPushButton *>(QStringLiteral("btnReport"));
    w->setPreviewShower([](const ReportEngine &engine, QWidget *parent) {
        ReportPreview preview(engine, parent);
        preview.show();
        benchmark::DoNotOptimize(preview.grab()); // the page drawn on screen
    });
    for (auto _ : state)
        report->click();
}
BENCHMARK(BM_ReportToPreview)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReportPdf(benchmark::State &state)
{
    auto w = overallView();
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    ReportEngine engine;
    w->setPreviewShower([&engine](const ReportEngine &prepared, QWidget *) { engine = prepared; });
    w->findChild<QPushButton *>(QStringLiteral("btnReport"))->click();
    for (auto _ : state)
        engine.exportPdf(pdf);
    state.counters["KiB"] = QFileInfo(pdf).size() / 1024.0;
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
