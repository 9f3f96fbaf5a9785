#pragma once

#include "app/session.h"
#include "assessment/referencelines.h"
#include "db/database.h"

#include <QDate>
#include <QTemporaryDir>

#include <memory>

// The database the benchmarks work on: 10,000 babies and 200,000 visits in a
// temporary program folder, the clock fixed on kToday. Baby i is born
// i % 1800 days before today, a girl for even i, and has twenty visits thirty
// days apart, the last one today; the middle baby is on the front page.
struct BenchDatabase
{
    static constexpr int kBabies = 10000;
    static constexpr int kVisitsPerBaby = 20;
    static const QDate kToday;

    static QString code(int i);
    static QDate birthday(int i);

    QTemporaryDir dir;
    std::unique_ptr<Database> data;
    std::unique_ptr<ReferenceLines> lines;
    Session session;

    Connection &connection() { return data->connection; }

    // Made once per run.
    static BenchDatabase &get();

private:
    BenchDatabase();
};
