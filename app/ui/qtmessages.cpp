#include "app/ui/qtmessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {
// What a title bar holds beside its caption: the window's icon on the left,
// the close button (and on some desktops two more) on the right.
constexpr int kTitleBarRoom = 130;

QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? QString::fromUtf8(kAppTitle) : caption;
}

// The window a box belongs to: the modal window on top, else the active
// one, else any window of the program that shows. The window system tells
// which window is active only a moment after a dialog closed (the file
// dialog of "导出", say); a box without an owner in that moment would be a
// window of its own, the only one showing once it closes.
QWidget *owner()
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    // Until then the window active before still counts as active, closed or not.
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops)
        if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            return w;
    return nullptr;
}

QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                 QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, captionOr(caption), text, buttons, owner());
    if (QAbstractButton *ok = box.button(QMessageBox::Ok)) {
        ok->setText(QStringLiteral("确定"));
        box.setDefaultButton(QMessageBox::Ok);
    }
    if (QAbstractButton *save = box.button(QMessageBox::Save)) {
        save->setText(QStringLiteral("保存"));
        box.setDefaultButton(QMessageBox::Save);
    }
    if (QAbstractButton *discard = box.button(QMessageBox::Discard))
        discard->setText(QStringLiteral("不保存"));
    if (QAbstractButton *cancel = box.button(QMessageBox::Cancel)) {
        cancel->setText(QStringLiteral("取消"));
        box.setEscapeButton(cancel);
    }
    // The box sizes itself to its text and allows only a little for the
    // caption, which the frame then cuts off: a row of the caption's width
    // keeps the box at least that wide.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const QMargins m = grid->contentsMargins();
        const int width = QtMessages::captionWidth(box.windowTitle(), box.font()) - m.left() - m.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    return QMessageBox::StandardButton(box.exec());
}
} // namespace

int QtMessages::captionWidth(const QString &caption, const QFont &boxFont)
{
    QFont title(boxFont);
    title.setBold(true);
    if (title.pointSizeF() > 0)
        title.setPointSizeF(title.pointSizeF() * 1.2);
    else
        title.setPixelSize(qRound(title.pixelSize() * 1.2));
    return QFontMetrics(title).horizontalAdvance(caption) + kTitleBarRoom;
}

void QtMessages::warning(const QString &text, const QString &caption)
{
    show(QMessageBox::Warning, caption, text, QMessageBox::Ok);
}

void QtMessages::information(const QString &text, const QString &caption)
{
    show(QMessageBox::Information, caption, text, QMessageBox::Ok);
}

bool QtMessages::confirm(const QString &text, const QString &caption)
{
    return show(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

Messages::SaveAnswer QtMessages::askToSave(const QString &text, const QString &caption)
{
    switch (show(QMessageBox::Question, caption, text,
                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

void QtMessages::error(const QString &text)
{
    show(QMessageBox::Critical, QString(), text, QMessageBox::Ok);
}
