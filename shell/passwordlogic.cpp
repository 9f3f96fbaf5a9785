#include "shell/passwordlogic.h"

#include "core/password.h"
#include "db/operatorstore.h"

bool PasswordLogic::change(Outcome &out, const QString &code, const QString &current,
                           const QString &newPassword, const QString &confirmation)
{
    if (code.isEmpty()) {
        out.warning(QStringLiteral("用户名不能为空！"));
        if (focusCode)
            focusCode();
        return false;
    }

    OperatorStore operators(m_conn);
    OperatorRow op;
    bool found = false;
    QString error;
    if (!operators.find(code, &op, &found, &error)) {
        out.error(error);
        return false;
    }
    // An empty stored password accepts any current password. An unknown code
    // costs one hash check too, so the time taken does not tell which exist.
    bool accepted = false;
    if (found)
        accepted = Password::verify(op.password, current);
    else
        Password::verifyUnknown(current);
    if (!accepted) {
        out.warning(QStringLiteral("您输入的用户名或密码错误！"));
        return false;
    }
    if (newPassword != confirmation) {
        out.warning(QStringLiteral("您输入的新密码与确认新密码不一致！"));
        return false;
    }

    // A hash that could not be made must not turn into an empty password.
    const std::optional<QString> hashed = Password::toStored(newPassword);
    if (!hashed) {
        out.warning(QString::fromUtf8(Password::kHashFailed));
        return false;
    }
    if (!operators.setPassword(code, *hashed, &error)) {
        out.warning(QStringLiteral("操作出现错误！"));
        return false;
    }
    out.information(QStringLiteral("密码修改成功！"));
    return true;
}
