#include "app/ui/look.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QFont>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QWidget>

QString Look::pickFamily(const QStringList &wanted)
{
    const QStringList families = QFontDatabase::families();
    for (const QString &w : wanted)
        for (const QString &f : families)
            if (f.compare(w, Qt::CaseInsensitive) == 0)
                return f;
    return QString();
}

void Look::mapFonts()
{
    const QString serif =
        pickFamily({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    const QString sans =
        pickFamily({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    // The brush-script faces look closest to a Kai face; serif when none is installed.
    const QString script =
        pickFamily({QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL KaitiM GB"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    auto map = [](std::initializer_list<const char *> names, const QString &to) {
        if (to.isEmpty())
            return;
        for (const char *n : names)
            QFont::insertSubstitution(QString::fromUtf8(n), to);
    };
    map({"宋体", "SimSun", "新宋体"}, serif);
    map({"方正舒体", "华文彩云", "楷体", "KaiTi"}, script);
    map({"微软雅黑", "Microsoft YaHei", "黑体", "SimHei", "Tahoma", "MS Sans Serif"}, sans);
}

QString Look::familyFor(const QString &windowsName)
{
    const QString s = QFont::substitute(windowsName);
    return s.isEmpty() ? windowsName : s;
}

QColor Look::accent()
{
    return QColor(0x2f, 0x7f, 0xbf);
}

QColor Look::accentLight()
{
    return QColor(0xe3, 0xee, 0xf6);
}

QColor Look::window()
{
    return QColor(0xf4, 0xf8, 0xfb);
}

namespace {
// Style sheets take pictures from files only: the two small arrows of the spin
// boxes are drawn once per run into a temporary folder.
QString arrowFolder()
{
    static QTemporaryDir dir;
    static bool drawn = false;
    if (!drawn && dir.isValid()) {
        for (const bool up : {true, false}) {
            QImage img(16, 10, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x3d, 0x65, 0x84));
            const QPolygonF tri = up ? QPolygonF({QPointF(1, 9), QPointF(15, 9), QPointF(8, 1)})
                                     : QPolygonF({QPointF(1, 1), QPointF(15, 1), QPointF(8, 9)});
            p.drawPolygon(tri);
            p.end();
            img.save(dir.filePath(up ? QStringLiteral("up.png") : QStringLiteral("down.png")), "PNG");
        }
        drawn = true;
    }
    return dir.path();
}
} // namespace

void Look::apply(QApplication &app)
{
    mapFonts();
    QFont f(QStringLiteral("Noto Sans CJK SC"), 10);
    f.setStyleHint(QFont::SansSerif);
    app.setFont(f);
    app.setStyle(QStringLiteral("Fusion"));
    app.setWindowIcon(appIcon());
    app.setStyleSheet(QStringLiteral(
        "QDialog, QMainWindow { background: #f4f8fb; }"
        "QPushButton { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #dfeaf3);"
        "  border: 1px solid #8fb1c9; border-radius: 4px; padding: 4px 14px; min-height: 20px; }"
        "QPushButton:hover { background: #eaf4fb; border-color: #4a90c2; }"
        "QPushButton:pressed { background: #cfe2f0; }"
        "QPushButton:focus { border-color: #2f7fbf; }"
        "QPushButton:disabled { color: #9aa7b0; border-color: #c8d3db; }"
        "QLineEdit, QDoubleSpinBox, QSpinBox, QDateEdit, QComboBox { background: white;"
        "  border: 1px solid #9bb7cb; border-radius: 3px; padding: 2px 4px; min-height: 20px; }"
        "QLineEdit:focus, QDoubleSpinBox:focus, QDateEdit:focus, QComboBox:focus { border-color: #2f7fbf; }"
        // Styling the frame of a spin box takes its native arrows away: draw them again.
        "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 16px;"
        "  background: #eaf2f8; border-left: 1px solid #9bb7cb; }"
        "QAbstractSpinBox::up-button { subcontrol-position: top right; border-top-right-radius: 3px;"
        "  border-bottom: 1px solid #c3d6e4; }"
        "QAbstractSpinBox::down-button { subcontrol-position: bottom right; border-bottom-right-radius: 3px; }"
        "QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: #d4e6f3; }"
        "QAbstractSpinBox::up-arrow { image: url(%1/up.png); width: 8px; height: 5px; }"
        "QAbstractSpinBox::down-arrow { image: url(%1/down.png); width: 8px; height: 5px; }"
        "QGroupBox { border: 1px solid #b8cfdf; border-radius: 5px; margin-top: 10px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: #1f5f8b; }"
        "QHeaderView::section { background: #e3eef6; border: 1px solid #c3d6e4; padding: 3px; }"
        "QTabBar::tab { background: #e3eef6; border: 1px solid #b8cfdf; padding: 5px 14px; }"
        "QTabBar::tab:selected { background: white; }"
        "QStatusBar { background: #e3eef6; border-top: 1px solid #c3d6e4; }"
        "QToolBox::tab { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #f7fbfe, stop:1 #d6e6f2);"
        "  border: 1px solid #b8cfdf; border-radius: 3px; color: #1f5f8b; font-weight: bold; padding-left: "
        "8px; }"
        "QLabel[result=\"normal\"] { color: #1e7b34; font-weight: bold; }"
        "QLabel[result=\"abnormal\"] { color: #b3261e; font-weight: bold; }"
        "QLabel[result=\"outside\"], QLabel[result=\"\"] { color: #5a6b78; font-weight: bold; }"
        "QToolBox::tab:selected { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #4a98d3, stop:1 "
        "#2f7fbf);"
        "  color: white; border-color: #2a6fa6; }")
                          .arg(arrowFolder()));
}

QPixmap Look::glyphTile(const QString &glyph, const QColor &color, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, color.lighter(125));
    g.setColorAt(1, color);
    QPainterPath path;
    path.addRoundedRect(r, size * 0.22, size * 0.22);
    p.fillPath(path, g);
    p.setPen(QPen(color.darker(120), qMax(1.0, size / 48.0)));
    p.drawPath(path);
    QFont f(familyFor(QStringLiteral("黑体")));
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
    QScreen *screen = w->screen();
    if (screen)
        w->setGeometry(screen->availableGeometry());
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

bool Look::showsBrand(const QString &caption)
{
    return (caption.contains(QChar(0x6717)) && caption.contains(QChar(0x745E))) // 朗, 瑞
           || caption.contains(QLatin1String("LANGRUI"));
}

void Look::clearLogoLabels(QWidget *window)
{
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->metaObject() == &QLabel::staticMetaObject && showsBrand(l->text()))
            l->clear();
}

void Look::setResultState(QWidget *label, const char *state)
{
    if (label->property("result").toByteArray() == state)
        return;
    label->setProperty("result", QByteArray(state));
    // A changed property takes effect in the style sheet only when polished again.
    label->style()->unpolish(label);
    label->style()->polish(label);
}
