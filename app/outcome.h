#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What a command of a logic class has to tell the operator, in the order it
// arose, and the question it stopped at, if any. Logic never shows a box:
// the window that ran the command shows what comes back (app/ui/tell.h).
//
// A question is asked by running the command again: the first run stops at
// the question (confirm() gives no answer) and changes nothing it would not
// change again; the window asks it and runs the command once more with the
// answers given so far. An answer belongs to its question (its text and
// caption): a rerun that asks other questions, fewer or in another order,
// gets each answer only where its own question comes again, and stops at
// any question not answered yet.
class Outcome
{
public:
    enum Kind { Warning, Information, Error };
    struct Notice
    {
        Kind kind;
        QString text;
        QString caption; // empty: the application title
        bool operator==(const Notice &o) const
        {
            return kind == o.kind && text == o.text && caption == o.caption;
        }
    };

    // The operator's answer to one question.
    struct Answer
    {
        QString question;
        QString caption;
        bool ok = false;
    };

    Outcome() = default;
    explicit Outcome(const QList<Answer> &answers) : m_answers(answers) {}

    // Warning icon, one OK button.
    void warning(const QString &text, const QString &caption = QString());
    // Information icon, one OK button.
    void information(const QString &text, const QString &caption = QString());
    // The standard error box (database and conversion errors).
    void error(const QString &text);

    // A question with OK (true) and Cancel (false). Without an answer given
    // to this question, the question is kept and nothing is returned: the
    // command stops there, leaving things as they were. A question asked
    // twice in one run takes the answers given to it in turn.
    std::optional<bool> confirm(const QString &text, const QString &caption = QString());

    const QList<Notice> &notices() const { return m_notices; }
    bool asks() const { return m_asks; }
    QString question() const { return m_question; }
    QString questionCaption() const { return m_questionCaption; }
    // Every answer given to this run, used or not.
    const QList<Answer> &answers() const { return m_answers; }

    bool isEmpty() const { return m_notices.isEmpty() && !m_asks; }
    // The texts of the notices, then the question's.
    QStringList texts() const;

private:
    QList<Notice> m_notices;
    QList<Answer> m_answers;
    QList<std::pair<QString, QString>> m_asked; // questions answered in this run, in turn
    bool m_asks = false;
    QString m_question;
    QString m_questionCaption;
};
