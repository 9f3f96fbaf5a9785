/*
 * Passes an outcome's notices to the message boxes in order. showNew() also keeps the caller's
 * list of notices already shown, so that repeated runs of a command do not repeat them.
 */
#include "app/ui/tell.h"

namespace {
void showOne(Messages &messages, const Outcome::Notice &n)
{
    switch (n.kind) {
    case Outcome::Warning:
        messages.warning(n.text, n.caption);
        break;
    case Outcome::Information:
        messages.information(n.text, n.caption);
        break;
    case Outcome::Error:
        messages.error(n.text);
        break;
    }
}
} // namespace

bool Tell::show(Messages &messages, const Outcome &outcome)
{
    for (const Outcome::Notice &n : outcome.notices())
        showOne(messages, n);
    return !outcome.notices().isEmpty();
}

bool Tell::showNew(Messages &messages, const Outcome &outcome, QList<Outcome::Notice> &shown)
{
    // Matches are consumed from a copy: with A shown once and said twice now, the first A is
    // skipped and the second shows.
    QList<Outcome::Notice> before = shown;
    bool any = false;
    for (const Outcome::Notice &n : outcome.notices()) {
        if (before.removeOne(n))
            continue; // said by an earlier run and shown then
        showOne(messages, n);
        shown.append(n);
        any = true;
    }
    return any;
}
