#include "core/password.h"

#include <sodium.h>

#include <QByteArray>

#include <atomic>

namespace {
// A hash of a random text nobody knows, with the same cost as real ones:
// checking against it takes as long as checking a real password.
const char *const kDummyHash =
    "$argon2id$v=19$m=65536,t=2,p=1$yxcWtnxRWpDCzPs+moMCYA$v6fzTieKrruOrbFU5LrUNfT+WUGh/NqsuPFrDXooxSw";

std::atomic<int> g_verifications{0};
std::atomic<bool> g_testCost{false};

bool initSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

unsigned long long opsLimit()
{
    return g_testCost ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
}

size_t memLimit()
{
    return g_testCost ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

// The stand-in hash at the cost in use: at the test cost one of that cost,
// made once, so that a login of an unknown or password-less operator stays
// as cheap as any other check there.
QByteArray dummyHash()
{
    if (!g_testCost)
        return QByteArray(kDummyHash);
    static const QByteArray cheap = [] {
        unsigned char secret[16];
        char out[crypto_pwhash_STRBYTES] = {};
        if (initSodium()) {
            randombytes_buf(secret, sizeof secret);
            if (crypto_pwhash_str(out, reinterpret_cast<const char *>(secret), sizeof secret,
                                  crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
                out[0] = 0;
        }
        return out[0] ? QByteArray(out) : QByteArray(kDummyHash);
    }();
    return cheap;
}

QByteArray folded(const QString &plain)
{
    return plain.toLower().toUtf8();
}

bool argonVerify(const QByteArray &stored, const QByteArray &pw)
{
    ++g_verifications;
    if (!initSodium())
        return false;
    return crypto_pwhash_str_verify(stored.constData(), pw.constData(), pw.size()) == 0;
}

// Equal texts, compared in time that depends on neither text.
bool sameInConstantTime(const QByteArray &a, const QByteArray &b)
{
    unsigned char da[crypto_generichash_BYTES], db[crypto_generichash_BYTES];
    crypto_generichash(da, sizeof da, reinterpret_cast<const unsigned char *>(a.constData()), a.size(),
                       nullptr, 0);
    crypto_generichash(db, sizeof db, reinterpret_cast<const unsigned char *>(b.constData()), b.size(),
                       nullptr, 0);
    return sodium_memcmp(da, db, sizeof da) == 0;
}
} // namespace

const char *const Password::kHashFailed = "密码加密失败（内存不足？），没有保存。请关闭其他程序后重试！";

std::optional<QString> Password::toStored(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    if (!initSodium())
        return std::nullopt;
    const QByteArray pw = folded(plain);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), opsLimit(), memLimit()) != 0)
        return std::nullopt;
    const QString stored = QString::fromLatin1(out);
    if (!isHash(stored))
        return std::nullopt;
    return stored;
}

bool Password::isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool Password::verify(const QString &stored, const QString &typed)
{
    const QByteArray pw = folded(typed);
    if (isHash(stored))
        return argonVerify(stored.toLatin1(), pw);
    // Nothing stored, or a plain password of an older database: the same cost.
    argonVerify(dummyHash(), pw);
    return stored.isEmpty() || sameInConstantTime(folded(stored), pw);
}

void Password::verifyUnknown(const QString &typed)
{
    argonVerify(dummyHash(), folded(typed));
}

bool Password::needsRehash(const QString &stored)
{
    return !stored.isEmpty() && !isHash(stored);
}

int Password::verifications()
{
    return g_verifications.load();
}

void Password::useTestCost(bool on)
{
    g_testCost = on;
}
