// The reference lines behind every keystroke of the assessment window's length
// and weight boxes, on the benchmark database: one day's lines from the lines
// held in memory (what the classification of a typed value looks up), and the
// first lookup after the connection opened, which reads the six reference
// tables.
#include "assessment/referencelines.h"
#include "bench/benchdatabase.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void BM_ReferenceLinesDay(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> day(0, 1825), sex(0, 1);
    double sink = 0;
    for (auto _ : state) {
        Growth::ReferenceRow row;
        bool found = false;
        QString error;
        if (!f.lines->row(sex(rng) ? ReferenceQuery::Sex::Boys : ReferenceQuery::Sex::Girls, day(rng), &row,
                          &found, &error) ||
            !found)
            state.SkipWithError("no lines");
        sink += row.length.sd0;
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ReferenceLinesDay)->Unit(benchmark::kMicrosecond);

void BM_ReferenceLinesFirstRead(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    for (auto _ : state) {
        f.lines->reload();
        Growth::ReferenceRow row;
        bool found = false;
        QString error;
        if (!f.lines->row(ReferenceQuery::Sex::Boys, 731, &row, &found, &error) || !found)
            state.SkipWithError("no lines");
        benchmark::DoNotOptimize(row.length.sd0);
    }
}
BENCHMARK(BM_ReferenceLinesFirstRead)->Unit(benchmark::kMillisecond);

} // namespace
