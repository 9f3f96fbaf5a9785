// The assessment report of the chart window's overall view, for a two-year-old
// boy of the benchmark database (his visit of today, as the assessment window
// hands it over), with the chart window and the preview maximised on a
// screen of 1366 x 768 and of 1920 x 1080, as the program
// opens both: from the click on "报表" to the preview shown (the
// three charts drawn for the report's boxes and kept as bitmaps, the template
// loaded, the texts laid out, the page drawn), and the report written as PDF
// with its size.
#include "app/ui/tell.h"
#include "assessment/assessmentlogic.h"
#include "bench/benchdatabase.h"
#include "bench/benchmessages.h"
#include "bench/benchscreens.h"
#include "charts/assessmentreport.h"
#include "charts/chartwindow.h"
#include "core/appdir.h"
#include "report/reportengine.h"
#include "report/reportpreview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The screen from the benchmark's argument, 1366 or 1920 wide.
int screen(const benchmark::State &state)
{
    return state.range(0) == 1920 ? 0 : 1;
}

std::unique_ptr<ChartWindow> overallView(int screen)
{
    BenchScreens::applyLook();
    BenchDatabase &db = BenchDatabase::get();
    QFile::remove(AppDir::file(QStringLiteral("CPReport.fr3")));
    QFile::copy(QStringLiteral(ZR_SOURCE_DIR "/data/CPReport.fr3"),
                AppDir::file(QStringLiteral("CPReport.fr3")));
    // The two-year-old's visit of today as the assessment window hands it
    // over: the report is made of a stored visit only.
    AssessmentLogic logic(db.connection(), *db.lines, db.session);
    logic.open();
    Tell::run(BenchMessages::shared(), [&](Outcome &o) { logic.activated(o); });
    Tell::run(BenchMessages::shared(), [&](Outcome &o) { logic.babyChosen(o, BenchDatabase::code(731)); });
    auto w = std::make_unique<ChartWindow>(db.connection(), db.session.currentBaby, logic.chartSnapshot(),
                                           BenchMessages::shared());
    w->showCurveKind(CurveKind::Overall, false);
    BenchScreens::maximiseOn(w.get(), screen);
    w->show();
    QCoreApplication::processEvents();
    return w;
}

void BM_ReportToPreview(benchmark::State &state)
{
    const int at = screen(state);
    auto w = overallView(at);
    QPushButton *report = w->findChild<QPushButton *>(QStringLiteral("reportButton"));
    w->setPreviewShower([at](const ReportEngine &engine, QWidget *parent) {
        ReportPreview preview(engine, BenchMessages::shared(), parent);
        BenchScreens::maximiseOn(&preview, at);
        preview.show();
        benchmark::DoNotOptimize(preview.grab()); // the page drawn on screen
    });
    for (auto _ : state)
        report->click();
}
BENCHMARK(BM_ReportToPreview)->Arg(1366)->Arg(1920)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReportPdf(benchmark::State &state)
{
    auto w = overallView(screen(state));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    ReportEngine engine;
    w->setPreviewShower([&engine](const ReportEngine &prepared, QWidget *) { engine = prepared; });
    w->findChild<QPushButton *>(QStringLiteral("reportButton"))->click();
    for (auto _ : state)
        engine.exportPdf(pdf);
    state.counters["KiB"] = QFileInfo(pdf).size() / 1024.0;
}
BENCHMARK(BM_ReportPdf)->Arg(1366)->Arg(1920)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
