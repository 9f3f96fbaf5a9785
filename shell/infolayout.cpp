#include "shell/infolayout.h"

#ifndef ZIRIRU_WEB_ADDRESS
#define ZIRIRU_WEB_ADDRESS "https://www.example.com/"
#endif

const InfoLayout::Page &InfoLayout::useInfor()
{
    static const Page p{"操作说明",
                        "CZSM.jpg",
                        QPoint(-5, 0),
                        QSize(1000, 7273),
                        7224,
                        {{"Label2", QRect(652, 188, 264, 21)},
                         {"Label1", QRect(74, 3616, 275, 21)},
                         {"Label3", QRect(694, 7077, 275, 21)}}};
    return p;
}

const InfoLayout::Page &InfoLayout::proffInfor()
{
    static const Page p{"生长发育知识",   "SZFYZS.jpg", QPoint(-40, 0),
                        QSize(1059, 965), 964,          {{"Label1", QRect(664, 201, 264, 21)}}};
    return p;
}

QString InfoLayout::webAddress()
{
    return QStringLiteral(ZIRIRU_WEB_ADDRESS);
}
