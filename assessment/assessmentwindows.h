#pragma once

#include "assessment/chartsnapshot.h"

#include <functional>

class Connection;
class Messages;
class QWidget;
struct Session;

namespace Assessment {
// Registers the windows of the assessment part with the main window's
// navigation: "开始测评分析" opens the assessment window. The reference lines
// are read once for the whole run.
void registerWindows(Connection &c, Session &session, Messages &messages);

// The "生长发育曲线" buttons of the assessment window, by result row.
enum class ChartButton { Length, Weight, Bmi, Overall, WeightForLength, Head };

// How those buttons open the chart window: it creates the window, hands it
// the snapshot, switches it to the row's curves, shows it modally and
// destroys it. Set by the charts part; without it the buttons only fill
// the session's current baby and the snapshot.
using ChartOpener = std::function<void(QWidget *parent, ChartButton button, const ChartSnapshot &snapshot)>;
void setChartOpener(ChartOpener opener);
const ChartOpener &chartOpener();
} // namespace Assessment
