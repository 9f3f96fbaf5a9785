#include "db/pgconninfo.h"

#include <QList>
#include <QPair>

namespace {
QList<QPair<QString, QString>> parse(const QString &s)
{
    QList<QPair<QString, QString>> out;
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
            out.append({key, value});
        i = k;
    }
    return out;
}
} // namespace

QString PgConnInfo::value(const QString &conninfo, const QString &key)
{
    QString v;
    for (const auto &kv : parse(conninfo))
        if (kv.first == key.toLower())
            v = kv.second; // the last one counts, as for libpq
    return v;
}

bool PgConnInfo::has(const QString &conninfo, const QString &key)
{
    for (const auto &kv : parse(conninfo))
        if (kv.first == key.toLower())
            return true;
    return false;
}

QString PgConnInfo::describe(const QString &conninfo)
{
    const QString service = value(conninfo, QStringLiteral("service"));
    QString host = value(conninfo, QStringLiteral("host"));
    const QString port = value(conninfo, QStringLiteral("port"));
    const QString db = value(conninfo, QStringLiteral("dbname"));
    QStringList parts;
    if (!service.isEmpty())
        parts << QStringLiteral("服务 %1").arg(service);
    if (!host.isEmpty() || service.isEmpty()) {
        if (host.isEmpty())
            host = QStringLiteral("localhost");
        parts << QStringLiteral("服务器 %1").arg(port.isEmpty() ? host : host + QLatin1Char(':') + port);
    }
    if (!db.isEmpty())
        parts << QStringLiteral("数据库 %1").arg(db);
    return parts.join(QStringLiteral("，"));
}
