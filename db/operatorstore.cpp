/*
 * Reads and writes operator accounts in TUser, one statement per method. Each method prepares its
 * statement, binds any values by name and runs it; if that fails, failed() passes on the engine's
 * text and the method returns false. Results go out through pointers and are written only after
 * the statement has run.
 */
#include "db/operatorstore.h"

#include "db/sqlstatement.h"

namespace {
// Returns false in every case, so a caller can report and leave in one line. error may be null;
// the other output pointers may not.
bool failed(const SqlStatement &q, QString *error)
{
    if (error)
        *error = q.error();
    return false;
}

// A flag column as a number; NULL reads as 0.
int flagOf(const QVariant &v)
{
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : qRound(v.toDouble());
}
} // namespace

bool OperatorStore::find(const QString &code, OperatorRow *row, bool *found, QString *error) const
{
    SqlStatement q(m_conn, QStringLiteral("select * from TUser where FUserCode=:FUserCode "));
    q.bind(QStringLiteral("FUserCode"), code);
    if (!q.exec())
        return failed(q, error);
    *found = q.next();
    // An unknown code is not an error: the method returns true with *found false and *row all
    // empty, so nothing of an earlier operator stays in it.
    OperatorRow r;
    if (*found) {
        r.code = q.text(QStringLiteral("FUserCode"));
        r.name = q.text(QStringLiteral("FUserName"));
        r.right = q.text(QStringLiteral("FUserRight"));
        r.password = q.text(QStringLiteral("FUserPassWd"));
        r.autoLogin = flagOf(q.value(QStringLiteral("FZddl")));
        r.rememberPassword = flagOf(q.value(QStringLiteral("FJzmm")));
        r.loggedInBefore = !q.text(QStringLiteral("FInDate")).isEmpty();
    }
    *row = r;
    return true;
}

bool OperatorStore::mostRecentCode(QString *code, QString *error) const
{
    // Never logged in (NULL) sorts last on both engines.
    SqlStatement q(
        m_conn, QStringLiteral("select FUserCode from TUser order by FInDate is null,FInDate Desc limit 1"));
    // With no operators in the table the result is true and an empty code.
    if (!q.exec())
        return failed(q, error);
    *code = q.next() ? q.text(QStringLiteral("FUserCode")) : QString();
    return true;
}

bool OperatorStore::recordLogin(const QString &code, bool autoLogin, bool remember, const QString &timeText,
                                QString *error)
{
    SqlStatement q(m_conn, QStringLiteral("update TUser set FZddl=:FZddl,FJzmm=:FJzmm,FInDate=:FInDate "
                                          "where FUserCode=:FUserCode"));
    q.bind(QStringLiteral("FZddl"), autoLogin ? 1 : 0);
    q.bind(QStringLiteral("FJzmm"), remember ? 1 : 0);
    // mostRecentCode() sorts on this column, so callers must keep to one time format, and one that
    // sorts in time order.
    q.bind(QStringLiteral("FInDate"), timeText);
    q.bind(QStringLiteral("FUserCode"), code);
    // failed() runs only when exec() returns false. An update that matches no operator is no
    // database error and returns true.
    return q.exec() || failed(q, error);
}

bool OperatorStore::setPassword(const QString &code, const QString &stored, QString *error)
{
    SqlStatement q(m_conn,
                   QStringLiteral("update TUser set FUserPassWd=:FUserPassWd where FUserCode=:FUserCode"));
    // Written as given; any hashing has to be done by the caller.
    q.bind(QStringLiteral("FUserPassWd"), stored);
    q.bind(QStringLiteral("FUserCode"), code);
    return q.exec() || failed(q, error);
}

bool OperatorStore::codesExceptAdmin(QStringList *codes, QString *error) const
{
    SqlStatement q(m_conn, QStringLiteral("select FUserCode from TUser where FUserCode<>'Admin'"));
    if (!q.exec())
        return failed(q, error);
    // Cleared only after the query has run, so on an error the caller's list keeps what it held.
    codes->clear();
    while (q.next())
        *codes << q.text(QStringLiteral("FUserCode"));
    return true;
}
