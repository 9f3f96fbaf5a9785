#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

// Where things lie on the two information pages. The artwork leaves the link
// areas free and the pages draw the links there, so both take the positions
// from here.
namespace InfoLayout {

struct Link
{
    const char *name; // the link area's object name
    QRect area;       // in the scroll box, with the picture at picture()
    const char *lead; // what the link says before the web host
    quint32 color;    // its text as 0xRRGGBB, chosen for the picture underneath
};

struct Page
{
    const char *caption;
    const char *pictureFile;
    QPoint picturePos;  // picture box in the scroll box
    QSize pictureSize;  // natural size of the picture
    int scrollRangeMax; // the scroll bar's range is 0 .. this, with a page of kScrollPage
    QList<Link> links;

    // A link area in picture coordinates.
    QRect linkInPicture(const Link &l) const { return l.area.translated(-picturePos); }
};

constexpr QSize kDesignClient(1024, 712);
constexpr QRect kScrollBox(5, 8, 991, 700);
constexpr QRect kScrollBar(1000, 0, 19, 708);
constexpr int kScrollPage = 698;

const Page &instructions();    // "操作说明", CZSM.jpg
const Page &growthKnowledge(); // "生长发育知识", SZFYZS.jpg

// The web address the link areas open: key WebAddress of section [Maker] in
// ZIRiru.ini, read anew for each page. Empty when none is set: the pages
// then show no address and their link areas do nothing.
QUrl webAddress();
// The setting's text as an address: an http or https address, a bare host
// taken as http; anything else (blank, another scheme, no host) is none.
QUrl webAddressFrom(const QString &setting);

} // namespace InfoLayout
