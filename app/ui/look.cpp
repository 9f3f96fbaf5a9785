/*
 * Gives the application its look: Chinese locale and translations, font substitution, palette,
 * drawn icons, the style sheet and a few widget helpers. apply() ties most of it together.
 * mapFonts() registers the bundled faces and fills Qt's substitution table; the window icon,
 * painted with a face looked up in that table, comes after it. useChinese() stands apart and is
 * not called from here.
 */
#include "app/ui/look.h"

#include "core/appdir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

bool Look::useChinese(QApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    // Affects QLocale objects default-constructed from now on; those that already exist keep the
    // locale they have.
    QLocale::setDefault(chinese);
    // Order matters: any_of stops at the first folder that loads, so a translation beside the
    // program wins over Qt's installed one.
    const QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    bool loaded = false;
    for (const char *name : {"qtbase", "qtserialport"}) {
        // installTranslator() takes no ownership, so the application is the parent and keeps the
        // translator alive after this function returns.
        auto *t = new QTranslator(&app);
        const bool found = std::any_of(folders.begin(), folders.end(), [&](const QString &folder) {
            return t->load(chinese, QString::fromLatin1(name), QStringLiteral("_"), folder);
        });
        if (!found || !QCoreApplication::installTranslator(t)) {
            delete t;
            continue;
        }
        // The result depends on qtbase alone; a missing qtserialport translation still gives true.
        if (qstrcmp(name, "qtbase") == 0)
            loaded = true;
    }
    return loaded;
}

QString Look::pickFamily(const QStringList &wanted)
{
    const QStringList families = QFontDatabase::families();
    // The wanted names form the outer loop, so their order decides, not the database's. With both
    // installed, {"Liberation Sans", "DejaVu Sans"} gives Liberation Sans, in the spelling the
    // database uses.
    for (const QString &w : wanted)
        for (const QString &f : families)
            if (f.compare(w, Qt::CaseInsensitive) == 0)
                return f;
    return QString();
}

// The program's own Chinese faces (made at build time into fonts/ beside the
// program, in the shared folder when installed; tools/cjkfont/cjkfont.h): the Noto CJK faces with a character
// map a PDF's text can be copied from. Registered once.
static void addOwnFaces()
{
    static bool added = false;
    if (added)
        return;
    // Set before loading, so a missing or empty folder is not searched again on later calls.
    added = true;
    const QDir dir(AppDir::sharedPath() + QStringLiteral("fonts"));
    for (const QString &name : dir.entryList({QStringLiteral("*.otf")}, QDir::Files, QDir::Name))
        QFontDatabase::addApplicationFont(dir.filePath(name));
}

void Look::mapFonts()
{
    // The bundled faces have to be in the font database before pickFamily() searches it.
    addOwnFaces();
    const QString serif = pickFamily({QStringLiteral("ZR Serif CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("ZR Sans CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    const QString sans = chineseSans();
    // The brush-script faces look closest to a Kai face; serif when none is installed.
    const QString script = pickFamily({QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL KaitiM GB")});
    // The report's Arial: Liberation Sans has Arial's widths, so texts fit the
    // boxes they were laid out for, and its digits copy out of a PDF intact.
    // Chinese in an Arial text falls back to the program's sans face.
    const QString latin = pickFamily({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // pickFamily() returns an empty string for a face that is not installed. Those are dropped,
    // and if none remains the names stay unmapped, so familyFor() hands them back unchanged.
    auto map = [](std::initializer_list<const char *> names, const QStringList &to) {
        QStringList faces = to;
        faces.removeAll(QString());
        if (faces.isEmpty())
            return;
        for (const char *n : names)
            QFont::insertSubstitutions(QString::fromUtf8(n), faces);
    };
    map({"宋体", "SimSun", "新宋体"}, {serif});
    map({"方正舒体", "华文彩云", "楷体", "KaiTi"}, {script.isEmpty() ? serif : script});
    map({"微软雅黑", "Microsoft YaHei", "黑体", "SimHei", "Tahoma", "MS Sans Serif"}, {sans});
    // The order is the fallback order: Latin glyphs come from the first face, and characters it
    // lacks from the second.
    map({"Arial"}, {latin, sans});
}

QString Look::chineseSans()
{
    addOwnFaces();
    // A serif face is accepted as a last resort, since it still has the Chinese glyphs.
    return pickFamily({QStringLiteral("ZR Sans CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                       QStringLiteral("ZR Serif CJK SC"), QStringLiteral("Noto Serif CJK SC")});
}

QString Look::familyFor(const QString &windowsName)
{
    // Gives the first substitute: for Arial that is the Latin face when one is installed, not the
    // Chinese one behind it.
    const QString s = QFont::substitute(windowsName);
    return s.isEmpty() ? windowsName : s;
}

QColor Look::accent()
{
    return QColor(0x2f, 0x7f, 0xbf);
}

QColor Look::window()
{
    return QColor(0xf4, 0xf8, 0xfb);
}

void Look::apply(QApplication &app)
{
    mapFonts();
    const QString sans = chineseSans();
    // With no Chinese face found, a family name is still requested, and the style hint steers Qt's
    // choice towards a sans face.
    QFont f(sans.isEmpty() ? QStringLiteral("Noto Sans CJK SC") : sans, 10);
    f.setStyleHint(QFont::SansSerif);
    app.setFont(f);
    app.setStyle(QStringLiteral("Fusion"));
    app.setWindowIcon(appIcon());
    app.setStyleSheet(styleSheet());
}

// The resources live in a static library: they are registered by hand.
static void initLookResources()
{
    // Kept in a function outside any namespace because the macro declares an external function,
    // which inside Look would be taken for a member of that namespace.
    Q_INIT_RESOURCE(look);
}

QString Look::styleSheet()
{
    initLookResources();
    QFile f(QStringLiteral(":/look/style.qss"));
    // An unreadable sheet yields an empty string, which leaves the windows in plain Fusion style.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QPixmap Look::glyphTile(const QString &glyph, const QColor &color, int size)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined contents; the area outside the rounded corners must be cleared.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A margin of 4% on each side keeps the outline inside the pixmap: at size 50 the tile is 46
    // wide and starts at 2.
    const QRectF r(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, color.lighter(125));
    g.setColorAt(1, color);
    QPainterPath path;
    path.addRoundedRect(r, size * 0.22, size * 0.22);
    p.fillPath(path, g);
    // The outline grows with the tile but stays at least one pixel: 1 at size 16, about 1.33 at
    // 64.
    p.setPen(QPen(color.darker(120), qMax(1.0, size / 48.0)));
    p.drawPath(path);
    QFont f(familyFor(QStringLiteral("黑体")));
    // Sized in pixels, so the character keeps its proportion to the tile whatever the screen's
    // resolution: 8 at size 16, 33 at 64.
    f.setPixelSize(qRound(size * 0.52));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, glyph);
    return pm;
}

QIcon Look::glyphIcon(const QString &glyph, const QColor &color)
{
    QIcon icon;
    // Each size is painted afresh, since scaling one picture down would blur the character and the
    // outline.
    for (int s : {16, 24, 32, 48, 64})
        icon.addPixmap(glyphTile(glyph, color, s));
    return icon;
}

QIcon Look::appIcon()
{
    return glyphIcon(QStringLiteral("育"), QColor(0x3a, 0x9a, 0x6c));
}

void Look::maximise(QWidget *w)
{
    // The geometry is set first, so the window already covers the free screen area if the
    // maximised state has no effect. The caller still has to show the window.
    QScreen *screen = w->screen();
    if (screen)
        w->setGeometry(screen->availableGeometry());
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

bool Look::showsBrand(const QString &caption)
{
    // The two characters may stand apart and in either order; the Latin spelling must match in
    // case.
    return (caption.contains(QChar(0x6717)) && caption.contains(QChar(0x745E))) // 朗, 瑞
           || caption.contains(QLatin1String("LANGRUI"));
}

void Look::clearLogoLabels(QWidget *window)
{
    // The search covers nested children too. Comparing meta-objects excludes subclasses that
    // declare Q_OBJECT, which a cast to QLabel would let through.
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->metaObject() == &QLabel::staticMetaObject && showsBrand(l->text()))
            l->clear();
}

void Look::setResultState(QWidget *label, const char *state)
{
    // Skips the costly repolish when nothing changes. An unset property reads as empty, so "" on a
    // fresh label also ends here.
    if (label->property("result").toByteArray() == state)
        return;
    label->setProperty("result", QByteArray(state));
    // A changed property takes effect in the style sheet only when polished again.
    label->style()->unpolish(label);
    label->style()->polish(label);
}
