/*
 * Builds the login form and couples its boxes to a LoginLogic in both directions: typing and ticks
 * go into the logic's fields, and showFields writes the fields back. "确定" and the first show each
 * run the logic, show what it put into an Outcome, then call afterLogic, which refreshes the boxes
 * and closes the window once the logic says the program ends. Closing leads to closeEvent, which
 * emits programEnds with the reason noted in m_closeReason beforehand.
 */
#include "shell/loginwindow.h"

#include "app/exitlog.h"
#include "app/ui/enterfocus.h"
#include "app/ui/look.h"
#include "app/ui/messages.h"
#include "app/ui/tell.h"
#include "app/ui/textlimit.h"
#include "core/password.h"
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

// Without an opener the logic gets a lambda that calls openMainWindow. It holds c and session by
// reference and runs at each login, so both must outlive this window.
LoginWindow::LoginWindow(Connection &c, Session &session, Messages &messages,
                         LoginLogic::MainWindowOpener opener, QWidget *parent)
    : QWidget(parent), m_messages(messages),
      m_logic(c, session, opener ? std::move(opener) : LoginLogic::MainWindowOpener([this, &c, &session] {
                  return openMainWindow(c, session, m_messages, this);
              }))
{
    setWindowTitle(QString::fromUtf8(kAppTitle));
    setObjectName(QStringLiteral("loginWindow"));
    // A QWidget subclass draws a style sheet's background only with this attribute, unless it
    // paints the background itself.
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

    userCodeBox = new QLineEdit(QStringLiteral("Admin"), body);
    userCodeBox->setObjectName(QStringLiteral("userCodeBox"));
    passwordBox = new QLineEdit(body);
    passwordBox->setObjectName(QStringLiteral("passwordBox"));
    passwordBox->setEchoMode(QLineEdit::Password);
    // The placeholder that the logic puts here for a remembered password has to fit within this
    // limit too.
    TextLimit::apply(m_messages, passwordBox, Password::kMaxCharacters);
    auto *lUser = new QLabel(QStringLiteral("用户名："), body);
    auto *lPass = new QLabel(QStringLiteral("密    码："), body);
    lUser->setBuddy(userCodeBox);
    lPass->setBuddy(passwordBox);
    for (QLabel *l : {lUser, lPass})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lUser, 0, 0);
    grid->addWidget(userCodeBox, 0, 1);
    grid->addWidget(lPass, 1, 0);
    grid->addWidget(passwordBox, 1, 1);

    rememberBox = new QCheckBox(QStringLiteral("记住密码"), body);
    rememberBox->setObjectName(QStringLiteral("rememberBox"));
    autoLoginBox = new QCheckBox(QStringLiteral("自动登录"), body);
    autoLoginBox->setObjectName(QStringLiteral("autoLoginBox"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(rememberBox);
    checks->addSpacing(18);
    checks->addWidget(autoLoginBox);
    checks->addStretch();
    grid->addLayout(checks, 2, 1);
    grid->setColumnStretch(1, 1);
    outer->addWidget(body);

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("loginButtons"));
    buttons->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(20, 10, 20, 10);
    okButton = new QPushButton(QStringLiteral("确定"), buttons);
    okButton->setObjectName(QStringLiteral("okButton"));
    // Outside a dialog a push button is not autoDefault by itself; with it, Enter presses the
    // button that has the focus.
    okButton->setAutoDefault(true);
    cancelButton = new QPushButton(QStringLiteral("取消"), buttons);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(true);
    for (QPushButton *b : {okButton, cancelButton})
        b->setMinimumWidth(88);
    row->addStretch();
    row->addWidget(okButton);
    row->addSpacing(8);
    row->addWidget(cancelButton);
    outer->addWidget(buttons);

    // Each call puts its second widget right behind its first, so the calls must follow the chain.
    // Creation order alone would visit the check boxes before the buttons.
    setTabOrder(userCodeBox, passwordBox);
    setTabOrder(passwordBox, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, rememberBox);
    setTabOrder(rememberBox, autoLoginBox);
    EnterMovesFocus::install({userCodeBox, passwordBox});

    // Text set by the program emits no textEdited, so the starting code is copied by hand;
    // otherwise the logic would see an empty code until the operator typed one.
    m_logic.fields.code = userCodeBox->text();
    m_logic.fieldsChanged = [this] { showFields(); };
    m_logic.focusCode = [this] { userCodeBox->setFocus(); };
    m_logic.focusPassword = [this] { passwordBox->setFocus(); };
    m_logic.keyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };

    // textEdited stays silent on setText, so what showFields writes does not come back as typing.
    // With textChanged a placeholder filled in by the logic would count as a password typed by the
    // operator.
    connect(userCodeBox, &QLineEdit::textEdited, this, [this](const QString &t) { m_logic.fields.code = t; });
    connect(passwordBox, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_logic.passwordEdited(t); });
    connect(rememberBox, &QCheckBox::toggled, this, [this](bool on) { m_logic.fields.remember = on; });
    connect(autoLoginBox, &QCheckBox::toggled, this, [this](bool on) { m_logic.fields.autoLogin = on; });
    // A click emits toggled before clicked, so fields.autoLogin already holds the new state when
    // this rule runs. setChecked emits no clicked, so ticks restored by showFields do not trigger
    // the rule.
    connect(autoLoginBox, &QCheckBox::clicked, this, [this](bool on) { m_logic.autoLoginClicked(on); });
    connect(okButton, &QPushButton::clicked, this, &LoginWindow::onOk);
    connect(cancelButton, &QPushButton::clicked, this, &LoginWindow::onCancel);

    // The program's own window at a fixed size: it can be minimised and
    // closed, not maximised.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Needs the finished layout, as the height comes from its size hint. The width is at least
    // 440: a hint of 400 by 300 gives 440 by 300.
    setFixedSize(sizeHint().expandedTo(QSize(440, 0)));
    // Subtracting the window's own centre turns the screen's centre into a top left corner. With
    // an available area of 1920 by 1040 at the origin and a window of 440 by 300 that is (959,
    // 519) - (219, 149) = (740, 370).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void LoginWindow::showFields()
{
    const LoginFields &f = m_logic.fields;
    // The boxes pass on only the operator's typing (textEdited), so they say
    // textChanged here: their character counts follow what they now hold.
    const QSignalBlocker b3(rememberBox), b4(autoLoginBox);
    // setText moves the cursor to the end and drops selection and undo history, so a box that
    // already shows the right text is left alone.
    if (userCodeBox->text() != f.code)
        userCodeBox->setText(f.code);
    if (passwordBox->text() != f.password)
        passwordBox->setText(f.password);
    rememberBox->setChecked(f.remember);
    autoLoginBox->setChecked(f.autoLogin);
}

void LoginWindow::afterLogic()
{
    showFields();
    if (m_logic.programEnding()) {
        // Must be set before close(), which runs closeEvent before it returns.
        m_closeReason = QStringLiteral("退出系统 (main window)");
        close();
    }
}

void LoginWindow::onOk()
{
    // The refusal and the automatic login that may follow it each get an Outcome of their own,
    // because the first must have been shown before boxesClosed runs. After a successful login
    // boxesClosed is called as well.
    Outcome out;
    m_logic.loginClicked(out);
    Tell::show(m_messages, out);
    Outcome afterBoxes;
    m_logic.boxesClosed(afterBoxes);
    Tell::show(m_messages, afterBoxes);
    afterLogic();
}

void LoginWindow::onCancel()
{
    m_closeReason = QStringLiteral("取消 (login window)");
    close();
}

void LoginWindow::onActivated()
{
    Outcome out;
    m_logic.autoLogin(out);
    Tell::show(m_messages, out);
    afterLogic();
}

void LoginWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The first activation; later ones come back from our own windows and
    // boxes, which the logic follows itself. Switching from another program
    // must not log in again.
    if (!m_shown) {
        m_shown = true;
        // The zero timer lets showEvent return first. Called directly, the automatic login could
        // run the modal main window's event loop inside the show event.
        QTimer::singleShot(0, this, &LoginWindow::onActivated);
    }
}

void LoginWindow::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    // An empty reason means that neither onCancel nor afterLogic asked for the close. The member
    // is cleared even if the close is not accepted, so an old reason cannot stick to a later one.
    const QString reason =
        m_closeReason.isEmpty() ? QStringLiteral("login window closed through its frame") : m_closeReason;
    m_closeReason.clear();
    if (e->isAccepted())
        emit programEnds(reason);
}

bool LoginWindow::openMainWindow(Connection &c, Session &session, Messages &messages, QWidget *loginWindow)
{
    // Lives on the stack: exec() returns when the window closes, and leaving the function destroys
    // it along with its clock timer. The next login builds a new one, with the navigation bar for
    // that operator's right.
    MainWindow main(c, session, messages, loginWindow);
    Look::maximise(&main);
    main.exec();
    if (!main.exitRequested())
        ExitLog::write(QStringLiteral("main window closed: back to the login window"));
    return main.exitRequested();
}
