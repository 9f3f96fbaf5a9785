#pragma once

#include "app/outcome.h"
#include "scale/commsettings.h"

#include <QString>
#include <QStringList>

// The serial settings page: shows ZIRiru.ini with the page's defaults (and
// which of its values could not be used) and saves what was typed, all of it
// or nothing.
class SerialSettingsPage
{
public:
    // An empty path means ZIRiru.ini next to the executable, looked up at each use.
    explicit SerialSettingsPage(const QString &iniPath = QString()) : m_iniPath(iniPath) {}

    // What the page shows; replaced says which values of the file it shows
    // as defaults instead.
    CommSettings fill() const;
    // serialSave: "设置成功！" when all four keys were written; otherwise a
    // warning names the boxes refused, or says the file could not be written,
    // and nothing is written. The boxes go into out.
    bool save(Outcome &out, const QString &port, const QString &baud, const QString &timeOut,
              bool autoOpen) const;

    // COM1 to COM12, then the serial devices of this machine.
    static QStringList portChoices();

private:
    QString path() const;
    QString m_iniPath;
};
