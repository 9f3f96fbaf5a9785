#include "tools/anthro/anthrobatch.h"

#include "assessment/age.h"
#include "assessment/classification.h"
#include "assessment/referencelines.h"
#include "assessment/referencequery.h"
#include "assessment/whoindicators.h"
#include "assessment/zscore.h"
#include "core/numfmt.h"

#include <QBuffer>
#include <QDate>
#include <QIODevice>
#include <QStringDecoder>
#include <QVector>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Anthro {

const char *const kResultColumns[] = {
    "age_days", "bmi", "zlen", "zwei", "zbmi", "plen", "pwei", "pbmi", "len_category", "wei_category",
    "bmi_category", "reason",
    // WHO's further indicators and its flags, after the columns callers knew first.
    "zwfl", "pwfl", "wfl_category", "zhc", "phc", "hc_category", "flen", "fwei", "fbmi", "fwfl", "fhc"};
const int kResultColumnCount = int(sizeof kResultColumns / sizeof kResultColumns[0]);

namespace {
enum Result {
    AgeDaysCol,
    BmiCol,
    ZLen,
    ZWei,
    ZBmi,
    PLen,
    PWei,
    PBmi,
    LenWord,
    WeiWord,
    BmiWord,
    Reason,
    ZWfl,
    PWfl,
    WflWord,
    ZHc,
    PHc,
    HcWord,
    FLen,
    FWei,
    FBmi,
    FWfl,
    FHc,
};

// The fields of one record: views of the block read, or of the record's own
// store for a quoted field (unquoted there); valid until the next record.
struct Record
{
    std::vector<QByteArrayView> fields;
    std::string unquoted;

    int size() const { return int(fields.size()); }
    QByteArrayView at(int i) const { return fields[size_t(i)]; }
};

const QByteArray kBom("\xEF\xBB\xBF");
constexpr qsizetype kBlock = qsizetype(1) << 20; // bytes read, and written, at a time
// A record longer than this is taken for a quote left open rather than kept
// in memory to the end of the file.
constexpr qsizetype kLongestRecord = qsizetype(16) << 20;

QString notUtf8()
{
    return QStringLiteral("the input is not UTF-8 text (save the CSV as UTF-8)");
}

// Splits CSV text into records of unquoted fields, reading the input a block
// at a time and checking each block as UTF-8 as it comes in. A quoted field
// may hold commas, quotes (doubled) and line breaks. Nothing more is read
// once the stop flag is raised.
class CsvReader
{
public:
    CsvReader(QIODevice *in, const StopFlag *stop) : m_in(in), m_stop(stop) {}

    enum Got { Row, End, Failed, Stopped };

    // Reads the beginning and steps over a byte-order mark; false with *error.
    bool start(bool *hasBom, QString *error)
    {
        while (m_buf.size() < kBom.size() && !m_eof)
            if (!fill(error))
                return false;
        *hasBom = m_buf.startsWith(kBom);
        if (*hasBom)
            m_at = kBom.size();
        return true;
    }

    bool crlf() const { return m_crlf; }
    int line() const { return m_line; }
    qint64 bytesRead() const { return m_consumed + m_at; }
    // The stop flag was seen raised: a read failed or was not made for it.
    bool stopped() const { return m_stopped; }

    // The next record, the end of the input, a stop, or a failure with
    // *error: a quote left open, a record too long, a byte that is not UTF-8,
    // a read that fails.
    Got next(Record *fields, QString *error)
    {
        for (;;) {
            if (m_at >= m_buf.size()) {
                if (m_eof)
                    return End;
                if (!fill(error))
                    return m_stopped ? Stopped : Failed;
                continue;
            }
            switch (parse(fields, error)) {
            case Complete:
                return Row;
            case Bad:
                return Failed;
            case Incomplete:
                break;
            }
            if (m_buf.size() - m_at >= kLongestRecord) {
                *error = QStringLiteral("line %1: a record longer than %2 MiB (is a quote left open?)")
                             .arg(m_line)
                             .arg(kLongestRecord >> 20);
                // What follows may never end (a device, a stream of zeros).
                m_gaveUp = true;
                return Failed;
            }
            if (!fill(error))
                return m_stopped ? Stopped : Failed;
        }
    }

    // Reads the rest of the input for its UTF-8 check alone: false when a
    // byte of it is not UTF-8. Nothing is read after a record too long to be
    // one, or once the stop flag is raised (see stopped()).
    bool restIsUtf8()
    {
        QString ignored;
        while (!m_eof && !m_notUtf8 && !m_gaveUp) {
            m_at = m_buf.size();
            if (!fill(&ignored))
                break;
        }
        return !m_notUtf8;
    }

private:
    enum Parse { Complete, Incomplete, Bad };

    // One record from m_at; Incomplete (nothing consumed) when the block ends
    // before the record does and more is to come.
    Parse parse(Record *record, QString *error)
    {
        m_spans.clear();
        std::string &own = record->unquoted;
        own.clear();
        const qsizetype start = m_at;
        const int startLine = m_line;
        auto incomplete = [&] {
            m_at = start;
            m_line = startLine;
            return Incomplete;
        };
        const char *s = m_buf.constData();
        auto complete = [&] {
            record->fields.clear();
            for (const Span &f : m_spans)
                record->fields.emplace_back((f.own ? own.data() : s) + f.from, f.size);
            return Complete;
        };
        const qsizetype n = m_buf.size();
        for (;;) {
            const bool quoted = m_at < n && s[m_at] == '"';
            const qsizetype ownFrom = qsizetype(own.size());
            if (quoted) {
                ++m_at;
                for (;;) {
                    if (m_at >= n) {
                        if (!m_eof)
                            return incomplete();
                        *error = QStringLiteral("line %1: a quoted field is not closed").arg(startLine);
                        return Bad;
                    }
                    const char c = s[m_at++];
                    if (c == '"') {
                        if (m_at >= n && !m_eof)
                            return incomplete();
                        if (m_at < n && s[m_at] == '"') {
                            own.push_back('"');
                            ++m_at;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n')
                        ++m_line;
                    own.push_back(c);
                }
            }
            // The unquoted rest of the field, up to a comma or the line's end.
            const qsizetype from = m_at;
            while (m_at < n && s[m_at] != ',' && s[m_at] != '\n' && s[m_at] != '\r')
                ++m_at;
            if (m_at >= n && !m_eof)
                return incomplete();
            if (quoted) {
                own.append(s + from, size_t(m_at - from));
                m_spans.push_back({ownFrom, qsizetype(own.size()) - ownFrom, true});
            } else {
                m_spans.push_back({from, m_at - from, false});
            }
            if (m_at >= n)
                return complete();
            const char c = s[m_at++];
            if (c == ',')
                continue;
            if (c == '\r') {
                if (m_at >= n && !m_eof)
                    return incomplete();
                if (m_at < n && s[m_at] == '\n') {
                    ++m_at;
                    if (startLine == 1)
                        m_crlf = true;
                }
            }
            ++m_line;
            return complete();
        }
    }

    // Drops what was read, keeps the record begun and reads one more block;
    // false with *error when the read fails or the block is not UTF-8, false
    // with stopped() when the stop flag is raised.
    bool fill(QString *error)
    {
        if (m_stop && *m_stop) {
            m_stopped = true;
            return false;
        }
        const qsizetype keep = m_buf.size() - m_at;
        if (m_at > 0) {
            if (keep > 0)
                std::memmove(m_buf.data(), m_buf.constData() + m_at, size_t(keep));
            m_buf.resize(keep);
            m_consumed += m_at;
            m_at = 0;
        }
        m_buf.resize(keep + kBlock);
        const qint64 n = m_in->read(m_buf.data() + keep, kBlock);
        if (n < 0) {
            m_buf.resize(keep);
            // A read a stop signal cut short.
            m_stopped = m_stop && *m_stop;
            *error = QStringLiteral("reading the input failed: %1").arg(m_in->errorString());
            return false;
        }
        m_buf.resize(keep + qsizetype(n));
        if (n == 0) {
            m_eof = true;
            return true;
        }
        // A character cut at the block's end is completed by the next block.
        m_chars.resize(m_utf8.requiredSpace(qsizetype(n)));
        m_utf8.appendToBuffer(m_chars.data(), QByteArrayView(m_buf.constData() + keep, qsizetype(n)));
        if (m_utf8.hasError()) {
            m_notUtf8 = true;
            *error = notUtf8();
            return false;
        }
        return true;
    }

    QIODevice *m_in;
    const StopFlag *m_stop;
    struct Span
    {
        qsizetype from, size;
        bool own;
    };
    // Where each field of the record being read is: its offset in the block,
    // or (quoted) in the record's store, whose text may move while it grows.
    std::vector<Span> m_spans;
    QByteArray m_buf;
    QString m_chars;
    QStringDecoder m_utf8{QStringDecoder::Utf8};
    qsizetype m_at = 0;
    qint64 m_consumed = 0; // bytes dropped from the front of m_buf
    int m_line = 1;
    bool m_eof = false;
    bool m_crlf = false;
    bool m_notUtf8 = false;
    bool m_gaveUp = false;  // a record too long: the rest is not read
    bool m_stopped = false; // the stop flag was seen
};

// The bytes that make a field quoted, looked up rather than compared.
const std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> t{};
    for (const unsigned char c : {',', '"', '\n', '\r'})
        t[c] = true;
    return t;
}();

// The most a field of size bytes can take written out: every byte a quote,
// doubled, and the two around it.
constexpr size_t mostWritten(qsizetype size)
{
    return 2 * size_t(size) + 2;
}

// Writes a field at p, quoted when it has to be; p is left after it.
void writeField(char *&p, const char *field, qsizetype size)
{
    if (size == 0) // a field a short row lacks has no bytes at all
        return;
    const char *end = field + size;
    const char *c = field;
    while (c != end && !kSpecial[static_cast<unsigned char>(*c)])
        ++c;
    if (c == end) {
        std::memcpy(p, field, size_t(size));
        p += size;
        return;
    }
    *p++ = '"';
    for (c = field; c != end; ++c) {
        if (*c == '"')
            *p++ = '"';
        *p++ = *c;
    }
    *p++ = '"';
}

// The output not yet handed on, written through a pointer into room made
// for a whole record beforehand.
class Output
{
public:
    Output() { m_data.resize(size_t(kBlock) + 64 * 1024); }

    size_t size() const { return m_used; }
    const char *data() const { return m_data.data(); }
    void clear() { m_used = 0; }

    // Room for at least n more bytes.
    char *room(size_t n)
    {
        if (m_used + n > m_data.size())
            m_data.resize(m_used + n);
        return m_data.data() + m_used;
    }
    // The end of what was written in the room.
    void wrote(const char *end) { m_used = size_t(end - m_data.data()); }

private:
    std::vector<char> m_data;
    size_t m_used = 0;
};

QByteArrayView trimmed(QByteArrayView b)
{
    return b.trimmed();
}

// A positive finite number, or nothing given.
enum class Number { Missing, Bad, Ok };
Number number(QByteArrayView text, double *v)
{
    const QByteArrayView t = trimmed(text);
    if (t.isEmpty())
        return Number::Missing;
    // Plain decimals ("12.34"), nearly every value, read directly (both
    // readings round correctly, so to the same double); anything else as Qt
    // reads it.
    bool plain = t.size() <= 32;
    int points = 0;
    for (qsizetype i = 0; plain && i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.')
            plain = ++points == 1;
        else
            plain = c >= '0' && c <= '9';
    }
    // Digits at both ends, no leading zero: the form both read alike.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    plain = plain && digit(t.front()) && digit(t.back()) && !(t.size() > 1 && t[0] == '0' && digit(t[1]));
    if (plain) {
        const std::from_chars_result r = std::from_chars(t.data(), t.data() + t.size(), *v);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size())
            return Number::Ok;
    }
    bool ok = false;
    *v = t.toDouble(&ok);
    return ok && std::isfinite(*v) ? Number::Ok : Number::Bad;
}

bool isoDate(QByteArrayView text, QDate *d)
{
    const QByteArrayView t = trimmed(text);
    if (t.size() != 10 || t.at(4) != '-' || t.at(7) != '-')
        return false;
    int part[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, to[3] = {4, 7, 10};
    for (int p = 0; p < 3; ++p)
        for (int i = from[p]; i < to[p]; ++i) {
            if (t.at(i) < '0' || t.at(i) > '9')
                return false;
            part[p] = part[p] * 10 + (t.at(i) - '0');
        }
    *d = QDate(part[0], part[1], part[2]);
    return d->isValid();
}

// The lengths (cm), weights (kg) and head circumferences (cm) a child can
// have, ends included (the head's as the assessment window's box takes it).
constexpr double kLengthRange[2] = {20, 250};
constexpr double kWeightRange[2] = {0.2, 300};
constexpr double kHeadRange[2] = {20, 60};

// How a length was measured: "l" or 卧(位) lying, "h" or 立(位) standing,
// letters in either case; nothing said is the usual position for the age.
bool positionOf(QByteArrayView t, Growth::Position *position)
{
    if (t.isEmpty())
        *position = Growth::Position::NotRecorded;
    else if (t == "l" || t == "L" || t == "卧" || t == "卧位")
        *position = Growth::Position::Lying;
    else if (t == "h" || t == "H" || t == "立" || t == "立位")
        *position = Growth::Position::Standing;
    else
        return false;
    return true;
}

// Bilateral pitting oedema: "y" or "n" in either case; nothing said is none.
bool oedemaOf(QByteArrayView t, bool *oedema)
{
    if (t.isEmpty() || t == "n" || t == "N")
        *oedema = false;
    else if (t == "y" || t == "Y")
        *oedema = true;
    else
        return false;
    return true;
}

struct Columns
{
    int sex = -1, birthday = -1, visitDate = -1, ageDays = -1, length = -1, weight = -1;
    int head = -1, measure = -1, oedema = -1; // optional
    int results[sizeof kResultColumns / sizeof kResultColumns[0]];
};

using Results = std::string[sizeof kResultColumns / sizeof kResultColumns[0]];

// The reference lines of each day as they are asked for, kept for the run
// (a data set asks for the same few thousand days again and again).
class Days
{
public:
    explicit Days(ReferenceLines &lines) : m_lines(lines) {}

    // The day's lines, or null with *found false; false on a database error.
    bool row(ReferenceQuery::Sex sex, int day, const Growth::ReferenceRow **row, bool *found, QString *error)
    {
        const int s = sex == ReferenceQuery::Sex::Boys ? 0 : 1;
        if (day < 0 || day >= kDays) {
            *found = false;
            return true;
        }
        if (m_state[s].empty()) {
            m_state[s].assign(size_t(kDays), Unknown);
            m_rows[s].resize(size_t(kDays));
        }
        signed char &state = m_state[s][size_t(day)];
        if (state == Unknown) {
            bool has = false;
            if (!m_lines.row(sex, day, &m_rows[s][size_t(day)], &has, error))
                return false;
            state = has ? Found : Missing;
        }
        *found = state == Found;
        *row = &m_rows[s][size_t(day)];
        return true;
    }

private:
    // Beyond any reference table (five years and a half).
    static constexpr int kDays = 4096;
    enum : signed char { Unknown, Found, Missing };
    ReferenceLines &m_lines;
    std::vector<signed char> m_state[2];
    std::vector<Growth::ReferenceRow> m_rows[2];
};

// The tables keyed by length or by day of each sex, as first asked for.
class Tables
{
public:
    explicit Tables(ReferenceLines &lines) : m_lines(lines) {}

    // False on a database error.
    bool get(ReferenceQuery::Sex sex, ReferenceLines::Table which, const Growth::LmsTable **table,
             QString *error)
    {
        const Growth::LmsTable *&t = m_tables[sex == ReferenceQuery::Sex::Boys ? 0 : 1][int(which)];
        if (!t && !m_lines.table(sex, which, &t, error))
            return false;
        *table = t;
        return true;
    }

private:
    ReferenceLines &m_lines;
    const Growth::LmsTable *m_tables[2][3] = {};
};

// The value of a number written with two decimals ("-1.05"): its hundredths
// over 100, the double nearest the decimal value as a reading of the text
// gives it (the division rounds correctly), without the general reading.
double twoDecimals(const std::string &text)
{
    const char *s = text.data();
    const char *end = s + text.size();
    const bool negative = s != end && *s == '-';
    long long hundredths = 0;
    if (text.size() > 16) { // beyond the exact integers of a double
        double v = 0;
        std::from_chars(s, end, v);
        return v;
    }
    for (const char *c = negative ? s + 1 : s; c != end; ++c)
        if (*c != '.')
            hundredths = hundredths * 10 + (*c - '0');
    return double(negative ? -hundredths : hundredths) / 100;
}

// Writes a z-score and its percentile with two decimals (the z-score so as
// Growth::roundZ rounds it: both are NumFmt::fixed's text) and WHO's flag of
// the z-score as written: "1" beyond the indicator's limits, else "0".
// Returns the z-score as written; NaN, writing nothing, for NaN.
double score(Results &res, int zi, int pi, int fi, double z, Growth::Indicator indicator)
{
    if (std::isnan(z))
        return z;
    std::string &text = res[zi];
    appendFixed(&text, z, 2);
    appendFixed(&res[pi], Growth::percentile(z), 2);
    const double written = twoDecimals(text);
    const Growth::FlagLimits limits = Growth::flagLimits(indicator);
    res[fi].push_back(written < limits.low || written > limits.high ? '1' : '0');
    return written;
}

// The results of one row, or the reason it has none.
void assess(const Record &row, const Columns &c, Days &days, Tables &tables, Results &res)
{
    auto at = [&row](int i) { return i >= 0 && i < row.size() ? row.at(i) : QByteArrayView(); };
    auto fail = [&res](const QString &why) {
        for (std::string &r : res)
            r.clear();
        res[Reason] = why.toStdString();
    };

    const QByteArrayView sexText = trimmed(at(c.sex));
    ReferenceQuery::Sex sex;
    if (sexText == "1" || sexText == "男")
        sex = ReferenceQuery::Sex::Boys;
    else if (sexText == "2" || sexText == "女")
        sex = ReferenceQuery::Sex::Girls;
    else
        return fail(QStringLiteral("sex \"%1\" is not 1, 2, 男 or 女").arg(QString::fromUtf8(sexText)));

    int day = 0;
    const QByteArrayView ageText = trimmed(at(c.ageDays));
    if (!ageText.isEmpty()) {
        bool ok = false;
        day = ageText.toInt(&ok);
        if (!ok)
            return fail(
                QStringLiteral("age_days \"%1\" is not a whole number").arg(QString::fromUtf8(ageText)));
    } else {
        QDate birthday, visit;
        if (c.birthday < 0 || c.visitDate < 0 ||
            (trimmed(at(c.birthday)).isEmpty() && trimmed(at(c.visitDate)).isEmpty()))
            return fail(QStringLiteral("no age: neither age_days nor birthday and visit_date are given"));
        if (!isoDate(at(c.birthday), &birthday))
            return fail(QStringLiteral("birthday \"%1\" is not a date (yyyy-mm-dd)")
                            .arg(QString::fromUtf8(trimmed(at(c.birthday)))));
        if (!isoDate(at(c.visitDate), &visit))
            return fail(QStringLiteral("visit_date \"%1\" is not a date (yyyy-mm-dd)")
                            .arg(QString::fromUtf8(trimmed(at(c.visitDate)))));
        day = AgeDays(birthday, visit);
    }

    double length = 0, weight = 0;
    const Number hasLength = number(at(c.length), &length);
    const Number hasWeight = number(at(c.weight), &weight);
    if (hasLength == Number::Bad || (hasLength == Number::Ok && length <= 0))
        return fail(QStringLiteral("length_cm \"%1\" is not a positive number")
                        .arg(QString::fromUtf8(trimmed(at(c.length)))));
    if (hasWeight == Number::Bad || (hasWeight == Number::Ok && weight <= 0))
        return fail(QStringLiteral("weight_kg \"%1\" is not a positive number")
                        .arg(QString::fromUtf8(trimmed(at(c.weight)))));
    // Beyond what any child can measure: a typing or unit slip, not a result.
    if (hasLength == Number::Ok && (length < kLengthRange[0] || length > kLengthRange[1]))
        return fail(QStringLiteral("length_cm \"%1\" 超出可测量的范围（%2–%3 cm）")
                        .arg(QString::fromUtf8(trimmed(at(c.length))))
                        .arg(kLengthRange[0])
                        .arg(kLengthRange[1]));
    if (hasWeight == Number::Ok && (weight < kWeightRange[0] || weight > kWeightRange[1]))
        return fail(QStringLiteral("weight_kg \"%1\" 超出可测量的范围（%2–%3 kg）")
                        .arg(QString::fromUtf8(trimmed(at(c.weight))))
                        .arg(kWeightRange[0])
                        .arg(kWeightRange[1]));
    double head = 0;
    const Number hasHead = number(at(c.head), &head);
    if (hasHead == Number::Bad || (hasHead == Number::Ok && head <= 0))
        return fail(
            QStringLiteral("head_cm \"%1\" 不是有效的正数").arg(QString::fromUtf8(trimmed(at(c.head)))));
    if (hasHead == Number::Ok && (head < kHeadRange[0] || head > kHeadRange[1]))
        return fail(QStringLiteral("head_cm \"%1\" 超出可测量的范围（%2–%3 cm）")
                        .arg(QString::fromUtf8(trimmed(at(c.head))))
                        .arg(kHeadRange[0])
                        .arg(kHeadRange[1]));
    Growth::Position position;
    if (!positionOf(trimmed(at(c.measure)), &position))
        return fail(QStringLiteral("measure \"%1\" 无法识别（应为 l、h、卧 或 立，或留空）")
                        .arg(QString::fromUtf8(trimmed(at(c.measure)))));
    bool oedema = false;
    if (!oedemaOf(trimmed(at(c.oedema)), &oedema))
        return fail(QStringLiteral("oedema \"%1\" 无法识别（应为 y 或 n，或留空）")
                        .arg(QString::fromUtf8(trimmed(at(c.oedema)))));

    const Growth::ReferenceRow *ref = nullptr;
    bool found = false;
    QString error;
    if (!days.row(sex, day, &ref, &found, &error))
        return fail(QStringLiteral("database: %1").arg(error));
    if (!found)
        return fail(QStringLiteral("age %1 days is outside the reference days").arg(day));
    Growth::LmsTable::Lookup headAt;
    if (hasHead == Number::Ok) {
        const Growth::LmsTable *table = nullptr;
        if (!tables.get(sex, ReferenceLines::Table::HeadForAge, &table, &error))
            return fail(QStringLiteral("database: %1").arg(error));
        headAt = table->at(day);
        if (headAt.place == Growth::LmsTable::Place::Below || headAt.place == Growth::LmsTable::Place::Above)
            return fail(QStringLiteral("日龄 %1 天超出头围的参考范围（%2–%3 天）")
                            .arg(day)
                            .arg(table->firstKey())
                            .arg(table->lastKey()));
    }
    // Every comparison with the references takes the length as if measured
    // in the usual position for the age (±0.7 cm), the words as well.
    const double compared = hasLength == Number::Ok ? Growth::correctedLength(length, position, day) : 0;

    for (std::string &r : res)
        r.clear();
    res[AgeDaysCol] = std::to_string(day);
    // The category from v, the z-score, percentile and flag from exact.
    auto put = [&res](Growth::MeasureKind kind, double v, double exact, const Growth::Band &band,
                      const Growth::Lms &lms) {
        const int zi = kind == Growth::mkLength ? ZLen : kind == Growth::mkWeight ? ZWei : ZBmi;
        const Growth::Indicator indicator = kind == Growth::mkLength   ? Growth::Indicator::LengthForAge
                                            : kind == Growth::mkWeight ? Growth::Indicator::WeightForAge
                                                                       : Growth::Indicator::BmiForAge;
        score(res, zi, zi + 3, FLen + (zi - ZLen), Growth::measureZScore(kind, exact, lms), indicator);
        res[LenWord + (zi - ZLen)] = Growth::classifyWord(kind, v, band);
    };
    if (hasLength == Number::Ok)
        put(Growth::mkLength, compared, compared, ref->length, ref->lengthLms);
    // With oedema the weight does not measure the child: nothing compares it.
    if (hasWeight == Number::Ok && !oedema)
        put(Growth::mkWeight, weight, weight, ref->weight, ref->weightLms);
    if (hasLength == Number::Ok && hasWeight == Number::Ok) {
        // The BMI as the assessment shows and classifies it: two decimals;
        // its z-score and percentile from the unrounded value, as WHO's.
        const double bmi = weight / ((compared / 100) * (compared / 100));
        appendFixed(&res[BmiCol], bmi, 2);
        const std::string &text = res[BmiCol];
        double shown = 0;
        std::from_chars(text.data(), text.data() + text.size(), shown);
        if (!oedema)
            put(Growth::mkBmi, shown, bmi, ref->bmi, ref->bmiLms);
    }
    // Weight-for-length below 731 days, weight-for-height from then on, at
    // the compared length, between the 0.1 cm rows; words on the z-score as
    // written.
    if (hasLength == Number::Ok && hasWeight == Number::Ok && !oedema) {
        const bool byLength = Growth::weightTableFor(position, day) == Growth::WeightTable::ForLength;
        const Growth::LmsTable *table = nullptr;
        if (!tables.get(sex,
                        byLength ? ReferenceLines::Table::WeightForLength
                                 : ReferenceLines::Table::WeightForHeight,
                        &table, &error))
            return fail(QStringLiteral("database: %1").arg(error));
        const Growth::LmsTable::Lookup wfl = table->at(Growth::lengthKey(compared));
        if (wfl.found()) {
            const double z = score(res, ZWfl, PWfl, FWfl, Growth::zScore(weight, wfl.lms, true),
                                   Growth::Indicator::WeightForLength);
            if (!std::isnan(z))
                res[WflWord] = z < -3   ? Growth::kSevereWasting
                               : z < -2 ? Growth::kWasting
                               : z > 3  ? Growth::kObese
                               : z > 2  ? Growth::kOverweight
                                        : Growth::kNormal;
        } else if (wfl.place != Growth::LmsTable::Place::None) {
            res[WflWord] = byLength ? Growth::kLengthOutside : Growth::kHeightOutside;
        }
    }
    if (headAt.found()) {
        const double z =
            score(res, ZHc, PHc, FHc, Growth::zScore(head, headAt.lms, true), Growth::Indicator::HeadForAge);
        if (!std::isnan(z))
            res[HcWord] = z < -2 ? Growth::kSmallHead : z > 2 ? Growth::kLargeHead : Growth::kNormal;
    }
}
} // namespace

void appendFixed(std::string *out, double v, int decimals)
{
    // The rare and the far: NumFmt itself.
    auto general = [&] {
        const QString text = NumFmt::fixed(v, decimals);
        for (const QChar c : text)
            out->push_back(char(c.unicode()));
    };
    if (!std::isfinite(v) || decimals < 0 || decimals > 12)
        return general();
    // The common case, a few decimals of a moderate value away from a half
    // of the last one: NumFmt's rounding to twelve significant digits moves
    // the value by less than 5e-12 of itself, too little to carry it across
    // a half, so the value rounded half up at the last decimal is the text.
    static constexpr double kScale[] = {1, 10, 100, 1000};
    if (decimals <= 3 && std::fabs(v) < 1e9) {
        const double x = std::fabs(v) * kScale[decimals];
        const double whole = std::floor(x);
        const double fraction = x - whole;
        if (std::fabs(fraction - 0.5) > std::max(x * 1e-11, 1e-9)) {
            const long long n = static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
            char digits[24];
            const int length = int(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
            if (v < 0 && n != 0)
                out->push_back('-');
            if (length <= decimals) { // "0.0d"
                out->push_back('0');
                out->push_back('.');
                out->append(size_t(decimals - length), '0');
                out->append(digits, size_t(length));
                return;
            }
            out->append(digits, size_t(length - decimals));
            if (decimals > 0) {
                out->push_back('.');
                out->append(digits + length - decimals, size_t(decimals));
            }
            return;
        }
    }
    // The shortest digits that read back as v ("d.ddde±x", at most seventeen),
    // padded to seventeen: within a unit or two of the seventeenth digit of
    // the exact value (the digits with a given precision cost ten times as
    // much to make).
    char buf[40];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const char *e = std::find(buf, r.ptr, 'e');
    char d17[17];
    std::memset(d17, '0', sizeof d17);
    d17[0] = buf[0];
    if (e - buf > 2) {
        if (e - buf - 2 > 16)
            return general();
        std::memcpy(d17 + 1, buf + 2, size_t(e - buf - 2));
    }
    int exponent = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, r.ptr, exponent);
    // Digits 13 to 17 near a half: the exact expansion decides, as NumFmt does it.
    int tail = 0;
    for (int i = 12; i < 17; ++i)
        tail = tail * 10 + (d17[i] - '0');
    if (std::abs(tail - 50000) <= 3 || exponent > 24)
        return general();
    // Twelve significant digits, halves up.
    char digits[12];
    std::memcpy(digits, d17, 12);
    if (d17[12] >= '5') {
        int i = 11;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    // Down to the last decimal wanted, halves up: an integer of 10^-decimals.
    const int keep = exponent + 1 + decimals;
    char kept[64];
    int n = 0;
    bool roundUp = false;
    if (keep <= 0) {
        roundUp = keep == 0 && digits[0] >= '5';
        kept[n++] = '0';
    } else if (keep < 12) {
        roundUp = digits[keep] >= '5';
        std::memcpy(kept, digits, size_t(keep));
        n = keep;
    } else {
        std::memcpy(kept, digits, 12);
        std::memset(kept + 12, '0', size_t(keep - 12));
        n = keep;
    }
    if (roundUp) {
        int i = n - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i < 0) {
            std::memmove(kept + 1, kept, size_t(n++));
            kept[0] = '1';
        } else {
            ++kept[i];
        }
    }
    if (n <= decimals) {
        const int pad = decimals + 1 - n;
        std::memmove(kept + pad, kept, size_t(n));
        std::memset(kept, '0', size_t(pad));
        n += pad;
    }
    const int intEnd = n - decimals;
    int lead = 0;
    while (lead + 1 < intEnd && kept[lead] == '0')
        ++lead;
    bool zero = true;
    for (int i = 0; i < n && zero; ++i)
        zero = kept[i] == '0';
    if (v < 0 && !zero)
        out->push_back('-');
    out->append(kept + lead, size_t(intEnd - lead));
    if (decimals > 0) {
        out->push_back('.');
        out->append(kept + intEnd, size_t(decimals));
    }
}

Status process(QIODevice *in, ReferenceLines &lines, const Sink &sink, Summary *summary, QString *error,
               const Progress &progress, const StopFlag *stop)
{
    *summary = Summary();
    CsvReader reader(in, stop);
    // The input as a whole is refused; a byte that is not UTF-8 in what is
    // read of it is the first thing said.
    auto unusable = [&](const QString &why) {
        const bool utf8 = reader.restIsUtf8();
        if (reader.stopped())
            return Status::Stopped;
        *error = utf8 ? why : notUtf8();
        return Status::Unusable;
    };
    bool hasBom = false;
    if (!reader.start(&hasBom, error))
        return unusable(*error);

    Record header;
    const CsvReader::Got got = reader.next(&header, error);
    if (got == CsvReader::Stopped)
        return Status::Stopped;
    if (got == CsvReader::Failed)
        return unusable(*error);
    if (got == CsvReader::End || (header.size() == 1 && trimmed(header.at(0)).isEmpty()))
        return unusable(QStringLiteral("the input is empty: a header line is needed"));
    const QByteArray eol = reader.crlf() ? "\r\n" : "\n";
    // The names, copied out of the block.
    QList<QByteArray> names;
    for (const QByteArrayView name : header.fields)
        names.append(name.toByteArray());

    // The columns of a name (trimmed, in any letter case), in order.
    auto where = [&names](const char *name) {
        QList<int> at;
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                at.append(i);
        return at;
    };
    auto find = [&where](const char *name) {
        const QList<int> at = where(name);
        return at.isEmpty() ? -1 : at.first();
    };
    // A column read or filled in is named once: of two, either might be meant.
    QStringList twice;
    auto once = [&](const char *name) {
        const QList<int> at = where(name);
        if (at.size() < 2)
            return;
        QStringList numbers;
        for (const int i : at)
            numbers << QString::number(i + 1);
        const QString said =
            QStringLiteral("%1（第 %2 列）").arg(QLatin1String(name), numbers.join(QStringLiteral("、")));
        if (!twice.contains(said))
            twice << said;
    };
    for (const char *name : {"sex", "birthday", "visit_date", "age_days", "length_cm", "weight_kg", "head_cm",
                             "measure", "oedema"})
        once(name);
    for (int i = 0; i < kResultColumnCount; ++i)
        once(kResultColumns[i]);
    if (!twice.isEmpty()) {
        const QString why = QStringLiteral("表头中有重复的列：%1").arg(twice.join(QStringLiteral("，")));
        const Status s = unusable(why);
        return s == Status::Unusable && *error == why ? Status::Ambiguous : s;
    }

    Columns c;
    c.sex = find("sex");
    c.birthday = find("birthday");
    c.visitDate = find("visit_date");
    c.ageDays = find("age_days");
    c.length = find("length_cm");
    c.weight = find("weight_kg");
    c.head = find("head_cm");
    c.measure = find("measure");
    c.oedema = find("oedema");
    QStringList missing;
    if (c.sex < 0)
        missing << QStringLiteral("sex");
    if (c.ageDays < 0 && (c.birthday < 0 || c.visitDate < 0))
        missing << QStringLiteral("age_days (or birthday and visit_date)");
    if (c.length < 0)
        missing << QStringLiteral("length_cm");
    if (c.weight < 0)
        missing << QStringLiteral("weight_kg");
    if (!missing.isEmpty())
        return unusable(
            QStringLiteral("the header lacks the column(s): %1").arg(missing.join(QStringLiteral(", "))));

    // The output header: the input's columns, then the results it lacks.
    const int inputColumns = int(names.size());
    QList<QByteArray> outHeader = names;
    for (int i = 0; i < kResultColumnCount; ++i) {
        c.results[i] = find(kResultColumns[i]);
        if (c.results[i] < 0) {
            c.results[i] = int(outHeader.size());
            outHeader.append(kResultColumns[i]);
        }
    }
    // What each output column holds: a result (its index), else the input's field.
    std::vector<int> resultAt(size_t(outHeader.size()), -1);
    for (int i = 0; i < kResultColumnCount; ++i)
        resultAt[size_t(c.results[i])] = i;

    Output out;
    {
        size_t most = size_t(kBom.size() + eol.size());
        for (const QByteArray &name : outHeader)
            most += mostWritten(name.size()) + 1;
        char *p = out.room(most);
        if (hasBom) {
            std::memcpy(p, kBom.constData(), size_t(kBom.size()));
            p += kBom.size();
        }
        for (int i = 0; i < outHeader.size(); ++i) {
            if (i)
                *p++ = ',';
            writeField(p, outHeader.at(i).constData(), outHeader.at(i).size());
        }
        std::memcpy(p, eol.constData(), size_t(eol.size()));
        out.wrote(p + eol.size());
    }
    auto flush = [&] {
        const bool ok = out.size() == 0 || sink(out.data(), qsizetype(out.size()));
        out.clear();
        return ok;
    };

    Days days(lines);
    Tables tables(lines);
    Record row;
    Results res;
    for (;;) {
        if (stop && *stop)
            return Status::Stopped;
        const int line = reader.line();
        const CsvReader::Got next = reader.next(&row, error);
        if (next == CsvReader::End)
            break;
        if (next == CsvReader::Stopped)
            return Status::Stopped;
        if (next == CsvReader::Failed)
            return unusable(*error);
        if (row.size() == 1 && trimmed(row.at(0)).isEmpty())
            continue; // a blank line
        ++summary->rows;
        if (row.size() != inputColumns) {
            // More or fewer fields than the header: which value belongs to
            // which column is not known.
            for (std::string &r : res)
                r.clear();
            const QString why = row.size() > inputColumns
                                    ? QStringLiteral("line %1 has %2 fields, the header %3")
                                    : QStringLiteral("第 %1 行只有 %2 个字段，表头有 %3 列");
            res[Reason] = why.arg(line).arg(row.size()).arg(inputColumns).toStdString();
            row.fields.resize(size_t(inputColumns)); // the fields of a short row, the rest empty
        } else {
            assess(row, c, days, tables, res);
        }
        if (!res[Reason].empty())
            ++summary->bad;
        // A column the input has keeps its value where there is no result.
        size_t most = size_t(eol.size()) + resultAt.size();
        for (const QByteArrayView field : row.fields)
            most += mostWritten(field.size());
        for (const std::string &r : res)
            most += mostWritten(qsizetype(r.size()));
        char *p = out.room(most);
        for (int i = 0; i < int(resultAt.size()); ++i) {
            if (i)
                *p++ = ',';
            const int r = resultAt[size_t(i)];
            if (r >= 0 && (i >= inputColumns || !res[r].empty())) {
                // Numbers and words need no quotes; a reason may.
                if (r == Reason) {
                    writeField(p, res[r].data(), qsizetype(res[r].size()));
                } else {
                    std::memcpy(p, res[r].data(), res[r].size());
                    p += res[r].size();
                }
            } else if (i < inputColumns)
                writeField(p, row.at(i).data(), row.at(i).size());
        }
        std::memcpy(p, eol.constData(), size_t(eol.size()));
        out.wrote(p + eol.size());
        if (out.size() >= size_t(kBlock) && !flush())
            return Status::SinkFailed;
        if (progress && summary->rows % 4096 == 0 && !progress(summary->rows, reader.bytesRead()))
            return Status::Stopped;
    }
    return flush() ? Status::Done : Status::SinkFailed;
}

bool process(const QByteArray &in, ReferenceLines &lines, QByteArray *out, Summary *summary, QString *error)
{
    out->clear();
    QBuffer buffer;
    buffer.setData(in);
    buffer.open(QIODevice::ReadOnly);
    const Sink append = [out](const char *data, qsizetype size) {
        out->append(data, size);
        return true;
    };
    return process(&buffer, lines, append, summary, error) == Status::Done;
}

QString usage()
{
    return QStringLiteral("usage: ziriru-anthro [--db DB] IN.csv [OUT.csv]\n"
                          "\n"
                          "Adds z-scores, percentiles and category words for length-, weight- and\n"
                          "BMI-for-age, weight-for-length/height and head circumference-for-age, and\n"
                          "WHO's flags of implausible z-scores, to every row of a CSV file, from the\n"
                          "growth reference tables of the database (ZIRiru.mdb next to the program,\n"
                          "or DB). Writes OUT.csv, or standard output when it is omitted. UTF-8 in\n"
                          "and out; LF or CR LF line ends (kept as the input has them); a byte-order\n"
                          "mark is kept too.\n"
                          "\n"
                          "Columns read (by header name, any order and letter case):\n"
                          "  sex          1 or 男 (boys), 2 or 女 (girls)\n"
                          "  age_days     age in days at the visit; or, when it is absent or empty,\n"
                          "  birthday     yyyy-mm-dd\n"
                          "  visit_date   yyyy-mm-dd\n"
                          "  length_cm    length (height from two years) in cm; may be empty\n"
                          "  weight_kg    weight in kg; may be empty\n"
                          "Optional:\n"
                          "  head_cm      head circumference in cm; may be empty\n"
                          "  measure      how the length was measured: l, 卧 or 卧位 (lying), h, 立 or\n"
                          "               立位 (standing); empty: lying below 731 days, standing from\n"
                          "               then on\n"
                          "  oedema       y or n (empty: n); with oedema the weight-based results\n"
                          "               (zwei, zbmi, zwfl and theirs) stay empty\n"
                          "Other columns are passed through unchanged.\n"
                          "\n"
                          "A length measured standing before 731 days counts 0.7 cm more, one measured\n"
                          "lying from 731 days 0.7 cm less, in every comparison (z-scores, words, BMI).\n"
                          "\n"
                          "Columns added (filled in place when the input has them):\n"
                          "  age_days                        age in days used\n"
                          "  bmi                             kg/m², two decimals, as the program shows it\n"
                          "  zlen, zwei, zbmi                z-scores, two decimals, halves away from zero\n"
                          "                                  (beyond ±3 for weight and BMI by WHO's\n"
                          "                                  restricted method)\n"
                          "  plen, pwei, pbmi                percentiles, two decimals\n"
                          "                                  (zbmi and pbmi from the unrounded BMI)\n"
                          "  len_category, wei_category,\n"
                          "  bmi_category                    the program's words (正常, 矮小, ...)\n"
                          "  reason                          why a row has no results\n"
                          "  zwfl, pwfl, wfl_category        weight-for-length below 731 days, -for-height\n"
                          "                                  from then on (restricted beyond ±3); words\n"
                          "                                  重度消瘦 < -3, 消瘦 < -2, 正常, 超重 > +2,\n"
                          "                                  肥胖 > +3, or the length outside the table\n"
                          "  zhc, phc, hc_category           head circumference-for-age (restricted\n"
                          "                                  beyond ±3); 头围偏小 < -2, 正常, 头围偏大 > +2\n"
                          "  flen, fwei, fbmi, fwfl, fhc     1 where the z-score as written is beyond\n"
                          "                                  WHO's limits (length ±6, weight -6/+5, the\n"
                          "                                  others ±5), else 0; empty without a z-score\n"
                          "\n"
                          "A row with a bad value (not a number, not positive, not a date, an unknown\n"
                          "sex, measure or oedema, an age outside the reference days, a length outside\n"
                          "20-250 cm, a weight outside 0.2-300 kg or a head circumference outside\n"
                          "20-60 cm) gets empty results and a reason, and so does a row with more\n"
                          "or fewer fields than the header; the count of such rows is printed on\n"
                          "standard error.\n"
                          "\n"
                          "The result never replaces the input or the database (by any name or link)\n"
                          "and goes only into a regular file or standard output. Exit status: 0 when\n"
                          "the file was processed, 1 when it could not be (no database, not UTF-8,\n"
                          "a required column missing, a failed write), 2 on wrong arguments, such an\n"
                          "output or a header naming a column it reads or adds twice (nothing is\n"
                          "written then).\n"
                          "Ctrl-C or a kill stops it at once and leaves no result.\n");
}

} // namespace Anthro
