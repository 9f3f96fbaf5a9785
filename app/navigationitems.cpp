/*
 * Supplies the navigation bar's fixed tables of items and section captions. Each is built on first
 * use and returned by reference, and captions are looked up in the same item table.
 */
#include "app/navigationitems.h"

namespace Navigation {

const QList<ItemInfo> &items()
{
    // Row order is the item order; the third value must stay a valid index into sectionCaptions(),
    // now 0 to 2.
    static const QList<ItemInfo> all{
        {Item::BabyRegister, "建立宝宝信息", 0, "宝", 0x3a9a6c},
        {Item::Assessment, "开始测评分析", 0, "测", 0x2f7fbf},
        {Item::NutritionStatistics, "营养评价统计", 0, "统", 0x5a8f3c},
        {Item::Manual, "使用说明", 0, "说", 0x1f9aa6},
        {Item::Knowledge, "生长发育知识", 1, "知", 0xd98a2b},
        {Item::UserSettings, "用户设置", 2, "设", 0x7a5cc0},
        {Item::ReportDesign, "报表设计", 2, "表", 0x3f8f8a},
        {Item::Backup, "备份数据", 2, "备", 0x4a7fa8},
        {Item::Password, "修改密码", 2, "密", 0xc0784a},
        {Item::Exit, "退出系统", 2, "退", 0xc0504d},
    };
    return all;
}

const QStringList &sectionCaptions()
{
    static const QStringList s{QStringLiteral("测评分析"), QStringLiteral("专业知识"),
                               QStringLiteral("系统管理")};
    return s;
}

QString caption(Item item)
{
    // An item without a row falls through the search and gets an empty caption.
    for (const ItemInfo &i : items())
        if (i.item == item)
            return QString::fromUtf8(i.caption);
    return QString();
}

} // namespace Navigation
