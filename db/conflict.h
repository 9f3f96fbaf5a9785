#pragma once

#include <QString>
#include <QStringList>

// Rows another workstation changed since this one read them: the question the
// operator is asked before this workstation's values overwrite them. The
// answer OK overwrites; Cancel drops this workstation's change and reads the
// row again.
namespace Conflict {
inline QString changedElsewhere()
{
    return QStringLiteral("该记录已被其他工作站修改……\n"
                          "按“确定”用本工作站的内容覆盖；按“取消”放弃本工作站的修改，重新读取该记录。");
}

// "col is not distinct from :prefixcol and ..." for the given columns: true
// when the stored row still holds the values it was read with (NULL equal to
// NULL), on both engines. Bind each ":<prefix><column>" to the value as read.
inline QString unchanged(const QStringList &columns, const QString &prefix = QStringLiteral("old_"))
{
    QStringList parts;
    for (const QString &c : columns)
        parts << QStringLiteral("%1 is not distinct from :%2%1").arg(c, prefix);
    return parts.join(QStringLiteral(" and "));
}
} // namespace Conflict
