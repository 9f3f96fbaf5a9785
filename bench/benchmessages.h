#pragma once

#include "app/ui/messages.h"

#include <cstdio>

// The boxes of the window benchmarks. None is expected: each is printed on
// standard error, so a benchmark that times a box instead of its window shows
// it, and a question is answered Cancel.
class BenchMessages : public Messages
{
public:
    void warning(const QString &text, const QString &) override { print("warning", text); }
    void information(const QString &text, const QString &) override { print("information", text); }
    bool confirm(const QString &text, const QString &) override
    {
        print("question", text);
        return false;
    }
    SaveAnswer askToSave(const QString &text, const QString &) override
    {
        print("question", text);
        return SaveAnswer::Cancel;
    }
    void error(const QString &text) override { print("error", text); }

    static BenchMessages &shared()
    {
        static BenchMessages m;
        return m;
    }

private:
    static void print(const char *kind, const QString &text)
    {
        std::fprintf(stderr, "unexpected %s box: %s\n", kind, qUtf8Printable(text));
    }
};
