#include "app/outcome.h"

void Outcome::warning(const QString &text, const QString &caption)
{
    m_notices.append({Warning, text, caption});
}

void Outcome::information(const QString &text, const QString &caption)
{
    m_notices.append({Information, text, caption});
}

void Outcome::error(const QString &text)
{
    m_notices.append({Error, text, QString()});
}

std::optional<bool> Outcome::confirm(const QString &text, const QString &caption)
{
    if (m_asks)
        return std::nullopt; // one question at a time
    if (m_used < m_answers.size())
        return m_answers.at(m_used++);
    m_asks = true;
    m_question = text;
    m_questionCaption = caption;
    return std::nullopt;
}

QStringList Outcome::texts() const
{
    QStringList t;
    for (const Notice &n : m_notices)
        t << n.text;
    if (m_asks)
        t << m_question;
    return t;
}
