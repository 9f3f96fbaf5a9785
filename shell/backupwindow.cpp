#include "shell/backupwindow.h"

#include "app/ui/tell.h"
#include "shell/backuplogic.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm1::TForm1(Connection &c, Messages &messages, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_logic(c)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("数据库备份"));
    // A fixed size: a close box and no maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    auto *label = new QLabel(QStringLiteral("备份路径: "), this);
    label->setObjectName(QStringLiteral("bsSkinStdLabel1"));
    bsSkinMemo1 = new QLineEdit(this);
    bsSkinMemo1->setObjectName(QStringLiteral("bsSkinMemo1"));
    label->setBuddy(bsSkinMemo1);
    bsSkinButton3 = new QPushButton(QStringLiteral("浏览"), this);
    bsSkinButton3->setObjectName(QStringLiteral("bsSkinButton3"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(bsSkinMemo1, 0, 1);
    grid->addWidget(bsSkinButton3, 0, 2);

    bsSkinButton1 = new QPushButton(QStringLiteral("备份"), this);
    bsSkinButton1->setObjectName(QStringLiteral("bsSkinButton1"));
    bsSkinButton2 = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButton2->setObjectName(QStringLiteral("bsSkinButton2"));
    for (QPushButton *b : {bsSkinButton3, bsSkinButton1, bsSkinButton2}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(72);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bsSkinButton1);
    buttons->addSpacing(8);
    buttons->addWidget(bsSkinButton2);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(bsSkinButton3, &QPushButton::clicked, this, &TForm1::bsSkinButton3Click);
    connect(bsSkinButton1, &QPushButton::clicked, this, &TForm1::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &TForm1::bsSkinButton2Click);

    setFixedSize(408, 91);
}

void TForm1::bsSkinButton3Click()
{
    QFileDialog dlg(this, QStringLiteral("Save file"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters({QStringLiteral("*.mdb (*.mdb)")});
    dlg.selectNameFilter(QStringLiteral("*.mdb (*.mdb)"));
    // The backup replaces an existing file without a question.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    bsSkinMemo1->clear();
    bsSkinMemo1->setText(dlg.selectedFiles().first());
}

void TForm1::bsSkinButton1Click()
{
    Tell::run(m_messages, [this](Outcome &o) { return m_logic.backup(o, bsSkinMemo1->text()); });
}

void TForm1::bsSkinButton2Click()
{
    reject();
}
