#include "db/pgconninfo.h"

#include <QStringList>

#include <cstring>

namespace {
const QLatin1String kHidden("***");

QString badPercent()
{
    return QStringLiteral("百分号编码无效（% 后应是两位十六进制数字，且不能是 %00）");
}

// libpq looks into a dbname that is a connection string once; a little more
// here costs nothing and cannot recurse without end.
constexpr int kNestedDepth = 4;

// The length of "postgresql://" or "postgres://" at i, 0 when neither is
// there. libpq takes the scheme in lower case only; where a password could
// hide, any case counts.
int uriPrefixAt(const QString &s, int i, Qt::CaseSensitivity cs)
{
    const QStringView rest = QStringView(s).mid(i);
    for (const QLatin1String scheme : {QLatin1String("postgresql://"), QLatin1String("postgres://")})
        if (rest.startsWith(scheme, cs))
            return int(scheme.size());
    return 0;
}

int firstNonBlank(const QString &s)
{
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding as libpq does it ('+' stays '+'): false on a '%' without
// two hexadecimal digits and on %00, *out then the text as it is.
bool percentDecode(const QString &s, QString *out)
{
    if (!s.contains(QLatin1Char('%'))) {
        *out = s;
        return true;
    }
    const QByteArray in = s.toUtf8();
    QByteArray bytes;
    bytes.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) != '%') {
            bytes += in.at(i);
            continue;
        }
        const int hi = i + 2 < in.size() ? hexDigit(in.at(i + 1)) : -1;
        const int lo = hi >= 0 ? hexDigit(in.at(i + 2)) : -1;
        if (lo < 0 || hi * 16 + lo == 0) {
            *out = s;
            return false;
        }
        bytes += char(hi * 16 + lo);
        i += 2;
    }
    *out = QString::fromUtf8(bytes);
    return true;
}

struct Parsed
{
    PgConnInfo::Pairs pairs;
    QString error;                 // the first thing wrong, never quoting the string
    bool userInfoPassword = false; // user:password@
};

// Keyword pairs; keys in lower case. Reading stops where libpq would fail.
Parsed parseKeywords(const QString &s)
{
    Parsed out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        while (i < n && s.at(i).isSpace())
            ++i;
        int k = i;
        while (k < n && s.at(k) != QLatin1Char('=') && !s.at(k).isSpace())
            ++k;
        const QString key = s.mid(i, k - i).toLower();
        while (k < n && s.at(k).isSpace())
            ++k;
        if (k >= n || s.at(k) != QLatin1Char('='))
            break;
        ++k;
        while (k < n && s.at(k).isSpace())
            ++k;
        QString value;
        if (k < n && s.at(k) == QLatin1Char('\'')) {
            ++k;
            while (k < n && s.at(k) != QLatin1Char('\'')) {
                if (s.at(k) == QLatin1Char('\\') && k + 1 < n)
                    ++k;
                value += s.at(k++);
            }
            ++k;
        } else {
            while (k < n && !s.at(k).isSpace()) {
                if (s.at(k) == QLatin1Char('\\') && k + 1 < n)
                    ++k;
                value += s.at(k++);
            }
        }
        if (!key.isEmpty())
            out.pairs.append({key, value});
        i = k;
    }
    return out;
}

// The key=value parameters of a URI's query between from and to, separated
// by '&' (one at the end closes nothing).
template <typename F> void forEachParam(const QString &s, int from, int to, F f)
{
    while (from < to) {
        int end = from;
        while (end < to && s.at(end) != QLatin1Char('&'))
            ++end;
        f(from, end);
        from = end + 1;
    }
}

// A URI read as libpq reads it; prefix: the scheme's length after start.
// What can be read is kept after an error too, so that a password before
// the fault is still found.
Parsed parseUri(const QString &s, int start, int prefix)
{
    Parsed out;
    const auto store = [&out](const QString &key, const QString &raw) {
        QString value;
        if (!percentDecode(raw, &value) && out.error.isEmpty())
            out.error = badPercent();
        out.pairs.append({key, value});
    };
    const auto note = [&out](const QString &why) {
        if (out.error.isEmpty())
            out.error = why;
    };
    const auto oneOf = [](QChar c, const char *set) {
        return c.unicode() > 0 && c.unicode() < 128 && std::strchr(set, char(c.unicode())) != nullptr;
    };
    const int n = int(s.size());
    int p = start + prefix;

    // user[:password]@ ends at the first '@' before any '/'.
    int q = p;
    while (q < n && s.at(q) != QLatin1Char('@') && s.at(q) != QLatin1Char('/'))
        ++q;
    if (q < n && s.at(q) == QLatin1Char('@')) {
        const QString info = s.mid(p, q - p);
        const qsizetype colon = info.indexOf(QLatin1Char(':'));
        const QString user = colon < 0 ? info : info.left(colon);
        if (!user.isEmpty())
            store(QStringLiteral("user"), user);
        if (colon >= 0 && colon + 1 < info.size()) {
            store(QStringLiteral("password"), info.mid(colon + 1));
            out.userInfoPassword = true;
        }
        p = q + 1;
    }

    // host[:port] pairs separated by commas; an IPv6 address in brackets.
    QString hosts, ports;
    QChar stop;
    for (;;) {
        if (p < n && s.at(p) == QLatin1Char('[')) {
            const int from = ++p;
            while (p < n && s.at(p) != QLatin1Char(']'))
                ++p;
            if (p >= n) {
                note(QStringLiteral("IPv6 地址缺少右方括号“]”"));
                return out;
            }
            if (p == from) {
                note(QStringLiteral("IPv6 地址是空的"));
                return out;
            }
            hosts += s.mid(from, p - from);
            ++p;
            if (p < n && !oneOf(s.at(p), ":/?,")) {
                note(QStringLiteral("IPv6 地址的“]”后只能是“:”“/”“?”或“,”"));
                return out;
            }
        } else {
            const int from = p;
            while (p < n && !oneOf(s.at(p), ":/?,"))
                ++p;
            hosts += s.mid(from, p - from);
        }
        stop = p < n ? s.at(p) : QChar();
        if (stop == QLatin1Char(':')) {
            const int from = ++p;
            while (p < n && !oneOf(s.at(p), "/?,"))
                ++p;
            ports += s.mid(from, p - from);
            stop = p < n ? s.at(p) : QChar();
        }
        if (stop != QLatin1Char(','))
            break;
        ++p;
        hosts += QLatin1Char(',');
        ports += QLatin1Char(',');
    }
    if (!hosts.isEmpty())
        store(QStringLiteral("host"), hosts);
    if (!ports.isEmpty())
        store(QStringLiteral("port"), ports);

    // /dbname
    if (!stop.isNull() && stop != QLatin1Char('?')) {
        const int from = ++p;
        while (p < n && s.at(p) != QLatin1Char('?'))
            ++p;
        if (p > from)
            store(QStringLiteral("dbname"), s.mid(from, p - from));
        stop = p < n ? s.at(p) : QChar();
    }

    // ?key=value&key=value. libpq gives up at the first bad one; the rest is
    // still read here, for a password further on.
    if (!stop.isNull()) {
        forEachParam(s, p + 1, n, [&](int from, int to) {
            const QStringView param = QStringView(s).mid(from, to - from);
            const qsizetype eq = param.indexOf(QLatin1Char('='));
            if (eq < 0) {
                note(QStringLiteral("查询参数缺少“=”"));
                return;
            }
            if (param.indexOf(QLatin1Char('='), eq + 1) >= 0)
                note(QStringLiteral("查询参数中有多余的“=”"));
            QString key;
            if (!percentDecode(param.left(eq).toString(), &key))
                note(badPercent());
            const QString value = param.mid(eq + 1).toString();
            if (key == QLatin1String("ssl") && value == QLatin1String("true"))
                out.pairs.append({QStringLiteral("sslmode"), QStringLiteral("require")});
            else
                store(key, value);
        });
    }
    return out;
}

// Any case of scheme counts here: what could hold a password is read.
Parsed parseAny(const QString &conninfo, Qt::CaseSensitivity schemeCase)
{
    const int start = firstNonBlank(conninfo);
    const int prefix = uriPrefixAt(conninfo, start, schemeCase);
    return prefix > 0 ? parseUri(conninfo, start, prefix) : parseKeywords(conninfo);
}

// libpq reads a dbname as a connection string of its own when it is a URI
// or holds a '='.
bool looksLikeConnectionString(const QString &s)
{
    return s.contains(QLatin1Char('=')) || uriPrefixAt(s, firstNonBlank(s), Qt::CaseInsensitive) > 0;
}

QString secretIn(const QString &conninfo, int depth)
{
    const Parsed parsed = parseAny(conninfo, Qt::CaseInsensitive);
    const bool uri = uriPrefixAt(conninfo, firstNonBlank(conninfo), Qt::CaseInsensitive) > 0;
    if (parsed.userInfoPassword)
        return QStringLiteral("用户名:密码@");
    for (const auto &kv : parsed.pairs) {
        const QString key = kv.first.toLower();
        if (key == QLatin1String("password") || key == QLatin1String("sslpassword"))
            return (uri ? QStringLiteral("?") : QString()) + key + QStringLiteral("=…");
        if (key == QLatin1String("dbname") && depth < kNestedDepth && looksLikeConnectionString(kv.second)) {
            const QString inner = secretIn(kv.second, depth + 1);
            if (!inner.isEmpty())
                return QStringLiteral("dbname 中的 ") + inner;
        }
    }
    return QString();
}

bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The length of "password =" / "sslpassword=" (with the blanks libpq
// allows) at i, 0 when no such key starts there.
int secretKeyAt(const QString &s, int i)
{
    if (i > 0 && wordChar(s.at(i - 1)))
        return 0;
    const QStringView rest = QStringView(s).mid(i);
    for (const QLatin1String key : {QLatin1String("sslpassword"), QLatin1String("password")}) {
        if (!rest.startsWith(key, Qt::CaseInsensitive))
            continue;
        int k = i + int(key.size());
        while (k < s.size() && s.at(k).isSpace())
            ++k;
        if (k >= s.size() || s.at(k) != QLatin1Char('='))
            return 0;
        ++k;
        while (k < s.size() && s.at(k).isSpace())
            ++k;
        return k - i;
    }
    return 0;
}

// One URI of a text, its scheme prefix characters long.
QString maskUri(const QString &u, int prefix)
{
    // The user information: libpq's ends at the first '@' before any '/'; a
    // password holding a '/' ends at the last '@' before the query.
    int at = -1;
    for (int i = prefix; i < u.size() && u.at(i) != QLatin1Char('/'); ++i)
        if (u.at(i) == QLatin1Char('@')) {
            at = i;
            break;
        }
    if (at < 0) {
        const qsizetype query = u.indexOf(QLatin1Char('?'), prefix);
        const qsizetype last =
            query < 0 ? u.lastIndexOf(QLatin1Char('@')) : u.lastIndexOf(QLatin1Char('@'), query - 1);
        at = last >= prefix ? int(last) : -1;
    }
    QString out;
    int rest = prefix; // what is copied up to
    const qsizetype colon = at > 0 ? u.indexOf(QLatin1Char(':'), prefix) : -1;
    if (colon >= 0 && colon + 1 < at) {
        out = u.left(colon + 1) + kHidden;
        rest = at;
    } else {
        out = u.left(prefix);
    }
    const qsizetype query = u.indexOf(QLatin1Char('?'), qMax(at, prefix));
    if (query < 0) {
        out += QStringView(u).mid(rest);
        return out;
    }
    out += QStringView(u).mid(rest, query + 1 - rest);
    bool first = true;
    forEachParam(u, int(query + 1), int(u.size()), [&](int from, int to) {
        const QStringView param = QStringView(u).mid(from, to - from);
        if (!first)
            out += QLatin1Char('&');
        first = false;
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        QString key;
        percentDecode(param.left(eq < 0 ? param.size() : eq).toString(), &key);
        key = key.trimmed().toLower();
        if (eq >= 0 && (key == QLatin1String("password") || key == QLatin1String("sslpassword"))) {
            out += param.left(eq + 1);
            out += kHidden;
        } else {
            out += param;
        }
    });
    if (u.endsWith(QLatin1Char('&')))
        out += QLatin1Char('&');
    return out;
}

QString quoted(QString v)
{
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}
} // namespace

bool PgConnInfo::isUri(const QString &conninfo)
{
    return uriPrefixAt(conninfo, firstNonBlank(conninfo), Qt::CaseSensitive) > 0;
}

PgConnInfo::Pairs PgConnInfo::pairs(const QString &conninfo, QString *error)
{
    Parsed parsed = parseAny(conninfo, Qt::CaseSensitive);
    if (error)
        *error = parsed.error;
    return parsed.pairs;
}

QString PgConnInfo::value(const QString &conninfo, const QString &key)
{
    QString v;
    for (const auto &kv : pairs(conninfo))
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            v = kv.second;
    return v;
}

bool PgConnInfo::has(const QString &conninfo, const QString &key)
{
    for (const auto &kv : pairs(conninfo))
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString PgConnInfo::secretForm(const QString &conninfo)
{
    const QString form = secretIn(conninfo, 0);
    // The database driver turns each ';' into a blank before libpq reads the
    // string: "host=srv;password=x" reaches libpq with a password.
    if (!form.isEmpty() || !conninfo.contains(QLatin1Char(';')))
        return form;
    return secretIn(QString(conninfo).replace(QLatin1Char(';'), QLatin1Char(' ')), 0);
}

QString PgConnInfo::secretAdvice()
{
    return QStringLiteral("请从连接串中删去密码，把密码写进本机的 PostgreSQL 密码文件 ~/.pgpass"
                          "（权限 0600），或改用服务文件、客户端证书。");
}

QString PgConnInfo::describe(const QString &conninfo)
{
    QString service, host, port, db;
    for (const auto &kv : pairs(conninfo)) {
        const QString key = kv.first.toLower();
        if (key == QLatin1String("service"))
            service = kv.second;
        else if (key == QLatin1String("host"))
            host = kv.second;
        else if (key == QLatin1String("port"))
            port = kv.second;
        else if (key == QLatin1String("dbname"))
            db = kv.second;
    }
    QStringList parts;
    // Whatever a value holds (a password after a ';', a dbname that is a
    // connection string) is not shown.
    service = mask(service);
    host = mask(host);
    db = mask(db);
    if (!service.isEmpty())
        parts << QStringLiteral("服务 %1").arg(service);
    if (!host.isEmpty() || service.isEmpty()) {
        // Each host with its port: one port for all, or one each.
        const QStringList hosts = host.split(QLatin1Char(','));
        const QStringList ports = port.split(QLatin1Char(','));
        QStringList servers;
        for (int i = 0; i < hosts.size(); ++i) {
            QString name = hosts.at(i).isEmpty() ? QStringLiteral("localhost") : hosts.at(i);
            if (name.contains(QLatin1Char(':')) && !name.startsWith(QLatin1Char('/')))
                name = QLatin1Char('[') + name + QLatin1Char(']');
            const QString p = ports.size() == 1 ? ports.at(0) : ports.value(i);
            servers << (p.isEmpty() ? name : name + QLatin1Char(':') + p);
        }
        parts << QStringLiteral("服务器 %1").arg(servers.join(QLatin1Char(',')));
    }
    if (!db.isEmpty())
        parts << QStringLiteral("数据库 %1").arg(db);
    return parts.join(QStringLiteral("，"));
}

bool PgConnInfo::toKeywords(const QString &conninfo, QString *keywords, QString *error)
{
    if (!isUri(conninfo)) {
        *keywords = conninfo;
        return true;
    }
    QString why;
    const Pairs ps = pairs(conninfo, &why);
    if (!why.isEmpty()) {
        *error = QStringLiteral("连接串（URI）无法识别：%1").arg(why);
        return false;
    }
    QStringList out;
    for (const auto &kv : ps)
        out << kv.first + QLatin1Char('=') + quoted(kv.second);
    *keywords = out.join(QLatin1Char(' '));
    return true;
}

QString PgConnInfo::mask(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const bool maybe =
            c == QLatin1Char('p') || c == QLatin1Char('P') || c == QLatin1Char('s') || c == QLatin1Char('S');
        if (!maybe) {
            out += c;
            ++i;
            continue;
        }
        if (const int prefix = uriPrefixAt(text, i, Qt::CaseInsensitive);
            prefix > 0 && (i == 0 || !wordChar(text.at(i - 1)))) {
            // A URI ends at a blank or at the quote of a message around it.
            int end = i + prefix;
            while (end < n && !text.at(end).isSpace() && text.at(end) != QLatin1Char('"') &&
                   text.at(end) != QLatin1Char('\''))
                ++end;
            out += maskUri(text.mid(i, end - i), prefix);
            i = end;
            continue;
        }
        if (const int key = secretKeyAt(text, i); key > 0) {
            out += QStringView(text).mid(i, key);
            out += kHidden;
            int k = i + key;
            if (k < n && text.at(k) == QLatin1Char('\'')) {
                for (++k; k < n && text.at(k) != QLatin1Char('\''); ++k)
                    if (text.at(k) == QLatin1Char('\\'))
                        ++k;
                ++k;
            } else {
                for (; k < n && !text.at(k).isSpace(); ++k)
                    if (text.at(k) == QLatin1Char('\\'))
                        ++k;
            }
            i = qMin(k, n);
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}
