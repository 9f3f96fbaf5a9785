#pragma once

#include "app/ui/messages.h"
#include "app/ui/tell.h"

#include <QList>
#include <QStringList>

#include <functional>

// Records every box a window shows and answers its questions from the
// answers the test gave beforehand (answer(), saveAnswers). A question the
// test did not answer fails the running test and is answered Cancel.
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

    void warning(const QString &text, const QString &caption = QString()) override;
    void information(const QString &text, const QString &caption = QString()) override;
    bool confirm(const QString &text, const QString &caption = QString()) override;
    SaveAnswer askToSave(const QString &text, const QString &caption = QString()) override;
    void error(const QString &text) override;

    // Runs a command of a logic class as a window does (app/ui/tell.h): its
    // boxes are recorded here, its questions answered from the queue.
    template <typename Command> auto run(Command &&command) { return Tell::run(*this, command); }

    void answer(bool ok) { answers << ok; }
    void clear() { shown.clear(); }
    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
    int count(Kind k) const;

    QList<Shown> shown;
    QList<bool> answers;
    QList<SaveAnswer> saveAnswers;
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
