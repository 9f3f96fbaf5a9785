/*
 * Shows a fixed-size dialog with a code box and three masked password boxes, and hands their texts
 * to PasswordLogic::change on "确定". The logic checks them and reports through an Outcome that
 * Tell::run shows. The dialog closes with accept() only when change answers true, so after a
 * refusal the boxes keep what was typed.
 */
#include "shell/passwordwindow.h"

#include "app/ui/enterfocus.h"
#include "app/ui/tell.h"
#include "app/ui/textlimit.h"
#include "core/password.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

PasswordWindow::PasswordWindow(Connection &c, Messages &messages, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_logic(c)
{
    setObjectName(QStringLiteral("passwordWindow"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(34, 20, 34, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(9);

    // Masked boxes get the hidden echo and the character limit together. The login window's
    // password box has the same limit, so a password entered here can also be typed there.
    auto edit = [this](const char *name, bool masked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (masked) {
            e->setEchoMode(QLineEdit::Password);
            TextLimit::apply(m_messages, e, Password::kMaxCharacters);
        }
        return e;
    };
    userCodeBox = edit("userCodeBox", false);
    passwordBox = edit("passwordBox", true);
    newPasswordBox = edit("newPasswordBox", true);
    confirmPasswordBox = edit("confirmPasswordBox", true);
    // The order of this list is the order on screen; the tab order below is set separately and has
    // to be kept in step.
    const QList<QPair<const char *, QLineEdit *>> rows{{"用户名：", userCodeBox},
                                                       {"密    码：", passwordBox},
                                                       {"新密码：", newPasswordBox},
                                                       {"确认新密码：", confirmPasswordBox}};
    int r = 0;
    for (const auto &row : rows) {
        auto *l = new QLabel(QString::fromUtf8(row.first), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(row.second);
        grid->addWidget(l, r, 0);
        grid->addWidget(row.second, r, 1);
        ++r;
    }

    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Enter moves the focus in the fields; on a button it presses that button.
    for (QPushButton *b : {okButton, cancelButton}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addSpacing(8);
    buttons->addWidget(cancelButton);
    // After the loop r is 4, so the buttons take the row under the four fields, across both
    // columns. Another field moves them down by itself, but the fixed height set below does not
    // grow with it.
    grid->addLayout(buttons, r, 0, 1, 2);
    grid->setRowMinimumHeight(r, 40);
    grid->setColumnStretch(1, 1);

    setTabOrder(userCodeBox, passwordBox);
    setTabOrder(passwordBox, newPasswordBox);
    setTabOrder(newPasswordBox, confirmPasswordBox);
    setTabOrder(confirmPasswordBox, okButton);
    setTabOrder(okButton, cancelButton);
    EnterMovesFocus::install({userCodeBox, passwordBox, newPasswordBox, confirmPasswordBox});

    // change calls this when the code is empty. The logic is a member of the window, so the
    // captured pointer does not outlive it.
    m_logic.focusCode = [this] { userCodeBox->setFocus(); };
    connect(okButton, &QPushButton::clicked, this, &PasswordWindow::onOk);
    connect(cancelButton, &QPushButton::clicked, this, &PasswordWindow::onCancel);

    // A fixed size: a close box and no maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(319, 207);
    finishSetUp();
}

void PasswordWindow::finishSetUp()
{
    setWindowTitle(QStringLiteral("修改密码"));
}

void PasswordWindow::onOk()
{
    if (Tell::run(m_messages, [this](Outcome &o) {
            // The texts are read at the click and passed on as typed, with no trimming, so blanks
            // count as part of a code or password.
            return m_logic.change(o, userCodeBox->text(), passwordBox->text(), newPasswordBox->text(),
                                  confirmPasswordBox->text());
        }))
        accept();
}

void PasswordWindow::onCancel()
{
    // Escape and the frame's close box end in reject() as well, so each way of cancelling gives
    // the caller the same result.
    reject();
}
