#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Where things lie on the two information pages. The artwork draws its link
// texts under the link areas, so both the pages and the artwork generator
// take the positions from here.
namespace InfoLayout {

struct Link
{
    const char *name; // the link area's object name
    QRect area;       // in the scroll box, with the picture at picture()
};

struct Page
{
    const char *caption;
    const char *pictureFile;
    QPoint picturePos;  // picture box in the scroll box
    QSize pictureSize;  // natural size of the picture
    int scrollRangeMax; // the scroll bar's range is 0 .. this, with a page of kScrollPage
    QList<Link> links;

    // A link area in picture coordinates, where the artwork draws its text.
    QRect linkInPicture(const Link &l) const { return l.area.translated(-picturePos); }
};

constexpr QSize kDesignClient(1024, 712);
constexpr QRect kScrollBox(5, 8, 991, 700);
constexpr QRect kScrollBar(1000, 0, 19, 708);
constexpr int kScrollPage = 698;

const Page &useInfor();   // "操作说明", CZSM.jpg
const Page &proffInfor(); // "生长发育知识", SZFYZS.jpg

// The maker's web address (a build setting).
QString webAddress();

} // namespace InfoLayout
