/*
 * Opens a PostgreSQL database from a connection string and either builds the program's tables in
 * it or raises existing ones to the current schema version. create() first makes its checks
 * (connection, no tables yet, a usable source file) and then writes between one BEGIN and COMMIT.
 * Inside that transaction copyTable() moves one table at a time from the SQLite source, driven by
 * the list in copies(). Connections live in Handle objects, so an early return closes them too.
 * Failure is a false return with the text in *error, which must not be null.
 */
#include "setup/serversetup.h"

#include "db/pgconninfo.h"
#include "db/referencedata.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "setup/setupdb.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUuid>

namespace {

// A connection of its own, removed again when this goes.
class Handle
{
public:
    // The random name keeps this connection apart from others in Qt's global list, where adding a
    // name twice replaces the earlier connection. Nothing is opened yet; db() is invalid if the
    // driver could not be loaded, which openServer() tests.
    explicit Handle(const QString &driver)
        : m_name(QStringLiteral("server-setup-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_db = QSqlDatabase::addDatabase(driver, m_name);
    }
    // removeDatabase() wants no QSqlDatabase or query left on the connection, so the member is
    // emptied first. Copies held by a caller must go before the Handle does; create() and
    // upgrade() get that by declaring theirs after it.
    ~Handle()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The columns copied per table, without the engine's own ID.
struct Copy
{
    // Table and column names go into the SQL text as they are, so they must stay constants of the
    // program.
    const char *table;
    QStringList columns;
    // Those of the columns that hold dates and are rewritten in one text form on the way.
    QStringList dates;
};

// The order counts: create() pairs the entries by index with its three counters and looks for
// Admin in entry 0 alone. FUserCode must stay the first column of TUser, as the first column is
// the one compared with Admin.
const QList<Copy> &copies()
{
    static const QList<Copy> c{
        {"TUser",
         {QStringLiteral("FUserCode"), QStringLiteral("FUserName"), QStringLiteral("FUserPassWd"),
          QStringLiteral("FMemo"), QStringLiteral("FUserRight"), QStringLiteral("FZddl"),
          QStringLiteral("FJzmm"), QStringLiteral("FInDate")},
         {}},
        {"BBInfor",
         {QStringLiteral("BBCode"), QStringLiteral("BBSmallName"), QStringLiteral("BBBigName"),
          QStringLiteral("BBBirDay"), QStringLiteral("Gender"), QStringLiteral("Feed"),
          QStringLiteral("FirPage")},
         {QStringLiteral("BBBirDay")}},
        {"CpFx",
         {QStringLiteral("BBCode"), QStringLiteral("VistDate"), QStringLiteral("Length"),
          QStringLiteral("Weight"), QStringLiteral("BMI"), QStringLiteral("Memo"), QStringLiteral("Bday"),
          QStringLiteral("HeadCirc"), QStringLiteral("Position")},
         {QStringLiteral("VistDate")}},
    };
    return c;
}

// Rows are written this many to a statement: one round trip to the server
// per row made the copy of 10,000 babies and 200,000 visits take a minute.
constexpr int kRowsPerInsert = 250;

// Gathers the source rows in one flat list of values and writes them out in batches. It opens no
// transaction, so after a failure the caller has to roll back the batches already sent. hasAdmin
// may be null and is only ever set to true; *count is set on success alone.
bool copyTable(QSqlDatabase from, QSqlDatabase to, const Copy &c, int *count, bool *hasAdmin, QString *error)
{
    const QString table = QLatin1String(c.table);
    QSqlQuery read(from);
    // Each row is visited once, so the driver need not keep the ones already passed.
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("select %1 from %2").arg(c.columns.join(QLatin1Char(',')), table))) {
        *error = QStringLiteral("读取 %1 失败：%2").arg(table, read.lastError().text());
        return false;
    }
    const int columns = int(c.columns.size());
    // Builds the statement for a given number of rows, one mark per value: two rows of BBInfor's 7
    // columns give two groups of 7 marks. A full batch of CpFx has 250 x 9 = 2250 marks;
    // PostgreSQL takes at most 65535 parameters in a statement, which limits kRowsPerInsert.
    const auto insertOf = [&](int rows) {
        QStringList marks;
        for (int i = 0; i < columns; ++i)
            marks << QStringLiteral("?");
        const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        QStringList values;
        for (int r = 0; r < rows; ++r)
            values << row;
        return QStringLiteral("insert into %1 (%2) values %3")
            .arg(table, c.columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    };
    QSqlQuery write(to);
    int prepared = 0; // the rows the prepared statement takes
    QVariantList pending;
    const auto flush = [&]() {
        const int rows = int(pending.size()) / columns;
        if (rows == 0)
            return true;
        // Prepared again only when the batch size changes: 600 rows go out as 250, 250 and 100
        // with two prepares.
        if (rows != prepared) {
            if (!write.prepare(insertOf(rows))) {
                *error = QStringLiteral("写入 %1 失败：%2").arg(table, write.lastError().text());
                return false;
            }
            prepared = rows;
        }
        // The rows lie one after another in pending, in the order of the marks: with 8 columns the
        // second row starts at position 8.
        for (int i = 0; i < pending.size(); ++i)
            write.bindValue(i, pending.at(i));
        if (!write.exec()) {
            *error = QStringLiteral("写入 %1 失败：%2").arg(table, write.lastError().text());
            return false;
        }
        pending.clear();
        return true;
    };
    int n = 0;
    while (read.next()) {
        for (int i = 0; i < columns; ++i) {
            QVariant v = read.isNull(i) ? QVariant() : read.value(i);
            if (!v.isNull() && c.dates.contains(c.columns.at(i))) {
                // The file keeps "yyyy-MM-dd hh:mm:ss"; anything else would be
                // cast by the server in its own way, or refused.
                const QDateTime t = SqlValue::parseDateTime(v);
                // One unreadable date fails the whole copy. n still counts the rows before this
                // one, hence n + 1 in the message.
                if (!t.isValid()) {
                    *error = QStringLiteral("%1 的第 %2 行的 %3 不是日期：%4")
                                 .arg(table)
                                 .arg(n + 1)
                                 .arg(c.columns.at(i), v.toString());
                    return false;
                }
                v = SqlValue::dateTimeText(t);
            }
            // "admin" or "ADMIN" counts as well, so no second Admin is added beside it.
            if (i == 0 && hasAdmin && v.toString().compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0)
                *hasAdmin = true;
            pending << v;
        }
        ++n;
        if (n % kRowsPerInsert == 0 && !flush())
            return false;
    }
    // next() returns false at the end and on a read error alike; without this check a table cut
    // short would pass as complete.
    if (read.lastError().isValid()) {
        *error = QStringLiteral("读取 %1 失败：%2").arg(table, read.lastError().text());
        return false;
    }
    // Writes the rows that did not fill a batch; with none left over flush() returns true at once.
    if (!flush())
        return false;
    *count = n;
    return true;
}

// Accepts only a file whose user_version equals Schema::kVersion, as copyTable() relies on one
// fixed set of columns.
bool openSqliteSource(QSqlDatabase &db, const QString &path, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Only read: the file stays as it was.
    db.setDatabaseName(
        QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded()) +
        QStringLiteral("?mode=ro"));
    // Without QSQLITE_OPEN_URI the whole text, "?mode=ro" included, would be taken as a file name.
    // The encoding above keeps a ? or # in a folder name from ending the path.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QString why;
    QSqlQuery q(db);
    // SQLite reads the header at the first statement, not on opening, so a file that is no
    // database fails here.
    if (!q.exec(QStringLiteral("pragma user_version")) || !q.next()) {
        *error = QStringLiteral("%1 不是本程序的数据库：%2")
                     .arg(QDir::toNativeSeparators(path), q.lastError().text());
        return false;
    }
    const int version = q.value(0).toInt();
    if (version != Schema::kVersion) {
        *error = QStringLiteral("数据库文件 %1 的结构版本是 %2，本程序只能转入版本 %3 的文件。")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(version)
                     .arg(Schema::kVersion);
        return false;
    }
    return true;
}

bool openServer(Handle &server, const QString &conninfo, QString *error)
{
    if (!server.db().isValid()) {
        *error = QStringLiteral("本机没有 PostgreSQL 数据库驱动（Debian 软件包 libqt6sql6-psql）");
        return false;
    }
    const QString where = PgConnInfo::describe(conninfo);
    if (const QString secret = PgConnInfo::secretForm(conninfo); !secret.isEmpty()) {
        *error =
            QStringLiteral("连接串中不能写密码（这里写了 %1）。\n").arg(secret) + PgConnInfo::secretAdvice();
        return false;
    }
    QString options;
    if (!PgConnInfo::toKeywords(conninfo, &options, error))
        return false;
    // A timeout in the connection string wins; otherwise an unreachable host is given up after 10
    // seconds.
    if (!PgConnInfo::has(options, QStringLiteral("connect_timeout")))
        options += QStringLiteral(" connect_timeout=10");
    server.db().setConnectOptions(options);
    if (!server.db().open()) {
        *error = QStringLiteral("无法连接数据库服务器（%1）：%2")
                     .arg(where, PgConnInfo::mask(server.db().lastError().text()));
        return false;
    }
    return true;
}

} // namespace

bool ServerSetup::upgrade(const QString &conninfo, int *from, QString *error)
{
    Handle server(QStringLiteral("QPSQL"));
    if (!openServer(server, conninfo, error))
        return false;
    QSqlDatabase db = server.db();
    {
        // Read before checkVersion() can change it; 0 stands for a version that could not be read.
        // The block ends the query before the upgrade starts.
        QSqlQuery q(db);
        *from =
            q.exec(QStringLiteral("select Version from SchemaVersion")) && q.next() ? q.value(0).toInt() : 0;
    }
    const Schema::VersionCheck check =
        Schema::checkVersion(db, PgConnInfo::describe(conninfo), error, /*upgradeServer=*/true);
    return check == Schema::VersionCheck::Current || check == Schema::VersionCheck::Upgraded;
}

bool ServerSetup::create(const QString &conninfo, const QString &adminPassword, const QString &sqliteFile,
                         Result *result, QString *error)
{
    Result r;
    Handle server(QStringLiteral("QPSQL"));
    const QString where = PgConnInfo::describe(conninfo);
    if (!openServer(server, conninfo, error))
        return false;
    QSqlDatabase db = server.db();
    bool has = false;
    if (!Schema::hasTables(db, &has, error))
        return false;
    if (has) {
        *error = QStringLiteral("数据库（%1）中已有本程序的数据表，不会覆盖。").arg(where);
        return false;
    }

    // Without a sqliteFile this connection is never opened. A wrong file is found before BEGIN,
    // when there is nothing to roll back.
    Handle source(QStringLiteral("QSQLITE"));
    if (!sqliteFile.isEmpty() && !openSqliteSource(source.db(), sqliteFile, error))
        return false;

    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN"))) {
        *error = q.lastError().text();
        return false;
    }
    // For use after BEGIN only. PostgreSQL undoes the creation of tables too, so a rollback takes
    // away the schema along with the rows.
    auto fail = [&](const QString &e) {
        *error = e;
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    QString err;
    if (!Schema::create(db, &err) || !ReferenceData::insertRows(db, SetupDb::bundledReferenceCsv(), &err))
        return fail(err);
    bool hasAdmin = false;
    if (!sqliteFile.isEmpty()) {
        int *counts[] = {&r.operators, &r.babies, &r.visits};
        for (int i = 0; i < copies().size(); ++i)
            if (!copyTable(source.db(), db, copies().at(i), counts[i], i == 0 ? &hasAdmin : nullptr, &err))
                return fail(err);
    }
    // Still false without a source file, so a new database gets its Admin here. When an Admin came
    // over from the file, adminPassword goes unused.
    if (!hasAdmin) {
        if (!SetupDb::insertAdmin(db, adminPassword, &err))
            return fail(err);
        r.adminCreated = true;
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return fail(q.lastError().text());
    // Filled only after COMMIT, so a failed call leaves the caller's Result as it was.
    if (result)
        *result = r;
    return true;
}
