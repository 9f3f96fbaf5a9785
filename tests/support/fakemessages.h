#pragma once

#include "app/messages.h"

#include <QList>

#include <QStringList>
#include <functional>

// Records every box a window shows and answers confirmations from a queue
// (OK when the queue is empty, unless defaultConfirm says otherwise).
class FakeMessages : public Messages
{
public:
    enum Kind { Warning, Information, Confirm, Error, SaveQuestion };
    struct Shown
    {
        Kind kind;
        QString text;
        QString caption;
    };

    FakeMessages();
    ~FakeMessages() override;

    void warning(const QString &text, const QString &caption = QString()) override;
    void information(const QString &text, const QString &caption = QString()) override;
    bool confirm(const QString &text, const QString &caption = QString()) override;
    // Answered from saveAnswers ("保存" when it is empty).
    SaveAnswer askToSave(const QString &text, const QString &caption = QString()) override;
    void error(const QString &text) override;

    void answer(bool ok) { answers << ok; }
    void clear() { shown.clear(); }
    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
    int count(Kind k) const;

    QList<Shown> shown;
    QList<bool> answers;
    QList<SaveAnswer> saveAnswers;
    bool defaultConfirm = true;
    // Called after each box is recorded, as a real modal box would run the
    // event loop; windows that react to coming back use it. A box counts as
    // open until it returns.
    std::function<void()> afterBox;
    int openBoxes = 0;
    int mostOpenBoxes = 0; // the most boxes open at once, one inside the other

private:
    void open(Kind kind, const QString &text, const QString &caption);
    void close() { --openBoxes; }
};
