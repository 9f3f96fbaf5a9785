#pragma once

#include "app/outcome.h"
#include "app/ui/messages.h"

#include <type_traits>
#include <utility>

// How a window shows what its logic returned.
namespace Tell {

// Shows the notices of an outcome box by box in order; a question it holds
// is not asked. True when a box showed.
bool show(Messages &messages, const Outcome &outcome);
// The same, leaving out notices already in `shown` (each stands for one
// notice shown before: a notice said twice is left out only once); what
// shows is added to it.
bool showNew(Messages &messages, const Outcome &outcome, QList<Outcome::Notice> &shown);

// Runs a command of a logic class, command(Outcome &), to its end: shows
// what it says and, while it stops at a question, asks the question and runs
// it again with the answers given so far, each to its own question. What a
// run said that an earlier run said already does not show again. Returns
// what the last run returned.
template <typename Command> auto run(Messages &messages, Command &&command)
{
    QList<Outcome::Answer> answers;
    QList<Outcome::Notice> shown;
    for (;;) {
        Outcome outcome(answers);
        if constexpr (std::is_void_v<decltype(command(outcome))>) {
            command(outcome);
            showNew(messages, outcome, shown);
            if (!outcome.asks())
                return;
        } else {
            auto result = command(outcome);
            showNew(messages, outcome, shown);
            if (!outcome.asks())
                return result;
        }
        answers << Outcome::Answer{outcome.question(), outcome.questionCaption(),
                                   messages.confirm(outcome.question(), outcome.questionCaption())};
    }
}

} // namespace Tell
