#include "bench/benchdatabase.h"
#include "bench/benchserver.h"
#include "core/inifile.h"

#include "core/appdir.h"
#include "core/clock.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "setup/setupdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

const QDate BenchDatabase::kToday(2024, 6, 15);

namespace {
// Raised whenever the data made changes, so an older kept file is not used.
constexpr int kGeneratorVersion = 3;
constexpr int kDaysOfFiveYears = 1826;

// Family names and the characters of given names: baby i has family name
// i % 20, then given characters (i / 20) % 30 and (i / 600) % 30; its pet
// name is 小 and the first given character.
const char kFamily[] = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗";
const char kGiven[] = "子一梓浩宇轩欣怡雨涵晨阳佳琪思睿俊杰诗语嘉铭博文可馨若汐宁安";

QChar given(int k)
{
    return QString::fromUtf8(kGiven).at(k);
}

// One statement of the generator, fatal when it fails.
void run(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("bench database: %s\n%s", sqlite3_errmsg(db), sql);
}

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        qFatal("bench database: %s\n%s", sqlite3_errmsg(db), sql);
    return s;
}

void step(sqlite3 *db, sqlite3_stmt *s)
{
    if (sqlite3_step(s) != SQLITE_DONE)
        qFatal("bench database: %s", sqlite3_errmsg(db));
    sqlite3_reset(s);
}

// The median (M) of a reference table by day.
std::vector<double> medians(sqlite3 *db, const char *table)
{
    std::vector<double> m;
    const QByteArray sql = QByteArray("select day, M from ") + table + " order by day";
    sqlite3_stmt *s = prepare(db, sql.constData());
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int day = sqlite3_column_int(s, 0);
        if (day >= int(m.size()))
            m.resize(size_t(day) + 1, 0.0);
        m[size_t(day)] = sqlite3_column_double(s, 1);
    }
    sqlite3_finalize(s);
    if (int(m.size()) < kDaysOfFiveYears)
        qFatal("bench database: %s ends before five years", table);
    return m;
}

double rounded(double v, double scale)
{
    return std::round(v * scale) / scale;
}

// The babies and their visits, written through SQLite's own interface (the
// fastest way in: a bound insert costs a microsecond or two) in one
// transaction, without a journal: the file is made for the benchmarks.
void generate(const QString &path, int babies)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        qFatal("bench database: %s", sqlite3_errmsg(db));
    run(db, "pragma journal_mode=off");
    run(db, "pragma synchronous=off");
    run(db, "begin");
    const std::vector<double> boyLen = medians(db, "BoyLen"), girlLen = medians(db, "GirLen"),
                              boyWei = medians(db, "BoyWei"), girlWei = medians(db, "GirWei");
    // The stored text of each day back from today.
    std::vector<QByteArray> dayText(kDaysOfFiveYears);
    for (int d = 0; d < kDaysOfFiveYears; ++d)
        dayText[size_t(d)] =
            BenchDatabase::kToday.addDays(-d).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1();
    sqlite3_stmt *baby =
        prepare(db, "insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed,FirPage)"
                    "values(?1,?2,?3,?4,?5,'是',?6)");
    sqlite3_stmt *visit =
        prepare(db, "insert into CpFx(BBCode,VistDate,Length,Weight,BMI,Bday) values(?1,?2,?3,?4,?5,?6)");
    const QByteArray boy = QByteArrayLiteral("男"), girl = QByteArrayLiteral("女");
    const QByteArray yes = QByteArrayLiteral("是"), no = QByteArrayLiteral("否");
    for (int i = 0; i < babies; ++i) {
        const QByteArray code = BenchDatabase::code(i).toLatin1();
        const QByteArray name = BenchDatabase::name(i).toUtf8(), pet = BenchDatabase::petName(i).toUtf8();
        const int age = BenchDatabase::ageDays(i);
        const bool isBoy = BenchDatabase::isBoy(i);
        sqlite3_bind_text(baby, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_text(baby, 2, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_text(baby, 3, pet.constData(), int(pet.size()), SQLITE_STATIC);
        sqlite3_bind_text(baby, 4, dayText[size_t(age)].constData(), int(dayText[size_t(age)].size()),
                          SQLITE_STATIC);
        const QByteArray &sex = isBoy ? boy : girl;
        sqlite3_bind_text(baby, 5, sex.constData(), int(sex.size()), SQLITE_STATIC);
        const QByteArray &front = i == babies / 2 ? yes : no;
        sqlite3_bind_text(baby, 6, front.constData(), int(front.size()), SQLITE_STATIC);
        step(db, baby);
        // Each baby keeps its place on the curves: zl (length) and zw
        // (weight) in SD-like units between −2 and +2, weight following
        // length in part.
        const double zl = ((i * 7919LL) % 401 - 200) / 100.0;
        const double zw = 0.6 * zl + 0.4 * (((i * 104729LL) % 401 - 200) / 100.0);
        // Visit v: v steps back from today, 30 days apart (age / 19 below
        // 570 days, at least one day), none before the birthday.
        const int stepDays = std::max(1, age >= 570 ? 30 : age / 19);
        for (int v = 0; v < BenchDatabase::kVisitsPerBaby; ++v) {
            const int day = age - v * stepDays;
            if (day < 0)
                break;
            const double length = rounded((isBoy ? boyLen : girlLen)[size_t(day)] *
                                              (1 + 0.035 * zl + 0.002 * ((i * 31 + v * 17) % 11 - 5)),
                                          10);
            const double weight = rounded((isBoy ? boyWei : girlWei)[size_t(day)] *
                                              (1 + 0.10 * zw + 0.004 * ((i * 13 + v * 29) % 11 - 5)),
                                          100);
            const QByteArray &date = dayText[size_t(age - day)];
            sqlite3_bind_text(visit, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            sqlite3_bind_text(visit, 2, date.constData(), int(date.size()), SQLITE_STATIC);
            sqlite3_bind_double(visit, 3, length);
            sqlite3_bind_double(visit, 4, weight);
            sqlite3_bind_double(visit, 5, rounded(weight * 10000.0 / (length * length), 100));
            sqlite3_bind_int(visit, 6, day);
            step(db, visit);
        }
    }
    sqlite3_finalize(baby);
    sqlite3_finalize(visit);
    run(db, "commit");
    if (sqlite3_close(db) != SQLITE_OK)
        qFatal("bench database: not closed");
}

// The file of this size, made when there is none yet.
void makeFile(const QString &path, int babies)
{
    const QString kept = QDir::temp().filePath(
        QStringLiteral("zr-bench-%1-g%2-s%3.mdb").arg(babies).arg(kGeneratorVersion).arg(Schema::kVersion));
    if (QFile::exists(kept)) {
        if (!QFile::copy(kept, path))
            qFatal("bench database: %s not copied", qPrintable(kept));
        return;
    }
    QElapsedTimer took;
    took.start();
    QString err;
    if (!SetupDb::create(path, QString::fromLatin1(BenchDatabase::kAdminPassword), &err))
        qFatal("setup: %s", qPrintable(err));
    generate(path, babies);
    std::fprintf(stderr, "bench database: %d babies made in %.1f s, kept as %s\n", babies,
                 took.nsecsElapsed() / 1e9, qPrintable(kept));
    const QString part = kept + QStringLiteral(".part");
    QFile::remove(part);
    if (QFile::copy(path, part))
        QFile::rename(part, kept);
}
} // namespace

int BenchDatabase::babies()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZR_BENCH_BABIES", &ok);
    return ok && n > 0 ? n : 10000;
}

QString BenchDatabase::code(int i)
{
    return QStringLiteral("A%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

int BenchDatabase::ageDays(int i)
{
    return i % kDaysOfFiveYears;
}

QDate BenchDatabase::birthday(int i)
{
    return kToday.addDays(-ageDays(i));
}

QString BenchDatabase::name(int i)
{
    return QString(QString::fromUtf8(kFamily).at(i % 20)) + given((i / 20) % 30) + given((i / 600) % 30);
}

QString BenchDatabase::petName(int i)
{
    return QStringLiteral("小") + given((i / 20) % 30);
}

qint64 BenchDatabase::visits()
{
    SqlStatement q(connection(), QStringLiteral("select count(*) as n from CpFx"));
    return q.exec() && q.next() ? q.value(QStringLiteral("n")).toLongLong() : -1;
}

BenchDatabase &BenchDatabase::get()
{
    static BenchDatabase db;
    return db;
}

BenchDatabase::BenchDatabase()
{
    makeFile(file(), babies());
    AppDir::setOverride(dir.path());
    Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
    // ZR_BENCH_ENGINE=postgresql: the same data on a server of the run's own,
    // carried over by ziriru-setup's import, and the program pointed at it
    // through ZIRiru.ini as a workstation is.
    if (BenchServer::wanted()) {
        QElapsedTimer took;
        took.start();
        const QString conninfo = BenchServer::get().import(file(), QStringLiteral("zr_bench"));
        std::fprintf(stderr, "bench database: carried onto the server in %.1f s\n",
                     took.nsecsElapsed() / 1e9);
        IniFile ini(dir.filePath(QStringLiteral("ZIRiru.ini")));
        if (!ini.writeStrings(QStringLiteral("Database"),
                              {{QStringLiteral("Engine"), QStringLiteral("PostgreSQL")},
                               {QStringLiteral("Connection"), conninfo}}))
            qFatal("ZIRiru.ini not written");
    }
    data = std::make_unique<Database>();
    if (!data->open())
        qFatal("open: %s", qPrintable(data->lastError()));
    lines = std::make_unique<ReferenceLines>(data->connection);
}
