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
    QWidget *bsSkinPanel1 = nullptr;
    QWidget *bsSkinScrollBox1 = nullptr;
    QScrollBar *bsSkinScrollBar1 = nullptr;
    QWidget *content = nullptr; // what the scroll box scrolls
    QLabel *Image1 = nullptr;   // the picture box

    // Places the picture box and the link areas, and loads the picture when
    // its file is there.
    void placeContents();
    LinkArea *addLink(const char *name);
    bool eventFilter(QObject *watched, QEvent *event) override;

    const InfoLayout::Page &m_layout;
    const QUrl m_address;
};

// "操作说明": the operating instructions.
class TfrmUseInfor : public InfoPage
{
    Q_OBJECT
public:
    explicit TfrmUseInfor(QWidget *parent = nullptr);

public slots:
    void Label2Click();

private:
    void FormCreate();
    LinkArea *Label1 = nullptr;
    LinkArea *Label2 = nullptr;
    LinkArea *Label3 = nullptr;
};

// "生长发育知识": what the growth standards mean and how to measure.
class TfrmProffInfor : public InfoPage
{
    Q_OBJECT
public:
    explicit TfrmProffInfor(QWidget *parent = nullptr);

public slots:
    void Label1Click();

private:
    void FormCreate();
    LinkArea *Label1 = nullptr;
};
