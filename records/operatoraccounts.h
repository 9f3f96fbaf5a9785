#pragma once

#include "records/registerpage.h"

#include <QObject>
#include <QStringList>

class Connection;

// The operator page's data and rules: every operator, the code of a new
// one, the empty-code check, and passwords that are only ever stored as
// hashes and only ever shown as a fixed mask.
class OperatorAccounts : public RegisterPage
{
    Q_OBJECT
public:
    explicit OperatorAccounts(Connection &c, QObject *parent = nullptr);

    // A password typed into the page. It is hashed once, when the row is
    // saved (hashing is slow on purpose); an empty one stays empty.
    void setPassword(const QString &typed);

    // One more than the highest code; empty after a database error (told in out).
    QString NextOperatorCode(Outcome &out);

    // What the grid and the password field show for a stored password.
    static QString passwordMask(const QVariant &stored);
    static const QStringList &rights(); // "一般用户", "系统管理员"
    static constexpr int kPasswordLength = 6;

protected:
    QString deleteQuestion() const override { return QStringLiteral("是否确定删除？"); }

private:
    bool onBeforePost(RegisterModel &ds);

    QString m_typedPassword;
    bool m_passwordTyped = false;
};
