#pragma once

#include <QStringList>

class Connection;

// One operator account as the login reads it. No row reads as all empty.
struct OperatorRow
{
    QString code;
    QString name;
    QString right;
    QString password;         // as stored: a hash, "" or an older plain password
    int autoLogin = 0;        // FZddl
    int rememberPassword = 0; // FJzmm
    bool loggedInBefore = false;
};

// The statements on TUser outside the operator page's own result set. Every
// call runs on a query of its own; false means a database error (*error).
class OperatorStore
{
public:
    explicit OperatorStore(Connection &c) : m_conn(c) {}

    bool find(const QString &code, OperatorRow *row, bool *found, QString *error) const;
    // The operator who logged in last with "确定" ("" when nobody has).
    bool mostRecentCode(QString *code, QString *error) const;
    // What a login through "确定" writes.
    bool recordLogin(const QString &code, bool autoLogin, bool remember, const QString &timeText,
                     QString *error);
    bool setPassword(const QString &code, const QString &stored, QString *error);
    // Every code but Admin's, for the code of a new operator.
    bool codesExceptAdmin(QStringList *codes, QString *error) const;

private:
    Connection &m_conn;
};
