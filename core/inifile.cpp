/*
 * Reads and rewrites an INI file as a list of raw byte lines. A read parses the file afresh, takes
 * the first section whose name matches and the first matching key in it, and falls back to the
 * caller's default. Writes all go through writeStrings(), which edits the parsed lines in memory
 * and then replaces the file as a whole. Only the path is kept between calls, so changes made to
 * the file by others are seen by the next call.
 */
#include "core/inifile.h"

#include "core/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace {

struct Line
{
    QByteArray text; // without the line break
};

QByteArray trimmed(const QByteArray &b)
{
    return b.trimmed();
}

// "[name]" -> name, else null.
QByteArray sectionName(const QByteArray &line)
{
    const QByteArray t = trimmed(line);
    // Text after the closing bracket is ignored, so "[a] x" is the heading "a"; without that
    // bracket the line is no heading.
    if (t.size() >= 2 && t.startsWith('[')) {
        const int close = t.indexOf(']');
        if (close > 0)
            return trimmed(t.mid(1, close - 1));
    }
    return QByteArray();
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". Blank lines, ';' comments,
// headings and lines with no name before the '=' return false and leave the outputs untouched.
bool keyOf(const QByteArray &line, QByteArray *key, QByteArray *value)
{
    const QByteArray t = trimmed(line);
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('['))
        return false;
    const int eq = t.indexOf('=');
    if (eq <= 0)
        return false;
    *key = trimmed(t.left(eq));
    *value = trimmed(t.mid(eq + 1));
    return true;
}

bool sameName(const QByteArray &a, const QString &b)
{
    return QString::fromLocal8Bit(a).compare(b, Qt::CaseInsensitive) == 0;
}

struct Parsed
{
    QList<QByteArray> lines;
    // These defaults serve an empty or absent file, which is therefore written with CRLF and a
    // final line break.
    QByteArray eol = "\r\n";
    bool endsWithEol = true;
};

Parsed parse(const QByteArray &data)
{
    Parsed p;
    if (data.isEmpty())
        return p;
    p.eol = data.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    p.endsWithEol = data.endsWith('\n');
    QByteArray body = data;
    // The final break goes before the split, which would otherwise yield an extra empty line:
    // "a\n" is one line, not two.
    if (p.endsWithEol)
        body.chop(body.endsWith("\r\n") ? 2 : 1);
    for (QByteArray l : body.split('\n')) {
        if (l.endsWith('\r'))
            l.chop(1);
        p.lines << l;
    }
    return p;
}

// Index range [begin, end) of the first section with the given name; begin is
// the heading line. -1 when absent.
int findSection(const QList<QByteArray> &lines, const QString &section, int *end)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray name = sectionName(lines.at(i));
        if (!name.isNull() && sameName(name, section)) {
            int j = i + 1;
            while (j < lines.size() && sectionName(lines.at(j)).isNull())
                ++j;
            *end = j;
            return i;
        }
    }
    return -1;
}

// Removes one pair of matching quotes and leaves a lone quote alone. The value was trimmed before,
// so blanks inside the quotes survive.
QByteArray unquote(QByteArray v)
{
    if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    QByteArray text;
    if (!RegularFile::read(m_path, &text, nullptr))
        return def;
    const Parsed p = parse(text);
    int end = 0;
    const int begin = findSection(p.lines, section, &end);
    if (begin < 0)
        return def;
    for (int i = begin + 1; i < end; ++i) {
        QByteArray k, v;
        if (keyOf(p.lines.at(i), &k, &v) && sameName(k, key))
            return QString::fromLocal8Bit(unquote(v));
    }
    return def;
}

bool IniFile::parseInteger(const QString &text, int *out)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.size() > 2 && (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X")))) {
        // Read as unsigned so that all 32 bits are accepted: "0xFFFFFFFF" gives -1, where toInt()
        // would fail above 0x7FFFFFFF.
        const uint u = t.mid(2).toUInt(&ok, 16);
        v = int(u);
    } else {
        v = t.toInt(&ok, 10);
    }
    if (ok && out)
        *out = v;
    return ok;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int v = def;
    // A missing key arrives here as a null string, which does not parse, so it gives def just as
    // malformed text does.
    if (!parseInteger(readString(section, key, QString()), &v))
        return def;
    return v;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    return writeStrings(section, {{key, value}});
}

bool IniFile::writeStrings(const QString &section, const QList<std::pair<QString, QString>> &entries,
                           QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A line break would end the line early and start new keys or sections.
    auto hasBreak = [](const QString &s) {
        return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
    };
    if (hasBreak(section))
        return fail(QStringLiteral("line break in a section name"));
    for (const auto &[key, value] : entries)
        if (hasBreak(key) || hasBreak(value))
            return fail(QStringLiteral("line break in a key or value"));
    QByteArray data;
    {
        QString why;
        // An absent file counts as empty and is created. One that exists but cannot be read must
        // stop the write, or its other settings would be lost in the replacement.
        if (QFileInfo::exists(m_path) && !RegularFile::read(m_path, &data, &why))
            return fail(why);
    }
    Parsed p = parse(data);
    for (const auto &[key, value] : entries) {
        const QByteArray entry = key.toLocal8Bit() + '=' + value.toLocal8Bit();
        int end = 0;
        // Looked up again for each entry, because an insertion shifts the indexes and the entry
        // before may just have created the section.
        const int begin = findSection(p.lines, section, &end);
        if (begin < 0) {
            if (!p.lines.isEmpty() && !trimmed(p.lines.last()).isEmpty())
                p.lines << QByteArray();
            p.lines << ('[' + section.toLocal8Bit() + ']') << entry;
            continue;
        }
        bool replaced = false;
        // A new key goes after the section's last filled line, so blank lines before the next
        // heading stay there. With the heading at 3, keys at 4 and 5, a blank at 6 and the next
        // heading at 7, it is inserted at 6.
        int lastFilled = begin;
        for (int i = begin + 1; i < end; ++i) {
            QByteArray k, v;
            if (keyOf(p.lines.at(i), &k, &v) && sameName(k, key)) {
                p.lines[i] = entry;
                replaced = true;
                break;
            }
            if (!trimmed(p.lines.at(i)).isEmpty())
                lastFilled = i;
        }
        if (!replaced)
            p.lines.insert(lastFilled + 1, entry);
    }

    QByteArray out = p.lines.join(p.eol);
    if (p.endsWithEol || data.isEmpty())
        out += p.eol;
    // Unbuffered, so a short write (a full disk) shows here: a buffered one
    // can be committed cut off. The write after a short one says why.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(f.errorString());
    // write() may take only part of the data, so the loop goes on from what was accepted.
    for (qint64 done = 0; done < out.size();) {
        const qint64 n = f.write(out.constData() + done, out.size() - done);
        if (n <= 0) {
            const QString why = f.errorString();
            f.cancelWriting();
            return fail(why);
        }
        done += n;
    }
    // Until this succeeds the new text exists only in a temporary file, and the old contents
    // remain under the path.
    if (!f.commit())
        return fail(f.errorString());
    return true;
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}
