// Keeping the data elsewhere, on the benchmark database: the register's baby
// list written as an .xlsx sheet ("导出" of the baby page, without handing
// the file to a spreadsheet program), and "备份" of the whole database (on
// SQLite a checked copy of the file, on PostgreSQL a pg_dump file), with the
// sizes of what was written and of the database.
#include "bench/benchdatabase.h"
#include "core/appdir.h"
#include "records/babylistexport.h"
#include "records/settingswindowlogic.h"
#include "shell/backuplogic.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

void BM_ExportBabyList(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    SettingsWindowLogic logic(f.connection(), f.session, SettingsWindowLogic::RegisterMode);
    Outcome said;
    if (!logic.create(said)) {
        state.SkipWithError("the register could not be read");
        return;
    }
    const QString path = f.dir.filePath(QStringLiteral("babies.xlsx"));
    for (auto _ : state) {
        QString error;
        if (BabyListExport::writeSheet(logic.babies.rows(), path, &error) !=
            BabyListExport::Result::Written) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["babies"] = logic.babies.rows().rowCount();
    state.counters["file_MiB"] = QFileInfo(path).size() / kMiB;
    QFile::remove(path);
}
BENCHMARK(BM_ExportBabyList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Backup(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    BackupLogic backup(f.connection());
    const QString path = f.dir.filePath(QStringLiteral("backup.mdb"));
    qint64 written = 0;
    for (auto _ : state) {
        Outcome said;
        if (!backup.backup(said, path)) {
            state.SkipWithError(qPrintable(said.texts().join(QLatin1Char(' '))));
            break;
        }
        state.PauseTiming();
        written = QFileInfo(path).size();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["database_MiB"] = QFileInfo(f.file()).size() / kMiB;
    state.counters["backup_MiB"] = written / kMiB;
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
