#include "engine/file_delete.h"

#include "platform/system_error.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

namespace {

// The trash tests work in a home of their own: HOME and XDG_DATA_HOME point
// into a temporary folder and the working folder is another temporary
// folder, so nothing can land in the user's trash or next to the test.
// GIO reads both variables once per process, so the home is set up once,
// before the first file goes to the trash; its data folder does not exist
// until the trash creates it.
struct TrashHome {
    QTemporaryDir dir;
    QString home;
    QString data;
    QString work;

    TrashHome()
    {
        home = dir.path() + QStringLiteral("/home/");
        data = home + QStringLiteral(".local/share/");
        work = dir.path() + QStringLiteral("/work/");
        QDir().mkpath(home);
        QDir().mkpath(work);
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        QDir::setCurrent(work);
    }

    QString trashed(const QString& name) const { return data + QStringLiteral("Trash/files/") + name; }
    QString trashInfo(const QString& name) const
    {
        return data + QStringLiteral("Trash/info/") + name + QStringLiteral(".trashinfo");
    }
    // A file in the home, on the home volume.
    QString write(const QString& relative, const QByteArray& content) const
    {
        const QString path = home + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    // The working folder must stay empty: a trash that falls back to it
    // leaves "files" and "info" there.
    QStringList strayInWorkingFolder() const
    {
        return QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TrashHome& trashHome()
{
    static TrashHome home;
    return home;
}

} // namespace

TEST(RecycleDelete, MovesToTheHomeTrashAndCreatesItWhenMissing)
{
    const TrashHome& t = trashHome();
    const QString file = t.write(QStringLiteral("work/plan.dwg"), "drawing");
    EXPECT_TRUE(DeleteFileEx(file, true));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(TempTree::read(t.trashed(QStringLiteral("plan.dwg"))), QByteArray("drawing"));
    EXPECT_TRUE(QFileInfo::exists(t.trashInfo(QStringLiteral("plan.dwg"))));
    EXPECT_TRUE(t.strayInWorkingFolder().isEmpty()) << t.strayInWorkingFolder().join(u' ').toStdString();
}

TEST(RecycleDelete, TrashesFoldersWholeAndLinksAsLinks)
{
    const TrashHome& t = trashHome();
    t.write(QStringLiteral("old/sub/a.txt"), "a");
    const QString target = t.write(QStringLiteral("keep/target.txt"), "keep");
    QFile::link(target, t.home + QStringLiteral("link.txt"));

    EXPECT_TRUE(DeleteFolderEx(t.home + QStringLiteral("old/"), true));
    EXPECT_FALSE(QFileInfo::exists(t.home + QStringLiteral("old")));
    EXPECT_EQ(TempTree::read(t.trashed(QStringLiteral("old/sub/a.txt"))), QByteArray("a"));

    EXPECT_TRUE(DeleteFileEx(t.home + QStringLiteral("link.txt"), true));
    EXPECT_TRUE(QFileInfo(t.trashed(QStringLiteral("link.txt"))).isSymLink());
    EXPECT_EQ(TempTree::read(target), QByteArray("keep"));
    EXPECT_TRUE(t.strayInWorkingFolder().isEmpty());
}

TEST(RecycleDelete, KeepsTheFileWhenNoTrashCanTakeIt)
{
    const TrashHome& t = trashHome();
    // A file where the home trash folder belongs: the trash cannot be made.
    QDir().mkpath(t.data);
    const QString trash = t.data + QStringLiteral("Trash");
    const QString setAside = t.data + QStringLiteral("Trash.aside");
    if (QFileInfo::exists(trash)) {
        ASSERT_TRUE(QDir().rename(trash, setAside));
    }
    { QFile blocker(trash); ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); }

    const QString file = t.write(QStringLiteral("work/kept.dwg"), "kept");
    SetLastSystemError(0);
    EXPECT_FALSE(DeleteFileEx(file, true));
    EXPECT_NE(LastSystemError(), 0);
    EXPECT_EQ(TempTree::read(file), QByteArray("kept"));
    const QString folder = t.home + QStringLiteral("work/");
    EXPECT_FALSE(DeleteFolderEx(folder, true));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(t.strayInWorkingFolder().isEmpty()) << t.strayInWorkingFolder().join(u' ').toStdString();

    QFile::remove(trash);
    if (QFileInfo::exists(setAside))
        QDir().rename(setAside, trash);
}
