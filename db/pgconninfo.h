#pragma once

#include <QString>

// Reading a libpq connection string ("host=srv dbname=ziriru user=clinic",
// values optionally in single quotes) as far as the program needs to: which
// keys it sets, and how to name the server to the operator.
namespace PgConnInfo {
// The value of a key ("" when it is not set).
QString value(const QString &conninfo, const QString &key);
bool has(const QString &conninfo, const QString &key);
// "服务 ziriru" / "服务器 srv:5432 的数据库 ziriru"; never shows a password.
QString describe(const QString &conninfo);
} // namespace PgConnInfo
