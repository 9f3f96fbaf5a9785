/*
 * Carries the operators, babies and visits of an Access database over into a new SQLite file. run
 * checks both paths, has mdb-export print each table as CSV and keeps the parsed tables in memory;
 * importTables then builds the database in a side file and renames it after the commit. insertAll
 * writes the rows in one transaction: operators through QSqlQuery, with passwords hashed in the
 * background by Hashes, babies and visits through RowWriter. A failure or a cancel there rolls the
 * transaction back and removes the side file.
 */
#include "setup/legacyimport.h"

#include "core/password.h"
#include "db/databasecheck.h"
#include "db/sqliteengine.h"
#include "db/sqlstatement.h"
#include "setup/setupdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

#include <future>
#include <optional>
#include <vector>

namespace LegacyImport {

// Goes through the text one character at a time, with inQuotes deciding whether commas and line
// ends separate or belong to the cell. The first row becomes the column names. Rows are not padded
// to the header's length, so they are to be read through cellAt.
Table parseCsv(const QByteArray &csvBytes)
{
    const QString csv = QString::fromUtf8(csvBytes);
    Table t;
    QVector<QVariant> row;
    QString cell;
    bool quoted = false, inQuotes = false, any = false;
    auto endCell = [&] {
        row << (quoted || !cell.isEmpty() ? QVariant(cell) : QVariant());
        cell.clear();
        quoted = false;
    };
    auto endRow = [&] {
        endCell();
        if (t.columns.isEmpty()) {
            for (const QVariant &v : row)
                t.columns << v.toString();
        } else {
            t.rows << row;
        }
        row.clear();
    };
    for (int i = 0; i < csv.size(); ++i) {
        const QChar c = csv.at(i);
        any = true;
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one: "a""b" becomes a"b. The second is
                // skipped, or it would end the quoting.
                if (i + 1 < csv.size() && csv.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = quoted = true;
        } else if (c == QLatin1Char(',')) {
            endCell();
        } else if (c == QLatin1Char('\n')) {
            endRow();
            // Cleared after a line end, so a final newline adds no empty row, while a last line
            // without one is still taken after the loop.
            any = false;
        } else if (c != QLatin1Char('\r')) {
            // Carriage returns outside quotes never get here, so CR LF ends a row just as LF does.
            cell += c;
        }
    }
    if (any)
        endRow();
    return t;
}

namespace {

// The text promises that no database was made; importTables keeps that by deleting the side file
// when insertAll returns false.
const QString kCancelled = QStringLiteral("转入已取消，没有创建新的数据库。");

bool exportTable(const QString &mdb, const QString &table, Table *out, QString *error)
{
    const QString file = QDir::toNativeSeparators(mdb);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (tool.isEmpty()) {
        *error = QStringLiteral("找不到 mdb-export 程序，无法读取旧数据库 %1。\n"
                                "请先安装 Debian 的 mdbtools 软件包（sudo apt-get install mdbtools）。")
                     .arg(file);
        return false;
    }
    QProcess p;
    // The arguments go to the tool as a list, without a shell, so spaces in the path need no
    // quoting. The format puts the year first and uses a 24-hour clock, whatever the locale.
    p.start(tool, {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"), mdb, table});
    if (!p.waitForStarted()) {
        *error = QStringLiteral("无法运行 %1：%2").arg(tool, p.errorString());
        return false;
    }
    // Blocks the calling thread for up to 120000 ms per table; progress is not told during this
    // time.
    const bool finished = p.waitForFinished(120000);
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Only a run that timed out is still going here. What it wrote to its error output so far
        // still goes into the message.
        if (!finished)
            p.kill();
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        const QString how = !finished ? QStringLiteral("两分钟内没有完成")
                            : p.exitStatus() != QProcess::NormalExit
                                ? QStringLiteral("异常终止")
                                : QStringLiteral("失败（退出码 %1）").arg(p.exitCode());
        *error = QStringLiteral("mdb-export 读取旧数据库 %1 的表 %2 时%3。mdb-export 的出错信息：\n%4")
                     .arg(file, table, how, said.isEmpty() ? QStringLiteral("（无）") : said);
        return false;
    }
    *out = parseCsv(p.readAllStandardOutput());
    // A table without rows still prints its header line, so an empty column list means that
    // nothing usable came out, not that the table is empty.
    if (out->columns.isEmpty()) {
        *error = QStringLiteral("%1: no columns").arg(table);
        return false;
    }
    return true;
}

// Why the file cannot be an older installation's database, or nothing when
// it begins as an Access (Jet or ACE) file.
QString notAccessFile(const QString &path)
{
    if (DatabaseCheck::isAccessFile(path))
        return QString();
    const QString file = QDir::toNativeSeparators(path);
    QFile f(path);
    // The size 16 is given so that the zero byte ending the SQLite header is compared too; a plain
    // C string would stop before it.
    if (f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("文件 %1 已是本程序的数据库，不是旧版程序的 Access 数据库，无需转入。")
            .arg(file);
    return QStringLiteral("文件 %1 不是 Access 数据库（旧版程序的 ZIRiru.mdb），无法转入。").arg(file);
}

// The place of a column in the export's rows (-1 when the table lacks it).
int columnOf(const Table &t, const QString &column)
{
    for (int i = 0; i < t.columns.size(); ++i)
        if (t.columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives null for a missing column (-1) and for a row that ends early, so a table lacking some
// column is still carried over, with nulls in its place.
QVariant cellAt(const QVector<QVariant> &row, int column)
{
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
}

// Searches the column names on each call. That suits the operators' table; the loops over babies
// and visits look their columns up once beforehand.
QVariant cellOf(const Table &t, const QVector<QVariant> &row, const QString &column)
{
    return cellAt(row, columnOf(t, column));
}

// The stored form of each date text, worked out once: visits share their
// days, and reading a date as a local time costs more than the insert.
class Dates
{
public:
    QVariant cell(const QVariant &v)
    {
        if (v.isNull())
            return QVariant();
        const QString text = v.toString();
        const auto seen = m_stored.constFind(text);
        if (seen != m_stored.cend())
            return *seen;
        const QDateTime d = SqlValue::parseDateTime(v);
        // A text that is no valid date is stored as null, and that result is remembered as well,
        // so it is not parsed again.
        return *m_stored.insert(text, d.isValid() ? QVariant(SqlValue::dateTimeText(d)) : QVariant());
    }

private:
    QHash<QString, QVariant> m_stored;
};

// Text that is no number becomes null instead of stopping the import: "3.5" gives 3.5, "abc" and
// an empty text give null.
QVariant numberCell(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return v.isNull() || !ok ? QVariant() : QVariant(d);
}

// Stricter than numberCell: "30" gives 30, but "30.0" and a value beyond the range of int give
// null.
QVariant intCell(const QVariant &v)
{
    bool ok = false;
    const int i = v.toString().toInt(&ok);
    return v.isNull() || !ok ? QVariant() : QVariant(i);
}

// Rows written through SQLite's own interface on the import's connection
// (in its transaction): Qt's binding of each value cost more than SQLite's
// insert, so the 60,000 visits of a large clinic took most of the carry-over.
class RowWriter
{
public:
    // sql: "insert into T (a,b,c) values (?,?,?)".
    RowWriter(QSqlDatabase db, const QString &sql)
    {
        m_engine = SqliteEngine::of(db);
        if (!m_engine) {
            m_error = QStringLiteral("not an SQLite connection");
            return;
        }
        // On failure m_statement stays null; add then returns false for each row and error() still
        // gives the message set here.
        if (sqlite3_prepare_v2(m_engine, sql.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_engine));
    }
    // Only the statement belongs to this object, not the connection. Finalizing a null statement
    // does nothing. The writer must be gone before the connection is closed, which the blocks in
    // insertAll see to.
    ~RowWriter() { sqlite3_finalize(m_statement); }
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    bool add(const QVariantList &row)
    {
        if (!m_statement)
            return false;
        // SQLite counts parameters from 1, hence i + 1. A row needs one value per placeholder:
        // bindings outlast the reset, so a missing value would repeat the one of the row before.
        for (int i = 0; i < row.size(); ++i) {
            const QVariant &v = row.at(i);
            int rc = SQLITE_OK;
            // A null of whatever type is sent to the first case, so it is stored as NULL and not
            // as an empty text.
            switch (v.isNull() ? QMetaType::UnknownType : v.metaType().id()) {
            case QMetaType::UnknownType:
                rc = sqlite3_bind_null(m_statement, i + 1);
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(m_statement, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_statement, i + 1, v.toDouble());
                break;
            default: {
                const QByteArray text = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy, since text is destroyed at the
                // end of this case, before the step.
                rc = sqlite3_bind_text(m_statement, i + 1, text.constData(), int(text.size()),
                                       SQLITE_TRANSIENT);
            }
            }
            if (rc != SQLITE_OK)
                return fail();
        }
        const int rc = sqlite3_step(m_statement);
        // Needed after success too: SQLite refuses new bindings on a statement that has been
        // stepped and not reset.
        sqlite3_reset(m_statement);
        return rc == SQLITE_DONE || fail();
    }

    QString error() const { return m_error; }

private:
    bool fail()
    {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_engine));
        sqlite3_reset(m_statement);
        return false;
    }

    sqlite3 *m_engine = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
};

// The operators' passwords hashed side by side, as many at once as the
// processor has cores (each hash takes a quarter of a second and 64 MiB),
// begun before the new database is made.
class Hashes
{
public:
    // Starts the first m_cores hashes; take starts the others one by one. The table is kept by
    // reference and must outlive this object. The vector gets its full size here, one future per
    // operator.
    explicit Hashes(const Table &users)
        : m_users(users), m_password(columnOf(users, QStringLiteral("FUserPassWd"))),
          m_cores(std::max(1, QThread::idealThreadCount())), m_hashes(size_t(users.rows.size()))
    {
        for (int i = 0; i < int(m_hashes.size()) && i < m_cores; ++i)
            start(i);
    }

    // The stored form of operator i's password (null without one); false when it could not be hashed.
    bool take(int i, QVariant *stored)
    {
        // To be called once for each operator, in order from 0: get() uses the future up, and each
        // call starts the hash m_cores places ahead. With 4 cores and 10 operators, 0 to 3 start
        // at once and take(0) starts 4 when hash 0 is done, so no more than 4 run together.
        std::optional<QString> hashed;
        const bool had = m_hashes[size_t(i)].valid();
        if (had)
            hashed = m_hashes[size_t(i)].get();
        if (i + m_cores < int(m_hashes.size()))
            start(i + m_cores);
        // A future without a value is a failed hash; no future at all means the operator has no
        // password, which is stored as null.
        if (had && !hashed)
            return false;
        *stored = hashed ? QVariant(*hashed) : QVariant();
        return true;
    }

private:
    void start(int i)
    {
        // The task gets its own copy of the text. A future from std::async waits in its
        // destructor, so leaving the import early still waits for the hashes already running.
        const QVariant plain = cellAt(m_users.rows.at(i), m_password);
        if (!plain.isNull())
            m_hashes[size_t(i)] = std::async(std::launch::async,
                                             [text = plain.toString()] { return Password::toStored(text); });
    }

    const Table &m_users;
    int m_password;
    int m_cores;
    std::vector<std::future<std::optional<QString>>> m_hashes;
};

// Runs inside the caller's transaction and neither commits nor rolls back. On false, error holds
// the reason and the counts in r are incomplete.
bool insertAll(QSqlDatabase db, const Table &users, Hashes &hashes, const Table &babies, const Table &visits,
               const QString &adminPassword, Result *r, QString *error, const Progress &progress)
{
    Dates dates;
    const qint64 total = qint64(users.rows.size()) + babies.rows.size() + visits.rows.size();
    qint64 done = 0;
    // Told after each operator (whose password takes a while to hash), every
    // few hundred babies and visits, and at the end.
    auto goOn = [&](bool always) {
        // Counts the row, then returns false only when progress asks to stop. With 3 operators,
        // 300 babies and no visits, progress is told at 1, 2, 3, 256 and 303.
        ++done;
        if (!progress || (!always && done % 256 != 0 && done != total) || progress(done, total))
            return true;
        *error = kCancelled;
        return false;
    };
    // With no rows at all goOn is never called, so progress gets its one call, and its one chance
    // to cancel, here.
    if (progress && total == 0 && !progress(0, 0)) {
        *error = kCancelled;
        return false;
    }

    bool hasAdmin = false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "insert into TUser (FUserCode,FUserName,FUserPassWd,FMemo,FUserRight,FZddl,FJzmm,FInDate) "
        "values (?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < users.rows.size(); ++i) {
        const QVector<QVariant> &row = users.rows.at(i);
        const QString code = cellOf(users, row, QStringLiteral("FUserCode")).toString();
        // Letter case is ignored, so an operator "ADMIN" counts and no second administrator is
        // added.
        hasAdmin |= code.compare(QStringLiteral("Admin"), Qt::CaseInsensitive) == 0;
        // Values are bound by position, so these calls must keep the order of the column list
        // above. After exec the binding starts again at the first placeholder.
        q.addBindValue(code);
        q.addBindValue(cellOf(users, row, QStringLiteral("FUserName")));
        QVariant stored;
        if (!hashes.take(i, &stored)) {
            *error = QString::fromUtf8(Password::kHashFailed);
            return false;
        }
        q.addBindValue(stored);
        q.addBindValue(cellOf(users, row, QStringLiteral("FMemo")));
        q.addBindValue(cellOf(users, row, QStringLiteral("FUserRight")));
        q.addBindValue(intCell(cellOf(users, row, QStringLiteral("FZddl"))));
        q.addBindValue(intCell(cellOf(users, row, QStringLiteral("FJzmm"))));
        q.addBindValue(dates.cell(cellOf(users, row, QStringLiteral("FInDate"))));
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        ++r->operators;
        if (!goOn(true))
            return false;
    }
    // adminPassword is used only in this case; an administrator carried over keeps the old
    // password.
    if (!hasAdmin) {
        if (!SetupDb::insertAdmin(db, adminPassword, error))
            return false;
        r->adminCreated = true;
    }

    {
        // text holds the indexes of six columns in the order they are added: 0 to 2 are the code
        // and the names, 3 to 5 are Gender, Feed and FirPage. The birthday is kept apart because
        // it goes through dates.
        QVector<int> text;
        for (const char *c : {"BBCode", "BBSmallName", "BBBigName"})
            text << columnOf(babies, QLatin1String(c));
        const int birthday = columnOf(babies, QStringLiteral("BBBirDay"));
        for (const char *c : {"Gender", "Feed", "FirPage"})
            text << columnOf(babies, QLatin1String(c));
        RowWriter writer(db,
                         QStringLiteral("insert into BBInfor (BBCode,BBSmallName,BBBigName,BBBirDay,Gender,"
                                        "Feed,FirPage) values (?,?,?,?,?,?,?)"));
        for (const auto &row : babies.rows) {
            const QVariantList values{cellAt(row, text[0]), cellAt(row, text[1]),
                                      cellAt(row, text[2]), dates.cell(cellAt(row, birthday)),
                                      cellAt(row, text[3]), cellAt(row, text[4]),
                                      cellAt(row, text[5])};
            if (!writer.add(values)) {
                *error = writer.error();
                return false;
            }
            ++r->babies;
            if (!goOn(false))
                return false;
        }
    }

    // One visit per baby and age in days: a later row of the same pair replaces the earlier.
    {
        const int code = columnOf(visits, QStringLiteral("BBCode"));
        const int date = columnOf(visits, QStringLiteral("VistDate"));
        const int length = columnOf(visits, QStringLiteral("Length"));
        const int weight = columnOf(visits, QStringLiteral("Weight"));
        const int bmi = columnOf(visits, QStringLiteral("BMI"));
        const int memo = columnOf(visits, QStringLiteral("Memo"));
        const int day = columnOf(visits, QStringLiteral("Bday"));
        RowWriter writer(db,
                         QStringLiteral("insert or replace into CpFx (BBCode,VistDate,Length,Weight,BMI,Memo,"
                                        "Bday) values (?,?,?,?,?,?,?)"));
        for (const auto &row : visits.rows) {
            // Same order as the column list of the insert. Measurements that are no numbers become
            // null, and the visit is still written.
            const QVariantList values{cellAt(row, code),
                                      dates.cell(cellAt(row, date)),
                                      numberCell(cellAt(row, length)),
                                      numberCell(cellAt(row, weight)),
                                      numberCell(cellAt(row, bmi)),
                                      cellAt(row, memo),
                                      intCell(cellAt(row, day))};
            if (!writer.add(values)) {
                *error = writer.error();
                return false;
            }
            ++r->visits;
            if (!goOn(false))
                return false;
        }
    }
    QSqlQuery count(db);
    // The table began empty, so rows read less rows present is the number replaced: 100 read and
    // 97 present gives 3. If the query fails, the import still succeeds and the number is left as
    // it was.
    if (count.exec(QStringLiteral("select count(*) from CpFx")) && count.next())
        r->visitsMerged = r->visits - count.value(0).toInt();
    return true;
}

} // namespace

bool importTables(const Table &users, const Table &babies, const Table &visits, const QString &newPath,
                  const QString &adminPassword, Result *result, QString *error, const Progress &progress)
{
    QString err;
    Result r;
    auto fail = [&](const QString &e) {
        if (error)
            *error = e;
        return false;
    };
    if (QFileInfo::exists(newPath))
        return fail(QStringLiteral("文件已存在，不会覆盖：") + newPath);

    // Build beside the target and move it into place only when complete.
    const QString partial = newPath + QStringLiteral(".import");
    // A run that was cut short may have left its side file behind.
    QFile::remove(partial);
    // Comes before createEmpty so that the first hashes run while the empty database is being
    // made.
    Hashes hashes(users);
    if (!SetupDb::createEmpty(partial, &err))
        return fail(err);
    // A connection name of its own keeps this import from replacing another connection in the
    // program.
    const QString name = QStringLiteral("import-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The block ends the life of db and of the queries on it before removeDatabase, which
        // warns and leaves queries unusable if the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(partial);
        // A negative cache_size is in KiB: 65536 KiB are 64 MiB of page cache.
        if (db.open() && QSqlQuery(db).exec(QStringLiteral("pragma cache_size = -65536")) &&
            db.transaction()) {
            ok = insertAll(db, users, hashes, babies, visits, adminPassword, &r, &err, progress) &&
                 db.commit();
            if (!ok)
                db.rollback();
        } else {
            err = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // QFile::rename does not overwrite, so a file that appeared at newPath during the import is
    // kept and the import fails. err is still empty then, and the general text is used.
    if (!ok || !QFile::rename(partial, newPath)) {
        QFile::remove(partial);
        return fail(err.isEmpty() ? QStringLiteral("无法写入：") + newPath : err);
    }
    // Written only after the rename, so a failed import leaves the caller's result untouched.
    if (result)
        *result = r;
    return true;
}

bool run(const QString &legacyMdb, const QString &newPath, const QString &adminPassword, Result *result,
         QString *error, const Progress &progress)
{
    QString err;
    auto fail = [&](const QString &e) {
        if (error)
            *error = e;
        return false;
    };
    if (!QFileInfo(legacyMdb).isReadable())
        return fail(QStringLiteral("cannot read ") + legacyMdb);
    // importTables checks this again; asking here spares the operator the slow exports.
    if (QFileInfo::exists(newPath))
        return fail(QStringLiteral("文件已存在，不会覆盖：") + newPath);
    const QString notAccess = notAccessFile(legacyMdb);
    if (!notAccess.isEmpty())
        return fail(notAccess);
    Table users, babies, visits;
    // Stops at the first table that fails. All three are in memory before the new database is
    // begun, so a failed export leaves no file behind.
    if (!exportTable(legacyMdb, QStringLiteral("TUser"), &users, &err) ||
        !exportTable(legacyMdb, QStringLiteral("BBInfor"), &babies, &err) ||
        !exportTable(legacyMdb, QStringLiteral("CpFx"), &visits, &err))
        return fail(err);
    return importTables(users, babies, visits, newPath, adminPassword, result, error, progress);
}

} // namespace LegacyImport
