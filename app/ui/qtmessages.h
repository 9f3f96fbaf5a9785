#pragma once

#include "app/ui/messages.h"

class QFont;

// Message boxes shown as real modal boxes.
class QtMessages : public Messages
{
public:
    void warning(const QString &text, const QString &caption = QString()) override;
    void information(const QString &text, const QString &caption = QString()) override;
    bool confirm(const QString &text, const QString &caption = QString()) override;
    SaveAnswer askToSave(const QString &text, const QString &caption = QString()) override;
    void error(const QString &text) override;

    // The width a box needs for its caption to show whole in the frame's
    // title bar: the caption in a title font (bold, a fifth larger than the
    // box's own) and the room of the bar's icon and buttons.
    static int captionWidth(const QString &caption, const QFont &boxFont);
};
