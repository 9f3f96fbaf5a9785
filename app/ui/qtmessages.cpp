#include "app/ui/qtmessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {
QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? QString::fromUtf8(kAppTitle) : caption;
}

QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                 QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, captionOr(caption), text, buttons, QApplication::activeWindow());
    if (QAbstractButton *ok = box.button(QMessageBox::Ok)) {
        ok->setText(QStringLiteral("确定"));
        box.setDefaultButton(QMessageBox::Ok);
    }
    if (QAbstractButton *cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("取消"));
    return QMessageBox::StandardButton(box.exec());
}
} // namespace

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

void QtMessages::error(const QString &text)
{
    show(QMessageBox::Critical, QString(), text, QMessageBox::Ok);
}
