#pragma once

#include "app/dataset.h"

#include <QObject>
#include <QStringList>

class Connection;

// The operator page's data and rules: every operator, the code of a new
// one, the empty-code check, and passwords that are only ever stored as
// hashes and only ever shown as a fixed mask.
class OperatorAccounts : public QObject
{
    Q_OBJECT
public:
    explicit OperatorAccounts(Connection &c, QObject *parent = nullptr);

    DataSet adoqr_user;

    bool open(); // shows the engine's error

    void setField(const QString &field, const QVariant &value);
    // A password typed into the page. It is hashed once, when the row is
    // saved (hashing is slow on purpose); an empty one stays empty.
    void setPassword(const QString &typed);

    QString NextOperatorCode();

    bool post();                                           // false when abandoned or refused (error shown)
    bool move(const std::function<bool(DataSet &)> &step); // a navigator move, saving a changed row
    bool deleteOperator();                                 // "删除" with its confirmation

    // What the grid and the password field show for a stored password.
    static QString passwordMask(const QVariant &stored);
    static const QStringList &rights(); // "一般用户", "系统管理员"
    static constexpr int kPasswordLength = 6;

private:
    bool onBeforePost(DataSet &ds);

    Connection &m_conn;
    QString m_typedPassword;
    bool m_passwordTyped = false;
};
