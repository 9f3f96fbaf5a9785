#include "assessment/assessmentwindows.h"

#include "app/ui/navigation.h"
#include "assessment/assessmentwindow.h"

namespace {
Assessment::ChartOpener &opener()
{
    static Assessment::ChartOpener o;
    return o;
}
} // namespace

void Assessment::registerWindows()
{
    Navigation::registerWindow(QStringLiteral("开始测评分析"), [](QWidget *parent) {
        TfrmCpFx w(parent);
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
