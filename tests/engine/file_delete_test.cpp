#include "engine/file_delete.h"

#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <gtest/gtest.h>

TEST(DeleteFileEx, DeletesFilesAndLinksOnly)
{
    TempTree tree;
    const QString file = tree.write(QStringLiteral("a.txt"), "x");
    EXPECT_TRUE(DeleteFileEx(file, false));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(DeleteFileEx(file, false)); // gone already

    // A link is removed as a link; what it points to stays.
    const QString target = tree.write(QStringLiteral("keep/target.txt"), "keep");
    QFile::link(target, tree.path(QStringLiteral("link.txt")));
    EXPECT_TRUE(DeleteFileEx(tree.path(QStringLiteral("link.txt")), false));
    EXPECT_EQ(TempTree::read(target), QByteArray("keep"));
}

TEST(DeleteFileEx, RefusesOverlongPaths)
{
    TempTree tree;
    const QString file = tree.write(QStringLiteral("a.txt"), "x");
    QString longPath = tree.root();
    while (longPath.size() <= PATH_MAX)
        longPath += QStringLiteral("x/../");
    longPath += QStringLiteral("a.txt");
    EXPECT_FALSE(DeleteFileEx(longPath, false));
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(DeleteFolderEx, RemovesOnlyEmptyFoldersWithoutTrash)
{
    TempTree tree;
    tree.write(QStringLiteral("full/a.txt"), "x");
    tree.mkdir(QStringLiteral("empty"));
    EXPECT_FALSE(DeleteFolderEx(tree.path(QStringLiteral("full/")), false));
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("full/a.txt"))));
    EXPECT_TRUE(DeleteFolderEx(tree.path(QStringLiteral("empty/")), false));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("empty"))));
}

TEST(DeleteAllFile, RemovesTreeButNeverFollowsLinks)
{
    TempTree tree;
    const QString outside = tree.write(QStringLiteral("outside/precious.dwg"), "precious");
    tree.write(QStringLiteral("old/a.txt"), "x");
    tree.write(QStringLiteral("old/.hidden"), "x");
    tree.write(QStringLiteral("old/sub/b.txt"), "x");
    tree.write(QStringLiteral("old/sub/deeper/c.txt"), "x");
    QFile::link(tree.path(QStringLiteral("outside")), tree.path(QStringLiteral("old/sub/link-to-outside")));

    EXPECT_TRUE(DeleteAllFile(tree.path(QStringLiteral("old/")), true));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("old"))));
    EXPECT_EQ(TempTree::read(outside), QByteArray("precious"));
}

TEST(DeleteAllFile, WithoutSubfoldersKeepsThem)
{
    TempTree tree;
    tree.write(QStringLiteral("old/a.txt"), "x");
    tree.write(QStringLiteral("old/sub/b.txt"), "x");
    EXPECT_FALSE(DeleteAllFile(tree.path(QStringLiteral("old/")), false));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("old/a.txt"))));
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("old/sub/b.txt"))));
}

TEST(RecycleDelete, MovesToTheUsersTrash)
{
    TempTree home;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path(QStringLiteral("data"))));
    home.mkdir(QStringLiteral("data"));
    const QString file = home.write(QStringLiteral("work/plan.dwg"), "drawing");
    EXPECT_TRUE(DeleteFileEx(file, true));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(TempTree::read(home.path(QStringLiteral("data/Trash/files/plan.dwg"))), QByteArray("drawing"));
    EXPECT_TRUE(QFileInfo::exists(home.path(QStringLiteral("data/Trash/info/plan.dwg.trashinfo"))));
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
}
