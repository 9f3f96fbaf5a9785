#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Reading a libpq connection string as far as the program needs to. Two
// forms: keyword=value pairs ("host=srv dbname=ziriru user=clinic", values
// optionally in single quotes, backslash escaping) and the URI
// ("postgresql://clinic@srv:5432/ziriru?connect_timeout=10", or
// "postgres://"; hosts separated by commas, each with its port, an IPv6
// address in brackets, percent-encoding).
namespace PgConnInfo {
using Pairs = QList<QPair<QString, QString>>;

// The string is a URI (blanks before it aside).
bool isUri(const QString &conninfo);
// The keys and values the string sets, in order; a URI's as libpq reads it
// (decoded, "ssl=true" as sslmode=require). *error: what is wrong with a URI,
// without quoting it ("" when nothing is).
Pairs pairs(const QString &conninfo, QString *error = nullptr);
// The value of a key ("" when it is not set; the last one counts, as for libpq).
QString value(const QString &conninfo, const QString &key);
bool has(const QString &conninfo, const QString &key);

// Where the string holds a password or a key's pass phrase, as the operator
// finds it in the string: "password=…", "sslpassword=…", "用户名:密码@",
// "?password=…", "?sslpassword=…", or "dbname 中的 …" for a dbname that is a
// connection string itself (libpq can read it as one). "" when it holds none.
QString secretForm(const QString &conninfo);
// What the operator is told to do instead of writing the password.
QString secretAdvice();

// "服务 ziriru" / "服务器 srv:5432，数据库 ziriru"; never shows a password.
QString describe(const QString &conninfo);

// The string as the database driver is given it: a URI as keyword='value'
// pairs (the driver puts a blank before what it passes on, so libpq would
// never read it as a URI); keyword pairs as they are. False with *error
// (what is wrong, for the operator, not quoting the string) when the URI
// cannot be read.
bool toKeywords(const QString &conninfo, QString *keywords, QString *error);

// Any text (an engine's message quoting the string, say) with every password
// that could be in it replaced by "***": password= and sslpassword= values,
// a URI's user:password@ and its password query parameters.
QString mask(const QString &text);
} // namespace PgConnInfo
