/*
 * Decides administrator rights by an exact, case-sensitive comparison of operatorRight.
 */
#include "app/session.h"

const char *const kAdministratorRight = "系统管理员";

bool Session::isAdministrator() const
{
    return operatorRight == QString::fromUtf8(kAdministratorRight);
}
