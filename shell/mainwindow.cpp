/*
 * Builds the modal window of a logged-in operator: a tool box of item buttons, a picture with the
 * greeting over it, and a status line rewritten by a timer. A button's click goes through the slot
 * chosen by handlerOf to openItem, which opens the item's window and then reads the greeting
 * again; the exit item goes to exitProgram instead. Texts and rules come from MainWindowLogic,
 * errors and questions are shown through Tell, and exitRequested tells the caller of exec()
 * whether to end the program.
 */
#include "shell/mainwindow.h"

#include "app/ui/look.h"
#include "app/ui/messages.h"
#include "app/ui/navigation.h"
#include "app/ui/tell.h"
#include "core/appdir.h"
#include "core/clock.h"
#include "shell/mainwindowlogic.h"

#include <QAbstractButton>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The window's handler of each navigation item.
void (MainWindow::*handlerOf(Navigation::Item item))()
{
    using Navigation::Item;
    // Without a default branch, a compiler with switch warnings on can point out an item that has
    // no case. The nullptr below is for values outside the cases.
    switch (item) {
    case Item::BabyRegister:
        return &MainWindow::openBabyRegister;
    case Item::Assessment:
        return &MainWindow::openAssessment;
    case Item::NutritionStatistics:
        return &MainWindow::openNutritionStatistics;
    case Item::Manual:
        return &MainWindow::openInstructions;
    case Item::Knowledge:
        return &MainWindow::openGrowthKnowledge;
    case Item::UserSettings:
        return &MainWindow::openUserSettings;
    case Item::ReportDesign:
        return &MainWindow::openReportDesigner;
    case Item::Backup:
        return &MainWindow::openBackup;
    case Item::Password:
        return &MainWindow::openPasswordChange;
    case Item::Exit:
        return &MainWindow::exitProgram;
    }
    return nullptr;
}
} // namespace

void MainPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Null until setPicture has been given a readable image; the area is then plain white.
    if (m_picture.isNull()) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scales to the whole area without keeping proportions: a picture of 800 by 600 in an area of
    // 1200 by 600 is drawn half as wide again.
    p.drawPixmap(rect(), m_picture);
}

MainWindow::MainWindow(Connection &c, Session &session, Messages &messages, QWidget *parent)
    : QDialog(parent), m_conn(c), m_session(session), m_messages(messages)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromUtf8(kAppTitle));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(false);
    resize(1024, 700);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    outer->addLayout(middle, 1);

    navBar = new QToolBox(this);
    navBar->setObjectName(QStringLiteral("navBar"));
    navBar->setFixedWidth(168);
    navBar->setAttribute(Qt::WA_StyledBackground);
    // The right is read once, here, so a change to the session's operatorRight shows only in the
    // next main window. Each page starts without a parent, and addItem hands it to the tool box,
    // which then owns it.
    for (const MainWindowLogic::Section &s : MainWindowLogic::navigation(m_session.operatorRight)) {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        v->setContentsMargins(8, 12, 8, 12);
        v->setSpacing(10);
        for (Navigation::Item item : s.items)
            v->addWidget(makeItem(item, page), 0, Qt::AlignHCenter);
        v->addStretch();
        navBar->addItem(page, s.caption);
    }
    navBar->setCurrentIndex(0);
    middle->addWidget(navBar);

    picture = new MainPicture(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    middle->addWidget(picture, 1);

    // A child of the picture and in no layout, so it floats over the image at a fixed place.
    // Nothing else sizes it, hence adjustSize here and after each new text; a longer greeting
    // would otherwise be cut off.
    greetingLabel = new QLabel(QStringLiteral("祝"), picture);
    greetingLabel->setObjectName(QStringLiteral("greetingLabel"));
    greetingLabel->setAttribute(Qt::WA_TranslucentBackground);
    QFont gf(Look::familyFor(QStringLiteral("方正舒体")));
    gf.setPixelSize(24);
    greetingLabel->setFont(gf);
    greetingLabel->move(36, 28);
    greetingLabel->adjustSize();

    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(statusBar);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_status->setContentsMargins(4, 2, 4, 2);
    statusBar->addWidget(m_status, 1);
    outer->addWidget(statusBar);

    // A missing file leaves the picture null, and so does one that cannot be decoded; paintEvent
    // handles both alike.
    const QString pic = AppDir::shared(QStringLiteral("Main.jpg"));
    if (QFile::exists(pic))
        picture->setPicture(QPixmap(pic));

    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("clockTimer"));
    // Only onClockTick writes the status text. It takes the operator's name from the session each
    // time, so a changed name shows within a second. The timer also ticks while a modal window
    // opened from here runs its own event loop.
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, &MainWindow::onClockTick);
    clockTimer->start();
}

QToolButton *MainWindow::makeItem(Navigation::Item item, QWidget *page)
{
    const QString caption = Navigation::caption(item);
    auto *b = new QToolButton(page);
    // item() finds the button by this name, so no two items may share a caption.
    b->setObjectName(caption);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(48, 48));
    b->setFixedWidth(132);
    b->setCursor(Qt::PointingHandCursor);
    // Looks up the item's glyph and colour in the shared table; an item without an entry there
    // gets a button without an icon.
    for (const Navigation::ItemInfo &i : Navigation::items())
        if (i.item == item)
            b->setIcon(Look::glyphIcon(QString::fromUtf8(i.glyph), QColor(i.color)));
    connect(b, &QToolButton::clicked, this, handlerOf(item));
    return b;
}

QString MainWindow::greeting() const
{
    return greetingLabel->text();
}

QString MainWindow::statusText() const
{
    return m_status->text();
}

QStringList MainWindow::sectionCaptions() const
{
    QStringList s;
    for (int i = 0; i < navBar->count(); ++i)
        s << navBar->itemText(i);
    return s;
}

QStringList MainWindow::itemCaptions(int section) const
{
    QStringList items;
    // An index out of range gives a null page and so an empty list. Direct children come in the
    // order they were created, which is the order shown.
    if (QWidget *page = navBar->widget(section))
        for (QToolButton *b : page->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
            items << b->text();
    return items;
}

QToolButton *MainWindow::item(const QString &caption) const
{
    // Searches all levels, since the buttons sit inside the tool box's pages. Null for an item the
    // operator's right leaves out of the bar.
    return navBar->findChild<QToolButton *>(caption);
}

void MainWindow::refreshGreeting()
{
    // The shown text goes in as the starting value and is replaced only after a successful read,
    // so a database error leaves the old greeting standing.
    QString text = greetingLabel->text();
    if (Tell::run(m_messages,
                  [&](Outcome &o) { return MainWindowLogic::refreshGreeting(m_conn, &text, o); })) {
        greetingLabel->setText(text);
        greetingLabel->adjustSize();
    }
}

void MainWindow::onClockTick()
{
    m_status->setText(MainWindowLogic::statusLine(m_session.operatorName, Clock::now()));
}

void MainWindow::openItem(Navigation::Item item)
{
    // The window opened from the bar is modal; when it returns this window
    // is active again and greets anew (the settings window may have chosen
    // another front-page baby).
    if (Navigation::open(item, this))
        refreshGreeting();
}

// This slot and the ones up to openPasswordChange differ only in the item they pass on. A new item
// needs a case in handlerOf and a slot like these, besides its entry in the navigation table.
void MainWindow::openBabyRegister()
{
    openItem(Navigation::Item::BabyRegister);
}

void MainWindow::openAssessment()
{
    openItem(Navigation::Item::Assessment);
}

void MainWindow::openNutritionStatistics()
{
    openItem(Navigation::Item::NutritionStatistics);
}

void MainWindow::openInstructions()
{
    openItem(Navigation::Item::Manual);
}

void MainWindow::openGrowthKnowledge()
{
    openItem(Navigation::Item::Knowledge);
}

void MainWindow::openUserSettings()
{
    openItem(Navigation::Item::UserSettings);
}

void MainWindow::openReportDesigner()
{
    openItem(Navigation::Item::ReportDesign);
}

void MainWindow::openBackup()
{
    openItem(Navigation::Item::Backup);
}

void MainWindow::openPasswordChange()
{
    openItem(Navigation::Item::Password);
}

void MainWindow::exitProgram()
{
    if (Tell::run(m_messages, [](Outcome &o) { return MainWindowLogic::confirmExit(o); })) {
        // accept() ends exec(), and openMainWindow then returns this flag. Without it the program
        // would go back to the login window instead of ending.
        m_exitRequested = true;
        accept();
        return;
    }
    refreshGreeting(); // back from the box
}

void MainWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Show events come again, for instance when the window is restored after being minimised; the
    // flag keeps those from reading the database.
    if (!m_shown) {
        m_shown = true;
        refreshGreeting();
    }
}

void MainWindow::keyPressEvent(QKeyEvent *e)
{
    // Escape would close the window like its frame does; only the frame and
    // "退出系统" leave it.
    if (e->key() == Qt::Key_Escape) {
        // QDialog's own handler would call reject() on Escape, so the key must not reach it.
        e->ignore();
        return;
    }
    // Enter opens the item (or the section) with the focus, as Space does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The keypad's Enter carries KeypadModifier, which the test above masks out, so both Enter
        // keys work while Ctrl+Enter goes on to QDialog. Section headings are QAbstractButtons
        // too, which is why the cast is not to QToolButton.
        if (auto *b = qobject_cast<QAbstractButton *>(focusWidget()); b && navBar->isAncestorOf(b)) {
            b->click();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}
