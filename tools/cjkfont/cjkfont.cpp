/*
 * Derives a standalone font from one face of an OpenType file or collection, under a new family
 * and style name. The face's table directory is read and checked first, then its character map is
 * expanded into single character and glyph pairs. Radicals that share a glyph with an ordinary
 * character are dropped from the map. A new character map and name table are built, and the file
 * is put together again with the other tables copied unchanged, so glyph numbers stay valid.
 */
#include "cjkfont.h"

#include <QList>
#include <QPair>

#include <algorithm>
#include <vector>

namespace {

// The array of five accepts exactly four characters and the closing zero. "cmap" becomes
// 0x636D6170, the value a big-endian read of those bytes gives.
constexpr quint32 tag(const char (&t)[5])
{
    return quint32(uchar(t[0])) << 24 | quint32(uchar(t[1])) << 16 | quint32(uchar(t[2])) << 8 | uchar(t[3]);
}

// Reads the big-endian numbers of a font file. u16() and u32() do no range check of their own;
// has() is there to be asked first. Only a reference is kept, so the data must outlive the reader.
class Reader
{
public:
    explicit Reader(const QByteArray &d) : m_d(d) {}
    bool has(qint64 offset, qint64 length) const
    {
        // The sum is done in 64 bits, so a 32-bit offset and length taken from the file cannot
        // wrap around and pass the test.
        return offset >= 0 && length >= 0 && offset + length <= m_d.size();
    }
    quint16 u16(qint64 o) const
    {
        // Read as unsigned bytes, since a byte of 0x80 or more in a signed char would spoil the
        // shifts.
        const auto *p = reinterpret_cast<const uchar *>(m_d.constData()) + o;
        return quint16(p[0] << 8 | p[1]);
    }
    quint32 u32(qint64 o) const
    {
        const auto *p = reinterpret_cast<const uchar *>(m_d.constData()) + o;
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    }

private:
    const QByteArray &m_d;
};

void put16(QByteArray &b, quint32 v)
{
    b.append(char((v >> 8) & 0xff));
    b.append(char(v & 0xff));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, v >> 16);
    put16(b, v & 0xffff);
}

// The offset counts from the start of the whole file, even for a face within a collection. The
// checksum is not kept, as derive() works out a new one.
struct Table
{
    quint32 tag;
    quint32 offset;
    quint32 length;
};

// The table directory of one face; false when the data does not hold one.
bool tablesOf(const QByteArray &data, int faceIndex, qint64 *faceStart, std::vector<Table> *tables,
              QString *why)
{
    const Reader r(data);
    qint64 face = 0;
    if (r.has(0, 12) && r.u32(0) == tag("ttcf")) {
        const quint32 count = r.u32(8);
        if (faceIndex < 0 || quint32(faceIndex) >= count || !r.has(12 + 4 * qint64(faceIndex), 4)) {
            *why = QStringLiteral("no face %1 in the collection").arg(faceIndex);
            return false;
        }
        // The 12-byte collection header is followed by one 4-byte offset per face, so the offset
        // of face 2 is at byte 20.
        face = r.u32(12 + 4 * qint64(faceIndex));
    } else if (faceIndex != 0) {
        *why = QStringLiteral("no face %1 in a single font").arg(faceIndex);
        return false;
    }
    if (!r.has(face, 12) || (r.u32(face) != tag("OTTO") && r.u32(face) != 0x00010000u)) {
        *why = QStringLiteral("not an OpenType font");
        return false;
    }
    const int n = r.u16(face + 4);
    if (!r.has(face + 12, 16 * qint64(n))) {
        *why = QStringLiteral("table directory cut short");
        return false;
    }
    tables->clear();
    for (int i = 0; i < n; ++i) {
        const qint64 rec = face + 12 + 16 * qint64(i);
        const Table t{r.u32(rec), r.u32(rec + 8), r.u32(rec + 12)};
        // Checking every table here lets later code cut any of them out of the file without
        // testing its range again.
        if (!r.has(t.offset, t.length)) {
            *why = QStringLiteral("a table lies beyond the end of the file");
            return false;
        }
        tables->push_back(t);
    }
    *faceStart = face;
    return true;
}

using Map = QList<QPair<quint32, quint32>>;

// Takes the first format 12 subtable marked as full Unicode and passes over the rest without an
// error. Pairs come out in the order of the groups in the file.
bool unicodeMap(const QByteArray &data, const Table &cmap, Map *out, QString *why)
{
    const Reader r(data);
    if (cmap.length < 4) {
        *why = QStringLiteral("character map cut short");
        return false;
    }
    const int subtables = r.u16(cmap.offset + 2);
    if (!r.has(cmap.offset + 4, 8 * qint64(subtables))) {
        *why = QStringLiteral("character map cut short");
        return false;
    }
    for (int i = 0; i < subtables; ++i) {
        const qint64 rec = cmap.offset + 4 + 8 * qint64(i);
        const quint16 platform = r.u16(rec);
        const quint16 encoding = r.u16(rec + 2);
        // Subtable offsets count from the start of the character map, not of the file.
        const qint64 sub = cmap.offset + qint64(r.u32(rec + 4));
        const bool unicode = (platform == 3 && encoding == 10) || (platform == 0 && encoding == 4);
        if (!unicode || !r.has(sub, 16) || r.u16(sub) != 12)
            continue;
        const quint32 groups = r.u32(sub + 12);
        // Each group takes 12 bytes. With all of them checked here, the loop below can read
        // without further tests.
        if (!r.has(sub + 16, 12 * qint64(groups))) {
            *why = QStringLiteral("character map cut short");
            return false;
        }
        out->clear();
        for (quint32 g = 0; g < groups; ++g) {
            const qint64 at = sub + 16 + 12 * qint64(g);
            // Capping the end at the last Unicode character bounds the loop even if the file gives
            // a huge value. A group from 0x4E00 to 0x4E02 with glyph 100 yields glyphs 100, 101
            // and 102.
            const quint32 first = r.u32(at), last = std::min(r.u32(at + 4), 0x10FFFFu), glyph = r.u32(at + 8);
            for (quint32 c = first; c <= last && c >= first; ++c)
                out->append({c, glyph + (c - first)});
        }
        return true;
    }
    *why = QStringLiteral("no Unicode character map of format 12");
    return false;
}

bool isRadical(quint32 c)
{
    return c >= 0x2E80 && c <= 0x2FDF; // CJK radicals supplement and Kangxi radicals
}

// Joins neighbours into one group while character and glyph both rise by one: (0x41, 5), (0x42,
// 6), (0x44, 7) become two groups. The map is not sorted here; format 12 wants ascending
// characters, so callers must keep that order.
QByteArray cmapTable(const Map &map)
{
    QByteArray groups;
    quint32 count = 0;
    for (qsizetype i = 0; i < map.size();) {
        const quint32 first = map[i].first, glyph = map[i].second;
        qsizetype j = i + 1;
        while (j < map.size() && map[j].first == first + quint32(j - i) &&
               map[j].second == glyph + quint32(j - i))
            ++j;
        put32(groups, first);
        put32(groups, first + quint32(j - i) - 1);
        put32(groups, glyph);
        ++count;
        i = j;
    }
    QByteArray t;
    put16(t, 0); // version
    put16(t, 2); // subtables, both pointing at the one format 12 map
    put16(t, 0);
    put16(t, 4);
    // The map starts after the 4-byte header and two 8-byte subtable records, at byte 20.
    put32(t, 20);
    put16(t, 3);
    put16(t, 10);
    put32(t, 20);
    put16(t, 12);
    put16(t, 0);
    // The length covers the 16-byte subtable header as well as the groups.
    put32(t, quint32(16 + groups.size()));
    put32(t, 0); // language
    put32(t, count);
    return t + groups;
}

// The name table: the original's Windows records (copyright, version,
// licence...) with the family, style, full and PostScript names replaced.
QByteArray nameTable(const QByteArray &data, const Table *names, const QString &family, const QString &style)
{
    struct Record
    {
        quint16 platform, encoding, language, id;
        QByteArray text;
    };
    std::vector<Record> records;
    if (names) {
        const Reader r(data);
        const int count = names->length >= 6 ? r.u16(names->offset + 2) : 0;
        const qint64 storage = names->offset + r.u16(names->offset + 4);
        for (int i = 0; i < count && r.has(names->offset + 6 + 12 * qint64(i), 12); ++i) {
            const qint64 rec = names->offset + 6 + 12 * qint64(i);
            const Record one{r.u16(rec), r.u16(rec + 2), r.u16(rec + 4), r.u16(rec + 6), {}};
            const qint64 at = storage + r.u16(rec + 10), length = r.u16(rec + 8);
            // The names 16, 17, 21, 22 and 25 get no new text below. They are alternative family,
            // style and PostScript names, and programs that prefer them would still show the old
            // family.
            static const quint16 replaced[] = {1, 2, 3, 4, 6, 16, 17, 21, 22, 25};
            if (one.platform != 3 || one.encoding != 1 || !r.has(at, length) ||
                std::find(std::begin(replaced), std::end(replaced), one.id) != std::end(replaced))
                continue;
            records.push_back(one);
            records.back().text = data.mid(at, length);
        }
    }
    auto utf16be = [](const QString &s) {
        QByteArray b;
        for (QChar c : s)
            put16(b, c.unicode());
        return b;
    };
    // PostScript names may not contain spaces: family "My Kai" with style "Bold" gives
    // "MyKai-Bold", while the full name is "My Kai Bold". For "Regular" the full name is the
    // family alone.
    QString postscript = family + QLatin1Char('-') + style;
    postscript.remove(QLatin1Char(' '));
    const QString full = style == QLatin1String("Regular") ? family : family + QLatin1Char(' ') + style;
    for (const auto &[id, text] : std::vector<std::pair<quint16, QString>>{
             {1, family}, {2, style}, {3, postscript}, {4, full}, {6, postscript}})
        records.push_back({3, 1, 0x409, id, utf16be(text)});
    // The format requires records ordered by platform, encoding, language and name number, and the
    // new ones were just added at the end.
    std::stable_sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
        return std::tie(a.platform, a.encoding, a.language, a.id) <
               std::tie(b.platform, b.encoding, b.language, b.id);
    });
    QByteArray head, storage;
    put16(head, 0);
    put16(head, quint32(records.size()));
    // The texts start after the 6-byte header and 12 bytes per record, so at byte 66 for five
    // records.
    put16(head, quint32(6 + 12 * records.size()));
    for (const Record &rec : records) {
        put16(head, rec.platform);
        put16(head, rec.encoding);
        put16(head, rec.language);
        put16(head, rec.id);
        put16(head, quint32(rec.text.size()));
        // Taken before the text is added, so it is this text's own start, counted in bytes within
        // the storage.
        put16(head, quint32(storage.size()));
        storage += rec.text;
    }
    return head + storage;
}

} // namespace

// Returns an empty array on failure and puts the reason in *error if a pointer was given. On
// success *error is left as it was, so the caller should test the result.
QByteArray CjkFont::derive(const QByteArray &fontFile, int faceIndex, const QString &family,
                           const QString &style, QString *error)
{
    QString why;
    qint64 face = 0;
    std::vector<Table> tables;
    Map map;
    auto fail = [&](const QString &w) {
        if (error)
            *error = w;
        return QByteArray();
    };
    if (!tablesOf(fontFile, faceIndex, &face, &tables, &why))
        return fail(why);
    // The pointer refers into tables, which must therefore not change while it is in use;
    // additions go to the copy named out.
    const auto find = [&](quint32 t) -> const Table * {
        const auto it =
            std::find_if(tables.begin(), tables.end(), [t](const Table &x) { return x.tag == t; });
        return it == tables.end() ? nullptr : &*it;
    };
    const Table *cmap = find(tag("cmap"));
    if (!cmap)
        return fail(QStringLiteral("no character map"));
    if (!unicodeMap(fontFile, *cmap, &map, &why))
        return fail(why);

    // Glyphs some character outside the radical blocks reaches.
    std::vector<bool> shared;
    // All ordinary characters have to be marked before any radical is judged. If 0x2F00 and 0x4E00
    // both lead to glyph 100, only 0x4E00 stays, while a radical with a glyph of its own is kept.
    for (const auto &[c, g] : map)
        if (!isRadical(c)) {
            if (g >= shared.size())
                shared.resize(g + 1);
            shared[g] = true;
        }
    map.removeIf([&](const QPair<quint32, quint32> &e) {
        return isRadical(e.first) && e.second < shared.size() && shared[e.second];
    });

    const QByteArray newCmap = cmapTable(map);
    const QByteArray newName = nameTable(fontFile, find(tag("name")), family, style);
    std::vector<Table> out = tables;
    // A font without a name table still gets one. The zero offset and length are not used, because
    // the bytes are chosen by tag below.
    if (!find(tag("name")))
        out.push_back({tag("name"), 0, 0});
    // The directory must be in ascending tag order, as readers may search it by halving.
    std::sort(out.begin(), out.end(), [](const Table &a, const Table &b) { return a.tag < b.tag; });

    const Reader r(fontFile);
    QByteArray head;
    const int n = int(out.size());
    int power = 1, log2 = 0;
    // Finds the largest power of two not above n for the search fields of the header. Twelve
    // tables give 8 and 3, so the fields become 128, 3 and 64.
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    // Keeps the face's own version number, which tells readers the kind of outlines, and leaves
    // any collection header behind.
    put32(head, r.u32(face));
    put16(head, quint32(n));
    put16(head, quint32(power * 16));
    put16(head, quint32(log2));
    put16(head, quint32(n * 16 - power * 16));
    QByteArray body;
    // The directory's size is known before its entries are written, so each table's final offset
    // can be computed while head and body grow side by side. Twelve tables put the first data at
    // byte 204.
    const qint64 dataStart = 12 + 16 * qint64(n);
    for (const Table &t : out) {
        const QByteArray bytes = t.tag == tag("cmap")   ? newCmap
                                 : t.tag == tag("name") ? newName
                                                        : fontFile.mid(t.offset, t.length);
        QByteArray padded = bytes;
        // Tables have to start on multiples of four, and the sum below reads whole 4-byte words.
        // The directory still records the unpadded length: 10 bytes take up 12 but are listed as
        // 10.
        while (padded.size() % 4)
            padded.append('\0');
        QByteArray summed = padded;
        if (t.tag == tag("head") && summed.size() >= 12)
            summed.replace(8, 4, QByteArray(4, '\0')); // the whole file's adjustment is left out
        const Reader sr(summed);
        quint32 sum = 0;
        // The unsigned sum wraps at 32 bits, which is how the format defines a table checksum.
        for (qsizetype i = 0; i < summed.size(); i += 4)
            sum += sr.u32(i);
        put32(head, t.tag);
        put32(head, sum);
        put32(head, quint32(dataStart + body.size()));
        put32(head, quint32(bytes.size()));
        body += padded;
    }
    return head + body;
}
