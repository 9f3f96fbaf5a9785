#pragma once

#include "app/session.h"
#include "assessment/referencelines.h"
#include "db/database.h"

#include <QDate>
#include <QTemporaryDir>

#include <memory>

// The database the benchmarks work on, in a temporary program folder with the
// clock fixed on kToday: ZR_BENCH_BABIES babies (10,000 unless set; 100,000
// for the large clinic) with about twenty visits each. Baby i is born
// ageDays(i) (i % 1826) days before today, a girl for even i, a boy for odd i;
// its visits run back from today thirty days apart (closer for a baby younger
// than 570 days, one a day for one younger than 19 days), never before its
// birthday. Lengths and weights follow the reference median of the visit's
// day, each baby on a curve of its own between about −2 and +2 SD. The middle
// baby is on the front page; the operator Admin's password is kAdminPassword.
//
// The file is made once per size (through SQLite's own interface, in one
// transaction) and kept in the temporary folder
// (zr-bench-<babies>-g<generator>-s<schema>.mdb); each run works on a copy.
struct BenchDatabase
{
    static constexpr int kVisitsPerBaby = 20;
    static constexpr const char *kAdminPassword = "abc123";
    static const QDate kToday;

    // ZR_BENCH_BABIES, 10,000 unless set.
    static int babies();
    static QString code(int i);
    static int ageDays(int i);
    static QDate birthday(int i);
    static QString name(int i);
    static QString petName(int i);
    static bool isBoy(int i) { return i % 2 != 0; }
    // How often a benchmark opens a window of the whole register: 20 times,
    // 5 at 50,000 babies and more, where one opening takes seconds.
    static int windowIterations() { return babies() >= 50000 ? 5 : 20; }

    QTemporaryDir dir;
    std::unique_ptr<Database> data;
    std::unique_ptr<ReferenceLines> lines;
    Session session;

    Connection &connection() { return data->connection; }
    // The SQLite file (also on the server engine, where it is the import's source).
    QString file() const { return dir.filePath(QStringLiteral("ZIRiru.mdb")); }
    // The visits the database holds.
    qint64 visits();

    // Made once per run.
    static BenchDatabase &get();

private:
    BenchDatabase();
};
