#include "shell/loginwindow.h"

#include "app/ui/enterfocus.h"
#include "app/ui/look.h"
#include "app/ui/messages.h"
#include "app/ui/tell.h"
#include "app/ui/textlimit.h"
#include "shell/mainwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QWidget *banner(QWidget *parent)
{
    auto *b = new QWidget(parent);
    b->setObjectName(QStringLiteral("loginBanner"));
    b->setAttribute(Qt::WA_StyledBackground);
    auto *h = new QHBoxLayout(b);
    h->setContentsMargins(20, 16, 20, 16);
    h->setSpacing(14);
    auto *icon = new QLabel(b);
    icon->setPixmap(Look::glyphTile(QStringLiteral("育"), QColor(0x3a, 0x9a, 0x6c), 52));
    h->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QString::fromUtf8(kAppTitle), b);
    QFont tf = title->font();
    tf.setPixelSize(19);
    tf.setBold(true);
    title->setFont(tf);
    auto *sub = new QLabel(QStringLiteral("请输入用户名和密码登录"), b);
    QFont sf = sub->font();
    sf.setPixelSize(13);
    sub->setFont(sf);
    texts->addWidget(title);
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    return b;
}
} // namespace

TfrmLogin::TfrmLogin(Connection &c, Session &session, Messages &messages, LoginLogic::MainWindowOpener opener,
                     QWidget *parent)
    : QWidget(parent), m_messages(messages),
      m_logic(c, session, opener ? std::move(opener) : LoginLogic::MainWindowOpener([this, &c, &session] {
                  return openMainWindow(c, session, m_messages, this);
              }))
{
    setWindowTitle(QString::fromUtf8(kAppTitle));
    setObjectName(QStringLiteral("frmLogin"));
    setAttribute(Qt::WA_StyledBackground);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(banner(this));

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(48, 22, 48, 18);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);

    Eduser = new QLineEdit(QStringLiteral("Admin"), body);
    Eduser->setObjectName(QStringLiteral("Eduser"));
    EdPassWd = new QLineEdit(body);
    EdPassWd->setObjectName(QStringLiteral("EdPassWd"));
    EdPassWd->setEchoMode(QLineEdit::Password);
    TextLimit::apply(m_messages, EdPassWd, 6);
    auto *lUser = new QLabel(QStringLiteral("用户名："), body);
    auto *lPass = new QLabel(QStringLiteral("密    码："), body);
    lUser->setBuddy(Eduser);
    lPass->setBuddy(EdPassWd);
    for (QLabel *l : {lUser, lPass})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lUser, 0, 0);
    grid->addWidget(Eduser, 0, 1);
    grid->addWidget(lPass, 1, 0);
    grid->addWidget(EdPassWd, 1, 1);

    cbRemember = new QCheckBox(QStringLiteral("记住密码"), body);
    cbRemember->setObjectName(QStringLiteral("cbRemember"));
    cbAutoLogin = new QCheckBox(QStringLiteral("自动登录"), body);
    cbAutoLogin->setObjectName(QStringLiteral("cbAutoLogin"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(cbRemember);
    checks->addSpacing(18);
    checks->addWidget(cbAutoLogin);
    checks->addStretch();
    grid->addLayout(checks, 2, 1);
    grid->setColumnStretch(1, 1);
    outer->addWidget(body);

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("loginButtons"));
    buttons->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(20, 10, 20, 10);
    btnOk = new QPushButton(QStringLiteral("确定"), buttons);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), buttons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(true);
    for (QPushButton *b : {btnOk, btnCancel})
        b->setMinimumWidth(88);
    row->addStretch();
    row->addWidget(btnOk);
    row->addSpacing(8);
    row->addWidget(btnCancel);
    outer->addWidget(buttons);

    setTabOrder(Eduser, EdPassWd);
    setTabOrder(EdPassWd, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, cbRemember);
    setTabOrder(cbRemember, cbAutoLogin);
    EnterMovesFocus::install({Eduser, EdPassWd});

    m_logic.fields.code = Eduser->text();
    m_logic.fieldsChanged = [this] { showFields(); };
    m_logic.focusCode = [this] { Eduser->setFocus(); };
    m_logic.focusPassword = [this] { EdPassWd->setFocus(); };
    m_logic.keyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };

    connect(Eduser, &QLineEdit::textEdited, this, [this](const QString &t) { m_logic.fields.code = t; });
    connect(EdPassWd, &QLineEdit::textEdited, this, [this](const QString &t) { m_logic.passwordEdited(t); });
    connect(cbRemember, &QCheckBox::toggled, this, [this](bool on) { m_logic.fields.remember = on; });
    connect(cbAutoLogin, &QCheckBox::toggled, this, [this](bool on) { m_logic.fields.autoLogin = on; });
    connect(cbAutoLogin, &QCheckBox::clicked, this, [this](bool on) { m_logic.autoLoginClicked(on); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLogin::btnCancelClick);

    // The program's own window at a fixed size: it can be minimised and
    // closed, not maximised.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(sizeHint().expandedTo(QSize(440, 0)));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmLogin::showFields()
{
    const LoginFields &f = m_logic.fields;
    const QSignalBlocker b1(Eduser), b2(EdPassWd), b3(cbRemember), b4(cbAutoLogin);
    if (Eduser->text() != f.code)
        Eduser->setText(f.code);
    if (EdPassWd->text() != f.password)
        EdPassWd->setText(f.password);
    cbRemember->setChecked(f.remember);
    cbAutoLogin->setChecked(f.autoLogin);
}

void TfrmLogin::afterLogic()
{
    showFields();
    if (m_logic.programEnding()) {
        m_closeReason = QStringLiteral("退出系统 (main window)");
        close();
    }
}

void TfrmLogin::btnOkClick()
{
    Outcome out;
    m_logic.loginClicked(out);
    Tell::show(m_messages, out);
    Outcome afterBoxes;
    m_logic.boxesClosed(afterBoxes);
    Tell::show(m_messages, afterBoxes);
    afterLogic();
}

void TfrmLogin::btnCancelClick()
{
    m_closeReason = QStringLiteral("取消 (login window)");
    close();
}

void TfrmLogin::FormActivate()
{
    Outcome out;
    m_logic.AutoLogin(out);
    Tell::show(m_messages, out);
    afterLogic();
}

void TfrmLogin::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The first activation; later ones come back from our own windows and
    // boxes, which the logic follows itself. Switching from another program
    // must not log in again.
    if (!m_shown) {
        m_shown = true;
        QTimer::singleShot(0, this, &TfrmLogin::FormActivate);
    }
}

void TfrmLogin::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    const QString reason =
        m_closeReason.isEmpty() ? QStringLiteral("login window closed through its frame") : m_closeReason;
    m_closeReason.clear();
    if (e->isAccepted())
        emit programEnds(reason);
}

bool TfrmLogin::openMainWindow(Connection &c, Session &session, Messages &messages, QWidget *loginWindow)
{
    TfrmYYMain main(c, session, messages, loginWindow);
    Look::maximise(&main);
    main.exec();
    return main.exitRequested();
}
