// Carrying an older installation over as "ziriru-setup --import-legacy" does
// it: 3 operators (with passwords, hashed at the production cost), 3,000
// babies and 60,000 visits, exported by a stand-in mdb-export that answers
// from CSV files written in the form the real one writes them
// (tests/fixtures/legacy), read, carried into a new database and renamed
// into place.
#include "setup/legacyimport.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The three exports of an older database with babies babies and
// visitsEach visits each, in bin/ beside a stand-in mdb-export.
bool writeOlderInstallation(const QString &bin, int babies, int visitsEach)
{
    const QByteArray users =
        "ID,FUserCode,FUserName,FUserPassWd,FMemo,FUserRight,FZddl,FJzmm,FInDate\n"
        "1,\"ADMIN\",\"管理员\",\"Mima7\",,\"系统管理员\",0,1,\"2021-03-08 10:15:00\"\n"
        "2,\"A01\",\"陈医生\",\"zx9910\",\"儿保门诊\",\"一般用户\",1,0,\"2021/3/9 16:40:27\"\n"
        "3,\"A02\",\"林护士\",\"hs0302\",,\"一般用户\",0,0,\"2022-05-01 08:00:00\"\n";
    QByteArray baby = "ID,BBCode,BBSmallName,BBBigName,BBBirDay,Gender,Feed,FirPage\n";
    QByteArray visit = "BBCode,VistDate,Length,Weight,BMI,Memo,Bday\n";
    std::mt19937 rng(11);
    std::normal_distribution<double> z(0, 1);
    const QDate first(2019, 1, 1);
    for (int b = 0; b < babies; ++b) {
        const QByteArray code = "A" + QByteArray::number(b + 1).rightJustified(4, '0');
        const QDate born = first.addDays(b % 1500);
        baby += QByteArray::number(b + 1) + ",\"" + code + "\",\"豆豆\",\"宝宝" + QByteArray::number(b + 1) +
                "\",\"" + born.toString(Qt::ISODate).toLatin1() + " 00:00:00\",\"" + (b % 2 ? "男" : "女") +
                "\",\"是\",\"否\"\n";
        for (int v = 0; v < visitsEach; ++v) {
            const int day = v * 30 + int(rng() % 7);
            const double length = 50 + day * 0.035 + z(rng) * 2;
            const double weight = 3.3 + day * 0.009 + z(rng) * 0.6;
            const double bmi = weight / (length / 100) / (length / 100);
            visit += "\"" + code + "\",\"" + born.addDays(day).toString(Qt::ISODate).toLatin1() +
                     " 09:30:00\"," + QByteArray::number(length, 'f', 1) + ',' +
                     QByteArray::number(weight, 'f', 2) + ',' + QByteArray::number(bmi, 'f', 3) + ',' +
                     (v % 10 == 0 ? "\"复查, 说\"\"吃奶少\"\"\"" : "") + ',' + QByteArray::number(day) + '\n';
        }
    }
    const QString tool = bin + QStringLiteral("/mdb-export");
    return writeFile(bin + QStringLiteral("/TUser.csv"), users) &&
           writeFile(bin + QStringLiteral("/BBInfor.csv"), baby) &&
           writeFile(bin + QStringLiteral("/CpFx.csv"), visit) &&
           writeFile(tool, "#!/bin/sh\n"
                           "# mdb-export -T FORMAT FILE TABLE, answered from the exports beside it\n"
                           "exec cat \"$(dirname \"$0\")/$4.csv\"\n") &&
           QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void BM_ImportLegacy(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const int babies = int(state.range(0)), visitsEach = 20;
    if (!QDir().mkpath(bin) || !writeOlderInstallation(bin, babies, visitsEach)) {
        state.SkipWithError("cannot write the older installation's exports");
        return;
    }
    // All that is read of the older file itself: an Access header.
    const QString old = dir.filePath(QStringLiteral("old.mdb"));
    if (!writeFile(old,
                   QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x01", 21) + QByteArray(4096 - 21, '\0'))) {
        state.SkipWithError("cannot write the older file");
        return;
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const QString target = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    LegacyImport::Result r;
    qint64 calls = 0;
    // As ziriru-setup passes it: told now and then, never cancelling.
    const LegacyImport::Progress progress = [&calls](qint64, qint64) {
        ++calls;
        return true;
    };
    for (auto _ : state) {
        QFile::remove(target);
        QString error;
        if (!LegacyImport::run(old, target, QStringLiteral("unused"), &r, &error, progress)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    qputenv("PATH", path);
    state.counters["babies"] = r.babies;
    state.counters["visits"] = r.visits - r.visitsMerged;
    state.counters["progress_calls"] = double(calls) / double(std::max<qint64>(1, state.iterations()));
}
BENCHMARK(BM_ImportLegacy)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
