/*
 * Makes new SQLite database files, upgrades existing ones and adds the operator Admin. create()
 * lets createEmpty() build schema, reference tables and permissions under a temporary name, adds
 * Admin on a second connection and then renames the file. withDatabase() closes the connection of
 * each step before the file is removed or renamed. insertAdmin() also serves
 * ServerSetup::create(), so its SQL has to work on both engines.
 */
#include "setup/setupdb.h"

#include "app/session.h"
#include "core/appdir.h"
#include "core/password.h"
#include "db/databasecheck.h"
#include "db/referencedata.h"
#include "db/schema.h"

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

QByteArray SetupDb::bundledReferenceCsv()
{
    return ReferenceData::bundledCsv();
}

bool SetupDb::create(const QString &path, const QString &adminPassword, QString *error)
{
    return create(path, adminPassword, bundledReferenceCsv(), error);
}

bool SetupDb::createEmpty(const QString &path, QString *error)
{
    return createEmpty(path, bundledReferenceCsv(), error);
}

namespace {
// Runs fn on a fresh connection to path and closes it again.
template <typename Fn> bool withDatabase(const QString &path, QString *err, Fn fn)
{
    // A name of its own, because addDatabase() with a name in use would replace that connection.
    const QString name = QStringLiteral("setup-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            *err = db.lastError().text();
        else
            ok = fn(db);
        db.close();
    }
    // Comes after the block so that db is gone by now; Qt warns and leaves queries unusable when a
    // connection is removed while still in use. fn must not keep a copy of it.
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

// Works on path directly, so a reader could see it half made; create() avoids that by passing its
// temporary name. error may be null here.
bool SetupDb::createEmpty(const QString &path, const QByteArray &referenceCsv, QString *error)
{
    QString err;
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("文件已存在，不会覆盖：") + path;
        return false;
    }
    // SQLite makes the file rw-r--r--; it holds the children's records, so
    // the clinic's operators (the group) read and write it, nobody else. Its
    // journal takes the same mode.
    const bool ok = withDatabase(path, &err, [&](QSqlDatabase db) {
        // Each step runs only if the one before succeeded. makePrivate() comes last, when the file
        // exists; the comma expression sets the message and still yields false.
        return Schema::create(db, &err) && ReferenceData::load(db, referenceCsv, &err) &&
               (AppDir::makePrivate(path) ||
                (err = QStringLiteral("无法设置文件 %1 的权限").arg(QDir::toNativeSeparators(path)), false));
    });
    // Reached only when path did not exist at the start, so what is removed is the file begun
    // here.
    if (!ok) {
        QFile::remove(path);
        if (error)
            *error = err;
    }
    return ok;
}

bool SetupDb::create(const QString &path, const QString &adminPassword, const QByteArray &referenceCsv,
                     QString *error)
{
    auto fail = [error](const QString &e) {
        if (error)
            *error = e;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("文件已存在，不会覆盖：") + path);

    // The file appears under its name only when it is complete.
    const QString partial = path + QStringLiteral(".part");
    // A .part left by an interrupted run would make createEmpty() refuse.
    QFile::remove(partial);
    QString err;
    if (!createEmpty(partial, referenceCsv, &err))
        return fail(err);
    const bool ok =
        withDatabase(partial, &err, [&](QSqlDatabase db) { return insertAdmin(db, adminPassword, &err); });
    // QFile::rename() does not overwrite, so a file that appeared at path in the meantime is kept.
    // In that case err is still empty and the general message is used.
    if (!ok || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        return fail(err.isEmpty() ? QStringLiteral("无法写入：") + path : err);
    }
    return true;
}

// Unlike create(), this writes *error and *from without a null check. *from stays untouched when
// the version cannot be read.
bool SetupDb::upgrade(const QString &path, int *from, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QString name = QStringLiteral("upgrade-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // mode=rw: never a new file.
        db.setDatabaseName(
            QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded()) +
            QStringLiteral("?mode=rw"));
        // Waits up to 3 seconds for a lock held by another program before a statement fails as
        // busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=3000"));
        // Stays Failed when opening or reading the version goes wrong, so startupMessage() gets a
        // defined value on those paths too.
        Schema::VersionCheck check = Schema::VersionCheck::Failed;
        QString why;
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("pragma user_version")) || !q.next()) {
                why = q.lastError().text();
            } else {
                *from = q.value(0).toInt();
                // Ends the read, which would otherwise keep a shared lock on the file while
                // checkVersion() wants to write.
                q.finish();
                check = Schema::checkVersion(db, QDir::toNativeSeparators(path), &why);
                ok = check == Schema::VersionCheck::Current || check == Schema::VersionCheck::Upgraded;
            }
        }
        // Said as the program says it at start-up: the cause first.
        if (!ok)
            *error = DatabaseCheck::startupMessage(path, why, check);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Opens no transaction: ServerSetup::create() calls it inside its own, while SetupDb::create()
// deletes the file if it fails. error must not be null.
bool SetupDb::insertAdmin(QSqlDatabase db, const QString &adminPassword, QString *error)
{
    // An Admin without a password when one was asked for would let anybody in.
    const std::optional<QString> hashed = Password::toStored(adminPassword);
    if (!hashed) {
        *error = QString::fromUtf8(Password::kHashFailed);
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into TUser (FUserCode,FUserName,FUserPassWd,FUserRight,FZddl,FJzmm) "
                             "values ('Admin',?,?,?,0,0)"));
    q.addBindValue(QStringLiteral("管理员"));
    q.addBindValue(*hashed);
    q.addBindValue(QString::fromUtf8(kAdministratorRight));
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

QString SetupDb::generatePassword()
{
    // A negative value alone is failure; 1 means the library was already initialised. Callers must
    // test for the empty string, since insertAdmin() takes an empty password as none.
    if (sodium_init() < 0)
        return QString();
    // Leaves out i, l, o, 0 and 1, which are easily confused when read or copied by hand.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString s;
    // sizeof counts the closing zero byte: 32 - 1 = 31 characters, so the index runs from 0 to 30.
    // randombytes_uniform() favours none of them, as a plain remainder would; six draws give 31^6,
    // about 887 million passwords.
    for (int i = 0; i < 6; ++i)
        s += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return s;
}
