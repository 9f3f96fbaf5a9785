#include "charts/chartwindows.h"

#include "app/ui/look.h"
#include "assessment/assessmentwindows.h"
#include "charts/chartwindow.h"

void Charts::registerWindows(Connection &c, Session &session, Messages &messages)
{
    Assessment::setChartOpener([&c, &session, &messages](QWidget *parent, Assessment::ChartButton button,
                                                         const ChartSnapshot &snapshot) {
        ChartWindow w(c, session.currentBaby, snapshot, messages, parent);
        const CurveKind kind = button == Assessment::ChartButton::Length   ? CurveKind::Length
                               : button == Assessment::ChartButton::Weight ? CurveKind::Weight
                               : button == Assessment::ChartButton::Bmi    ? CurveKind::Bmi
                                                                           : CurveKind::Overall;
        w.showCurveKind(kind, false);
        Look::maximise(&w);
        w.exec();
    });
}
