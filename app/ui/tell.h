#pragma once

#include "app/outcome.h"
#include "app/ui/messages.h"

#include <type_traits>
#include <utility>

// How a window shows what its logic returned.
namespace Tell {

// Shows the notices of an outcome box by box in order, from the first-th
// on; a question it holds is not asked. True when a box showed.
bool show(Messages &messages, const Outcome &outcome, int first = 0);

// Runs a command of a logic class, command(Outcome &), to its end: shows
// what it says and, while it stops at a question, asks the question and runs
// it again with the answers given so far. What a run said before its
// question shows once. Returns what the last run returned.
template <typename Command> auto run(Messages &messages, Command &&command)
{
    QList<bool> answers;
    int shown = 0;
    for (;;) {
        Outcome outcome(answers);
        if constexpr (std::is_void_v<decltype(command(outcome))>) {
            command(outcome);
            show(messages, outcome, shown);
            if (!outcome.asks())
                return;
        } else {
            auto result = command(outcome);
            show(messages, outcome, shown);
            if (!outcome.asks())
                return result;
        }
        shown = int(outcome.notices().size());
        answers << messages.confirm(outcome.question(), outcome.questionCaption());
    }
}

} // namespace Tell
