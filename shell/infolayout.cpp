/*
 * Holds the fixed geometry and texts of the two information pages, and turns the configured web
 * address into a URL that is either http or https with a host, or empty. The pages are
 * function-local statics, so a reference to one stays valid until the program ends.
 */
#include "shell/infolayout.h"

#include "core/appdir.h"
#include "core/inifile.h"

namespace {
constexpr quint32 kOnBand = 0xffffff; // on the title and foot bands
constexpr quint32 kOnPage = 0x2f7fbf; // on the pale band of the page
} // namespace

const InfoLayout::Page &InfoLayout::instructions()
{
    // With the picture at x = -5, a link at x = 652 in the scroll box lies at x = 657 in the
    // picture.
    static const Page p{"操作说明",
                        "CZSM.jpg",
                        QPoint(-5, 0),
                        QSize(1000, 7273),
                        7224,
                        {{"websiteLink", QRect(652, 188, 264, 21), "官方网站：", kOnBand},
                         {"helpLink", QRect(74, 3616, 275, 21), "在线帮助：", kOnPage},
                         {"supportLink", QRect(694, 7077, 275, 21), "技术支持：", kOnBand}}};
    return p;
}

const InfoLayout::Page &InfoLayout::growthKnowledge()
{
    static const Page p{"生长发育知识",
                        "SZFYZS.jpg",
                        QPoint(-40, 0),
                        QSize(1059, 965),
                        964,
                        {{"moreKnowledgeLink", QRect(664, 201, 264, 21), "更多育儿知识：", kOnBand}}};
    return p;
}

QUrl InfoLayout::webAddress()
{
    const IniFile ini(AppDir::file(QStringLiteral("ZIRiru.ini")));
    return webAddressFrom(ini.readString(QStringLiteral("Maker"), QStringLiteral("WebAddress"), QString()));
}

QUrl InfoLayout::webAddressFrom(const QString &setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return QUrl();
    const QUrl url = QUrl::fromUserInput(text);
    const QString scheme = url.scheme().toLower();
    // Checked on the finished URL because fromUserInput() picks the scheme itself: a bare host
    // beginning with "ftp." becomes an ftp address and is refused here.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}
