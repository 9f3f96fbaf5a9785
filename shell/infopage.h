#pragma once

#include "shell/infolayout.h"

#include <QDialog>
#include <QLabel>

#include <functional>

class QScrollBar;
class QUrl;

// An invisible area over the picture that opens the maker's web address.
class LinkArea : public QLabel
{
    Q_OBJECT
public:
    explicit LinkArea(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool m_pressed = false;
};

// A long picture in a scrolling box, with link areas laid over it.
class InfoPage : public QDialog
{
    Q_OBJECT
public:
    InfoPage(const InfoLayout::Page &layout, QWidget *parent = nullptr);

    LinkArea *link(const QString &name) const;
    QList<LinkArea *> links() const;

    // Opens the web address in the desktop's browser; what was asked for is
    // not looked at. Tests put their own opener here.
    static void openWebAddress();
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
