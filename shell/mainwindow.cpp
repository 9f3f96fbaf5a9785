#include "shell/mainwindow.h"

#include "app/ui/look.h"
#include "app/ui/messages.h"
#include "app/ui/navigation.h"
#include "app/ui/tell.h"
#include "core/appdir.h"
#include "core/clock.h"
#include "shell/mainwindowlogic.h"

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
void (TfrmYYMain::*handlerOf(Navigation::Item item))()
{
    using Navigation::Item;
    switch (item) {
    case Item::BabyRegister:
        return &TfrmYYMain::aBBInForExecute;
    case Item::Assessment:
        return &TfrmYYMain::aCpFxExecute;
    case Item::Manual:
        return &TfrmYYMain::aUseInforExecute;
    case Item::Knowledge:
        return &TfrmYYMain::aProffInforExecute;
    case Item::UserSettings:
        return &TfrmYYMain::aUserInforExecute;
    case Item::ReportDesign:
        return &TfrmYYMain::aReportDesignExecute;
    case Item::Backup:
        return &TfrmYYMain::abakExecute;
    case Item::Password:
        return &TfrmYYMain::aPassWdExecute;
    case Item::Exit:
        return &TfrmYYMain::aExitExecute;
    }
    return nullptr;
}
} // namespace

void MainPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_picture.isNull()) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), m_picture);
}

TfrmYYMain::TfrmYYMain(Connection &c, Session &session, Messages &messages, QWidget *parent)
    : QDialog(parent), m_conn(c), m_session(session), m_messages(messages)
{
    setObjectName(QStringLiteral("frmYYMain"));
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

    lblGreeting = new QLabel(QStringLiteral("祝"), picture);
    lblGreeting->setObjectName(QStringLiteral("lblGreeting"));
    lblGreeting->setAttribute(Qt::WA_TranslucentBackground);
    QFont gf(Look::familyFor(QStringLiteral("方正舒体")));
    gf.setPixelSize(24);
    lblGreeting->setFont(gf);
    lblGreeting->move(36, 28);
    lblGreeting->adjustSize();

    bsSkinStatusBar1 = new QStatusBar(this);
    bsSkinStatusBar1->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    bsSkinStatusBar1->setSizeGripEnabled(false);
    m_status = new QLabel(bsSkinStatusBar1);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_status->setContentsMargins(4, 2, 4, 2);
    bsSkinStatusBar1->addWidget(m_status, 1);
    outer->addWidget(bsSkinStatusBar1);

    const QString pic = AppDir::file(QStringLiteral("Main.jpg"));
    if (QFile::exists(pic))
        picture->setPicture(QPixmap(pic));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmYYMain::Timer1Timer);
    Timer1->start();
}

QToolButton *TfrmYYMain::makeItem(Navigation::Item item, QWidget *page)
{
    const QString caption = Navigation::caption(item);
    auto *b = new QToolButton(page);
    b->setObjectName(caption);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(48, 48));
    b->setFixedWidth(132);
    b->setCursor(Qt::PointingHandCursor);
    for (const Navigation::ItemInfo &i : Navigation::items())
        if (i.item == item)
            b->setIcon(Look::glyphIcon(QString::fromUtf8(i.glyph), QColor(i.color)));
    connect(b, &QToolButton::clicked, this, handlerOf(item));
    return b;
}

QString TfrmYYMain::greeting() const
{
    return lblGreeting->text();
}

QString TfrmYYMain::statusText() const
{
    return m_status->text();
}

QStringList TfrmYYMain::sectionCaptions() const
{
    QStringList s;
    for (int i = 0; i < navBar->count(); ++i)
        s << navBar->itemText(i);
    return s;
}

QStringList TfrmYYMain::itemCaptions(int section) const
{
    QStringList items;
    if (QWidget *page = navBar->widget(section))
        for (QToolButton *b : page->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
            items << b->text();
    return items;
}

QToolButton *TfrmYYMain::item(const QString &caption) const
{
    return navBar->findChild<QToolButton *>(caption);
}

void TfrmYYMain::RefreshGreeting()
{
    QString text = lblGreeting->text();
    if (Tell::run(m_messages,
                  [&](Outcome &o) { return MainWindowLogic::RefreshGreeting(m_conn, &text, o); })) {
        lblGreeting->setText(text);
        lblGreeting->adjustSize();
    }
}

void TfrmYYMain::Timer1Timer()
{
    m_status->setText(MainWindowLogic::statusLine(m_session.operatorName, Clock::now()));
}

void TfrmYYMain::openItem(Navigation::Item item)
{
    // The window opened from the bar is modal; when it returns this window
    // is active again and greets anew (the settings window may have chosen
    // another front-page baby).
    if (Navigation::open(item, this))
        RefreshGreeting();
}

void TfrmYYMain::aBBInForExecute()
{
    openItem(Navigation::Item::BabyRegister);
}

void TfrmYYMain::aCpFxExecute()
{
    openItem(Navigation::Item::Assessment);
}

void TfrmYYMain::aUseInforExecute()
{
    openItem(Navigation::Item::Manual);
}

void TfrmYYMain::aProffInforExecute()
{
    openItem(Navigation::Item::Knowledge);
}

void TfrmYYMain::aUserInforExecute()
{
    openItem(Navigation::Item::UserSettings);
}

void TfrmYYMain::aReportDesignExecute()
{
    openItem(Navigation::Item::ReportDesign);
}

void TfrmYYMain::abakExecute()
{
    openItem(Navigation::Item::Backup);
}

void TfrmYYMain::aPassWdExecute()
{
    openItem(Navigation::Item::Password);
}

void TfrmYYMain::aExitExecute()
{
    if (Tell::run(m_messages, [](Outcome &o) { return MainWindowLogic::confirmExit(o); })) {
        m_exitRequested = true;
        accept();
        return;
    }
    RefreshGreeting(); // back from the box
}

void TfrmYYMain::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        RefreshGreeting();
    }
}

void TfrmYYMain::keyPressEvent(QKeyEvent *e)
{
    // Escape would close the window like its frame does; only the frame and
    // "退出系统" leave it.
    if (e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}
