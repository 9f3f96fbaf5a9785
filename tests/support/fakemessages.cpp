#include "support/fakemessages.h"

#include <algorithm>

FakeMessages::FakeMessages()
{
    Messages::install(this);
}

FakeMessages::~FakeMessages()
{
    Messages::install(nullptr);
}

void FakeMessages::open(Kind kind, const QString &text, const QString &caption)
{
    shown << Shown{kind, text, caption};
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
    const bool ok = answers.isEmpty() ? defaultConfirm : answers.takeFirst();
    if (afterBox)
        afterBox();
    close();
    return ok;
}

Messages::SaveAnswer FakeMessages::askToSave(const QString &text, const QString &caption)
{
    open(SaveQuestion, text, caption);
    const SaveAnswer a = saveAnswers.isEmpty() ? SaveAnswer::Save : saveAnswers.takeFirst();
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
