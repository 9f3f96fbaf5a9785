#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The words of a PDF as poppler reads them, and whether each is drawn: a
// PDF's text is for searching and reading aloud, so it should hold what the
// page shows and nothing else.
namespace PdfWords {

struct Word
{
    QString text;
    QRectF box; // in points from the page's top left
};

// Whether pdftotext and pdftoppm (poppler-utils) are there.
inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The words of the first page with their boxes (pdftotext -bbox); an error
// text instead when the tool fails.
inline QList<Word> read(const QString &pdf, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("pdftotext -bbox failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                       "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    const QString xhtml = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(xhtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.append({text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// The words of the first page that nothing is drawn for: the middle of
// their box holds no ink on the page as pdftoppm draws it (text in an
// invisible colour, or covered). Each as "text (x, y)" in points.
inline QStringList unseen(const QString &pdf, QString *error)
{
    const QList<Word> words = read(pdf, error);
    if (!error->isEmpty())
        return {};
    QTemporaryDir dir;
    constexpr int kDpi = 150;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), pdf, dir.filePath(QStringLiteral("page"))});
    const bool drawn = p.waitForFinished(30000) && p.exitCode() == 0;
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    if (!drawn || page.isNull()) {
        *error = QStringLiteral("pdftoppm failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QStringList out;
    for (const Word &w : words) {
        // The middle of the box, clear of a neighbour's edge.
        const QRectF box(w.box.topLeft() * kDpi / 72, w.box.size() * kDpi / 72);
        const QRect inner =
            box.adjusted(box.width() * 0.15, box.height() * 0.15, -box.width() * 0.15, -box.height() * 0.15)
                .toAlignedRect()
                .intersected(page.rect());
        int ink = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                ink += page.pixelColor(x, y).lightness() < 200;
        if (ink < 3)
            out << QStringLiteral("%1 (%2, %3)")
                       .arg(w.text)
                       .arg(w.box.left(), 0, 'f', 1)
                       .arg(w.box.top(), 0, 'f', 1);
    }
    return out;
}

} // namespace PdfWords
