#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The items of the main window's navigation bar, in one table: their order,
// captions, sections and the glyph and colour of their tiles.
namespace Navigation {

enum class Item {
    BabyRegister,
    Assessment,
    NutritionStatistics,
    Manual,
    Knowledge,
    UserSettings,
    ReportDesign,
    Backup,
    Password,
    Exit
};

struct ItemInfo
{
    Item item;
    const char *caption;
    int section; // index into sectionCaptions()
    const char *glyph;
    unsigned int color; // 0xRRGGBB
};
const QList<ItemInfo> &items();
const QStringList &sectionCaptions(); // "测评分析", "专业知识", "系统管理"
QString caption(Item item);

} // namespace Navigation
