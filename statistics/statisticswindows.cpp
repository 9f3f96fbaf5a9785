/*
 * Opens the nutrition statistics dialog from its navigation entry, building a new one for each
 * call and running it modally.
 */
#include "statistics/statisticswindows.h"

#include "app/ui/navigation.h"
#include "assessment/referencelines.h"
#include "statistics/nutritionstatisticswindow.h"

#include <memory>

void Statistics::registerWindows(Connection &c, Session &, Messages &messages)
{
    // The callback shares ownership of lines; c and messages are only referenced, so must outlive
    // it.
    auto lines = std::make_shared<ReferenceLines>(c);
    Navigation::registerWindow(Navigation::Item::NutritionStatistics,
                               [&c, &messages, lines](QWidget *parent) {
                                   NutritionStatisticsWindow w(c, *lines, messages, parent);
                                   w.exec();
                               });
}
