#pragma once

#include "support/widgets.h"

#include <QTreeWidget>
#include <QtTest>

// A click on a node of the chart window's age tree, as the operator makes it.
inline void clickAgeNode(QWidget *chartWindow, const QString &caption)
{
    QTreeWidget *tree = child<QTreeWidget>(chartWindow, "ageTree");
    QTreeWidgetItem *item = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    QVERIFY(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}
