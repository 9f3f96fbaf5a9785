#pragma once

#include <QString>

// The seam through which windows talk to the operator with modal boxes.
// The program installs the real boxes; tests install a double that records
// the texts and answers confirmations.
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
    // frame). Unless a box of its own is shown: OK saves, Cancel cancels.
    enum class SaveAnswer { Save, Discard, Cancel };
    virtual SaveAnswer askToSave(const QString &text, const QString &caption = QString());
    // The standard error box (database and conversion errors), captioned with
    // the application title.
    virtual void error(const QString &text) = 0;

    static Messages &get();
    static void install(Messages *m); // not owned; nullptr restores the silent default
};

// Application title: caption of the login and main windows and of error boxes.
extern const char *const kAppTitle;
