#include "shell/passwordlogic.h"

#include "app/datamodule.h"
#include "app/messages.h"
#include "app/password.h"

bool PasswordLogic::change(const QString &code, const QString &current, const QString &newPassword,
                         const QString &confirmation)
{
    Messages &msg = Messages::get();
    if (code.isEmpty()) {
        msg.warning(QStringLiteral("用户名不能为空！"));
        if (focusCode)
            focusCode();
        return false;
    }

    Query &tmp = frmData().tmp;
    tmp.close();
    tmp.setSql(QStringLiteral("select * from TUser where FUserCode=:FUserCode "));
    tmp.setParam(QStringLiteral("FUserCode"), code);
    if (!tmp.open()) {
        msg.error(tmp.lastError());
        return false;
    }
    // An empty stored password accepts any current password.
    if (tmp.isEmpty() || !Password::verify(tmp.asString(QStringLiteral("FUserPassWd")), current)) {
        msg.warning(QStringLiteral("您输入的用户名或密码错误！"));
        return false;
    }
    if (newPassword != confirmation) {
        msg.warning(QStringLiteral("您输入的新密码与确认新密码不一致！"));
        return false;
    }

    // A hash that could not be made must not turn into an empty password.
    const std::optional<QString> hashed = Password::toStored(newPassword);
    if (!hashed) {
        msg.warning(QString::fromUtf8(Password::kHashFailed));
        return false;
    }
    tmp.close();
    tmp.setSql(QStringLiteral("update TUser set FUserPassWd=:FUserPassWd where FUserCode=:FUserCode"));
    tmp.setParam(QStringLiteral("FUserPassWd"), *hashed);
    tmp.setParam(QStringLiteral("FUserCode"), code);
    if (!tmp.exec()) {
        msg.warning(QStringLiteral("操作出现错误！"));
        return false;
    }
    msg.information(QStringLiteral("密码修改成功！"));
    return true;
}
