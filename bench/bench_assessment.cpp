// The assessment window on a database of 10,000 babies and 200,000 visits:
// one classification (the day's reference lines included), next to a bare
// indexed select of one reference row on the same connection, with the ratio
// of the two printed at the end; one keystroke in the length box (length and
// BMI classified); and opening the window (baby list, front-page baby, its
// stored visit, three classifications).
#include "app/appdir.h"
#include "app/clock.h"
#include "app/connection.h"
#include "app/datamodule.h"
#include "app/query.h"
#include "app/session.h"
#include "assessment/assessmentlogic.h"
#include "assessment/assessmentwindow.h"
#include "assessment/classification.h"
#include "assessment/referencelines.h"
#include "tools/setupdb.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

const QDate kToday(2024, 6, 15);

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<TfrmData> data;
    std::unique_ptr<ReferenceLines> lines;
    Session session;
    int babies = 10000;
    int visitsPerBaby = 20;

    static QString code(int i) { return QStringLiteral("A%1").arg(i + 1, 5, 10, QLatin1Char('0')); }
    // Ages spread over the five years; baby i is born i % 1800 days before today.
    static QDate birthday(int i) { return kToday.addDays(-(i % 1800)); }

    Fixture()
    {
        QString err;
        if (!SetupDb::create(dir.filePath(QStringLiteral("ZIRiru.mdb")), QString(), &err))
            qFatal("setup: %s", qPrintable(err));
        AppDir::setOverride(dir.path());
        Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
        data = std::make_unique<TfrmData>();
        if (!data->OpenDatabase())
            qFatal("open: %s", qPrintable(data->lastError()));
        lines = std::make_unique<ReferenceLines>(data->ADOConnection1);
        Transaction t(data->ADOConnection1);
        Query baby(data->ADOConnection1);
        baby.setSql(
            QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed,FirPage)"
                           "values(:c,:n,:s,:b,:g,'是',:f)"));
        Query visit(data->ADOConnection1);
        visit.setSql(QStringLiteral("insert into cpfx(BDay,BBCode,VistDate,Length,Weight,BMI)"
                                    "values(:BDay,:BBCode,:VistDate,:Length,:Weight,:BMI)"));
        for (int b = 0; b < babies; ++b) {
            baby.setParam(QStringLiteral("c"), code(b));
            baby.setParam(QStringLiteral("n"), QStringLiteral("宝宝%1").arg(b));
            baby.setParam(QStringLiteral("s"), QStringLiteral("小%1").arg(b));
            baby.setParam(QStringLiteral("b"), birthday(b));
            baby.setParam(QStringLiteral("g"), b % 2 ? QStringLiteral("男") : QStringLiteral("女"));
            baby.setParam(QStringLiteral("f"), b == babies / 2 ? QStringLiteral("是") : QStringLiteral("否"));
            if (!baby.exec())
                qFatal("baby: %s", qPrintable(baby.lastError()));
            for (int v = 0; v < visitsPerBaby; ++v) {
                // The last visit of each baby is today.
                const int day = (b % 1800) - v * 30;
                visit.setParam(QStringLiteral("BDay"), day);
                visit.setParam(QStringLiteral("BBCode"), code(b));
                visit.setParam(QStringLiteral("VistDate"), birthday(b).addDays(day));
                visit.setParam(QStringLiteral("Length"), 50.0 + day * 0.03);
                visit.setParam(QStringLiteral("Weight"), 3.3 + day * 0.008);
                visit.setParam(QStringLiteral("BMI"), 15.5);
                if (!visit.exec())
                    qFatal("visit: %s", qPrintable(visit.lastError()));
            }
        }
        if (!t.commit())
            qFatal("commit");
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_Classify(benchmark::State &state)
{
    Fixture &f = fixture();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> baby(0, f.babies - 1);
    std::uniform_int_distribution<int> kind(1, 3);
    int normal = 0;
    for (auto _ : state) {
        const int b = baby(rng);
        Growth::ClassifyInput in;
        in.lengthText = QStringLiteral("75.5");
        in.weightText = QStringLiteral("9.2");
        in.sex = b % 2 ? QStringLiteral("男") : QStringLiteral("女");
        in.birthday = Fixture::birthday(b);
        in.visitDate = kToday;
        const Growth::Classification c =
            Growth::Classify(*f.lines, f.session.measures, Growth::MeasureKind(kind(rng)), in);
        if (c.status != Growth::Classification::Done)
            state.SkipWithError("not classified");
        normal += c.word == QStringLiteral("正常");
    }
    benchmark::DoNotOptimize(normal);
    state.counters["visits"] = f.babies * f.visitsPerBaby;
}
BENCHMARK(BM_Classify)->Unit(benchmark::kMicrosecond);

// The yardstick: one reference row by its day, on the same connection.
void BM_BareSelect(benchmark::State &state)
{
    Fixture &f = fixture();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> day(0, 1800);
    Query q(f.data->ADOConnection1);
    q.setSql(QStringLiteral("select * from BoyLen where day=:day"));
    double sum = 0;
    for (auto _ : state) {
        q.setParam(QStringLiteral("day"), day(rng));
        if (!q.open() || q.isEmpty())
            state.SkipWithError("no row");
        sum += q.asDouble(QStringLiteral("sd0"));
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BareSelect)->Unit(benchmark::kMicrosecond);

void BM_LengthKeystroke(benchmark::State &state)
{
    Fixture &f = fixture();
    AssessmentLogic logic(f.data->ADOConnection1, *f.lines, f.session);
    logic.open();
    logic.activated();
    int i = 0;
    for (auto _ : state)
        logic.lengthEdited(QString::number(60 + (i++ % 300) * 0.1, 'f', 1));
    benchmark::DoNotOptimize(logic.results().lengthWord);
    state.counters["babies"] = f.babies;
}
BENCHMARK(BM_LengthKeystroke)->Unit(benchmark::kMicrosecond);

void BM_OpenAssessmentWindow(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        TfrmCpFx w(f.data->ADOConnection1, *f.lines, f.session);
        w.show();
        QCoreApplication::processEvents();
        if (w.logic().babyCode() != Fixture::code(f.babies / 2) || !w.logic().results().visible)
            state.SkipWithError("front-page visit not shown");
    }
    state.counters["babies"] = f.babies;
}
BENCHMARK(BM_OpenAssessmentWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

// The console output, and the two times the ratio is made of.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    double classify = 0, bareSelect = 0; // microseconds per iteration
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const double us = r.GetAdjustedRealTime(); // in the benchmark's unit, microseconds here
            if (r.benchmark_name() == "BM_Classify")
                classify = us;
            else if (r.benchmark_name() == "BM_BareSelect")
                bareSelect = us;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.classify > 0 && reporter.bareSelect > 0)
        std::printf("Classify / bare select: %.3f (%.2f us / %.2f us)\n",
                    reporter.classify / reporter.bareSelect, reporter.classify, reporter.bareSelect);
    return 0;
}
