#pragma once

#include <QtGlobal>

#include <functional>
#include <type_traits>
#include <utility>

// How long work of the logic says how far it has come and learns whether to
// go on. The work calls it with done of total units (rows, bytes); a total
// of 0 means the end is unknown (a busy indicator). A false answer means the
// operator cancelled: the work stops and leaves nothing behind.
//
// A default Progress reports nowhere and never cancels. The logic calls it
// as often as it likes; the window side decides how often to draw.
class Progress
{
public:
    using Report = std::function<bool(qint64 done, qint64 total)>;

    Progress() = default;
    // Implicit, so that a lambda can be passed where a Progress is taken.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Progress> &&
                                                      std::is_invocable_r_v<bool, F &, qint64, qint64>>>
    Progress(F report) : m_report(std::move(report))
    {
    }

    // True: go on.
    bool operator()(qint64 done, qint64 total) const { return !m_report || m_report(done, total); }

private:
    Report m_report;
};
