/*
 * Hashes and checks passwords with libsodium. hash() and verify() both pass the typed text through
 * folded(), so a change to the folding there would make existing hashes stop matching.
 */
#include "password.h"

#include <sodium.h>

#include <QByteArray>

namespace {
bool initSodium()
{
    // sodium_init() gives 1 when the library is already set up, so only a negative result is a
    // failure; the static keeps the first outcome for the run.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray folded(const QString &plain)
{
    return plain.toLower().toUtf8();
}
} // namespace

QString Password::hash(const QString &plain)
{
    if (plain.isEmpty() || !initSodium())
        return QString();
    const QByteArray pw = folded(plain);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    // The string carries its own salt and cost settings, so verify() needs nothing else.
    return QString::fromLatin1(out);
}

bool Password::isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool Password::verify(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return true;
    if (!isHash(stored))
        return stored.compare(typed, Qt::CaseInsensitive) == 0;
    if (!initSodium())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = folded(typed);
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), pw.size()) == 0;
}

bool Password::needsRehash(const QString &stored)
{
    return !stored.isEmpty() && !isHash(stored);
}
