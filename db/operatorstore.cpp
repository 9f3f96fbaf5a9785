#include "db/operatorstore.h"

#include "db/query.h"

namespace {
bool failed(const Query &q, QString *error)
{
    if (error)
        *error = q.lastError();
    return false;
}
} // namespace

bool OperatorStore::find(const QString &code, OperatorRow *row, bool *found, QString *error) const
{
    Query q(m_conn);
    q.setSql(QStringLiteral("select * from TUser where FUserCode=:FUserCode "));
    q.setParam(QStringLiteral("FUserCode"), code);
    if (!q.open())
        return failed(q, error);
    *found = !q.isEmpty();
    OperatorRow r;
    if (*found) {
        r.code = q.asString(QStringLiteral("FUserCode"));
        r.name = q.asString(QStringLiteral("FUserName"));
        r.right = q.asString(QStringLiteral("FUserRight"));
        r.password = q.asString(QStringLiteral("FUserPassWd"));
        r.autoLogin = q.asInt(QStringLiteral("FZddl"));
        r.rememberPassword = q.asInt(QStringLiteral("FJzmm"));
        r.loggedInBefore = !q.asString(QStringLiteral("FInDate")).isEmpty();
    }
    *row = r;
    return true;
}

bool OperatorStore::mostRecentCode(QString *code, QString *error) const
{
    Query q(m_conn);
    q.setSql(QStringLiteral("select top 1 FUserCode from TUser order by FInDate Desc"));
    if (!q.open())
        return failed(q, error);
    *code = q.asString(QStringLiteral("FUserCode"));
    return true;
}

bool OperatorStore::recordLogin(const QString &code, bool autoLogin, bool remember, const QString &timeText,
                                QString *error)
{
    Query q(m_conn);
    q.setSql(QStringLiteral(
        "update TUser set FZddl=:FZddl,FJzmm=:FJzmm,FInDate=:FInDate where FUserCode=:FUserCode"));
    q.setParam(QStringLiteral("FZddl"), autoLogin ? 1 : 0);
    q.setParam(QStringLiteral("FJzmm"), remember ? 1 : 0);
    q.setParam(QStringLiteral("FInDate"), timeText);
    q.setParam(QStringLiteral("FUserCode"), code);
    return q.exec() || failed(q, error);
}

bool OperatorStore::setPassword(const QString &code, const QString &stored, QString *error)
{
    Query q(m_conn);
    q.setSql(QStringLiteral("update TUser set FUserPassWd=:FUserPassWd where FUserCode=:FUserCode"));
    q.setParam(QStringLiteral("FUserPassWd"), stored);
    q.setParam(QStringLiteral("FUserCode"), code);
    return q.exec() || failed(q, error);
}

bool OperatorStore::codesExceptAdmin(QStringList *codes, QString *error) const
{
    Query q(m_conn);
    q.setSql(QStringLiteral("select FUserCode from TUser where FUserCode<>'Admin'"));
    if (!q.open())
        return failed(q, error);
    codes->clear();
    for (; !q.eof(); q.next())
        *codes << q.asString(QStringLiteral("FUserCode"));
    return true;
}
