/*
 * Stands in for the real message boxes: each call notes its box through open(), runs afterBox
 * while the box still counts as open, then calls close(). The two questions take the oldest entry
 * of their own queue before afterBox runs, so a box opened from inside the hook gets the next
 * answer.
 */
#include "support/fakemessages.h"

#include <QTest>

#include <algorithm>

namespace {
// A question nobody answered: the running test fails, naming it.
void unanswered(const QString &text)
{
    // qFail marks the test as failed but returns, so the question still ends with false or Cancel
    // and its box is closed.
    QTest::qFail(qPrintable(QStringLiteral("a question the test did not answer: ") + text), __FILE__,
                 __LINE__);
}
} // namespace

void FakeMessages::open(Kind kind, const QString &text, const QString &caption)
{
    shown << Shown{kind, text, caption};
    // A box opened from afterBox inside another makes openBoxes 2, and mostOpenBoxes stays 2 after
    // both have closed.
    mostOpenBoxes = std::max(mostOpenBoxes, ++openBoxes);
}

void FakeMessages::warning(const QString &text, const QString &caption)
{
    open(Warning, text, caption);
    if (afterBox)
        afterBox();
    close();
}

void FakeMessages::information(const QString &text, const QString &caption)
{
    open(Information, text, caption);
    if (afterBox)
        afterBox();
    close();
}

bool FakeMessages::confirm(const QString &text, const QString &caption)
{
    open(Confirm, text, caption);
    bool ok = false;
    if (answers.isEmpty())
        unanswered(text);
    else
        ok = answers.takeFirst();
    if (afterBox)
        afterBox();
    close();
    return ok;
}

Messages::SaveAnswer FakeMessages::askToSave(const QString &text, const QString &caption)
{
    open(SaveQuestion, text, caption);
    SaveAnswer a = SaveAnswer::Cancel;
    if (saveAnswers.isEmpty())
        unanswered(text);
    else
        a = saveAnswers.takeFirst();
    if (afterBox)
        afterBox();
    close();
    return a;
}

void FakeMessages::error(const QString &text)
{
    open(Error, text, QString());
    if (afterBox)
        afterBox();
    close();
}

QStringList FakeMessages::texts() const
{
    QStringList t;
    for (const Shown &s : shown)
        t << s.text;
    return t;
}

int FakeMessages::count(Kind k) const
{
    int n = 0;
    for (const Shown &s : shown)
        n += s.kind == k;
    return n;
}
