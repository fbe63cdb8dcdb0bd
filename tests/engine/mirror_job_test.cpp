/*
 * Runs real mirror jobs on temporary trees and compares the files, times, counts and lines they
 * leave behind. Each test lays out a target and often a mirror, picks switches through entry(),
 * lets run() execute the job on the test thread, and then reads the JobRun. The central split is
 * between the incremental copy, which leaves surplus mirror files alone, and mirroring, which
 * first deletes what the target no longer has. Much of the rest guards against loss: links, an
 * absent source, moved files and a full disk.
 */
#include "engine/job_thread.h"

#include "recording_host.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <map>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one job leaves behind. A second run gets a fresh one, so its counts and lines are not mixed
// with those of the first.
struct JobRun {
    RecordingHost host;
    TJobState state;
};

// The real job with the walks it runs; exposes the mirror deletion walk so
// a test can hand it a source tree that is not there.
class MirrorJob final : public TBackUpJobThread {
public:
    using TBackUpJobThread::TBackUpJobThread;
    // Calls the walk directly, without Execute() and the checks a whole job makes before it. Entry
    // index 0 is the only entry the tests hand over.
    void deleteWalk(const QString& copyRoot, const QString& sourceRoot)
    {
        TWalkRules rules;
        rules.descendF = true;
        MirrorDeleteTree(0, copyRoot, sourceRoot, copyRoot, false, rules);
    }
};

// Includes hidden entries and broken links, so that nothing left behind escapes a comparison, and
// sorts by name so that whole lists can be compared. A folder that does not exist gives an empty
// list as well.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Last-write time in nanoseconds, finer than the milliseconds of QDateTime: 2 s and 5 ns give
// 2000000005. A path that cannot be read gives -1, so two absent files would compare as equal.
qint64 mtimeNs(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool isLink(const QString& path)
{
    struct stat st { };
    // lstat looks at the link itself, so a link whose target is gone still counts as one.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

void link(const QString& target, const QString& at)
{
    // A failed assertion leaves only this helper; the calling test is marked as failed but
    // continues.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
}

class MirrorJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = tree.mkdir(QStringLiteral("target"));
        // Only the name is set. Tests that need files in the mirror beforehand write them,
        // otherwise the job has to create the folder.
        mirror = tree.path(QStringLiteral("mirror/"));
        // Deletions go for good: the tests never touch the user's trash.
        settings.RecycleDeleteF = false;
    }

    // The argument sets MirrorDelF and nothing else: false gives the incremental copy, true the
    // mirroring with its deletion. MirroringF is on in both cases, as the copy to the mirror hangs
    // on it.
    TDataRec entry(bool mirroring) const
    {
        TDataRec e;
        e.BackUpName = QStringLiteral("図面");
        e.TagetDir = target;
        e.MirrorPath = mirror;
        e.RevisionPath = tree.path(QStringLiteral("rev/"));
        e.RevisionCopyF = false;
        e.MirroringF = true;
        e.MirrorDelF = mirroring;
        e.SubFoldercopyF = true;
        e.FoldertaisyoF = false;
        e.CopyExt = QString();
        // With ExttaisyoF on, CopyExt names the extensions to take, and an empty list takes every
        // file. Tests that set ".txt" make all other files unselected.
        e.ExttaisyoF = true;
        return e;
    }

    // Executes the job on the calling thread, so everything in r is complete on return. The
    // settings are the fixture's, and a change made between two runs applies to the later one.
    void run(JobRun& r, const TDataRec& e)
    {
        r.state.BeginJob();
        MirrorJob job(TbackUpState::stManualMirrCopy, false, false, TSycCopyParam{}, TDeleteFolderParam{}, r.host, {e},
                      0, settings, r.state);
        job.Execute();
        r.state.JobRunningF = false;
    }

    // Moves the time relative to what the file has now; a positive number makes it newer.
    void shift(const QString& path, int seconds)
    {
        TempTree::setModified(path, QFileInfo(path).lastModified().addSecs(seconds));
    }

    // Gives the target file and its mirror copy the same last-write time.
    void sameTime(const QString& name)
    {
        // One value for both files, because a difference would make the job treat one side as
        // newer.
        const QDateTime t(QDate(2024, 5, 1), QTime(9, 30));
        TempTree::setModified(target + name, t);
        TempTree::setModified(mirror + name, t);
    }

    TempTree tree;
    QString target;
    QString mirror;
    TJobSettings settings;
};

TEST_F(MirrorJobTest, FirstCopyCopiesEverySelectedFileWithItsTimeAndListsIt)
{
    tree.write(QStringLiteral("target/a.txt"), "alpha");
    tree.write(QStringLiteral("target/sub/b.dwg"), "bravo");
    // The job's own data files lie in the target but must not be taken for the user's.
    tree.write(QStringLiteral("target/BackUpData.dat"), "data");
    tree.write(QStringLiteral("target/SynchroData.dat"), "3");
    tree.mkdir(QStringLiteral("target/empty"));
    // The 123 ms make the time check below fail for a copy that keeps whole seconds only.
    TempTree::setModified(target + QStringLiteral("a.txt"), QDateTime(QDate(2024, 5, 17), QTime(12, 0, 0, 123)));
    TDataRec e = entry(false);
    // Asks for the copied files to be entered into the item list, which is checked further down.
    e.AddcopyUpdateF = true;
    JobRun r;
    run(r, e);

    EXPECT_EQ(entriesOf(mirror),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("empty"), QStringLiteral("sub")}));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("sub/b.dwg")), QByteArray("bravo"));
    EXPECT_EQ(mtimeNs(mirror + QStringLiteral("a.txt")), mtimeNs(target + QStringLiteral("a.txt")));
    // a.txt and sub/b.dwg; the empty folder is created in the mirror but is not counted as a copy.
    EXPECT_EQ(r.state.CopiedCount, 2);
    EXPECT_EQ(r.state.ErrorCount, 0);
    EXPECT_EQ(r.host.stamped, QList<int>{0});
    // Copied files enter the item list with their folder relative to the
    // target folder.
    ASSERT_EQ(r.host.items.size(), 2);
    QStringList names{r.host.items[0].name, r.host.items[1].name};
    // Sorted so that the check does not depend on the order in which the walk reaches the files.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub/b.dwg")}));
    // The result is appended to the row of its file and does not form a row of its own.
    EXPECT_TRUE(r.host.paneRows.contains(QStringLiteral("   [増分ｺﾋﾟｰ] a.txt -> ") + mirror + QStringLiteral(" <OK>")));
    EXPECT_TRUE(r.host.log.LogLines.contains(target + QStringLiteral("sub/ を増分ｺﾋﾟｰしています... ")));
    // The file lines never enter the log file.
    EXPECT_TRUE(r.host.log.LogLines.filter(QStringLiteral("[増分ｺﾋﾟｰ]")).isEmpty());
}

TEST_F(MirrorJobTest, UnchangedTreeCopiedTwiceCopiesNothingTheSecondTime)
{
    tree.write(QStringLiteral("target/a.txt"), "alpha");
    tree.write(QStringLiteral("target/sub/b.txt"), "bravo");
    JobRun first;
    run(first, entry(true));
    // The zero of the second run means something only if the first one really copied both files.
    ASSERT_EQ(first.state.CopiedCount, 2);

    const QString noneLine = QStringLiteral("   ") + target + QStringLiteral(" にﾐﾗｰｺﾋﾟｰするﾌｧｲﾙはありませんでした。");
    JobRun second;
    run(second, entry(true));
    EXPECT_EQ(second.state.CopiedCount, 0);
    EXPECT_EQ(second.state.DeletedFileCount, 0);
    // The line that nothing was copied goes to the host for display, while the log file is spared
    // it.
    EXPECT_TRUE(second.host.has(noneLine));
    EXPECT_FALSE(second.host.log.LogLines.contains(noneLine));

    // Switches off the category of that line; the job itself must behave as before.
    settings.PrintLev1F = false;
    JobRun quiet;
    run(quiet, entry(true));
    EXPECT_EQ(quiet.state.CopiedCount, 0);
    EXPECT_TRUE(quiet.host.matching(QStringLiteral("ｺﾋﾟｰするﾌｧｲﾙはありませんでした。")).isEmpty());
}

TEST_F(MirrorJobTest, NewerMirrorFileIsNeverOverwrittenAndOlderOneIs)
{
    tree.write(QStringLiteral("target/new.txt"), "target");
    tree.write(QStringLiteral("target/old.txt"), "target");
    tree.write(QStringLiteral("mirror/new.txt"), "mirror newer");
    tree.write(QStringLiteral("mirror/old.txt"), "mirror older");
    // One hour either way. The contents differ on the two sides, so reading the mirror file tells
    // which version survived.
    shift(mirror + QStringLiteral("new.txt"), 3600);
    shift(mirror + QStringLiteral("old.txt"), -3600);
    JobRun r;
    run(r, entry(false));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("new.txt")), QByteArray("mirror newer"));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("old.txt")), QByteArray("target"));
    EXPECT_EQ(r.state.CopiedCount, 1);
}

TEST_F(MirrorJobTest, MirroringRemovesDeletedFilesAndRemovedFoldersWhole)
{
    tree.write(QStringLiteral("target/keep.txt"), "keep");
    tree.write(QStringLiteral("target/sub/keep.txt"), "keep");
    tree.write(QStringLiteral("mirror/keep.txt"), "keep");
    tree.write(QStringLiteral("mirror/gone.txt"), "gone");
    tree.write(QStringLiteral("mirror/sub/gone.txt"), "gone");
    tree.write(QStringLiteral("mirror/removed/a.txt"), "a");
    tree.write(QStringLiteral("mirror/removed/deep/b.dwg"), "b");
    // Unselected files stay unless their whole folder goes.
    tree.write(QStringLiteral("mirror/other.dwg"), "other");
    tree.write(QStringLiteral("mirror/removed/c.dwg"), "c");
    tree.write(QStringLiteral("mirror/BackUpData.dat"), "data");
    tree.write(QStringLiteral("mirror/SynchroData.dat"), "3");
    // Equal times keep the top keep.txt from being copied, which leaves sub/keep.txt as the one
    // copy counted below.
    sameTime(QStringLiteral("keep.txt"));
    TDataRec e = entry(true);
    e.CopyExt = QStringLiteral(".txt");
    JobRun r;
    run(r, e);

    EXPECT_EQ(entriesOf(mirror),
              (QStringList{QStringLiteral("BackUpData.dat"), QStringLiteral("SynchroData.dat"),
                           QStringLiteral("keep.txt"), QStringLiteral("other.dwg"), QStringLiteral("sub")}));
    // gone.txt was deleted here and keep.txt arrived with the copy.
    EXPECT_EQ(entriesOf(mirror + QStringLiteral("sub")), QStringList{QStringLiteral("keep.txt")});
    // gone.txt, sub/gone.txt and the three files below removed/, the unselected c.dwg among them.
    EXPECT_EQ(r.state.DeletedFileCount, 5);
    // The folder removed/ counts once; deep/ inside it went along and is not counted separately.
    EXPECT_EQ(r.state.DeletedFolderCount, 1);
    EXPECT_EQ(r.state.CopiedCount, 1);
    EXPECT_EQ(r.state.ErrorCount, 0);
    EXPECT_TRUE(r.host.paneRows.contains(QStringLiteral("   [削除] ") + mirror + QStringLiteral("gone.txt <OK>")));
    EXPECT_TRUE(r.host.paneRows.contains(QStringLiteral("   [削除] ") + mirror + QStringLiteral("removed/ <OK>")));
    // The deletion runs before the copy.
    const QStringList texts = r.host.texts();
    EXPECT_LT(texts.indexOf(mirror + QStringLiteral(" のﾐﾗｰﾘﾝｸﾞ削除をしています...")),
              texts.indexOf(target + QStringLiteral(" をﾐﾗｰｺﾋﾟｰしています... ")));
}

TEST_F(MirrorJobTest, DeletionRemovesLinksAsLinksAndNeverLeavesTheMirror)
{
    tree.write(QStringLiteral("outside/precious.txt"), "precious");
    tree.write(QStringLiteral("outside/deep/precious.txt"), "precious");
    const QString outside = tree.path(QStringLiteral("outside/"));
    tree.write(QStringLiteral("target/keep.txt"), "keep");
    tree.mkdir(QStringLiteral("mirror/removed"));
    // Nothing in the target has this name, so the link is surplus. Following it would delete the
    // files in outside/.
    link(outside, mirror + QStringLiteral("folderlink"));
    link(outside + QStringLiteral("precious.txt"), mirror + QStringLiteral("filelink.txt"));
    // A link inside a folder that is removed whole: the recursive removal must unlink it too and
    // not descend through it.
    link(outside, mirror + QStringLiteral("removed/inner"));
    link(outside + QStringLiteral("precious.txt"), mirror + QStringLiteral("removed/inner.txt"));
    JobRun r;
    run(r, entry(true));

    EXPECT_EQ(entriesOf(mirror), QStringList{QStringLiteral("keep.txt")});
    // Everything behind the links is still there, in the subfolder as well.
    EXPECT_EQ(entriesOf(outside), (QStringList{QStringLiteral("deep"), QStringLiteral("precious.txt")}));
    EXPECT_EQ(TempTree::read(outside + QStringLiteral("deep/precious.txt")), QByteArray("precious"));
    EXPECT_EQ(TempTree::read(outside + QStringLiteral("precious.txt")), QByteArray("precious"));
    EXPECT_EQ(r.state.ErrorCount, 0);
}

TEST_F(MirrorJobTest, LinksInTheTargetAreNotFollowedIntoTheMirror)
{
    tree.write(QStringLiteral("outside/precious.txt"), "precious");
    tree.write(QStringLiteral("target/a.txt"), "a");
    link(tree.path(QStringLiteral("outside")), target + QStringLiteral("away"));
    JobRun r;
    run(r, entry(true));
    // The link is left out altogether, neither recreated as a link nor turned into a folder with
    // the files behind it.
    EXPECT_EQ(entriesOf(mirror), QStringList{QStringLiteral("a.txt")});
}

TEST_F(MirrorJobTest, ALinkInTheMirrorWhereAFolderBelongsIsNeverWrittenThrough)
{
    tree.write(QStringLiteral("outside/precious.txt"), "precious");
    const QString outside = tree.path(QStringLiteral("outside/"));
    tree.write(QStringLiteral("target/sub/a.txt"), "a");
    tree.write(QStringLiteral("target/sub/deeper/b.txt"), "b");
    tree.mkdir(QStringLiteral("mirror"));
    // The target has a real folder sub here. Copying by path alone would put a.txt and deeper/
    // into outside/.
    link(outside, mirror + QStringLiteral("sub"));
    JobRun r;
    run(r, entry(true));
    EXPECT_EQ(entriesOf(outside), QStringList{QStringLiteral("precious.txt")});
    // Mirroring leaves the link in place, as the target does have an entry of that name.
    EXPECT_TRUE(isLink(mirror + QStringLiteral("sub")));
    EXPECT_TRUE(r.host.has(QStringLiteral("Error:") + mirror + QStringLiteral("sub/ ﾌｫﾙﾀﾞが作成できません(006)")));
    EXPECT_TRUE(
        r.host.has(QStringLiteral("Error:") + mirror + QStringLiteral("sub/deeper/ ﾌｫﾙﾀﾞが作成できません(006)")));
    // One error for each folder that could not be made, sub/ and sub/deeper/; their files add
    // none.
    EXPECT_EQ(r.state.ErrorCount, 2);
}

TEST_F(MirrorJobTest, AMissingSourceTreeDeletesNothing)
{
    tree.write(QStringLiteral("copy/a.txt"), "a");
    tree.write(QStringLiteral("copy/sub/b.txt"), "b");
    JobRun r;
    r.state.BeginJob();
    MirrorJob job(TbackUpState::stManualMirrCopy, false, false, TSycCopyParam{}, TDeleteFolderParam{}, r.host,
                  {entry(true)}, 0, settings, r.state);
    // The source path was never created. Were it taken for an empty folder, every file in the copy
    // would look deleted and be removed.
    job.deleteWalk(tree.path(QStringLiteral("copy/")), tree.path(QStringLiteral("unmounted/")));
    EXPECT_EQ(entriesOf(tree.path(QStringLiteral("copy"))),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub")}));
    EXPECT_EQ(r.state.DeletedFileCount, 0);
    EXPECT_EQ(r.state.ErrorCount, 1);
    EXPECT_TRUE(r.host.has(QStringLiteral("Error:") + tree.path(QStringLiteral("unmounted/"))
                           + QStringLiteral(" にアクセスできません")));
}

TEST_F(MirrorJobTest, MovingLeavesOnlyWhatTheMirrorCannotTake)
{
    tree.write(QStringLiteral("target/moved.txt"), "moved");
    tree.write(QStringLiteral("target/equal.txt"), "equal");
    tree.write(QStringLiteral("target/mirrornewer.txt"), "target");
    tree.write(QStringLiteral("target/other.dwg"), "other");
    tree.write(QStringLiteral("target/sub/deep.txt"), "deep");
    tree.write(QStringLiteral("mirror/equal.txt"), "equal");
    tree.write(QStringLiteral("mirror/mirrornewer.txt"), "mirror");
    // The mirror already holds this version, so the file needs no copy and only its original has
    // to go.
    sameTime(QStringLiteral("equal.txt"));
    shift(mirror + QStringLiteral("mirrornewer.txt"), 3600);
    TDataRec e = entry(false);
    e.ZoubunDelF = true;
    e.CopyExt = QStringLiteral(".txt");
    JobRun r;
    run(r, e);

    // The first stays because the mirror has a newer version, the second because its extension is
    // not selected.
    EXPECT_EQ(entriesOf(target),
              (QStringList{QStringLiteral("mirrornewer.txt"), QStringLiteral("other.dwg"), QStringLiteral("sub")}));
    // Moving takes the files but leaves their folder standing.
    EXPECT_TRUE(entriesOf(target + QStringLiteral("sub")).isEmpty());
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("moved.txt")), QByteArray("moved"));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("sub/deep.txt")), QByteArray("deep"));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("mirrornewer.txt")), QByteArray("mirror"));
    EXPECT_FALSE(QFileInfo::exists(mirror + QStringLiteral("other.dwg")));
    // moved.txt, equal.txt and sub/deep.txt. The copies are one fewer, since equal.txt was already
    // in the mirror.
    EXPECT_EQ(r.state.DeletedFileCount, 3);
    EXPECT_EQ(r.state.CopiedCount, 2);
    EXPECT_EQ(r.state.ErrorCount, 0);
}

TEST_F(MirrorJobTest, MirroringNeverMovesSoTheNextRunKeepsEveryFile)
{
    tree.write(QStringLiteral("target/a.txt"), "a");
    TDataRec e = entry(true);
    // Set together with MirrorDelF, which must win. If the first run moved a.txt, the deletion of
    // the second would find no source for the mirror copy and remove the last one.
    e.ZoubunDelF = true;
    JobRun first;
    run(first, e);
    JobRun second;
    run(second, e);
    EXPECT_EQ(TempTree::read(target + QStringLiteral("a.txt")), QByteArray("a"));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("a.txt")), QByteArray("a"));
    EXPECT_EQ(second.state.DeletedFileCount, 0);
}

// What a copy of a tree must hold: every file with its content and time, and
// every folder with its time (relative paths; folders end in "/").
std::map<QString, std::pair<QByteArray, qint64>> treeOf(const QString& root)
{
    std::map<QString, std::pair<QByteArray, qint64>> seen;
    // Links to folders are listed but not entered, as FollowSymlinks is not given.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The root must end in "/": below "/t/target/" the file "/t/target/a0/x.txt" becomes
        // "a0/x.txt", which makes two trees comparable.
        const QString relative = path.mid(root.size());
        // isDir() follows links, so the second test is needed to keep a link to a folder from
        // passing as a folder. Such a link is entered without the final "/".
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            seen[relative + QLatin1Char('/')] = {QByteArray(), mtimeNs(path)};
        else
            seen[relative] = {TempTree::read(path), mtimeNs(path)};
    }
    return seen;
}

// More folders and entries than are ever read ahead of the walk, with
// folders the walk leaves out among them, mirrored twice with changes in
// between: the mirror is the tree each time, folder times included.
TEST_F(MirrorJobTest, ATreeLargerThanWhatIsReadAheadIsMirroredWhole)
{
    for (int a = 0; a < 8; ++a) {
        for (int b = 0; b < 40; ++b) {
            const QString folder = QStringLiteral("target/a%1/b%2/").arg(a).arg(b);
            // Content is unique within these folders: a=2, b=3, f=1 gives 2031, and b * 10 + f
            // stays below 1000. A file copied to a wrong place would therefore show.
            for (int f = 0; f < 2; ++f)
                tree.write(folder + QStringLiteral("f%1.txt").arg(f), QByteArray::number(a * 1000 + b * 10 + f));
        }
    }
    tree.write(QStringLiteral("target/a0/many/") + QStringLiteral("x.txt"), "x");
    // 17000 empty files in a single folder, next to x.txt, so that one folder alone is large too.
    for (int f = 0; f < 17000; ++f)
        tree.write(QStringLiteral("target/a0/many/n%1").arg(f), QByteArray());
    // Left out: hidden folders, rejected names, links to folders.
    tree.write(QStringLiteral("target/a1/.hidden/h.txt"), "h");
    tree.write(QStringLiteral("target/a2/b3/skipme/s.txt"), "s");
    link(target + QStringLiteral("a3"), target + QStringLiteral("a4/linked"));
    TDataRec e = entry(true);
    e.AllRejectPath = QStringLiteral("skipme");
    // Reads the target anew on every call, so the second check compares with the changed tree.
    auto expected = [&] {
        auto wanted = treeOf(target);
        // erase() returns the next element, so the iterator is advanced by hand only when the
        // entry is kept.
        for (auto it = wanted.begin(); it != wanted.end();) {
            const QString& path = it->first;
            if (path.startsWith(QStringLiteral("a1/.hidden")) || path.startsWith(QStringLiteral("a2/b3/skipme"))
                || path == QStringLiteral("a4/linked"))
                it = wanted.erase(it);
            else
                ++it;
        }
        return wanted;
    };
    // Folders changed just before they are read are read again by the walk:
    // without the settling time the walk uses what was read ahead of the
    // tree made just now.
    settings.reading.changeSettleMs = 0;
    JobRun first;
    run(first, e);
    EXPECT_EQ(first.state.ErrorCount, 0);
    // 640 files in the small folders and 17001 in many/, 17641 in all; the files left out are not
    // among them.
    EXPECT_EQ(first.state.CopiedCount, 8 * 40 * 2 + 17001);
    EXPECT_TRUE(treeOf(mirror) == expected());

    // Files rewritten, a folder gone, a folder added.
    for (int a = 0; a < 8; ++a) {
        const QString file = target + QStringLiteral("a%1/b7/f1.txt").arg(a);
        tree.write(QStringLiteral("target/a%1/b7/f1.txt").arg(a), "rewritten");
        // Pushes the time clearly past that of the mirror copy, as a rewrite soon after the first
        // run could otherwise be too close to tell apart.
        shift(file, 5);
    }
    // b9 loses its counterpart in the target, so the mirror has to drop it as one whole folder.
    QDir(target + QStringLiteral("a5/b9")).removeRecursively();
    tree.write(QStringLiteral("target/a6/new/deeper/n.txt"), "new");
    JobRun second;
    run(second, e);
    EXPECT_EQ(second.state.ErrorCount, 0);
    // One rewritten file in each of the eight a folders, and n.txt in the new one.
    EXPECT_EQ(second.state.CopiedCount, 8 + 1);
    EXPECT_EQ(second.state.DeletedFolderCount, 1);
    EXPECT_TRUE(treeOf(mirror) == expected());
}

// A mirror on a 64 KB file system: the first file that does not fit fills it.
TEST_F(MirrorJobTest, FullMirrorStopsTheCopyAndLosesNothing)
{
    const QString small = tree.mkdir(QStringLiteral("small"));
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system needs the superuser";
    // Unmounts on every way out of the test. The fixture's tree outlives this local object, so the
    // mount is gone before the temporary folder is cleaned up.
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{small};

    // 204800 bytes against 65536: the file cannot fit, whether or not small.txt was written before
    // it.
    tree.write(QStringLiteral("target/a/big.bin"), QByteArray(200 * 1024, 'x'));
    tree.write(QStringLiteral("target/a/small.txt"), "small");
    // The walk copies a folder's subfolders before the folder itself.
    tree.write(QStringLiteral("target/later.txt"), "later");
    TDataRec e = entry(false);
    e.MirrorPath = small + QStringLiteral("mirror/");
    // Moving deletes originals after their copy, which makes this the case where a failed copy
    // could cost the user a file.
    e.ZoubunDelF = true;
    JobRun r;
    run(r, e);

    const QString folderA = target + QStringLiteral("a/");
    // Exactly one such line: the first failure ends the copy and no further file is tried.
    EXPECT_EQ(r.host.matching(QStringLiteral("(001)")).size(), 1);
    EXPECT_TRUE(r.host.has(QStringLiteral("Error:ｺﾋﾟｰ先の容量がいっぱいか、書込できません(001) ") + folderA
                           + QStringLiteral("big.bin")));
    EXPECT_TRUE(r.host.log.LogLines.contains(folderA + QStringLiteral(" の増分ｺﾋﾟｰを中止しました。")));
    // The rest of the entry is skipped without a line.
    EXPECT_TRUE(r.host.matching(target + QStringLiteral(" を増分")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(e.MirrorPath + QStringLiteral("later.txt")));
    // No partial copy, and the file that could not be copied stays.
    EXPECT_FALSE(QFileInfo::exists(e.MirrorPath + QStringLiteral("a/big.bin")));
    // small.txt was either moved before the failure or not reached.
    const QStringList inMirror = entriesOf(e.MirrorPath + QStringLiteral("a"));
    // The order of the two files within the folder is left open, so both outcomes are accepted.
    EXPECT_TRUE(inMirror.isEmpty() || inMirror == QStringList{QStringLiteral("small.txt")})
        << inMirror.join(u',').toStdString();
    // Looks for small.txt on the side where it must be: in the target if it was not reached, in
    // the mirror if it was moved.
    const QString smallCopy =
        inMirror.isEmpty() ? folderA + QStringLiteral("small.txt") : e.MirrorPath + QStringLiteral("a/small.txt");
    EXPECT_EQ(TempTree::read(smallCopy), QByteArray("small"));
    EXPECT_EQ(TempTree::read(folderA + QStringLiteral("big.bin")).size(), 200 * 1024);
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("later.txt")));
    EXPECT_GE(r.state.ErrorCount, 1);
}

} // namespace
