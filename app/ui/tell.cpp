#include "app/ui/tell.h"

bool Tell::show(Messages &messages, const Outcome &outcome, int first)
{
    const QList<Outcome::Notice> &notices = outcome.notices();
    for (int i = first; i < notices.size(); ++i) {
        const Outcome::Notice &n = notices.at(i);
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
    return first < notices.size();
}
