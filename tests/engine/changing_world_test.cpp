// Runs during which the world changes under the job: a source or a mirror
// unmounted half-way, a source folder moved away, a link swapped into a
// shared mirror folder by another user, an entry that changed its kind
// (a file became a folder), and destinations that overlap.
#include "engine/job_thread.h"
#include "engine/path_routines.h"

#include "recording_host.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct JobRun {
    RecordingHost host;
    TJobState state;
};

// Every file below folder, as relative paths (hidden ones too).
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    const QDir base(folder);
    std::function<void(const QString&)> walk = [&](const QString& dir) {
        for (const QFileInfo& info :
             QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (info.isDir() && !info.isSymLink())
                walk(info.filePath());
            else
                files << base.relativeFilePath(info.filePath());
        }
    };
    walk(folder);
    files.sort();
    return files;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

const QDateTime Older(QDate(2024, 5, 1), QTime(9, 0));

// The uid of the other user who can write to a shared folder.
constexpr uid_t OtherUser = 4242;

class ChangingWorld : public ::testing::Test {
public:
    void SetUp() override
    {
        target = tree.mkdir(QStringLiteral("target"));
        mirror = tree.path(QStringLiteral("mirror/"));
        settings.RecycleDeleteF = false;
    }

    TDataRec entry(bool mirroring = true) const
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
        e.ExttaisyoF = true;
        return e;
    }

    void run(JobRun& r, const std::vector<TDataRec>& entries, int index = 0)
    {
        r.state.BeginJob();
        TBackUpJobThread job(TbackUpState::stBackUP, false, false, TSycCopyParam{}, TDeleteFolderParam{}, r.host,
                             entries, index, settings, r.state);
        job.Execute();
        r.state.JobRunningF = false;
    }

    void runSync(JobRun& r, const QString& one, const QString& two)
    {
        TSycCopyParam p;
        p.cRecindex = 0;
        p.cOpcopyNo = 1;
        p.cPath1 = one;
        p.cPath2 = two;
        p.cSubFolderCopyF = true;
        p.cExttaisyoF = true;
        p.cOnewaycopyF = true;
        p.cDelFileF = false;
        r.state.BeginJob();
        r.state.YesToAllF = true;
        TBackUpJobThread job(TbackUpState::stManualSycCopy, false, false, p, TDeleteFolderParam{}, r.host, {entry()}, 0,
                             settings, r.state);
        job.Execute();
        r.state.JobRunningF = false;
    }

    QString write(const QString& relative, const QByteArray& content)
    {
        const QString path = tree.write(relative, content);
        TempTree::setModified(path, Older);
        return path;
    }

    TempTree tree;
    QString target;
    QString mirror;
    TJobSettings settings;
};

// --- A file that became a folder, and a folder that became a file -------

TEST_F(ChangingWorld, AnEntryThatChangedItsKindIsReplacedAndTheMirrorSettles)
{
    // "plan" was a file and is now a folder; "notes" was a folder and is
    // now a file.
    write(QStringLiteral("target/plan/a.dwg"), "plan a");
    write(QStringLiteral("target/notes"), "new notes");
    write(QStringLiteral("mirror/plan"), "old plan");
    write(QStringLiteral("mirror/notes/x.dwg"), "old x");
    JobRun first;
    run(first, {entry()});
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("plan/a.dwg")), QByteArray("plan a"));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("notes")), QByteArray("new notes"));
    EXPECT_EQ(first.state.ErrorCount, 0)
        << first.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(first.state.CopiedCount, 2);

    JobRun second;
    run(second, {entry()});
    EXPECT_EQ(second.state.ErrorCount, 0);
    EXPECT_EQ(second.state.CopiedCount, 0);
    EXPECT_EQ(second.state.DeletedFileCount + second.state.DeletedFolderCount, 0);
}

// --- The source changing under the mirror deletion ---------------------

// Builds a source of many folders, each with one file, and a mirror with the
// same files plus one stale file per folder that the deletion walk removes.
class SourceVanishing : public ChangingWorld, public ::testing::WithParamInterface<const char*> {
public:
    static constexpr int Folders = 300;

    void fill()
    {
        for (int i = 0; i < Folders; ++i) {
            const QString folder = QStringLiteral("d%1/").arg(i, 3, 10, QLatin1Char('0'));
            write(QStringLiteral("target/") + folder + QStringLiteral("keep.dwg"), "keep");
            write(QStringLiteral("mirror/") + folder + QStringLiteral("keep.dwg"), "keep");
            write(QStringLiteral("mirror/") + folder + QStringLiteral("stale.dwg"), "stale");
        }
    }

    int keptCopies() const { return int(filesBelow(mirror).filter(QStringLiteral("keep.dwg")).size()); }
};

TEST_P(SourceVanishing, StopsTheDeletionsAndKeepsEveryCopy)
{
    const QString how = QString::fromLatin1(GetParam());
    const bool mount = how == QStringLiteral("unmounted");
    if (mount) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a file system needs the superuser";
        if (::mount("tmpfs", native(target).constData(), "tmpfs", 0, "size=8m") != 0)
            GTEST_SKIP() << "tmpfs mount refused here";
    }
    fill();
    JobRun r;
    bool done = false;
    // Once the first stale file is being deleted, the source goes away.
    r.host.onLine = [&](const QString& line) {
        if (done || !line.startsWith(QStringLiteral("   [削除] ")))
            return;
        done = true;
        if (mount) {
            ::umount2(native(target).constData(), MNT_DETACH);
        } else if (how == QStringLiteral("replaced")) {
            // The source folder moved away and an empty one in its place.
            ASSERT_EQ(::rename(native(RemoveBackslash(target)).constData(),
                               native(tree.path(QStringLiteral("moved"))).constData()),
                      0);
            ASSERT_EQ(::mkdir(native(target).constData(), 0755), 0);
        } else {
            // Every source subfolder moved away, the source folder stays.
            const QString away = tree.mkdir(QStringLiteral("away"));
            for (const QString& name : QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                ASSERT_EQ(::rename(native(target + name).constData(), native(away + name).constData()), 0);
        }
    };
    run(r, {entry()});
    if (mount)
        ::umount2(native(target).constData(), MNT_DETACH);
    ASSERT_TRUE(done);
    EXPECT_EQ(keptCopies(), Folders);
    EXPECT_EQ(r.state.DeletedFolderCount, 0);
    EXPECT_EQ(r.host.matching(QStringLiteral("のﾌｧｲﾙの削除を中止しました")).size(), 1)
        << r.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(r.state.ErrorCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, SourceVanishing, ::testing::Values("unmounted", "replaced", "subfoldersMoved"));

// An ordinary run over the same tree deletes every stale file and nothing
// else, with no error.
TEST_F(SourceVanishing, AnUndisturbedRunDeletesOnlyTheStaleFiles)
{
    fill();
    JobRun r;
    run(r, {entry()});
    EXPECT_EQ(keptCopies(), Folders);
    EXPECT_TRUE(filesBelow(mirror).filter(QStringLiteral("stale")).isEmpty());
    EXPECT_EQ(r.state.DeletedFileCount, Folders);
    EXPECT_EQ(r.state.ErrorCount, 0);
}

// --- The mirror or the partner unmounted during the run -----------------

class TargetVanishing : public ChangingWorld, public ::testing::WithParamInterface<const char*> { };

TEST_P(TargetVanishing, NothingLandsInTheBareMountPointAndNoSourceGoes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs the superuser";
    const QString how = QString::fromLatin1(GetParam());
    const QString stick = tree.mkdir(QStringLiteral("stick"));
    if (::mount("tmpfs", native(stick).constData(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "tmpfs mount refused here";
    for (int i = 0; i < 20; ++i)
        write(QStringLiteral("target/f%1/a.dwg").arg(i, 2, 10, QLatin1Char('0')), "drawing");
    JobRun r;
    bool done = false;
    // The stick is pulled as the first folder's copy begins.
    r.host.onLine = [&](const QString& line) {
        if (done
            || !(line.endsWith(QStringLiteral("ｺﾋﾟｰしています... "))
                 || line.endsWith(QStringLiteral("をしています..."))))
            return;
        done = true;
        ::umount2(native(stick).constData(), MNT_DETACH);
    };
    if (how == QStringLiteral("sync")) {
        runSync(r, target, stick);
    } else {
        TDataRec e = entry(how == QStringLiteral("mirror"));
        e.MirrorPath = stick + QStringLiteral("backup/");
        e.ZoubunDelF = how == QStringLiteral("move");
        run(r, {e});
    }
    ::umount2(native(stick).constData(), MNT_DETACH);
    ASSERT_TRUE(done);
    EXPECT_EQ(filesBelow(stick), QStringList());
    EXPECT_EQ(filesBelow(target).size(), 20);
    EXPECT_EQ(r.state.DeletedFileCount, 0);
    EXPECT_EQ(r.host.matching(QStringLiteral(" が見つからないか、別のﾌｫﾙﾀﾞに替わったため、ｺﾋﾟｰを中止しました")).size(),
              1)
        << r.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Copies, TargetVanishing, ::testing::Values("mirror", "move", "sync"));

// A mirror path whose parent is missing (a medium not mounted, with only its
// bare mount point left) is not made as a chain of folders on the local disk.
TEST_F(ChangingWorld, AMirrorPathIsNeverMadeThroughAMissingFolder)
{
    const QString bare = tree.mkdir(QStringLiteral("media/stick"));
    write(QStringLiteral("target/a.dwg"), "drawing");
    TDataRec e = entry();
    e.MirrorPath = bare + QStringLiteral("backup/mirror/");
    JobRun r;
    run(r, {e});
    EXPECT_EQ(filesBelow(bare), QStringList());
    EXPECT_FALSE(QFileInfo::exists(bare + QStringLiteral("backup")));
    EXPECT_EQ(r.host.matching(QStringLiteral("のﾐﾗｰﾊﾟｽが見つからないか、書き込みができません(009)")).size(), 1);

    // Its last folder alone is made where its parent is there.
    e.MirrorPath = bare + QStringLiteral("backup/");
    JobRun made;
    run(made, {e});
    EXPECT_EQ(filesBelow(bare), QStringList{QStringLiteral("backup/a.dwg")});
    EXPECT_EQ(made.state.ErrorCount, 0);
}

// --- Destinations that overlap ---------------------------------------------

TEST_F(ChangingWorld, AMirroringNeverDeletesSnapshotsOrAnotherEntrysCopies)
{
    write(QStringLiteral("target/a.dwg"), "a");
    // The revision path inside the mirror folder: the second run would
    // delete every snapshot.
    TDataRec withSnapshots = entry();
    withSnapshots.RevisionCopyF = true;
    withSnapshots.RevisionPath = mirror + QStringLiteral("rev/");
    for (int runs = 0; runs < 2; ++runs) {
        JobRun r;
        run(r, {withSnapshots});
        EXPECT_EQ(r.host.matching(QStringLiteral("のﾘﾋﾞｼﾞｮﾝﾊﾟｽがﾐﾗｰﾊﾟｽと同じﾌｫﾙﾀﾞか、その中にあります")).size(), 1);
    }
    EXPECT_EQ(QDir(mirror + QStringLiteral("rev/")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    // Two entries mirroring into one folder: each would delete the other's
    // copies on every run.
    write(QStringLiteral("other/b.dwg"), "b");
    const QString shared = tree.mkdir(QStringLiteral("shared"));
    write(QStringLiteral("shared/a.dwg"), "a");
    TDataRec first = entry();
    first.MirrorPath = shared;
    TDataRec second = entry();
    second.BackUpName = QStringLiteral("模型");
    second.TagetDir = tree.path(QStringLiteral("other/"));
    second.MirrorPath = shared + QStringLiteral("./");
    JobRun both;
    run(both, {first, second}, 1);
    EXPECT_EQ(filesBelow(shared), QStringList{QStringLiteral("a.dwg")});
    EXPECT_EQ(both.host.matching(QStringLiteral("のﾐﾗｰﾊﾟｽと同じﾌｫﾙﾀﾞか、その中に 図面 のﾐﾗｰﾊﾟｽがあります")).size(), 1);
    EXPECT_EQ(both.state.DeletedFileCount, 0);

    // An incremental copy deletes nothing: it may share the folder.
    second.MirrorDelF = false;
    JobRun incremental;
    run(incremental, {first, second}, 1);
    EXPECT_EQ(filesBelow(shared), (QStringList{QStringLiteral("a.dwg"), QStringLiteral("b.dwg")}));
    EXPECT_EQ(incremental.state.ErrorCount, 0);
}

// --- A link swapped into a mirror folder another user can write to -------

struct SwapCase {
    const char* name;
    // What the walk deletes in the shared folder's "d" (a file or a folder),
    // and what the victim keeps at the same place outside the mirror.
    const char* stale;
    const char* line;
};

class SwappedLink : public ChangingWorld, public ::testing::WithParamInterface<SwapCase> { };

// Swaps mirror/shared/d for a link to the victim's folder, as the other
// user: a child process that takes that user's identity when the test runs
// as the superuser.
void swapInLink(const QString& shared, const QString& victim)
{
    const QByteArray d = native(shared + QStringLiteral("d"));
    const QByteArray old = native(shared + QStringLiteral("d.old"));
    const QByteArray to = native(RemoveBackslash(victim));
    if (::geteuid() != 0) {
        ASSERT_EQ(::rename(d.constData(), old.constData()), 0);
        ASSERT_EQ(::symlink(to.constData(), d.constData()), 0);
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ok =
            ::setresgid(OtherUser, OtherUser, OtherUser) == 0 && ::setresuid(OtherUser, OtherUser, OtherUser) == 0
            && ::rename(d.constData(), old.constData()) == 0 && ::symlink(to.constData(), d.constData()) == 0;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_P(SwappedLink, NeverDeletesOutsideTheMirror)
{
    const SwapCase& c = GetParam();
    write(QStringLiteral("target/shared/d/keep.dwg"), "keep");
    write(QStringLiteral("mirror/shared/d/keep.dwg"), "keep");
    write(QStringLiteral("mirror/shared/d/") + QString::fromUtf8(c.stale), "stale copy");
    const QString victim = tree.path(QStringLiteral("victim/"));
    write(QStringLiteral("victim/") + QString::fromUtf8(c.stale), "the victim's own");
    write(QStringLiteral("victim/keep.dwg"), "the victim's other file");
    const QString shared = mirror + QStringLiteral("shared/");
    ASSERT_EQ(::chmod(native(shared).constData(), 0777), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(native(shared).constData(), OtherUser, OtherUser), 0);
        // The other user can reach the shared folder.
        ASSERT_EQ(::chmod(native(tree.root()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(native(mirror).constData(), 0755), 0);
    }

    JobRun r;
    bool swapped = false;
    r.host.onLine = [&](const QString& line) {
        if (swapped || line != QStringLiteral("   [削除] ") + shared + QString::fromUtf8(c.line))
            return;
        swapped = true;
        swapInLink(shared, victim);
    };
    run(r, {entry()});
    ASSERT_TRUE(swapped);
    EXPECT_EQ(filesBelow(victim), QStringList{QStringLiteral("keep.dwg")} + QStringList{QString::fromUtf8(c.stale)});
    EXPECT_EQ(TempTree::read(victim + QString::fromUtf8(c.stale)), QByteArray("the victim's own"));
    // What was deleted is the stale copy in the mirror folder the walk had
    // opened, now under its new name.
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("d.old/") + QString::fromUtf8(c.stale)));
}

INSTANTIATE_TEST_SUITE_P(Deletions, SwappedLink,
                         ::testing::Values(SwapCase{"File", "stale.dwg", "d/stale.dwg"},
                                           SwapCase{"Folder", "sub/x.dwg", "d/sub/"}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

} // namespace
