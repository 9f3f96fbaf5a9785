/*
 * Keeps a table from item number to opener; registration fills it and open() looks it up.
 */
#include "app/ui/navigation.h"

#include <QHash>

namespace Navigation {

namespace {
QHash<int, Opener> &openers()
{
    // Built on first use, so it is ready even for registrations made during static initialisation.
    static QHash<int, Opener> o;
    return o;
}
} // namespace

void registerWindow(Item item, Opener opener)
{
    // Registering an item again replaces its opener.
    openers().insert(int(item), std::move(opener));
}

bool has(Item item)
{
    return openers().contains(int(item));
}

bool open(Item item, QWidget *parent)
{
    const auto it = openers().constFind(int(item));
    if (it == openers().constEnd())
        return false;
    const Opener opener = it.value(); // the opener may register others meanwhile
    opener(parent);
    return true;
}

void clear()
{
    openers().clear();
}

} // namespace Navigation
