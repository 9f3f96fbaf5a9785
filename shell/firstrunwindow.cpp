/*
 * Builds and runs the dialog that sets up a database: three radio buttons pick a page of the
 * stack, and the OK button hands that page's input to m_logic, which does the work. The
 * constructor makes and connects the widgets, then calls choiceChanged() and passwordEdited() once
 * so that the first display matches the state. onOk() accepts the dialog only when the chosen
 * operation returned true. A carry-over runs inside onOk() and handles events from its progress
 * callback, so other slots can be entered meanwhile; m_running and m_cancelAsked steer them.
 */
#include "shell/firstrunwindow.h"

#include "app/ui/filedialogs.h"
#include "app/ui/look.h"
#include "app/ui/messages.h"
#include "app/ui/tell.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Without word wrap the label would ask for its whole text on one line and widen the dialog. The
// parent owns the label.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}
} // namespace

FirstRunWindow::FirstRunWindow(Messages &messages, const QString &dataFolder, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_logic(dataFolder)
{
    setObjectName(QStringLiteral("firstRunWindow"));
    setWindowTitle(QStringLiteral("首次使用"));
    setWindowIcon(Look::appIcon());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 18, 24, 16);
    outer->setSpacing(10);
    auto *intro = note(QStringLiteral("本机还没有数据库。数据将保存在 %1。\n请选择：")
                           .arg(QDir::toNativeSeparators(QDir::cleanPath(m_logic.dataFolder()))),
                       this);
    intro->setObjectName(QStringLiteral("introLabel"));
    outer->addWidget(intro);

    // The group gives one buttonToggled signal for the three choices.
    auto *choices = new QButtonGroup(this);
    newChoice = new QRadioButton(QStringLiteral("新建数据库"), this);
    newChoice->setObjectName(QStringLiteral("newChoice"));
    carryChoice = new QRadioButton(QStringLiteral("转入旧版数据"), this);
    carryChoice->setObjectName(QStringLiteral("carryChoice"));
    serverChoice = new QRadioButton(QStringLiteral("连接诊所服务器"), this);
    serverChoice->setObjectName(QStringLiteral("serverChoice"));
    auto *row = new QHBoxLayout;
    for (QRadioButton *b : {newChoice, carryChoice, serverChoice}) {
        choices->addButton(b);
        row->addWidget(b);
        b->installEventFilter(this);
    }
    row->addStretch();
    outer->addLayout(row);
    // Checked before the signal is connected below, so choiceChanged() does not run while pages
    // and passwordPanel are still null.
    newChoice->setChecked(true);

    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    // The order of the addWidget() calls fixes the page numbers that choiceChanged() uses: 0 new,
    // 1 carry-over, 2 server.
    pages->addWidget(note(
        QStringLiteral("建立一个新的空数据库，内置操作员 Admin（系统管理员）使用下面的密码登录。"), pages));

    auto *carry = new QWidget(pages);
    auto *carryLayout = new QVBoxLayout(carry);
    carryLayout->setContentsMargins(0, 0, 0, 0);
    carryLayout->addWidget(
        note(QStringLiteral("把旧版程序的 ZIRiru.mdb 中的操作员、宝宝和测评记录转入新数据库，旧文件不会改动。"
                            "旧数据中没有 Admin 时，以下面的密码建立。"),
             carry));
    auto *fileRow = new QHBoxLayout;
    oldFileBox = new QLineEdit(carry);
    oldFileBox->setObjectName(QStringLiteral("oldFileBox"));
    oldFileBox->setPlaceholderText(QStringLiteral("旧版的 ZIRiru.mdb"));
    browseButton = new QPushButton(QStringLiteral("浏览…"), carry);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    // An auto-default button takes Enter over while it has the focus. With this off, Enter stays
    // with okButton.
    browseButton->setAutoDefault(false);
    fileRow->addWidget(oldFileBox, 1);
    fileRow->addWidget(browseButton);
    carryLayout->addLayout(fileRow);
    carryProgress = new QProgressBar(carry);
    carryProgress->setObjectName(QStringLiteral("carryProgress"));
    // %v is the bar's value and %m its maximum, so 120 of 5000 rows reads "120 / 5000 行".
    carryProgress->setFormat(QStringLiteral("%v / %m 行"));
    carryProgress->setVisible(false);
    carryLayout->addWidget(carryProgress);
    pages->addWidget(carry);

    auto *server = new QWidget(pages);
    auto *serverLayout = new QVBoxLayout(server);
    serverLayout->setContentsMargins(0, 0, 0, 0);
    serverLayout->addWidget(
        note(QStringLiteral("使用诊所服务器上已建立的数据库（由服务器管理员用 ziriru-setup 建立）。"
                            "密码请写在本机的 ~/.pgpass 中，不要写在连接参数里。"),
             server));
    connectionBox = new QLineEdit(server);
    connectionBox->setObjectName(QStringLiteral("connectionBox"));
    connectionBox->setPlaceholderText(QStringLiteral("host=服务器 dbname=ziriru user=… 或 service=ziriru"));
    serverLayout->addWidget(connectionBox);
    pages->addWidget(server);
    outer->addWidget(pages);

    // Outside the stack because pages 0 and 1 share it; choiceChanged() hides it for the server
    // page.
    passwordPanel = new QWidget(this);
    auto *form = new QFormLayout(passwordPanel);
    form->setContentsMargins(0, 0, 0, 0);
    passwordBox = new QLineEdit(passwordPanel);
    passwordBox->setObjectName(QStringLiteral("passwordBox"));
    confirmBox = new QLineEdit(passwordPanel);
    confirmBox->setObjectName(QStringLiteral("confirmBox"));
    for (QLineEdit *e : {passwordBox, confirmBox}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(64);
    }
    strengthLabel = new QLabel(passwordPanel);
    strengthLabel->setObjectName(QStringLiteral("strengthLabel"));
    form->addRow(QStringLiteral("Admin 的密码："), passwordBox);
    form->addRow(QStringLiteral("再次输入密码："), confirmBox);
    form->addRow(QStringLiteral("密码强度："), strengthLabel);
    form->addRow(QString(),
                 note(QStringLiteral("至少 8 个字符；字母、数字和符号混用更安全。"), passwordPanel));
    outer->addWidget(passwordPanel);

    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);

    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back. Tab skips the widgets of hidden pages.
    setTabOrder(newChoice, carryChoice);
    setTabOrder(carryChoice, serverChoice);
    setTabOrder(serverChoice, oldFileBox);
    setTabOrder(oldFileBox, browseButton);
    setTabOrder(browseButton, connectionBox);
    setTabOrder(connectionBox, passwordBox);
    setTabOrder(passwordBox, confirmBox);
    setTabOrder(confirmBox, okButton);
    setTabOrder(okButton, cancelButton);

    // A change of choice signals twice, for the button going off and for the one going on. Only
    // the second switches the page.
    connect(choices, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool on) {
        if (on)
            choiceChanged();
    });
    connect(passwordBox, &QLineEdit::textChanged, this, &FirstRunWindow::passwordEdited);
    connect(okButton, &QPushButton::clicked, this, &FirstRunWindow::onOk);
    connect(cancelButton, &QPushButton::clicked, this, &FirstRunWindow::onCancel);
    connect(browseButton, &QPushButton::clicked, this, &FirstRunWindow::onBrowse);
    // The default chooser; setFileChooser() can replace it. onBrowse() passes this window as the
    // owner.
    m_chooseFile = [](QWidget *owner) {
        return FileDialogs::openFileName(owner, QStringLiteral("旧版数据库"), QDir::homePath(),
                                         QStringLiteral("数据库 (*.mdb);;所有文件 (*)"));
    };
    // Nothing has been toggled or typed since the connections were made, so both displays are
    // brought up to date by hand.
    choiceChanged();
    passwordEdited();
    setMinimumWidth(520);
    passwordBox->setFocus();
}

FirstRunWindow::~FirstRunWindow() = default;

void FirstRunWindow::choiceChanged()
{
    // One of the three is checked at any time, so the last case needs no test. With carryChoice
    // checked the page is 1: the old-file page shows and the password panel stays.
    const int page = newChoice->isChecked() ? 0 : carryChoice->isChecked() ? 1 : 2;
    pages->setCurrentIndex(page);
    // Hiding the panel keeps what was typed, so going to the server choice and back loses no
    // password.
    passwordPanel->setVisible(page != 2);
    // The keyboard stays on the choices, so that the arrow keys go on from
    // one to the next; Tab then leads into the page.
}

bool FirstRunWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Tab into the choices lands on the one chosen, from where the arrow keys
    // choose the others.
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        auto *button = qobject_cast<QRadioButton *>(watched);
        // Only Tab and Backtab are redirected. A mouse press brings the focus before the button is
        // checked, and sending that focus away would disturb the click. The redirected focus
        // arrives at a checked button, which fails this test, so it does not go round again.
        if (button && !button->isChecked() &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            for (QRadioButton *b : {newChoice, carryChoice, serverChoice})
                if (b->isChecked())
                    b->setFocus(reason);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs on each change of the first password box. It only informs: the level sets the text and the
// colour state, with "" for a level that is neither Weak nor Strong, and does not enable or
// disable okButton.
void FirstRunWindow::passwordEdited()
{
    const FirstRunLogic::Strength s = FirstRunLogic::strength(passwordBox->text());
    strengthLabel->setText(FirstRunLogic::strengthText(s));
    Look::setResultState(strengthLabel, s == FirstRunLogic::Strength::Weak     ? "abnormal"
                                        : s == FirstRunLogic::Strength::Strong ? "normal"
                                                                               : "");
}

void FirstRunWindow::onBrowse()
{
    // An empty result means that no file was picked; the path already in the box then stays.
    const QString file = m_chooseFile ? m_chooseFile(this) : QString();
    if (!file.isEmpty())
        oldFileBox->setText(QDir::toNativeSeparators(file));
}

// Called by onOk() through Tell::run, and returns only when the carry-over has ended. The
// callback's return value carries the user's wish to stop back to m_logic.
bool FirstRunWindow::runCarryOver(Outcome &out)
{
    m_running = true;
    // Cleared for each run, or a cancel from an earlier attempt would stop the new one at its
    // first progress report.
    m_cancelAsked = false;
    // Only "取消" stays answerable while the rows go over.
    const QList<QWidget *> held{newChoice,    carryChoice,   serverChoice, oldFileBox,
                                browseButton, passwordPanel, okButton};
    // Disabling passwordPanel disables both password boxes in it. connectionBox needs no entry, as
    // its page is not showing.
    for (QWidget *w : held)
        w->setEnabled(false);
    carryProgress->setValue(0);
    carryProgress->setVisible(true);
    const bool ok =
        m_logic.carryOver(out, QDir::fromNativeSeparators(oldFileBox->text().trimmed()), passwordBox->text(),
                          confirmBox->text(), [this](qint64 done, qint64 total) {
                              // The bar counts rows; a long carry-over stays answerable.
                              carryProgress->setMaximum(int(std::max<qint64>(total, 1)));
                              // The maximum is set first because QProgressBar ignores a value
                              // outside its range: 500 would be lost while the range still ended
                              // at 100. The maximum is at least 1, since a range of 0 to 0 would
                              // show a busy bar.
                              carryProgress->setValue(int(done));
                              // Repaints the window and delivers a click on cancelButton, which
                              // sets m_cancelAsked through reject() before the next line reads it.
                              QCoreApplication::processEvents();
                              return !m_cancelAsked;
                          });
    // Done after success and failure alike, so that after a failure the input can be corrected and
    // tried again.
    for (QWidget *w : held)
        w->setEnabled(true);
    // After success the full bar stays in view while onOk() shows the result.
    if (!ok)
        carryProgress->setVisible(false);
    // While this is true reject() does not close the window, so it must be false again before the
    // method returns.
    m_running = false;
    return ok;
}

void FirstRunWindow::onOk()
{
    // Events handled during a carry-over could bring a second call in here, which would start
    // another operation inside the first.
    if (m_running)
        return;
    bool done = false;
    if (newChoice->isChecked()) {
        done = Tell::run(m_messages, [this](Outcome &o) {
            return m_logic.create(o, passwordBox->text(), confirmBox->text());
        });
    } else if (carryChoice->isChecked()) {
        done = Tell::run(m_messages, [this](Outcome &o) { return runCarryOver(o); });
        if (done)
            m_messages.information(m_logic.carriedText());
    } else {
        done = Tell::run(m_messages,
                         [this](Outcome &o) { return m_logic.connectServer(o, connectionBox->text()); });
    }
    // After a failure the dialog stays open with its input kept.
    if (done)
        accept();
}

void FirstRunWindow::onCancel()
{
    reject();
}

// QDialog sends Esc and the close box through this virtual method too, so one override covers
// every way of cancelling. Returning without the base call leaves the window visible until
// runCarryOver() has returned.
void FirstRunWindow::reject()
{
    // During a carry-over "取消", Esc and the close box stop it; nothing is kept.
    if (m_running) {
        m_cancelAsked = true;
        return;
    }
    QDialog::reject();
}
