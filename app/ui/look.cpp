#include "look.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

void Look::mapFonts()
{
    const QStringList families = QFontDatabase::families();
    auto pick = [&families](const QStringList &wanted) {
        for (const QString &w : wanted)
            for (const QString &f : families)
                if (f.compare(w, Qt::CaseInsensitive) == 0)
                    return f;
        return QString();
    };
    const QString serif = pick({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    const QString sans = pick({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    if (!serif.isEmpty()) {
        for (const char *n : {"宋体", "SimSun", "新宋体", "方正舒体", "华文彩云"})
            QFont::insertSubstitution(QString::fromUtf8(n), serif);
    }
    if (!sans.isEmpty()) {
        for (const char *n : {"微软雅黑", "Microsoft YaHei", "黑体", "SimHei", "Tahoma", "MS Sans Serif"})
            QFont::insertSubstitution(QString::fromUtf8(n), sans);
    }
}

void Look::apply(QApplication &app)
{
    mapFonts();
    QFont f(QStringLiteral("Noto Sans CJK SC"), 10);
    f.setStyleHint(QFont::SansSerif);
    app.setFont(f);
    app.setStyle(QStringLiteral("Fusion"));
    app.setStyleSheet(QStringLiteral(
        "QDialog, QMainWindow { background: #f4f8fb; }"
        "QPushButton { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #dfeaf3);"
        "  border: 1px solid #8fb1c9; border-radius: 4px; padding: 4px 14px; min-height: 20px; }"
        "QPushButton:hover { background: #eaf4fb; border-color: #4a90c2; }"
        "QPushButton:pressed { background: #cfe2f0; }"
        "QPushButton:disabled { color: #9aa7b0; border-color: #c8d3db; }"
        "QLineEdit, QDoubleSpinBox, QSpinBox, QDateEdit, QComboBox { background: white;"
        "  border: 1px solid #9bb7cb; border-radius: 3px; padding: 2px 4px; min-height: 20px; }"
        "QLineEdit:focus, QDoubleSpinBox:focus, QDateEdit:focus, QComboBox:focus { border-color: #2f7fbf; }"
        "QGroupBox { border: 1px solid #b8cfdf; border-radius: 5px; margin-top: 10px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: #1f5f8b; }"
        "QHeaderView::section { background: #e3eef6; border: 1px solid #c3d6e4; padding: 3px; }"
        "QTabBar::tab { background: #e3eef6; border: 1px solid #b8cfdf; padding: 5px 14px; }"
        "QTabBar::tab:selected { background: white; }"
        "QStatusBar { background: #e3eef6; }"));
}
