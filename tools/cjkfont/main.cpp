// gen-cjkfonts OUTDIR: writes the program's Chinese faces (see cjkfont.h)
// into OUTDIR/fonts, made from the Noto CJK faces fontconfig finds. Without
// them it writes nothing and the program draws with the installed faces.
#include "cjkfont.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace {
// Turns a table of four wanted faces into four font files, one at a time. locate() maps a family
// and weight to a font file and face index, CjkFont::derive() makes the renamed face from that
// file's bytes, and a QSaveFile puts the result in place. A Found whose file is empty means there
// was no exact match, which main() treats as a skip and not as a failure. Any other trouble sets
// exit status 1, and the remaining faces are still tried.
struct Found
{
    QString file;
    int index = 0;
};

Found locate(const char *family, int weight)
{
    Found found;
    FcPattern *pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_WEIGHT, FcTypeInteger,
                                        weight, static_cast<char *>(nullptr));
    // FcFontMatch needs both substitutions done first, the configuration's rules and then the
    // defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcChar8 *file = nullptr;
    FcChar8 *matched = nullptr;
    int matchedWeight = 0;
    // Fontconfig answers with the nearest font it has, so a match alone proves nothing. Family and
    // weight are compared with the request: if only the regular face is installed, a request for
    // bold comes back as regular and is refused here.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
        qstrcmp(reinterpret_cast<const char *>(matched), family) == 0 &&
        FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight) == FcResultMatch &&
        matchedWeight == weight) {
        // The string belongs to the match pattern, so it is copied before the pattern is destroyed
        // below.
        found.file = QString::fromUtf8(reinterpret_cast<const char *>(file));
        FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-cjkfonts OUTDIR\n");
        return 2;
    }
    const QString dir = QFile::decodeName(argv[1]) + QStringLiteral("/fonts");
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "gen-cjkfonts: cannot make %s\n", qPrintable(dir));
        return 1;
    }
    struct Want
    {
        const char *installed;
        int weight;
        const char *family;
        const char *style;
        const char *file;
    };
    const Want wanted[] = {
        {"Noto Sans CJK SC", FC_WEIGHT_REGULAR, "ZR Sans CJK SC", "Regular", "ZRSansCJKSC-Regular.otf"},
        {"Noto Sans CJK SC", FC_WEIGHT_BOLD, "ZR Sans CJK SC", "Bold", "ZRSansCJKSC-Bold.otf"},
        {"Noto Serif CJK SC", FC_WEIGHT_REGULAR, "ZR Serif CJK SC", "Regular", "ZRSerifCJKSC-Regular.otf"},
        {"Noto Serif CJK SC", FC_WEIGHT_BOLD, "ZR Serif CJK SC", "Bold", "ZRSerifCJKSC-Bold.otf"},
    };
    int status = 0;
    for (const Want &w : wanted) {
        const QString target = dir + QLatin1Char('/') + QLatin1String(w.file);
        const Found found = locate(w.installed, w.weight);
        if (found.file.isEmpty()) {
            std::fprintf(stderr, "gen-cjkfonts: %s (weight %d) is not installed; %s not made\n", w.installed,
                         w.weight, w.file);
            // Drops a face left by an earlier run, so the folder does not keep one whose source is
            // gone.
            QFile::remove(target);
            continue;
        }
        QFile in(found.file);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "gen-cjkfonts: cannot read %s\n", qPrintable(found.file));
            status = 1;
            continue;
        }
        QString why;
        const QByteArray face =
            CjkFont::derive(in.readAll(), found.index, QLatin1String(w.family), QLatin1String(w.style), &why);
        // QSaveFile replaces the target only at commit(). If the face is empty or a write falls
        // short, a file already there stays as it was.
        QSaveFile out(target);
        if (face.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(face) != face.size() ||
            !out.commit()) {
            std::fprintf(stderr, "gen-cjkfonts: %s from %s: %s\n", w.file, qPrintable(found.file),
                         qPrintable(face.isEmpty() ? why : out.errorString()));
            status = 1;
        }
    }
    return status;
}
