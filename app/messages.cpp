/*
 * Holds the message box implementation in use behind a single pointer. Until another is installed,
 * a silent one answers, so get() has an object to return from the start.
 */
#include "app/messages.h"

const char *const kAppTitle = "朗瑞专业婴幼儿体格生长发育测评软件";

namespace {
// Used before any window exists (command-line tools): answers Cancel, shows nothing.
class SilentMessages : public Messages
{
public:
    void warning(const QString &, const QString &) override {}
    void information(const QString &, const QString &) override {}
    bool confirm(const QString &, const QString &) override { return false; }
    void error(const QString &) override {}
};

SilentMessages silent;
Messages *current = &silent;
} // namespace

Messages::SaveAnswer Messages::askToSave(const QString &text, const QString &caption)
{
    // A plain OK/Cancel box has no third button, so this default does not return Discard.
    return confirm(text, caption) ? SaveAnswer::Save : SaveAnswer::Cancel;
}

Messages &Messages::get()
{
    return *current;
}

void Messages::install(Messages *m)
{
    current = m ? m : &silent;
}
