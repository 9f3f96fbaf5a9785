#include "support/fakemessages.h"

FakeMessages::FakeMessages()
{
    Messages::install(this);
}

FakeMessages::~FakeMessages()
{
    Messages::install(nullptr);
}

void FakeMessages::warning(const QString &text, const QString &caption)
{
    shown << Shown{Warning, text, caption};
    if (afterBox)
        afterBox();
}

void FakeMessages::information(const QString &text, const QString &caption)
{
    shown << Shown{Information, text, caption};
    if (afterBox)
        afterBox();
}

bool FakeMessages::confirm(const QString &text, const QString &caption)
{
    shown << Shown{Confirm, text, caption};
    const bool ok = answers.isEmpty() ? defaultConfirm : answers.takeFirst();
    if (afterBox)
        afterBox();
    return ok;
}

void FakeMessages::error(const QString &text)
{
    shown << Shown{Error, text, QString()};
    if (afterBox)
        afterBox();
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
