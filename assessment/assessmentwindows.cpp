/*
 * Registers the assessment dialog with the navigation and keeps the program's one chart opener,
 * which the curve buttons fetch at each click.
 */
#include "assessment/assessmentwindows.h"

#include "app/ui/navigation.h"
#include "assessment/referencelines.h"

#include "assessment/assessmentwindow.h"
#include <memory>

namespace {
Assessment::ChartOpener &opener()
{
    static Assessment::ChartOpener o;
    return o;
}
} // namespace

void Assessment::registerWindows(Connection &c, Session &session, Messages &messages)
{
    // The handler holds a share, so the lines live as long as it does; the connection, session and
    // messages are references and must outlive it.
    auto lines = std::make_shared<ReferenceLines>(c);
    Navigation::registerWindow(Navigation::Item::Assessment,
                               [&c, &session, &messages, lines](QWidget *parent) {
                                   AssessmentWindow w(c, *lines, session, messages, parent);
                                   w.exec();
                               });
}

void Assessment::setChartOpener(ChartOpener o)
{
    opener() = std::move(o);
}

const Assessment::ChartOpener &Assessment::chartOpener()
{
    return opener();
}
