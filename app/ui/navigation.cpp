#include "app/ui/navigation.h"

#include <QHash>

namespace {
QHash<QString, Navigation::Opener> &openers()
{
    static QHash<QString, Navigation::Opener> o;
    return o;
}
} // namespace

void Navigation::registerWindow(const QString &item, Opener opener)
{
    openers().insert(item, std::move(opener));
}

bool Navigation::has(const QString &item)
{
    return openers().contains(item);
}

bool Navigation::open(const QString &item, QWidget *parent)
{
    const auto it = openers().constFind(item);
    if (it == openers().constEnd())
        return false;
    const Opener opener = it.value(); // the opener may register others meanwhile
    opener(parent);
    return true;
}

void Navigation::clear()
{
    openers().clear();
}
