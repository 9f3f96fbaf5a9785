/*
 * Builds the small dialog that asks the operator for a backup path and hands the typed text to the
 * window's own BackupLogic. The browse button only fills the path box; nothing is copied until the
 * backup button is pressed. That handler runs the backup inside Tell::run, with a progress dialog
 * over this window. No handler closes the window after a backup, so another path can be tried; the
 * cancel button or the close box ends it.
 */
#include "shell/backupwindow.h"

#include "app/ui/filedialogs.h"
#include "app/ui/progressdialog.h"
#include "app/ui/tell.h"
#include "shell/backuplogic.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

BackupWindow::BackupWindow(Connection &c, Messages &messages, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_logic(c)
{
    setObjectName(QStringLiteral("backupWindow"));
    setWindowTitle(QStringLiteral("数据库备份"));
    // A fixed size: a close box and no maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    auto *label = new QLabel(QStringLiteral("备份路径: "), this);
    label->setObjectName(QStringLiteral("pathLabel"));
    pathBox = new QLineEdit(this);
    pathBox->setObjectName(QStringLiteral("pathBox"));
    label->setBuddy(pathBox);
    browseButton = new QPushButton(QStringLiteral("浏览"), this);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(pathBox, 0, 1);
    grid->addWidget(browseButton, 0, 2);

    backupButton = new QPushButton(QStringLiteral("备份"), this);
    backupButton->setObjectName(QStringLiteral("backupButton"));
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *b : {browseButton, backupButton, cancelButton}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Return in the path
        // box would then press one of them. With this off, Return starts neither a backup nor the
        // file dialog.
        b->setAutoDefault(false);
        b->setMinimumWidth(72);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(backupButton);
    buttons->addSpacing(8);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(browseButton, &QPushButton::clicked, this, &BackupWindow::onBrowse);
    connect(backupButton, &QPushButton::clicked, this, &BackupWindow::onBackup);
    connect(cancelButton, &QPushButton::clicked, this, &BackupWindow::onCancel);

    // The layout has to fit this area, since the window cannot grow: another row or a longer
    // caption needs new numbers here.
    setFixedSize(408, 91);
}

void BackupWindow::onBrowse()
{
    QFileDialog dlg(this, QStringLiteral("Save file"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters({QStringLiteral("数据库备份 (*.mdb)")});
    // The backup replaces an existing file without a question.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    FileDialogs::localize(dlg);
    // A dismissed dialog leaves the path already typed as it was.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    pathBox->clear();
    pathBox->setText(dlg.selectedFiles().first());
}

void BackupWindow::onBackup()
{
    Tell::run(m_messages, [this](Outcome &o) {
        // Closed again before the outcome's box shows.
        ProgressDialog progress(this, windowTitle(), QStringLiteral("正在备份数据，请稍候……"));
        return m_logic.backup(o, pathBox->text(), progress.progress());
    });
}

void BackupWindow::onCancel()
{
    reject();
}
