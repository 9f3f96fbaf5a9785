/*
 * Shows a tall picture in a panel of fixed size and scrolls it by moving the content widget, with
 * clickable labels laid over it. The base constructor builds the frame and the scroll bar; a
 * derived constructor then adds its links, connects them and calls finishSetUp(). That order
 * matters, because placeContents() finds the links by object name. A click travels from
 * LinkArea::clicked through onLinkClicked() to openWebAddress(), which uses the opener shared by
 * all pages or else the desktop's browser.
 */
#include "shell/infopage.h"

#include "app/ui/look.h"
#include "core/appdir.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

namespace {
// One opener for the whole process, made on first use and empty until setUrlOpener() fills it.
InfoPage::UrlOpener &urlOpener()
{
    static InfoPage::UrlOpener o;
    return o;
}

// The globe before the link text.
constexpr int kGlobeRoom = 22;
} // namespace

LinkArea::LinkArea(QWidget *parent) : QLabel(parent)
{
    // Nothing to see until the page gives it an address.
    setText(QString(12, QLatin1Char(' ')));
    QFont f(Look::familyFor(QStringLiteral("宋体")));
    f.setPixelSize(21);
    setFont(f);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Call it after the label has its geometry, as the text is fitted to width(). It may be called
// again; an empty address turns the link back into a blank label.
void LinkArea::setLink(const QString &lead, const QColor &color, const QUrl &address)
{
    m_link = !address.isEmpty();
    if (!m_link) {
        setText(QString(12, QLatin1Char(' ')));
        unsetCursor();
        return;
    }
    // Drawn by paintEvent in a font of its own (the style sheet does not reach it).
    const QString text = lead + address.host();
    m_font = QFont(Look::familyFor(QStringLiteral("微软雅黑")));
    m_font.setUnderline(true);
    // A label 264 wide leaves 264 - 22 - 4 = 238 pixels for the text.
    const int room = width() - kGlobeRoom - 4;
    int px = 17;
    m_font.setPixelSize(px);
    // Shrinks the font a pixel at a time from 17 down to 10. Text still too wide at 10 is cut with
    // an ellipsis below.
    while (px > 10 && QFontMetrics(m_font).horizontalAdvance(text) > room)
        m_font.setPixelSize(--px);
    m_color = color;
    setText(QFontMetrics(m_font).elidedText(text, Qt::ElideRight, room));
    // The hand shows over the link area only, and leaving it restores the arrow.
    setCursor(Qt::PointingHandCursor);
}

void LinkArea::paintEvent(QPaintEvent *e)
{
    if (!m_link) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(m_color);
    p.drawText(rect().adjusted(kGlobeRoom, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    p.setPen(QPen(m_color, 1.4));
    p.setBrush(Qt::NoBrush);
    // The globe is a circle, a narrow ellipse as its meridian and a line as its equator. In a
    // label 21 high the centre is (11, 10.5), so the circle spans x 3.5 to 18.5 and ends before
    // the text at 22.
    const QPointF c(kGlobeRoom / 2.0, height() / 2.0);
    p.drawEllipse(c, 7.5, 7.5);
    p.drawEllipse(c, 3.2, 7.5);
    p.drawLine(QPointF(c.x() - 7.5, c.y()), QPointF(c.x() + 7.5, c.y()));
}

void LinkArea::mousePressEvent(QMouseEvent *e)
{
    // Only a left press on a live link arms the click. The event is accepted in either case, so it
    // does not pass on to the parent.
    m_pressed = m_link && e->button() == Qt::LeftButton;
    e->accept();
}

void LinkArea::mouseReleaseEvent(QMouseEvent *e)
{
    // Press and release must both fall on the area; dragging off before letting go cancels the
    // click.
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    e->accept();
    if (click)
        emit clicked();
}

// The layout is kept by reference, so it must outlive the page, as the statics of InfoLayout do.
// The address is read once and stays the same for the page's life.
InfoPage::InfoPage(const InfoLayout::Page &layout, QWidget *parent)
    : QDialog(parent), m_layout(layout), m_address(InfoLayout::webAddress())
{
    setWindowTitle(QString::fromUtf8(layout.caption));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(InfoLayout::kDesignClient);

    // The page keeps its design geometry; a larger window centres it.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pagePanel = new QWidget(this);
    pagePanel->setObjectName(QStringLiteral("pagePanel"));
    pagePanel->setFixedSize(InfoLayout::kDesignClient);
    pagePanel->setAttribute(Qt::WA_StyledBackground);
    outer->addStretch();
    outer->addWidget(pagePanel, 0, Qt::AlignTop);
    outer->addStretch();

    scrollBox = new QWidget(pagePanel);
    scrollBox->setObjectName(QStringLiteral("scrollBox"));
    scrollBox->setGeometry(InfoLayout::kScrollBox);
    scrollBox->setAttribute(Qt::WA_StyledBackground);
    scrollBox->installEventFilter(this);

    // High enough for the picture and for the whole scroll range: the instructions get max(7273,
    // 7224 + 698) = 7922.
    const int height = qMax(layout.pictureSize.height(), layout.scrollRangeMax + InfoLayout::kScrollPage);
    content = new QWidget(scrollBox);
    content->setObjectName(QStringLiteral("content"));
    content->setGeometry(0, 0, InfoLayout::kScrollBox.width(), height);

    picture = new QLabel(content);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    scrollBar = new QScrollBar(Qt::Vertical, pagePanel);
    scrollBar->setObjectName(QStringLiteral("scrollBar"));
    scrollBar->setGeometry(InfoLayout::kScrollBar);
    // A range of 0..Max with a page of P reaches positions 0..Max-P+1.
    scrollBar->setRange(0, qMax(0, layout.scrollRangeMax - InfoLayout::kScrollPage + 1));
    // The range set above ends at 7224 - 698 + 1 = 6527 for the instructions and at 964 - 698 + 1
    // = 267 for the growth page.
    scrollBar->setPageStep(InfoLayout::kScrollPage);
    scrollBar->setSingleStep(1);
    // Picture and links are children of content, so they move together, and scrollBox clips what
    // lies outside it.
    connect(scrollBar, &QScrollBar::valueChanged, this, [this](int v) { content->move(0, -v); });
}

void InfoPage::placeContents()
{
    picture->setGeometry(QRect(m_layout.picturePos, m_layout.pictureSize));
    for (const InfoLayout::Link &l : m_layout.links) {
        if (LinkArea *a = link(QString::fromLatin1(l.name))) {
            // Geometry comes before setLink(), which measures its text against the width. The
            // shift by picture->y() is 0 for both layouts.
            a->setGeometry(l.area.translated(0, picture->y()));
            a->setLink(QString::fromUtf8(l.lead), QColor::fromRgb(l.color), m_address);
        }
    }
    // Without the file the picture box stays empty, while the links are already in place and work.
    const QString file = AppDir::shared(QString::fromUtf8(m_layout.pictureFile));
    if (QFile::exists(file))
        picture->setPixmap(QPixmap(file));
}

// As a child of content the link scrolls with the picture and can be found by link(). Being
// created after the picture, it lies above it.
LinkArea *InfoPage::addLink(const char *name)
{
    auto *a = new LinkArea(content);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

LinkArea *InfoPage::link(const QString &name) const
{
    return content->findChild<LinkArea *>(name, Qt::FindDirectChildrenOnly);
}

QList<LinkArea *> InfoPage::links() const
{
    // An empty name matches children of any name.
    return content->findChildren<LinkArea *>(QString(), Qt::FindDirectChildrenOnly);
}

void InfoPage::openWebAddress() const
{
    if (m_address.isEmpty())
        return;
    if (urlOpener())
        urlOpener()(m_address);
    else
        QDesktopServices::openUrl(m_address); // a browser that does not start goes unnoticed
}

void InfoPage::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

bool InfoPage::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over the picture moves the scroll bar as well.
    if (watched == scrollBox && event->type() == QEvent::Wheel) {
        auto *w = static_cast<QWheelEvent *>(event);
        // Turning the wheel up gives a positive delta and lowers the value. A usual notch of 120
        // moves the page by 60 pixels, and setValue() keeps the result within the range.
        scrollBar->setValue(scrollBar->value() - w->angleDelta().y() / 2);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

InstructionsPage::InstructionsPage(QWidget *parent) : InfoPage(InfoLayout::instructions(), parent)
{
    setObjectName(QStringLiteral("instructionsPage"));
    // The names must equal those in InfoLayout::instructions(); placeContents() passes over a name
    // it cannot find, and that link would stay blank.
    websiteLink = addLink("websiteLink");
    helpLink = addLink("helpLink");
    supportLink = addLink("supportLink");
    for (LinkArea *a : {helpLink, websiteLink, supportLink})
        connect(a, &LinkArea::clicked, this, &InstructionsPage::onLinkClicked);
    finishSetUp();
}

void InstructionsPage::finishSetUp()
{
    placeContents();
}

void InstructionsPage::onLinkClicked()
{
    openWebAddress();
}

GrowthKnowledgePage::GrowthKnowledgePage(QWidget *parent) : InfoPage(InfoLayout::growthKnowledge(), parent)
{
    setObjectName(QStringLiteral("growthKnowledgePage"));
    moreKnowledgeLink = addLink("moreKnowledgeLink");
    connect(moreKnowledgeLink, &LinkArea::clicked, this, &GrowthKnowledgePage::onLinkClicked);
    // Comes last, since it places and fills the link added above.
    finishSetUp();
}

void GrowthKnowledgePage::finishSetUp()
{
    placeContents();
}

void GrowthKnowledgePage::onLinkClicked()
{
    openWebAddress();
}
