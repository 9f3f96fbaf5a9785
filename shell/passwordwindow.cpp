#include "shell/passwordwindow.h"

#include "app/ui/enterfocus.h"
#include "app/ui/tell.h"
#include "app/ui/textlimit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmPassWd::TfrmPassWd(Connection &c, Messages &messages, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_logic(c)
{
    setObjectName(QStringLiteral("frmPassWd"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(34, 20, 34, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(9);

    auto edit = [this](const char *name, bool masked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (masked) {
            e->setEchoMode(QLineEdit::Password);
            TextLimit::apply(m_messages, e, 6);
        }
        return e;
    };
    Eduser = edit("Eduser", false);
    EdPassWd = edit("EdPassWd", true);
    EdPassWdN = edit("EdPassWdN", true);
    EdCoPassWdN = edit("EdCoPassWdN", true);
    const QList<QPair<const char *, QLineEdit *>> rows{{"用户名：", Eduser},
                                                       {"密    码：", EdPassWd},
                                                       {"新密码：", EdPassWdN},
                                                       {"确认新密码：", EdCoPassWdN}};
    int r = 0;
    for (const auto &row : rows) {
        auto *l = new QLabel(QString::fromUtf8(row.first), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(row.second);
        grid->addWidget(l, r, 0);
        grid->addWidget(row.second, r, 1);
        ++r;
    }

    bsSkinButton1 = new QPushButton(QStringLiteral("确定"), this);
    bsSkinButton1->setObjectName(QStringLiteral("bsSkinButton1"));
    bsSkinButton2 = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButton2->setObjectName(QStringLiteral("bsSkinButton2"));
    // Enter moves the focus in the fields; on a button it presses that button.
    for (QPushButton *b : {bsSkinButton1, bsSkinButton2}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bsSkinButton1);
    buttons->addSpacing(8);
    buttons->addWidget(bsSkinButton2);
    grid->addLayout(buttons, r, 0, 1, 2);
    grid->setRowMinimumHeight(r, 40);
    grid->setColumnStretch(1, 1);

    setTabOrder(Eduser, EdPassWd);
    setTabOrder(EdPassWd, EdPassWdN);
    setTabOrder(EdPassWdN, EdCoPassWdN);
    setTabOrder(EdCoPassWdN, bsSkinButton1);
    setTabOrder(bsSkinButton1, bsSkinButton2);
    EnterMovesFocus::install({Eduser, EdPassWd, EdPassWdN, EdCoPassWdN});

    m_logic.focusCode = [this] { Eduser->setFocus(); };
    connect(bsSkinButton1, &QPushButton::clicked, this, &TfrmPassWd::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &TfrmPassWd::bsSkinButton2Click);

    // A fixed size: a close box and no maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(319, 207);
    FormCreate();
}

void TfrmPassWd::FormCreate()
{
    setWindowTitle(QStringLiteral("修改密码"));
}

void TfrmPassWd::bsSkinButton1Click()
{
    if (Tell::run(m_messages, [this](Outcome &o) {
            return m_logic.change(o, Eduser->text(), EdPassWd->text(), EdPassWdN->text(),
                                  EdCoPassWdN->text());
        }))
        accept();
}

void TfrmPassWd::bsSkinButton2Click()
{
    reject();
}
