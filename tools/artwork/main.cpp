// Draws the program's pictures into OUTPUT_FOLDER: the operating instructions
// (CZSM.jpg) and the growth knowledge page (SZFYZS.jpg) from their HTML
// documents, with the real windows as figures, and the main window's picture
// (Main.jpg).
//
//   gen-artwork OUTPUT_FOLDER MANUAL_HTML KNOWLEDGE_HTML
#include "app/ui/look.h"
#include "app/ui/messages.h"
#include "tools/artwork/curvefigure.h"
#include "tools/artwork/infopictures.h"
#include "tools/artwork/mainpicture.h"
#include "tools/artwork/windowfigures.h"
#include "tools/artwork/windowshot.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {
bool save(const QImage &img, const QString &path)
{
    if (!img.save(path, "JPG", 90)) {
        std::fprintf(stderr, "gen-artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

int fail(const QString &error)
{
    std::fprintf(stderr, "gen-artwork: %s\n", qPrintable(error));
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen-artwork OUTPUT_FOLDER MANUAL_HTML KNOWLEDGE_HTML\n");
        return 2;
    }
    Look::apply(app);
    if (Look::familyFor(QStringLiteral("微软雅黑")) == QStringLiteral("微软雅黑"))
        std::fprintf(stderr, "gen-artwork: no CJK font installed (fonts-noto-cjk); the text will not show\n");

    // Both documents are read before anything is drawn: a missing one stops at once.
    Artwork::HtmlParts manualDoc, knowledgeDoc;
    QString error;
    if (!manualDoc.read(QString::fromLocal8Bit(argv[2]), &error) ||
        !knowledgeDoc.read(QString::fromLocal8Bit(argv[3]), &error))
        return fail(error);

    const QImage mainPicture = Artwork::mainPicture();

    // The sample program for the window figures is made when the first one is asked for.
    std::unique_ptr<WindowFigures::SampleProgram> program;
    const Artwork::FigureSource figures = [&](const QString &name, int width, QString *why) -> QImage {
        if (name == QLatin1String("growth-curves")) {
            const QImage img = Artwork::growthCurves(width);
            if (img.isNull())
                *why = QStringLiteral("the reference data cannot be read");
            return img;
        }
        if (!WindowFigures::names().contains(name))
            return QImage();
        if (!program)
            program = std::make_unique<WindowFigures::SampleProgram>(mainPicture);
        if (!program->ok()) {
            *why = QStringLiteral("the sample database for the window figures: ") + program->error();
            return QImage();
        }
        const QImage shot = WindowFigures::figure(*program, name);
        // A window that had something to say was not showing what the figure should.
        const QStringList boxes = program->takeBoxes();
        if (!boxes.isEmpty()) {
            *why = QStringLiteral("the window of figure \"%1\" showed: %2")
                       .arg(name, boxes.join(QStringLiteral(" / ")));
            return QImage();
        }
        return Artwork::fitWidth(shot, width);
    };

    Artwork::Picture manual, knowledge;
    if (!Artwork::manualPicture(manualDoc, figures, &manual, &error) ||
        !Artwork::knowledgePicture(knowledgeDoc, figures, &knowledge, &error))
        return fail(error);
    program.reset();

    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const bool ok = save(manual.image, out.filePath(QStringLiteral("CZSM.jpg"))) &&
                    save(knowledge.image, out.filePath(QStringLiteral("SZFYZS.jpg"))) &&
                    save(mainPicture, out.filePath(QStringLiteral("Main.jpg")));
    return ok ? 0 : 1;
}
