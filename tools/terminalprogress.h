#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <unistd.h>

// How far a long run of a command-line tool has come: one line on standard
// error, written over in place, at most four times a second, and only when
// standard error is a terminal (nothing goes into a file or a pipe).
class TerminalProgress
{
public:
    TerminalProgress() : m_on(::isatty(STDERR_FILENO) == 1) {}

    bool on() const { return m_on; }

    // Shows text in place of the line shown before, unless that was less
    // than a quarter of a second ago; the first is shown at once.
    void show(const QString &text)
    {
        if (!m_on || (m_timer.isValid() && m_timer.elapsed() < 250))
            return;
        m_timer.start();
        put(text);
    }

    // Shows text whatever the time, and ends the line, so that what is
    // written next starts on a line of its own.
    void finish(const QString &text)
    {
        if (!m_on)
            return;
        put(text);
        breakLine();
    }

    // Ends a line shown before (a run that stopped part way), so that what
    // is written next starts on a line of its own.
    void breakLine()
    {
        if (!m_shown)
            return;
        std::fputc('\n', stderr);
        std::fflush(stderr);
        m_shown = false;
    }

    // "123456" as "123,456".
    static QString count(qint64 n)
    {
        QString s = QString::number(n);
        for (int i = int(s.size()) - 3; i > 0; i -= 3)
            s.insert(i, QLatin1Char(','));
        return s;
    }

    // "（35%）" of done in total, or nothing when the total is not known.
    static QString percent(qint64 done, qint64 total)
    {
        if (total <= 0)
            return QString();
        return QStringLiteral("（%1%）").arg(qMin<qint64>(100, done * 100 / total));
    }

private:
    void put(const QString &text)
    {
        // Clear to the line's end: a shorter text leaves nothing of the longer one.
        std::fputs(("\r" + text + QStringLiteral("\x1b[K")).toUtf8().constData(), stderr);
        std::fflush(stderr);
        m_shown = true;
    }

    bool m_on;
    bool m_shown = false;
    QElapsedTimer m_timer;
};
