#pragma once

#include "shell/infolayout.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QUrl>

#include <functional>

class QScrollBar;

// An area over the picture that links to the web address. Without an
// address it is an empty label that takes no clicks; with one it shows its
// lead and the address's host, underlined, behind a small globe.
class LinkArea : public QLabel
{
    Q_OBJECT
public:
    explicit LinkArea(QWidget *parent = nullptr);

    void setLink(const QString &lead, const QColor &color, const QUrl &address);
    bool isLink() const { return m_link; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool m_link = false;
    bool m_pressed = false;
    QFont m_font;
    QColor m_color;
};

// A long picture in a scrolling box, with link areas laid over it.
class InfoPage : public QDialog
{
    Q_OBJECT
public:
    InfoPage(const InfoLayout::Page &layout, QWidget *parent = nullptr);

    LinkArea *link(const QString &name) const;
    QList<LinkArea *> links() const;

    // The address the links open, read when the page was made; empty when
    // none is set.
    QUrl webAddress() const { return m_address; }
    // Opens it in the desktop's browser (nothing without one); what was asked
    // for is not looked at. Tests put their own opener here.
    void openWebAddress() const;
    using UrlOpener = std::function<void(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener); // empty restores the desktop's

protected:
    QWidget *pagePanel = nullptr;
    QWidget *scrollBox = nullptr;
    QScrollBar *scrollBar = nullptr;
    QWidget *content = nullptr; // what the scroll box scrolls
    QLabel *picture = nullptr;  // the picture box

    // Places the picture box and the link areas, and loads the picture when
    // its file is there.
    void placeContents();
    LinkArea *addLink(const char *name);
    bool eventFilter(QObject *watched, QEvent *event) override;

    const InfoLayout::Page &m_layout;
    const QUrl m_address;
};

// "操作说明": the operating instructions.
class InstructionsPage : public InfoPage
{
    Q_OBJECT
public:
    explicit InstructionsPage(QWidget *parent = nullptr);

public slots:
    void onLinkClicked(); // every link opens the web address

private:
    void finishSetUp();
    LinkArea *websiteLink = nullptr; // "官方网站"
    LinkArea *helpLink = nullptr;    // "在线帮助"
    LinkArea *supportLink = nullptr; // "技术支持"
};

// "生长发育知识": what the growth standards mean and how to measure.
class GrowthKnowledgePage : public InfoPage
{
    Q_OBJECT
public:
    explicit GrowthKnowledgePage(QWidget *parent = nullptr);

public slots:
    void onLinkClicked();

private:
    void finishSetUp();
    LinkArea *moreKnowledgeLink = nullptr; // "更多育儿知识"
};
