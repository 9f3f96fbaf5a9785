/*
 * Gathers a command's notices in call order and looks up answers to its questions among those
 * handed to the constructor.
 */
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
    // Once a question is pending, even a later one that has its answer gets nothing.
    if (m_asks)
        return std::nullopt; // one question at a time
    // The n-th time this question comes in the run takes the n-th answer to it.
    const std::pair<QString, QString> q(text, caption);
    int earlier = int(m_asked.count(q));
    for (const Answer &a : m_answers) {
        if (a.question != text || a.caption != caption)
            continue;
        // Asked twice before, earlier is 2: two matching answers count it down to 0 and the third
        // is returned.
        if (earlier-- == 0) {
            m_asked.append(q);
            return a.ok;
        }
    }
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
