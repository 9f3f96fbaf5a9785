#pragma once

#include "app/outcome.h"

#include <QString>

#include <functional>

class Connection;

// The password change of one operator account: the account's code and its
// current password, then the new one twice. Only hashes are written.
class PasswordLogic
{
public:
    explicit PasswordLogic(Connection &c) : m_conn(c) {}

    // Asks the window to put the focus into the code box.
    std::function<void()> focusCode;

    // "确定": true when the password was changed and the window closes.
    // Each refusal tells its warning in out and writes nothing.
    bool change(Outcome &out, const QString &code, const QString &current, const QString &newPassword,
                const QString &confirmation);

private:
    Connection &m_conn;
};
