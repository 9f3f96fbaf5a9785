#pragma once

#include "app/progress.h"

#include <QElapsedTimer>
#include <QProgressDialog>

#include <functional>

class QProgressBar;

// The window side of a Progress: a modal QProgressDialog with a Chinese label
// and "取消", shown only once the work has run for its minimum duration
// (500 ms), so that quick work never flashes a dialog. A report sets the bar
// (at most every 50 ms) and, while the dialog shows, lets the program handle
// its events, so the dialog draws and its button works; the logic never
// does. A total of 0 shows a busy bar. Once "取消" (or Esc, or the close
// box) was pressed, every report answers stop.
//
// Made on the stack around one piece of work; it closes when it goes.
class ProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;
    static constexpr int kDrawEveryMs = 50;

    ProgressDialog(QWidget *parent, const QString &title, const QString &label);
    ~ProgressDialog() override;

    // What to hand the logic.
    Progress progress();

    // The time since the work began, in milliseconds; tests set a clock of
    // their own.
    void setClock(std::function<qint64()> elapsedMs) { m_elapsed = std::move(elapsedMs); }

private:
    bool report(qint64 done, qint64 total);

    QProgressBar *m_bar = nullptr;
    QElapsedTimer m_started;
    std::function<qint64()> m_elapsed;
    qint64 m_drawnAt = -1; // when the bar was last set, -1 before the first report
    bool m_drawnEnd = false;
};
