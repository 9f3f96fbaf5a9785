#include "app/ui/progressdialog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

#include <climits>

ProgressDialog::ProgressDialog(QWidget *parent, const QString &title, const QString &label)
    : QProgressDialog(parent)
{
    setObjectName(QStringLiteral("progressDialog"));
    setWindowTitle(title);
    setLabelText(label);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    setCancelButton(cancel);
    // Nothing else of the program may be used while the work runs: the
    // events handled for the dialog would reach the other windows too.
    setWindowModality(Qt::ApplicationModal);
    setMinimumDuration(kShowAfterMs);
    setAutoReset(false);
    setAutoClose(false);
    // This class sets the bar and decides when the dialog shows; the
    // dialog's own timer, which would show it from the event loop after the
    // work, is stopped.
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    setBar(m_bar);
    reset();
    m_bar->setRange(0, 0);
    m_started.start();
    m_elapsed = [this] { return m_started.elapsed(); };
}

ProgressDialog::~ProgressDialog()
{
    hide();
}

Progress ProgressDialog::progress()
{
    return Progress([this](qint64 done, qint64 total) { return report(done, total); });
}

bool ProgressDialog::report(qint64 done, qint64 total)
{
    if (wasCanceled())
        return false;
    const qint64 now = m_elapsed();
    // The first report of the whole is drawn at once, the others at most
    // every 50 ms.
    const bool reachedEnd = total > 0 && done >= total && !m_drawnEnd;
    if (m_drawnAt >= 0 && now - m_drawnAt < kDrawEveryMs && !reachedEnd)
        return true;
    m_drawnAt = now;
    m_drawnEnd = m_drawnEnd || reachedEnd;
    if (total > 0) {
        // The bar counts in int: large totals (bytes) are scaled down.
        const qint64 scale = total > INT_MAX / 2 ? total / (INT_MAX / 2) + 1 : 1;
        m_bar->setRange(0, int(total / scale));
        m_bar->setValue(int(qBound<qint64>(0, done, total) / scale));
    } else {
        m_bar->setRange(0, 0); // the end is unknown: a busy bar
    }
    if (!isVisible() && now >= minimumDuration())
        show();
    if (isVisible())
        QCoreApplication::processEvents();
    return !wasCanceled();
}
