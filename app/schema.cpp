/*
 * Builds the SQL for an empty SQLite database as one ordered list and runs it. statements() puts
 * each table before its index, adds one table for each name from referenceTables(), and ends with
 * the version number. create() executes the list in that order, so the version is written only
 * after everything before it has succeeded.
 */
#include "schema.h"

#include <QSqlError>
#include <QSqlQuery>

const QStringList &Schema::referenceTables()
{
    static const QStringList t{QStringLiteral("BoyBMI"), QStringLiteral("BoyLen"), QStringLiteral("BoyWei"),
                               QStringLiteral("GirBMI"), QStringLiteral("GirLen"), QStringLiteral("GirWei")};
    return t;
}

// The unique indexes follow the collation of their columns: codes "a1" and "A1" count as the same
// baby, and CpFx takes one row per BBCode and Bday.
QStringList Schema::statements()
{
    // Text compares without regard to letter case, as the program's statements
    // expect: every text column is NOCASE.
    QStringList s{
        QStringLiteral("create table BBInfor ("
                       "ID integer primary key autoincrement,"
                       "BBCode varchar(10) collate nocase not null,"
                       "BBSmallName varchar(20) collate nocase,"
                       "BBBigName varchar(20) collate nocase,"
                       "BBBirDay datetime,"
                       "Gender varchar(4) collate nocase,"
                       "Feed varchar(4) collate nocase,"
                       "FirPage varchar(4) collate nocase)"),
        QStringLiteral("create unique index BBInfor_BBCode on BBInfor(BBCode)"),
        QStringLiteral("create table TUser ("
                       "ID integer primary key autoincrement,"
                       "FUserCode varchar(10) collate nocase,"
                       "FUserName varchar(10) collate nocase,"
                       "FUserPassWd varchar(128) collate nocase,"
                       "FMemo varchar(50) collate nocase,"
                       "FUserRight varchar(20) collate nocase,"
                       "FZddl integer,"
                       "FJzmm integer,"
                       "FInDate varchar(19))"),
        QStringLiteral("create unique index TUser_FUserCode on TUser(FUserCode)"),
        QStringLiteral("create table CpFx ("
                       "BBCode varchar(10) collate nocase,"
                       "VistDate datetime,"
                       "Length double,"
                       "Weight double,"
                       "BMI double,"
                       "Memo varchar(50) collate nocase,"
                       "Bday integer)"),
        QStringLiteral("create unique index CpFx_BBCode_Bday on CpFx(BBCode, Bday)"),
    };
    // The six tables share one layout; day is the primary key, so a table holds at most one row
    // for a day.
    for (const QString &t : referenceTables())
        s << QStringLiteral("create table %1 (day integer primary key, sd3neg double, sd2neg double, "
                            "sd0 double, sd2 double, sd3 double, sd double, L double, M double, S double)")
                 .arg(t);
    s << QStringLiteral("pragma user_version = %1").arg(kVersion);
    return s;
}

// Stops at the first statement that fails. No statement says "if not exists", so a table already
// present is such a failure. error may be null and is left untouched on success.
bool Schema::create(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    for (const QString &stmt : statements()) {
        if (!q.exec(stmt)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}
