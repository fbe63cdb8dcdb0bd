/*
 * Checks a combo box's history list and the choice of a folder in a tree view on real Qt widgets.
 * The combo box and the reporter keep their contents from call to call, so later expectations
 * build on the steps before them. The tree cases compare the return value, the view's current
 * folder and the reported messages.
 */
#include "ui/widget_routines.h"

#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

QStringList itemsOf(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

} // namespace

TEST(AddToHistory, MovesToTopDropsDuplicatesAndKeepsLimit)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("*.dwg"), QStringLiteral("*.TXT"), QStringLiteral("*.pdf")});
    AddToHistory(&combo, QString(), 3);
    EXPECT_EQ(itemsOf(combo), (QStringList{QStringLiteral("*.dwg"), QStringLiteral("*.TXT"), QStringLiteral("*.pdf")}));
    // Case is ignored: "*.txt" replaces "*.TXT" and takes the top, so the count stays three.
    AddToHistory(&combo, QStringLiteral("*.txt"), 3);
    EXPECT_EQ(itemsOf(combo), (QStringList{QStringLiteral("*.txt"), QStringLiteral("*.dwg"), QStringLiteral("*.pdf")}));
    AddToHistory(&combo, QStringLiteral("*.xls"), 3);
    EXPECT_EQ(itemsOf(combo), (QStringList{QStringLiteral("*.xls"), QStringLiteral("*.txt"), QStringLiteral("*.dwg")}));
}

TEST(SelectTreeFolder, SelectsOrFallsBack)
{
    TempTree tree;
    const QString good = tree.mkdir(QStringLiteral("work"));
    QFileSystemModel model;
    model.setRootPath(tree.root());
    QTreeView view;
    view.setModel(&model);
    RecordingReporter reporter;

    EXPECT_TRUE(SelectTreeFolder(&view, good, QString()));
    // The model's path has no closing slash, while the tree's folder has one.
    EXPECT_EQ(model.filePath(view.currentIndex()) + QLatin1Char('/'), good);
    EXPECT_TRUE(reporter.messages.isEmpty());

    const QString missing = tree.path(QStringLiteral("gone/"));
    EXPECT_FALSE(SelectTreeFolder(&view, missing, tree.root()));
    EXPECT_EQ(reporter.messages, QStringList{missing + QStringLiteral("\rにアクセスできません。")});
    EXPECT_EQ(model.filePath(view.currentIndex()) + QLatin1Char('/'), tree.root());

    // With the fallback missing too, the last message is a different one.
    EXPECT_FALSE(SelectTreeFolder(&view, missing, tree.path(QStringLiteral("also-gone/"))));
    EXPECT_EQ(reporter.messages.last(), QStringLiteral("Error:selectdir"));
}
