#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// A small INI file reader and writer with the rules of the classic profile
// functions: section and key names match without regard to letter case, each
// write goes to the file at once, and every other line of the file stays as
// it was. Read and write failures are silent: reads return the default, a
// failed write leaves the file as it was and returns false.
class IniFile
{
public:
    explicit IniFile(const QString &path) : m_path(path) {}

    QString path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Decimal, or hexadecimal after "0x"/"0X"; anything else gives def.
    int readInteger(const QString &section, const QString &key, int def) const;

    // Refuses (writes nothing, returns false) a section, key or value holding
    // a line break.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    // Several keys of one section in one replacement of the file: all of them
    // or, on any failure, none (the file stays as it was). error: why not.
    bool writeStrings(const QString &section, const QList<std::pair<QString, QString>> &entries,
                      QString *error = nullptr);

    // The whole-number rule of readInteger, for the settings page's save.
    static bool parseInteger(const QString &text, int *out);

private:
    QString m_path;
};
