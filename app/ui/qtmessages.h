#pragma once

#include "app/messages.h"

// Message boxes shown as real modal boxes.
class QtMessages : public Messages
{
public:
    void warning(const QString &text, const QString &caption = QString()) override;
    void information(const QString &text, const QString &caption = QString()) override;
    bool confirm(const QString &text, const QString &caption = QString()) override;
    void error(const QString &text) override;
};
