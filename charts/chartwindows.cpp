/*
 * Connects the assessment window's chart buttons to the chart window through one stored callback.
 * The window lives on the callback's stack, so exec() blocks until it closes and it is destroyed
 * on return.
 */
#include "charts/chartwindows.h"

#include "app/ui/look.h"
#include "assessment/assessmentwindows.h"
#include "charts/chartwindow.h"

void Charts::registerWindows(Connection &c, Session &session, Messages &messages)
{
    // The callback keeps references after registerWindows returns, so all three objects must
    // outlive it. The current baby is read at each press, not at registration.
    Assessment::setChartOpener([&c, &session, &messages](QWidget *parent, Assessment::ChartButton button,
                                                         const ChartSnapshot &snapshot) {
        ChartWindow w(c, session.currentBaby, snapshot, messages, parent);
        CurveKind kind = CurveKind::Overall;
        switch (button) {
        case Assessment::ChartButton::Length:
            kind = CurveKind::Length;
            break;
        case Assessment::ChartButton::Weight:
            kind = CurveKind::Weight;
            break;
        case Assessment::ChartButton::Bmi:
            kind = CurveKind::Bmi;
            break;
        case Assessment::ChartButton::WeightForLength:
            kind = CurveKind::WeightForLength;
            break;
        case Assessment::ChartButton::Head:
            kind = CurveKind::Head;
            break;
        case Assessment::ChartButton::Overall:
            break;
        }
        w.showCurveKind(kind, false);
        Look::maximise(&w);
        w.exec();
    });
}
