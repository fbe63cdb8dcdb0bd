/*
 * Checks deletion in two forms: permanent, and through the desktop trash. The permanent tests each
 * build their own TempTree, while the tests of the home trash share one process-wide TrashHome.
 * Because that trash outlives a single test, entry names should differ between tests: a second
 * entry of the same name gets another name in the trash, and a lookup by the plain name would find
 * the older one. Tests that block the trash put it back before they end. The TrashMover tests
 * drive TTrashMover directly through moveToTrash and check its records with readInfo.
 */
#include "engine/file_delete.h"

#include "engine/open_folder.h"
#include "engine/trash_mover.h"
#include "platform/system_error.h"
#include "support/mounted_stick.h"
#include "support/temp_tree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <unistd.h>
#include <gtest/gtest.h>

TEST(DeleteFileEx, DeletesFilesAndLinksOnly)
{
    TempTree tree;
    const QString file = tree.write(QStringLiteral("a.txt"), "x");
    // The second argument selects the trash; false deletes for good.
    EXPECT_TRUE(DeleteFileEx(file, false));
    EXPECT_FALSE(QFileInfo::exists(file));
    // Deleting a file that is not there counts as a failure, not as a job already done.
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
    // Five characters are added per turn until the folder part alone exceeds PATH_MAX. Reduced as
    // text, each "x/../" cancels out and the path names a.txt again, so code that shortened the
    // path first would delete the file.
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
    // Without the trash a folder with content is refused, and the file inside must survive the
    // attempt.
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
    // The link sits below old/sub, so the descent into subfolders has to recognise it, not just
    // the listing of the top folder.
    QFile::link(tree.path(QStringLiteral("outside")), tree.path(QStringLiteral("old/sub/link-to-outside")));

    // With true the starting folder goes as well. The hidden file matters here: a listing that
    // skipped it would leave old/ non-empty and impossible to remove.
    EXPECT_TRUE(DeleteAllFile(tree.path(QStringLiteral("old/")), true));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("old"))));
    EXPECT_EQ(TempTree::read(outside), QByteArray("precious"));
}

TEST(DeleteAllFile, WithoutSubfoldersKeepsThem)
{
    TempTree tree;
    tree.write(QStringLiteral("old/a.txt"), "x");
    tree.write(QStringLiteral("old/sub/b.txt"), "x");
    // False does not mean that nothing happened: a.txt is deleted, but the subfolder and its file
    // remain.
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
    // Owns everything below it on disk and removes it when the object is destroyed, which for the
    // shared instance is at program exit.
    QTemporaryDir dir;
    // home, data and work all end in "/", so names are appended to them without a separator.
    QString home;
    QString data;
    QString work;

    TrashHome()
    {
        home = dir.path() + QStringLiteral("/home/");
        data = home + QStringLiteral(".local/share/");
        work = dir.path() + QStringLiteral("/work/");
        // Both folders must exist before use: setCurrent cannot enter a missing folder, and the
        // check for stray entries would then look at the wrong place.
        QDir().mkpath(home);
        QDir().mkpath(work);
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        QDir::setCurrent(work);
    }

    // The trash keeps the content under files/ and a record of the same name plus ".trashinfo"
    // under info/. The name may go deeper, as in "old/sub/a.txt" for a file inside a trashed
    // folder.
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
        // The bytes may stay buffered until f is destroyed on return, so callers always see the
        // file closed.
        f.write(content);
        return path;
    }
    // The working folder must stay empty: a trash that falls back to it
    // leaves "files" and "info" there.
    QStringList strayInWorkingFolder() const
    {
        // Hidden entries count too. The dot entries are left out because with them the list would
        // never be empty.
        return QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// Built on the first call, which also changes the environment and working folder of the whole
// process. A test must call this before it touches the home trash.
TrashHome& trashHome()
{
    static TrashHome home;
    return home;
}

} // namespace

// In file order this is the first test to use the home, so the trash and its data folder do not
// exist yet.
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

    // With the trash a full folder is accepted, unlike the permanent call, and moves as one entry
    // with its tree intact.
    EXPECT_TRUE(DeleteFolderEx(t.home + QStringLiteral("old/"), true));
    EXPECT_FALSE(QFileInfo::exists(t.home + QStringLiteral("old")));
    EXPECT_EQ(TempTree::read(t.trashed(QStringLiteral("old/sub/a.txt"))), QByteArray("a"));

    EXPECT_TRUE(DeleteFileEx(t.home + QStringLiteral("link.txt"), true));
    // Reading the content would not tell a link from a copy, since both give "keep"; the link
    // check does.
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
    // Earlier entries are moved aside rather than deleted, and come back at the end of the test.
    // From the first delete call on, only EXPECT is used, so a failed check does not skip that
    // restore.
    if (QFileInfo::exists(trash)) {
        ASSERT_TRUE(QDir().rename(trash, setAside));
    }
    {
        QFile blocker(trash);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    const QString file = t.write(QStringLiteral("work/kept.dwg"), "kept");
    // Cleared first, so that a non-zero value afterwards comes from the failed deletion and not
    // from an earlier call.
    SetLastSystemError(0);
    EXPECT_FALSE(DeleteFileEx(file, true));
    EXPECT_NE(LastSystemError(), 0);
    // A trash that cannot take the file must not turn into a permanent deletion.
    EXPECT_EQ(TempTree::read(file), QByteArray("kept"));
    const QString folder = t.home + QStringLiteral("work/");
    EXPECT_FALSE(DeleteFolderEx(folder, true));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(t.strayInWorkingFolder().isEmpty()) << t.strayInWorkingFolder().join(u' ').toStdString();

    // The blocking file has to go first, because the rename does not replace an existing name.
    QFile::remove(trash);
    if (QFileInfo::exists(setAside))
        QDir().rename(setAside, trash);
}

namespace {

// The info file of one trashed entry, as the desktop's trash reads it.
struct TrashInfo {
    // Absolute for an entry in the home trash, relative to the volume's top for one in a volume's
    // own trash.
    QString path;
    QDateTime deleted;
};

TrashInfo readInfo(const QString& infoFile)
{
    TrashInfo info;
    const QList<QByteArray> lines = TempTree::read(infoFile).split('\n');
    // Without the header the record stays empty, so comparisons with an expected path or date
    // fail.
    if (lines.value(0) != "[Trash Info]")
        return info;
    for (const QByteArray& line : lines) {
        // Percent codes are turned into bytes before the bytes become a file name, because one
        // character can span several codes: 図 is %E5%9B%B3 in UTF-8. The prefix "Path=" is 5
        // characters long, "DeletionDate=" 13.
        if (line.startsWith("Path="))
            info.path = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(5)));
        else if (line.startsWith("DeletionDate="))
            info.deleted = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
    }
    return info;
}

// Moves name of folder (ends in "/") through its open descriptor.
bool moveToTrash(TTrashMover& trash, const QString& folder, const QString& name)
{
    const TOpenFolder open = TOpenFolder::openPath(folder);
    // The folder object must live until moveAt returns, since the call works on its descriptor.
    // The encoded name is a temporary that lasts to the end of the statement, long enough for the
    // pointer taken from it.
    return open.isOpen() && trash.moveAt(open.fd(), folder, QFile::encodeName(name).constData());
}

} // namespace

// Every entry keeps its own info file that leads back to where it was, also
// for names the info file must encode and for a name trashed twice.
TEST(TrashMover, EachEntryRestoresToItsOriginalPath)
{
    const TrashHome& t = trashHome();
    TTrashMover trash;
    // Mixes non-ASCII characters, a space, # and %. A % written unencoded could be taken for the
    // start of a code when the path is decoded.
    const QString name = QStringLiteral("図面 #1%.dwg");
    const QString first = t.write(QStringLiteral("mirror/a/") + name, "first");
    ASSERT_TRUE(moveToTrash(trash, t.home + QStringLiteral("mirror/a/"), name));
    // Same path as before, so first and second hold equal strings and the later comparison with
    // first fits both records.
    const QString second = t.write(QStringLiteral("mirror/a/") + name, "second");
    ASSERT_TRUE(moveToTrash(trash, t.home + QStringLiteral("mirror/a/"), name));
    EXPECT_FALSE(QFileInfo::exists(second));

    QStringList contents;
    for (const QString& infoName : QDir(t.data + QStringLiteral("Trash/info/")).entryList(QDir::Files)) {
        // Skips entries left by other tests. A duplicate is found only if its trash name still
        // begins with the full original name.
        if (!infoName.startsWith(name))
            continue;
        const TrashInfo info = readInfo(t.data + QStringLiteral("Trash/info/") + infoName);
        EXPECT_EQ(info.path, first);
        EXPECT_TRUE(info.deleted.isValid());
        // Two minutes allow for a slow run, yet a stamp written in the wrong time zone fails: one
        // hour off is already 3600 seconds.
        EXPECT_LE(qAbs(info.deleted.secsTo(QDateTime::currentDateTime())), 120);
        // Cutting off ".trashinfo" gives the name under files/, which ties each record to its
        // content.
        const QString entry = infoName.chopped(int(qstrlen(".trashinfo")));
        contents << QString::fromUtf8(TempTree::read(t.trashed(entry)));
    }
    contents.sort();
    EXPECT_EQ(contents, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_TRUE(t.strayInWorkingFolder().isEmpty());
}

TEST(TrashMover, MovesFoldersWholeAndLinksAsLinks)
{
    const TrashHome& t = trashHome();
    TTrashMover trash;
    t.write(QStringLiteral("gone/sub/deep.txt"), "deep");
    const QString target = t.write(QStringLiteral("kept/target.txt"), "keep");
    QFile::link(target, t.home + QStringLiteral("alias.txt"));

    ASSERT_TRUE(moveToTrash(trash, t.home, QStringLiteral("gone")));
    EXPECT_FALSE(QFileInfo::exists(t.home + QStringLiteral("gone")));
    EXPECT_EQ(TempTree::read(t.trashed(QStringLiteral("gone/sub/deep.txt"))), QByteArray("deep"));
    // The recorded path of a folder has no trailing separator.
    EXPECT_EQ(readInfo(t.trashInfo(QStringLiteral("gone"))).path, t.home + QStringLiteral("gone"));

    ASSERT_TRUE(moveToTrash(trash, t.home, QStringLiteral("alias.txt")));
    EXPECT_TRUE(QFileInfo(t.trashed(QStringLiteral("alias.txt"))).isSymLink());
    EXPECT_EQ(TempTree::read(target), QByteArray("keep"));
}

// The user empties the trash by removing its folders while a job runs: the
// next entry makes them again.
TEST(TrashMover, MakesTheTrashAgainWhenItWasRemoved)
{
    const TrashHome& t = trashHome();
    TTrashMover trash;
    t.write(QStringLiteral("again/one.txt"), "one");
    t.write(QStringLiteral("again/two.txt"), "two");
    ASSERT_TRUE(moveToTrash(trash, t.home + QStringLiteral("again/"), QStringLiteral("one.txt")));
    // The same TTrashMover is used before and after, so nothing it holds from the first move may
    // tie it to the removed folders.
    ASSERT_TRUE(QDir(t.data + QStringLiteral("Trash")).removeRecursively());
    ASSERT_TRUE(moveToTrash(trash, t.home + QStringLiteral("again/"), QStringLiteral("two.txt")));
    EXPECT_EQ(TempTree::read(t.trashed(QStringLiteral("two.txt"))), QByteArray("two"));
    EXPECT_EQ(readInfo(t.trashInfo(QStringLiteral("two.txt"))).path, t.home + QStringLiteral("again/two.txt"));
}

TEST(TrashMover, LeavesTheEntryWhenNoTrashCanTakeIt)
{
    const TrashHome& t = trashHome();
    QDir().mkpath(t.data);
    const QString trashFolder = t.data + QStringLiteral("Trash");
    const QString setAside = t.data + QStringLiteral("Trash.aside2");
    if (QFileInfo::exists(trashFolder)) {
        ASSERT_TRUE(QDir().rename(trashFolder, setAside));
    }
    {
        QFile blocker(trashFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    // Created only after the blocking file is in place, so it cannot have reached a working trash
    // before.
    TTrashMover trash;
    const QString file = t.write(QStringLiteral("stays/kept.dwg"), "kept");
    SetLastSystemError(0);
    EXPECT_FALSE(moveToTrash(trash, t.home + QStringLiteral("stays/"), QStringLiteral("kept.dwg")));
    EXPECT_NE(LastSystemError(), 0);
    EXPECT_EQ(TempTree::read(file), QByteArray("kept"));
    EXPECT_TRUE(t.strayInWorkingFolder().isEmpty());

    QFile::remove(trashFolder);
    if (QFileInfo::exists(setAside))
        QDir().rename(setAside, trashFolder);
}

// On another volume the entry goes to that volume's own trash, with its
// path kept relative to the volume's top.
TEST(TrashMover, UsesTheVolumesOwnTrashOnAStick)
{
    TempTree tree;
    MountedStick stick(tree, StickKind::Fat32);
    // A non-empty text is the reason why no stick can be used here, and ends the test as skipped.
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    QDir().mkpath(stick.root() + QStringLiteral("mirror/sub"));
    {
        QFile f(stick.root() + QStringLiteral("mirror/sub/part.sldprt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("part");
    }
    TTrashMover trash;
    ASSERT_TRUE(moveToTrash(trash, stick.root() + QStringLiteral("mirror/sub/"), QStringLiteral("part.sldprt")));
    // The folder name carries the user's number: user 1000 gets ".Trash-1000/" at the top of the
    // volume.
    const QString own = stick.root() + QStringLiteral(".Trash-%1/").arg(::geteuid());
    EXPECT_EQ(TempTree::read(own + QStringLiteral("files/part.sldprt")), QByteArray("part"));
    EXPECT_EQ(readInfo(own + QStringLiteral("info/part.sldprt.trashinfo")).path,
              QStringLiteral("mirror/sub/part.sldprt"));
    EXPECT_FALSE(QFileInfo::exists(stick.root() + QStringLiteral("mirror/sub/part.sldprt")));
}
