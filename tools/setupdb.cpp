/*
 * Builds a new SQLite database with the schema, reference data and operator Admin. The shorter
 * create() passes the bundled CSV to the longer one, which works in a .part file and renames it to
 * path only once each step has succeeded. A failure removes the .part file and returns false, with
 * the reason in error unless that is null.
 */
#include "setupdb.h"

#include "password.h"
#include "referencedata.h"
#include "schema.h"

#include <sodium.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

static void initResources()
{
    Q_INIT_RESOURCE(setupdata);
}

QByteArray SetupDb::bundledReferenceCsv()
{
    initResources();
    QFile f(QStringLiteral(":/reference.csv"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool SetupDb::create(const QString &path, const QString &adminPassword, QString *error)
{
    return create(path, adminPassword, bundledReferenceCsv(), error);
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

    // A .part file left by an interrupted run is dropped, so the build starts from an empty
    // database.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    // Qt keeps connections by name; a fresh UUID keeps this one from replacing another.
    const QString name = QStringLiteral("setup-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    QString err;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(partial);
        if (!db.open()) {
            err = db.lastError().text();
        } else {
            ok = Schema::create(db, &err) && ReferenceData::load(db, referenceCsv, &err);
            if (ok) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("insert into TUser (FUserCode,FUserName,FUserPassWd,FUserRight,FZddl,FJzmm) "
                                         "values ('Admin',?,?,?,0,0)"));
                q.addBindValue(QStringLiteral("管理员"));
                q.addBindValue(Password::hash(adminPassword));
                q.addBindValue(QStringLiteral("系统管理员"));
                ok = q.exec();
                if (!ok)
                    err = q.lastError().text();
            }
            db.close();
        }
    }
    // db and q must be out of scope by now: Qt wants no handle left on a connection being removed.
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        QFile::remove(partial);
        return fail(err);
    }
    // QFile::rename does not overwrite, so a file that appeared at path meanwhile survives.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return fail(QStringLiteral("无法写入：") + path);
    }
    return true;
}

QString SetupDb::generatePassword()
{
    // Returns 1 when already initialised, so only a negative value is failure; callers see that as
    // an empty string.
    if (sodium_init() < 0)
        return QString();
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString s;
    // sizeof counts the closing NUL: 32 - 1 gives indexes 0 to 30, one per character.
    for (int i = 0; i < 6; ++i)
        s += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return s;
}
