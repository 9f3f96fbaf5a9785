#include "tools/anthro/anthrobatch.h"

#include "assessment/age.h"
#include "assessment/classification.h"
#include "assessment/referencelines.h"
#include "assessment/referencequery.h"
#include "assessment/zscore.h"
#include "core/numfmt.h"

#include <QDate>
#include <QStringDecoder>
#include <QVector>

#include <cmath>

namespace Anthro {

const char *const kResultColumns[] = {"age_days",     "bmi",          "zlen",         "zwei",
                                      "zbmi",         "plen",         "pwei",         "pbmi",
                                      "len_category", "wei_category", "bmi_category", "reason"};
const int kResultColumnCount = int(sizeof kResultColumns / sizeof kResultColumns[0]);

namespace {
enum Result { AgeDaysCol, BmiCol, ZLen, ZWei, ZBmi, PLen, PWei, PBmi, LenWord, WeiWord, BmiWord, Reason };

using Record = QVector<QByteArray>;

// Splits CSV text into records of unquoted fields. A quoted field may hold
// commas, quotes (doubled) and line breaks.
class CsvReader
{
public:
    explicit CsvReader(const QByteArray &text) : m_s(text) {}

    bool atEnd() const { return m_at >= m_s.size(); }
    bool crlf() const { return m_crlf; }
    int line() const { return m_line; }

    // False with *error on a quote left open.
    bool next(Record *fields, QString *error)
    {
        fields->clear();
        QByteArray field;
        const int startLine = m_line;
        const char *s = m_s.constData();
        const qsizetype n = m_s.size();
        for (;;) {
            if (m_at < n && s[m_at] == '"') {
                ++m_at;
                for (;;) {
                    if (m_at >= n) {
                        *error = QStringLiteral("line %1: a quoted field is not closed").arg(startLine);
                        return false;
                    }
                    const char c = s[m_at++];
                    if (c == '"') {
                        if (m_at < n && s[m_at] == '"') {
                            field += '"';
                            ++m_at;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n')
                        ++m_line;
                    field += c;
                }
            }
            // The unquoted rest of the field, up to a comma or the line's end.
            const qsizetype from = m_at;
            while (m_at < n && s[m_at] != ',' && s[m_at] != '\n' && s[m_at] != '\r')
                ++m_at;
            field.append(s + from, m_at - from);
            fields->append(field);
            field.clear();
            if (m_at >= n)
                return true;
            const char c = s[m_at++];
            if (c == ',')
                continue;
            if (c == '\r' && m_at < n && s[m_at] == '\n') {
                ++m_at;
                if (startLine == 1)
                    m_crlf = true;
            }
            ++m_line;
            return true;
        }
    }

private:
    const QByteArray &m_s;
    qsizetype m_at = 0;
    int m_line = 1;
    bool m_crlf = false;
};

void appendField(QByteArray *out, const QByteArray &field)
{
    bool quote = false;
    for (const char c : field)
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    if (!quote) {
        out->append(field);
        return;
    }
    out->append('"');
    for (const char c : field) {
        if (c == '"')
            out->append('"');
        out->append(c);
    }
    out->append('"');
}

QByteArray trimmed(const QByteArray &b)
{
    return b.trimmed();
}

// A positive finite number, or nothing given.
enum class Number { Missing, Bad, Ok };
Number number(const QByteArray &text, double *v)
{
    const QByteArray t = trimmed(text);
    if (t.isEmpty())
        return Number::Missing;
    bool ok = false;
    *v = t.toDouble(&ok);
    return ok && std::isfinite(*v) ? Number::Ok : Number::Bad;
}

bool isoDate(const QByteArray &text, QDate *d)
{
    const QByteArray t = trimmed(text);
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

// The lengths (cm) and weights (kg) a child can have, ends included.
constexpr double kLengthRange[2] = {20, 250};
constexpr double kWeightRange[2] = {0.2, 300};

struct Columns
{
    int sex = -1, birthday = -1, visitDate = -1, ageDays = -1, length = -1, weight = -1;
    int results[sizeof kResultColumns / sizeof kResultColumns[0]];
};

// The results of one row, or the reason it has none.
void assess(const Record &row, const Columns &c, ReferenceLines &lines, QByteArray *res)
{
    auto at = [&row](int i) { return i >= 0 && i < row.size() ? row.at(i) : QByteArray(); };
    auto fail = [res](const QString &why) {
        for (int i = 0; i < kResultColumnCount; ++i)
            res[i].clear();
        res[Reason] = why.toUtf8();
    };

    const QString sexText = QString::fromUtf8(trimmed(at(c.sex)));
    ReferenceQuery::Sex sex;
    if (sexText == QLatin1String("1") || sexText == QStringLiteral("男"))
        sex = ReferenceQuery::Sex::Boys;
    else if (sexText == QLatin1String("2") || sexText == QStringLiteral("女"))
        sex = ReferenceQuery::Sex::Girls;
    else
        return fail(QStringLiteral("sex \"%1\" is not 1, 2, 男 or 女").arg(sexText));

    int day = 0;
    const QByteArray ageText = trimmed(at(c.ageDays));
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

    Growth::ReferenceRow ref;
    bool found = false;
    QString error;
    if (!lines.row(sex, day, &ref, &found, &error))
        return fail(QStringLiteral("database: %1").arg(error));
    if (!found)
        return fail(QStringLiteral("age %1 days is outside the reference days").arg(day));

    for (int i = 0; i < kResultColumnCount; ++i)
        res[i].clear();
    res[AgeDaysCol] = QByteArray::number(day);
    // The category from v, the z-score and percentile from exact.
    auto put = [res](Growth::MeasureKind kind, double v, double exact, const Growth::Band &band,
                     const Growth::Lms &lms) {
        const double z = Growth::measureZScore(kind, exact, lms);
        const int zi = kind == Growth::mkLength ? ZLen : kind == Growth::mkWeight ? ZWei : ZBmi;
        res[zi] = Growth::zPlain(z).toLatin1();
        res[zi + 3] = Growth::percentilePlain(z).toLatin1();
        res[LenWord + (zi - ZLen)] = Growth::classifyValue(kind, v, band).word.toUtf8();
    };
    if (hasLength == Number::Ok)
        put(Growth::mkLength, length, length, ref.length, ref.lengthLms);
    if (hasWeight == Number::Ok)
        put(Growth::mkWeight, weight, weight, ref.weight, ref.weightLms);
    if (hasLength == Number::Ok && hasWeight == Number::Ok) {
        // The BMI as the assessment shows and classifies it: two decimals;
        // its z-score and percentile from the unrounded value, as WHO's.
        const double bmi = weight / ((length / 100) * (length / 100));
        const QString bmiText = NumFmt::fixed(bmi, 2);
        res[BmiCol] = bmiText.toLatin1();
        put(Growth::mkBmi, bmiText.toDouble(), bmi, ref.bmi, ref.bmiLms);
    }
}
} // namespace

bool process(const QByteArray &in, ReferenceLines &lines, QByteArray *out, Summary *summary, QString *error)
{
    *summary = Summary();
    out->clear();
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(in));
        if (utf8.hasError()) {
            *error = QStringLiteral("the input is not UTF-8 text (save the CSV as UTF-8)");
            return false;
        }
    }
    static const QByteArray bom("\xEF\xBB\xBF");
    const bool hasBom = in.startsWith(bom);
    const QByteArray text = hasBom ? in.mid(bom.size()) : in;

    CsvReader reader(text);
    Record header;
    if (reader.atEnd() || !reader.next(&header, error) ||
        (header.size() == 1 && trimmed(header.first()).isEmpty())) {
        if (error->isEmpty())
            *error = QStringLiteral("the input is empty: a header line is needed");
        return false;
    }
    const QByteArray eol = reader.crlf() ? QByteArray("\r\n") : QByteArray("\n");

    Columns c;
    auto find = [&header](const char *name) {
        for (int i = 0; i < header.size(); ++i)
            if (trimmed(header.at(i)).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    c.sex = find("sex");
    c.birthday = find("birthday");
    c.visitDate = find("visit_date");
    c.ageDays = find("age_days");
    c.length = find("length_cm");
    c.weight = find("weight_kg");
    QStringList missing;
    if (c.sex < 0)
        missing << QStringLiteral("sex");
    if (c.ageDays < 0 && (c.birthday < 0 || c.visitDate < 0))
        missing << QStringLiteral("age_days (or birthday and visit_date)");
    if (c.length < 0)
        missing << QStringLiteral("length_cm");
    if (c.weight < 0)
        missing << QStringLiteral("weight_kg");
    if (!missing.isEmpty()) {
        *error = QStringLiteral("the header lacks the column(s): %1").arg(missing.join(QStringLiteral(", ")));
        return false;
    }

    // The output header: the input's columns, then the results it lacks.
    const int inputColumns = int(header.size());
    Record outHeader = header;
    for (int i = 0; i < kResultColumnCount; ++i) {
        c.results[i] = find(kResultColumns[i]);
        if (c.results[i] < 0) {
            c.results[i] = int(outHeader.size());
            outHeader.append(kResultColumns[i]);
        }
    }
    out->reserve(text.size() * 3);
    if (hasBom)
        out->append(bom);
    auto writeRecord = [&](const Record &r) {
        for (int i = 0; i < r.size(); ++i) {
            if (i)
                out->append(',');
            appendField(out, r.at(i));
        }
        out->append(eol);
    };
    writeRecord(outHeader);

    Record row;
    QByteArray res[sizeof kResultColumns / sizeof kResultColumns[0]];
    while (!reader.atEnd()) {
        const int line = reader.line();
        if (!reader.next(&row, error))
            return false;
        if (row.size() == 1 && trimmed(row.first()).isEmpty())
            continue; // a blank line
        ++summary->rows;
        if (row.size() > inputColumns) {
            for (QByteArray &r : res)
                r.clear();
            res[Reason] = QStringLiteral("line %1 has %2 fields, the header %3")
                              .arg(line)
                              .arg(row.size())
                              .arg(inputColumns)
                              .toUtf8();
            row.resize(inputColumns);
        } else {
            row.resize(inputColumns);
            assess(row, c, lines, res);
        }
        if (!res[Reason].isEmpty())
            ++summary->bad;
        row.resize(outHeader.size());
        // A column the input has keeps its value where there is no result.
        for (int i = 0; i < kResultColumnCount; ++i)
            if (c.results[i] >= inputColumns || !res[i].isEmpty())
                row[c.results[i]] = res[i];
        writeRecord(row);
    }
    return true;
}

QString usage()
{
    return QStringLiteral("usage: ziriru-anthro [--db DB] IN.csv [OUT.csv]\n"
                          "\n"
                          "Adds z-scores, percentiles and category words for length-, weight- and\n"
                          "BMI-for-age to every row of a CSV file, from the growth reference lines of\n"
                          "the database (ZIRiru.mdb next to the program, or DB). Writes OUT.csv, or\n"
                          "standard output when it is omitted. UTF-8 in and out; LF or CR LF line\n"
                          "ends (kept as the input has them); a byte-order mark is kept too.\n"
                          "\n"
                          "Columns read (by header name, any order and letter case):\n"
                          "  sex          1 or 男 (boys), 2 or 女 (girls)\n"
                          "  age_days     age in days at the visit; or, when it is absent or empty,\n"
                          "  birthday     yyyy-mm-dd\n"
                          "  visit_date   yyyy-mm-dd\n"
                          "  length_cm    length (height from two years) in cm; may be empty\n"
                          "  weight_kg    weight in kg; may be empty\n"
                          "Other columns are passed through unchanged.\n"
                          "\n"
                          "Columns added (filled in place when the input has them):\n"
                          "  age_days                        age in days used\n"
                          "  bmi                             kg/m², two decimals, as the program shows it\n"
                          "  zlen, zwei, zbmi                z-scores, two decimals (beyond ±3 for weight\n"
                          "                                  and BMI by WHO's restricted method)\n"
                          "  plen, pwei, pbmi                percentiles, two decimals\n"
                          "                                  (zbmi and pbmi from the unrounded BMI)\n"
                          "  len_category, wei_category,\n"
                          "  bmi_category                    the program's words (正常, 矮小, ...)\n"
                          "  reason                          why a row has no results\n"
                          "\n"
                          "A row with a bad value (not a number, not positive, not a date, an unknown\n"
                          "sex, an age outside the reference days, a length outside 20-250 cm or a\n"
                          "weight outside 0.2-300 kg) gets empty results and a reason; the count of\n"
                          "such rows is printed on standard error.\n"
                          "\n"
                          "The result never replaces the input or the database (by any name or link)\n"
                          "and goes only into a regular file or standard output. Exit status: 0 when\n"
                          "the file was processed, 1 when it could not be (no database, not UTF-8,\n"
                          "a required column missing, a failed write), 2 on wrong arguments or such\n"
                          "an output (nothing is written then).\n");
}

} // namespace Anthro
