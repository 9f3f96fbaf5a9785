#pragma once

#ifndef ZR_WINDOW_SIDE
#error "app/ui/messages.h is for windows (zr_appui); logic returns an Outcome (app/outcome.h)"
#endif

#include <QString>

// The modal boxes through which windows talk to the operator. The program
// makes the real boxes (QtMessages) and hands them to every window it
// opens; tests hand a double that records the texts and answers questions.
// Logic never holds one: it returns an Outcome (app/outcome.h), which the
// window shows (app/ui/tell.h).
class Messages
{
public:
    virtual ~Messages() = default;

    // Warning icon, one OK button. An empty caption means the application title.
    virtual void warning(const QString &text, const QString &caption = QString()) = 0;
    // Information icon, one OK button.
    virtual void information(const QString &text, const QString &caption = QString()) = 0;
    // Question icon, OK and Cancel; true only for OK.
    virtual bool confirm(const QString &text, const QString &caption = QString()) = 0;
    // Question icon, "保存", "不保存" and "取消" (also Esc and the box's
    // frame).
    enum class SaveAnswer { Save, Discard, Cancel };
    virtual SaveAnswer askToSave(const QString &text, const QString &caption = QString()) = 0;
    // The standard error box (database and conversion errors), captioned with
    // the application title.
    virtual void error(const QString &text) = 0;
};

// Application title: caption of the login and main windows and of error boxes.
extern const char *const kAppTitle;
