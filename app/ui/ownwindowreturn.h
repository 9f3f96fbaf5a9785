#pragma once

class QEvent;
class QWidget;

// Tells when a window is active again after a box or another window of this
// program closed, as against coming back from another program: feed it the
// window's events.
class OwnWindowReturn
{
public:
    // True for the activation that ends a stay in one of this program's
    // other windows.
    bool returned(const QWidget *window, const QEvent *e);

private:
    bool m_away = false;
};
