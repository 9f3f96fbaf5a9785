/*
 * Fills the reference tables from CSV text, all or nothing when called through load. load wraps
 * insertRows in a transaction of its own, while a caller already inside one calls insertRows
 * directly and must roll back itself on failure. insertRows checks each data line, picks the table
 * from its sex and measure, and reuses one prepared insert per table.
 */
#include "db/referencedata.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>

bool ReferenceData::load(QSqlDatabase db, const QByteArray &csv, QString *error, const QStringList &only)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (!insertRows(db, csv, error, only)) {
        // insertRows has already set the error text, so the rollback can't replace it.
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

// Has to stand outside the namespace: Q_INIT_RESOURCE declares an external function, which would
// otherwise be looked up as a member of ReferenceData.
static void initResources()
{
    Q_INIT_RESOURCE(referencedata);
}

QByteArray ReferenceData::bundledCsv()
{
    initResources();
    QFile f(QStringLiteral(":/reference.csv"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool ReferenceData::insertRows(QSqlDatabase db, const QByteArray &csv, QString *error,
                               const QStringList &only)
{
    auto fail = [error](const QString &e) {
        if (error)
            *error = e;
        return false;
    };
    // The measure's part of its tables' names (BoyLen, GirWfl...) and their key column.
    struct Measure
    {
        QString table;
        QString key;
    };
    static const QHash<QByteArray, Measure> measures{{"len", {QStringLiteral("Len"), QStringLiteral("day")}},
                                                     {"wei", {QStringLiteral("Wei"), QStringLiteral("day")}},
                                                     {"bmi", {QStringLiteral("BMI"), QStringLiteral("day")}},
                                                     {"wfl", {QStringLiteral("Wfl"), QStringLiteral("mm")}},
                                                     {"wfh", {QStringLiteral("Wfh"), QStringLiteral("mm")}},
                                                     {"hc", {QStringLiteral("Hc"), QStringLiteral("day")}}};

    QHash<QString, QSqlQuery> inserts;
    bool header = true;
    int count = 0;
    for (const QByteArray &raw : csv.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The first line that is neither blank nor a comment is dropped unread, so the CSV must
        // have a header or it loses a row.
        if (header) { // column names
            header = false;
            continue;
        }
        const QList<QByteArray> f = line.split(',');
        // Checked before the filter, so a malformed line fails the load even when its measure
        // isn't wanted.
        if (f.size() != 12 || (f[0] != "1" && f[0] != "2") || !measures.contains(f[1]))
            return fail(QStringLiteral("参考数据格式错误：") + QString::fromLatin1(line));
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(f[1])))
            continue;
        const Measure &measure = measures.find(f[1]).value();
        // "2,wfl,..." goes to table GirWfl with key column mm.
        const QString table = (f[0] == "1" ? QStringLiteral("Boy") : QStringLiteral("Gir")) + measure.table;
        auto it = inserts.find(table);
        if (it == inserts.end()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("insert into %1 (%2,sd3neg,sd2neg,sd0,sd2,sd3,sd,L,M,S) "
                                     "values (?,?,?,?,?,?,?,?,?,?)")
                          .arg(table, measure.key));
            it = inserts.insert(table, q);
        }
        QSqlQuery &q = it.value();
        q.bindValue(0, f[2].toInt());
        // Sex and measure went into the table name, so fields 3 to 11 fill placeholders 1 to 9.
        for (int i = 3; i < 12; ++i)
            q.bindValue(i - 2, f[i].toDouble());
        if (!q.exec()) {
            // The text is copied first because q lives in the hash being cleared; clearing
            // releases the statements before the caller rolls back.
            const QString e = q.lastError().text();
            inserts.clear();
            return fail(e);
        }
        ++count;
    }
    inserts.clear();
    // Also reached when the filter leaves no row, so a misspelt measure in only fails instead of
    // loading nothing.
    if (count == 0)
        return fail(QStringLiteral("参考数据为空"));
    return true;
}
