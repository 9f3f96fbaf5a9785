/*
 * Gives new operator rows their code, checks a row before it is saved and turns a typed password
 * into its hash. The typed text waits in m_typedPassword, and m_passwordTyped tells the save hook
 * whether there is one; without it the stored hash stays as it is. Leaving editing clears both, so
 * they do not reach another row.
 */
#include "records/operatoraccounts.h"

#include "app/session.h"
#include "core/fieldtext.h"
#include "core/password.h"
#include "db/operatorstore.h"
#include "records/recordcodes.h"

OperatorAccounts::OperatorAccounts(Connection &c, QObject *parent)
    : RegisterPage(c, QStringLiteral("TUser"), parent)
{
    m_rows.afterInsert = [this](RegisterModel &ds) {
        ds.setValue(QStringLiteral("FUserCode"), NextOperatorCode(told()));
    };
    m_rows.beforePost = [this](RegisterModel &ds) { return onBeforePost(ds); };
    connect(&m_rows, &RegisterModel::stateChanged, this, [this](RegisterModel::State s) {
        if (s != RegisterModel::Edit && s != RegisterModel::Insert) {
            m_passwordTyped = false;
            m_typedPassword.clear();
        }
    });
}

// False abandons the save. Hashing comes last, so a row that fails a check does not pay for it.
bool OperatorAccounts::onBeforePost(RegisterModel &ds)
{
    if (ds.text(QStringLiteral("FUserCode")).isEmpty()) {
        told().warning(QStringLiteral("[用户代号]不能为空！"));
        return false;
    }
    for (const auto &[column, field] :
         {std::pair{"FUserCode", "用户代号"}, std::pair{"FUserName", "用户姓名"}}) {
        const QString refused =
            FieldText::check(QString::fromUtf8(field), ds.text(QString::fromLatin1(column)));
        if (!refused.isEmpty()) {
            told().warning(refused);
            return false;
        }
    }
    if (m_passwordTyped) {
        // Never an empty password in place of one that could not be hashed.
        const std::optional<QString> hashed = Password::toStored(m_typedPassword);
        if (!hashed) {
            told().warning(QString::fromUtf8(Password::kHashFailed));
            return false;
        }
        ds.setValue(QStringLiteral("FUserPassWd"), *hashed);
    }
    return true;
}

void OperatorAccounts::setPassword(const QString &typed)
{
    // With no current row the flag must stay off, or a later save would hash a password that was
    // not typed for it.
    if (m_rows.currentRow() < 0)
        return;
    // Longer text is cut: 12345678 is hashed as 123456.
    m_typedPassword = typed.left(kPasswordLength);
    m_passwordTyped = true;
    // Marks the row changed and keeps the mask right; the hash replaces this
    // before the row is written.
    m_rows.setValue(QStringLiteral("FUserPassWd"),
                    m_typedPassword.isEmpty() ? QString() : QStringLiteral("*"));
}

QString OperatorAccounts::NextOperatorCode(Outcome &out)
{
    QStringList codes;
    QString error;
    if (!OperatorStore(m_conn).codesExceptAdmin(&codes, &error)) {
        out.error(error);
        return QString();
    }
    // Gaps stay: A01 and A04 give A05.
    return RecordCodes::afterHighest(codes);
}

QString OperatorAccounts::passwordMask(const QVariant &stored)
{
    // Six stars for a stored value of whatever length; none when it is empty, so a missing
    // password can be seen.
    return stored.toString().isEmpty() ? QString() : QString(kPasswordLength, QLatin1Char('*'));
}

const QStringList &OperatorAccounts::rights()
{
    static const QStringList r{QStringLiteral("一般用户"), QString::fromUtf8(kAdministratorRight)};
    return r;
}
