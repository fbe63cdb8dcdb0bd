// Faults that lose the user's only copy: moving onto the source itself,
// moving over a different copy, mirroring an empty mount point, temporary
// files that travel, snapshots through planted links, and files left out
// without a word.
#include "engine/folder_identity.h"
#include "engine/job_thread.h"
#include "platform/temp_file.h"

#include "recording_host.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plants a small folder tree, runs a backup or sync job over it and checks three things: the files
// left on disk, the counts in the job's state and the lines the host recorded. The DataSafety
// fixture owns the temporary tree and builds the job entries; its run and runSync execute the job
// to its end before the checks begin. A JobRun holds the host and state of one run, so a test that
// runs twice takes a new one to have its counts and lines start afresh. CompareFolders and the
// temporary-name functions are also tested directly, without a job.
struct JobRun {
    RecordingHost host;
    TJobState state;
};

// Unlike filesBelow, this looks at one level only and lists folders and links too, so an empty
// result means that nothing at all was put there.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every file below folder, as relative paths (hidden ones too).
QStringList filesBelow(const QString& folder)
{
    // A link to a folder counts as one entry and is not entered, so the walk cannot leave the tree
    // or go round in a loop. Empty folders leave no trace in the result, and a missing folder
    // gives an empty list just as an empty one does.
    QStringList files;
    const QDir base(folder);
    // The walk is held in a std::function because a plain lambda has no name by which it could
    // call itself.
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
    // The order of the walk is not the order of the full relative paths, so the list is sorted to
    // be comparable with the literal lists in the tests.
    files.sort();
    return files;
}

// A fixed time that write gives to source and copy alike. Two files with the default time differ
// only in size or content, so a test that wants the source to look newer must pass another time.
const QDateTime Older(QDate(2024, 5, 1), QTime(9, 0));

class DataSafety : public ::testing::Test {
public:
    void SetUp() override
    {
        // The paths end in a slash, since the tests append names straight to them. Only target
        // exists after this; mirror and rev are mere paths until a test or a run makes them.
        target = tree.mkdir(QStringLiteral("target"));
        mirror = tree.path(QStringLiteral("mirror/"));
        rev = tree.path(QStringLiteral("rev/"));
        settings.RecycleDeleteF = false;
    }

    TDataRec entry() const
    {
        // The base entry is an incremental copy with subfolders: it takes no snapshot and deletes
        // nothing on either side. With CopyExt empty no file is left out by its extension. The
        // tests switch on the one option they are about.
        TDataRec e;
        e.BackUpName = QStringLiteral("図面");
        e.TagetDir = target;
        e.MirrorPath = mirror;
        e.RevisionPath = rev;
        e.RevisionCopyF = false;
        e.MirroringF = true;
        e.MirrorDelF = false;
        e.SubFoldercopyF = true;
        e.FoldertaisyoF = false;
        e.CopyExt = QString();
        e.ExttaisyoF = true;
        return e;
    }

    TDataRec moving() const
    {
        // ZoubunDelF turns the incremental copy into a move: a source file is deleted once its
        // copy is found to match.
        TDataRec e = entry();
        e.ZoubunDelF = true;
        return e;
    }

    TDataRec revision() const
    {
        // Takes snapshots only. Tests that need the mirror and the snapshot in one run set
        // MirroringF again themselves.
        TDataRec e = entry();
        e.MirroringF = false;
        e.RevisionCopyF = true;
        return e;
    }

    void run(JobRun& r, const TDataRec& e, TbackUpState state = TbackUpState::stBackUP)
    {
        // Execute is called directly, not on a thread of its own, so the state and the host's
        // lines are final when run returns. BeginJob has to come before the job is made, and the
        // running flag is cleared by hand afterwards.
        r.state.BeginJob();
        TBackUpJobThread job(state, false, false, TSycCopyParam{}, TDeleteFolderParam{}, r.host, {e}, 0, settings,
                             r.state);
        job.Execute();
        r.state.JobRunningF = false;
    }

    void runSync(JobRun& r, const QString& one, const QString& two, bool onewayF, bool delFileF)
    {
        // The two folders of a sync copy come from these parameters; the entry passed along only
        // fills the record that cRecindex 0 points at. With onewayF the copying goes from one to
        // two, and delFileF lets it delete what the receiving side has in excess.
        TSycCopyParam p;
        p.cRecindex = 0;
        p.cOpcopyNo = 1;
        p.cPath1 = one;
        p.cPath2 = two;
        p.cSubFolderCopyF = true;
        p.cExttaisyoF = true;
        p.cOnewaycopyF = onewayF;
        p.cDelFileF = delFileF;
        r.state.BeginJob();
        // Set after BeginJob, so that nothing BeginJob does to the state can undo it.
        r.state.YesToAllF = true;
        TBackUpJobThread job(TbackUpState::stManualSycCopy, false, false, p, TDeleteFolderParam{}, r.host, {entry()}, 0,
                             settings, r.state);
        job.Execute();
        r.state.JobRunningF = false;
    }

    QString write(const QString& relative, const QByteArray& content, const QDateTime& time = Older)
    {
        const QString path = tree.write(relative, content);
        // The time is set after the content, because writing a file moves its modification time to
        // now.
        TempTree::setModified(path, time);
        return path;
    }

    void writeThree()
    {
        // Three different contents, so a file overwritten by another is noticed as well as a lost
        // one. The file in sub also creates the subfolder that some mirror spellings pass through.
        write(QStringLiteral("target/a.dwg"), "alpha");
        write(QStringLiteral("target/b.dwg"), "bravo");
        write(QStringLiteral("target/sub/c.dwg"), "charlie");
    }

    void expectThreeIntact()
    {
        EXPECT_EQ(TempTree::read(target + QStringLiteral("a.dwg")), QByteArray("alpha"));
        EXPECT_EQ(TempTree::read(target + QStringLiteral("b.dwg")), QByteArray("bravo"));
        EXPECT_EQ(TempTree::read(target + QStringLiteral("sub/c.dwg")), QByteArray("charlie"));
    }

    TempTree tree;
    QString target;
    QString mirror;
    QString rev;
    TJobSettings settings;
};

// --- One folder under two names ---------------------------------------

struct SpellingCase {
    // The path is made by a function and not stored as text, because the temporary tree does not
    // exist yet when the table is built. The functions capture nothing, as a plain function
    // pointer requires, and so get the fixture as an argument.
    const char* name;
    // How the mirror path names (or relates to) the target folder.
    QString (*mirrorOf)(DataSafety&, const QString& target);
};

// Lends the DataSafety fixture to the table of spellings; its members are public so that the
// functions in the table can reach the tree.
class MirrorSpelling : public DataSafety, public ::testing::WithParamInterface<SpellingCase> { };

// The first six name the target folder itself, by altered text or through a link. The last two
// name a folder within it and one around it, where the copy and its source would lie in one tree.
const SpellingCase spellings[] = {
    {"SameText", [](DataSafety&, const QString& t) { return t; }},
    {"DotSegment", [](DataSafety&, const QString& t) { return t + QStringLiteral("./"); }},
    {"DoubledSlash", [](DataSafety&, const QString& t) { return QStringLiteral("/") + t; }},
    {"ParentSegment", [](DataSafety&, const QString& t) { return t + QStringLiteral("sub/../"); }},
    {"LinkToTarget",
     [](DataSafety& d, const QString& t) {
         const QString at = d.tree.path(QStringLiteral("alias"));
         QFile::link(t, at);
         return at + QLatin1Char('/');
     }},
    {"LinkToParent",
     [](DataSafety& d, const QString& t) {
         const QString at = d.tree.path(QStringLiteral("up"));
         QFile::link(d.tree.root(), at);
         return at + QStringLiteral("/target/");
     }},
    {"InsideTarget", [](DataSafety&, const QString& t) { return t + QStringLiteral("sub/"); }},
    {"AroundTarget", [](DataSafety& d, const QString&) { return d.tree.root(); }},
};

TEST_P(MirrorSpelling, MovingOntoTheTargetItselfIsRefusedAndLosesNothing)
{
    // The files come first: mirrorOf may return a path through target/sub, which has to exist for
    // the path to resolve.
    writeThree();
    TDataRec e = moving();
    e.MirrorPath = GetParam().mirrorOf(*this, target);
    // Tried with and without mirroring, because the deletion walk is a second way to lose the
    // files besides the move.
    for (bool mirroring : {false, true}) {
        e.MirrorDelF = mirroring;
        JobRun r;
        run(r, e, TbackUpState::stTask);
        expectThreeIntact();
        EXPECT_EQ(r.state.DeletedFileCount, 0);
        // The entry is refused as a whole, which gives one error however many files it holds.
        EXPECT_EQ(r.state.ErrorCount, 1);
        EXPECT_EQ(r.host.matching(QStringLiteral("のﾐﾗｰﾊﾟｽと対象ﾌｫﾙﾀﾞが同じﾌｫﾙﾀﾞか、一方が他方の中にあります")).size(),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(Spellings, MirrorSpelling, ::testing::ValuesIn(spellings),
                         [](const ::testing::TestParamInfo<SpellingCase>& info) {
                             // The name field becomes part of the test's name, so it may hold only
                             // letters and digits and must differ from case to case.
                             return std::string(info.param.name);
                         });

TEST_F(DataSafety, ABindMountOfTheTargetIsTheSameFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "bind mounts need the superuser";
    writeThree();
    const QString bind = tree.mkdir(QStringLiteral("bind"));
    // A bind mount has no link to resolve, so the two paths stay different even in their canonical
    // form. Only the device and inode numbers, which are equal on both, show that it is one
    // folder.
    if (::mount(QFile::encodeName(target).constData(), QFile::encodeName(bind).constData(), nullptr, MS_BIND, nullptr)
        != 0)
        GTEST_SKIP() << "bind mount refused here";
    TDataRec e = moving();
    e.MirrorPath = bind;
    JobRun r;
    run(r, e);
    // Both comparisons have to run while the mount is in place. Once it is detached, bind is an
    // empty folder of its own and they would come out as apart.
    EXPECT_EQ(CompareFolders(target, bind), FolderOverlap::Same);
    EXPECT_EQ(CompareFolders(target + QStringLiteral("sub/"), bind), FolderOverlap::FirstInside);
    ::umount2(QFile::encodeName(bind).constData(), MNT_DETACH);
    // Checked after the unmount, and the unmount has to happen in any case before the tree is
    // cleaned up, or the removal would reach the target's files through the mount.
    expectThreeIntact();
    EXPECT_EQ(r.state.ErrorCount, 1);
}

// The source mounted a second time inside the copy tree: the deletion walk
// must not remove it as a folder the source lacks.
TEST_F(DataSafety, DeletionSparesTheSourceBoundInsideTheCopy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "bind mounts need the superuser";
    writeThree();
    write(QStringLiteral("usb/stray.dwg"), "stray");
    const QString bound = tree.mkdir(QStringLiteral("usb/bound"));
    if (::mount(QFile::encodeName(target).constData(), QFile::encodeName(bound).constData(), nullptr, MS_BIND, nullptr)
        != 0)
        GTEST_SKIP() << "bind mount refused here";
    JobRun r;
    // The source has no folder named bound, so to the deletion walk it looks like an extra folder
    // of the copy. Deleting its contents would delete the source's own files.
    runSync(r, target, tree.path(QStringLiteral("usb/")), true, true);
    ::umount2(QFile::encodeName(bound).constData(), MNT_DETACH);
    expectThreeIntact();
    // The stray file must be gone: this proves that the deletion walk did run and spared the bound
    // folder, and was not simply skipped.
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("usb/stray.dwg"))));
}

TEST_F(DataSafety, SyncCopyBetweenTwoNamesOfOneFolderIsRefused)
{
    writeThree();
    QFile::link(target, tree.path(QStringLiteral("alias")));
    for (bool oneway : {false, true}) {
        JobRun r;
        // Deletion is on in both directions. If the two names were taken for two folders, copying
        // and deleting would work on the very same files.
        runSync(r, target, tree.path(QStringLiteral("alias/")), oneway, true);
        expectThreeIntact();
        EXPECT_EQ(r.state.ErrorCount, 1);
        EXPECT_EQ(r.state.CopiedCount, 0);
    }
}

// The result tells which argument lies within the other, so swapping the arguments swaps
// FirstInside and SecondInside. A final slash makes no difference.
TEST(CompareFolders, JudgesByIdentityNotText)
{
    TempTree tree;
    const QString a = tree.mkdir(QStringLiteral("a"));
    tree.mkdir(QStringLiteral("a/b"));
    const QString other = tree.mkdir(QStringLiteral("other"));
    QFile::link(a, tree.path(QStringLiteral("link")));
    EXPECT_EQ(CompareFolders(a, tree.path(QStringLiteral("link/"))), FolderOverlap::Same);
    EXPECT_EQ(CompareFolders(a, tree.path(QStringLiteral("link/b/"))), FolderOverlap::SecondInside);
    EXPECT_EQ(CompareFolders(tree.path(QStringLiteral("link/b")), a), FolderOverlap::FirstInside);
    // A folder still to be made is judged by where it would be made.
    EXPECT_EQ(CompareFolders(a, tree.path(QStringLiteral("link/new/deeper/"))), FolderOverlap::SecondInside);
    EXPECT_EQ(CompareFolders(a, other), FolderOverlap::Apart);
    // The text of "ab" begins with that of "a", so a comparison of prefixes would place it inside.
    // It does not exist, and the place where it would be made is beside a.
    EXPECT_EQ(CompareFolders(a, tree.path(QStringLiteral("ab/"))), FolderOverlap::Apart);
    // An empty path overlaps with nothing, so a path left unset does not count as a conflict.
    EXPECT_EQ(CompareFolders(QString(), a), FolderOverlap::Apart);
}

// --- Moving only what has really been copied ---------------------------

TEST_F(DataSafety, MovingKeepsASourceWhoseCopyDiffersInSize)
{
    // Both pairs have equal times, so nothing marks the report as newer and the old copy stays.
    // The sizes, 22 bytes against 10, show that the mirror does not hold this report, and deleting
    // the source would lose it. The other pair is equal in size and time.
    write(QStringLiteral("target/report.doc"), "the new, longer report");
    write(QStringLiteral("mirror/report.doc"), "old report");
    write(QStringLiteral("target/same.doc"), "same");
    write(QStringLiteral("mirror/same.doc"), "same");
    JobRun r;
    run(r, moving());
    EXPECT_EQ(TempTree::read(target + QStringLiteral("report.doc")), QByteArray("the new, longer report"));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("report.doc")), QByteArray("old report"));
    EXPECT_EQ(r.host.matching(QStringLiteral("はｺﾋﾟｰ先のﾌｧｲﾙと一致しないため削除しませんでした")).size(), 1);
    // An equal copy lets its source go.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("same.doc")));
    // One deletion for same.doc and one error for report.doc: a source that is kept back counts as
    // an error, so the user learns that the move is incomplete.
    EXPECT_EQ(r.state.DeletedFileCount, 1);
    EXPECT_EQ(r.state.ErrorCount, 1);
}

TEST_F(DataSafety, MovingKeepsASourceWrittenToWhileItWasCopied)
{
    const QString source = write(QStringLiteral("target/log.txt"), "first part");
    JobRun r;
    r.host.onLine = [&](const QString& line) {
        if (!line.startsWith(QStringLiteral("   [増分ｺﾋﾟｰ] log.txt")))
            return;
        // Runs inside the job, at the moment the file's copy line is reported. The file grows from
        // 10 to 19 bytes and gets a new time, so it no longer matches what the job set out to
        // copy.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(" and more");
    };
    run(r, moving());
    // The whole text matters here. Had the source been deleted before the append, opening it would
    // have made a new file holding only the added words.
    EXPECT_EQ(TempTree::read(source), QByteArray("first part and more"));
    EXPECT_EQ(r.state.DeletedFileCount, 0);
    EXPECT_EQ(r.state.ErrorCount, 1);
}

// --- A mirror of an empty source ---------------------------------------

TEST_F(DataSafety, MirrorOfAnEmptySourceDeletesNothing)
{
    // Spreads 21 copies over three subfolders, seven in each; number 4, for instance, becomes
    // sub1/file4.dwg. The source has none of these folders, so plain mirroring would remove them
    // all.
    for (int i = 0; i < 21; ++i)
        write(QStringLiteral("mirror/sub%1/file%2.dwg").arg(i % 3).arg(i), "copy");
    TDataRec e = entry();
    e.MirrorDelF = true;
    JobRun r;
    run(r, e);
    EXPECT_EQ(filesBelow(mirror).size(), 21);
    EXPECT_EQ(r.state.DeletedFileCount, 0);
    EXPECT_EQ(r.state.ErrorCount, 1);
    EXPECT_EQ(r.host.matching(QStringLiteral(" に対象のﾌｧｲﾙが1つもないため、")).size(), 1);

    // A source holding only files the rules leave out selects none either.
    write(QStringLiteral("target/notes.txt"), "not a drawing");
    // The extension filter stays set for the third run as well. That is why notes.txt does not
    // reach the mirror there and kept.dwg is its only file.
    e.CopyExt = QStringLiteral(".dwg");
    JobRun onlyOthers;
    run(onlyOthers, e);
    EXPECT_EQ(filesBelow(mirror).size(), 21);
    EXPECT_EQ(onlyOthers.state.ErrorCount, 1);

    // One selected file is a real source: the rest of the mirror goes.
    write(QStringLiteral("target/kept.dwg"), "drawing");
    JobRun real;
    run(real, e);
    EXPECT_EQ(filesBelow(mirror), QStringList{QStringLiteral("kept.dwg")});
    EXPECT_EQ(real.state.ErrorCount, 0);
}

// The same guard for a sync copy: a source folder that exists but is empty, as a mount point is
// with nothing mounted, must not empty the other side.
TEST_F(DataSafety, OneWayCopyWithDeletionFromAnEmptyFolderDeletesNothing)
{
    const QString one = tree.mkdir(QStringLiteral("usb-mount"));
    write(QStringLiteral("work/a.dwg"), "a");
    write(QStringLiteral("work/deep/b.dwg"), "b");
    JobRun r;
    runSync(r, one, tree.path(QStringLiteral("work/")), true, true);
    EXPECT_EQ(filesBelow(tree.path(QStringLiteral("work/"))),
              (QStringList{QStringLiteral("a.dwg"), QStringLiteral("deep/b.dwg")}));
    EXPECT_EQ(r.state.ErrorCount, 1);
}

TEST_F(DataSafety, MirrorOfAnEmptyMountedFileSystemDeletesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs the superuser";
    // The mount covers the target with an empty file system of its own, so the source is on
    // another device than the mirror. Being a mounted file system does not make an empty source
    // count as a real one.
    if (::mount("tmpfs", QFile::encodeName(target).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "tmpfs mount refused here";
    write(QStringLiteral("mirror/a.dwg"), "a");
    write(QStringLiteral("mirror/b/c.dwg"), "c");
    TDataRec e = entry();
    e.MirrorDelF = true;
    JobRun r;
    run(r, e);
    ::umount2(QFile::encodeName(target).constData(), MNT_DETACH);
    EXPECT_EQ(filesBelow(mirror), (QStringList{QStringLiteral("a.dwg"), QStringLiteral("b/c.dwg")}));
    EXPECT_EQ(r.state.ErrorCount, 1);
}

// --- Our own temporary files -------------------------------------------

// A temporary name as the program makes it, for planting a killed run's leftover.
QString ownTemp(const char* name)
{
    // Each call gives a new name. A test that has to look for the file later must keep the result,
    // as those with partial and leftover do.
    return QFile::decodeName(OwnTempName(QByteArray(name)));
}

TEST(OwnTempName, KnowsTheNamesItMadeAndNoLookAlike)
{
    // The samples include a name that already contains the marker, one that begins with a dot, and
    // one with multibyte characters, where the change further down alters a single byte.
    for (const char* name : {"report.doc", "a", "x.pvtmp-a", "図面 v2.dwg", ".hidden"}) {
        const QByteArray made = OwnTempName(QByteArray(name));
        EXPECT_TRUE(IsOwnTempName(made.constData())) << made.constData();
        EXPECT_NE(made, OwnTempName(QByteArray(name))) << "every name is fresh";
        // One digit off, the name part changed, or no leading dot: not ours.
        QByteArray digitOff = made;
        // Swaps the last character for a 0, or for a 1 if it was a 0, so the result differs from
        // the made name in every case.
        digitOff[digitOff.size() - 1] = digitOff.endsWith('0') ? '1' : '0';
        EXPECT_FALSE(IsOwnTempName(digitOff.constData())) << digitOff.constData();
        QByteArray renamed = made;
        // The ending is left as it was and only the name before it changes. The ending must
        // therefore belong to that one name, and a well-formed ending alone is not enough.
        renamed[1] = renamed[1] == 'q' ? 'r' : 'q';
        EXPECT_FALSE(IsOwnTempName(renamed.constData())) << renamed.constData();
        EXPECT_FALSE(IsOwnTempName(made.constData() + 1)) << made.constData();
    }
    // Users' names that merely look like ours.
    for (const char* name :
         {".budget.pvtmp-2024", ".report.doc.pvtmp-1x9z", ".a.pvtmp-0", ".a.pvtmp-000000000000", ".report.doc.pvtmp-",
          ".pvtmp-1", ".report.doc", ".a.pvtmp-1.txt", "report.doc.pvtmp-1x9z"})
        EXPECT_FALSE(IsOwnTempName(name)) << name;
}

TEST_F(DataSafety, TemporaryFilesAreNeverCopiedAndStaleOnesAreRemoved)
{
    write(QStringLiteral("target/a.dwg"), "a");
    const QString partial = ownTemp("a.dwg");
    write(QStringLiteral("target/") + partial, "partial in the source");
    write(QStringLiteral("mirror/") + ownTemp("b.dwg"), "left by a killed copy");
    write(QStringLiteral("mirror/sub/") + ownTemp("c.dwg"), "left by a killed copy");
    // With the subfolder present in the source, mirror/sub is not an extra folder that goes as a
    // whole; the leftover in it has to be recognised and removed by itself.
    tree.mkdir(QStringLiteral("target/sub"));
    // Not made by the program: the user's own files.
    write(QStringLiteral("target/b.dwg.pvtmp-1"), "users");
    write(QStringLiteral("target/.c.pvtmp-"), "users");
    // Setting the modification time back does not set back the inode's change time, which the
    // system keeps. The pause puts a clear gap between the planting of the files and the start of
    // the job.
    QThread::msleep(20);
    TDataRec e = revision();
    e.MirroringF = true;
    e.MirrorDelF = true;
    JobRun r;
    run(r, e);
    // The list also shows that BackUpData.dat, which the snapshot part keeps in the source folder,
    // is not carried into the mirror.
    EXPECT_EQ(filesBelow(mirror),
              (QStringList{QStringLiteral(".c.pvtmp-"), QStringLiteral("a.dwg"), QStringLiteral("b.dwg.pvtmp-1")}));
    // Neither snapshot nor data file knows the temporary file.
    const QStringList snapshot = filesBelow(rev);
    EXPECT_FALSE(snapshot.filter(partial).size());
    EXPECT_FALSE(TempTree::read(target + QStringLiteral("BackUpData.dat")).contains(partial.toUtf8()));
    EXPECT_EQ(r.state.ErrorCount, 0);
}

// A user's files named like temporaries (a budget kept as ".budget.pvtmp-2024")
// are files like any other: walked, copied, snapshotted, and never removed by
// the cleanup of temporaries.
TEST_F(DataSafety, UsersFilesThatLookLikeTemporariesAreBackedUpAndKept)
{
    const QString lookAlike = QStringLiteral(".budget.pvtmp-2024");
    // One day newer than the copies planted in the mirror, so the run has a reason to replace
    // them. With equal times the old copies could stay and the test would say nothing about the
    // walk.
    const QDateTime newer = Older.addDays(1);
    write(QStringLiteral("target/") + lookAlike, "budget", newer);
    write(QStringLiteral("target/sub/.plan.dwg.pvtmp-k1"), "plan", newer);
    // The same names in the mirror, older: the user's copies from before.
    write(QStringLiteral("mirror/") + lookAlike, "old budget");
    write(QStringLiteral("mirror/sub/.plan.dwg.pvtmp-k1"), "old plan");
    // One that only the mirror holds, with mirroring off: it stays.
    write(QStringLiteral("mirror/.notes.pvtmp-7"), "notes");
    QThread::msleep(20);
    TDataRec e = revision();
    e.MirroringF = true;
    e.MirrorDelF = false;
    JobRun r;
    run(r, e);
    EXPECT_EQ(TempTree::read(mirror + lookAlike), QByteArray("budget"));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("sub/.plan.dwg.pvtmp-k1")), QByteArray("plan"));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral(".notes.pvtmp-7")), QByteArray("notes"));
    EXPECT_EQ(TempTree::read(target + lookAlike), QByteArray("budget"));
    const QStringList snapshot = filesBelow(rev);
    EXPECT_EQ(snapshot.filter(lookAlike).size(), 1) << snapshot.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(snapshot.filter(QStringLiteral(".plan.dwg.pvtmp-k1")).size(), 1);
    EXPECT_TRUE(TempTree::read(target + QStringLiteral("BackUpData.dat")).contains(lookAlike.toUtf8()));
    // Two source files, each copied once to the mirror and once to the snapshot, make four. The
    // file that only the mirror holds is not copied.
    EXPECT_EQ(r.state.CopiedCount, 4);
    EXPECT_EQ(r.state.ErrorCount, 0);
}

TEST_F(DataSafety, TwoWayCopyCarriesNoPartialFileAndCleansBothSides)
{
    const QString one = tree.mkdir(QStringLiteral("one"));
    const QString two = tree.mkdir(QStringLiteral("two"));
    write(QStringLiteral("one/a.dwg"), "a");
    write(QStringLiteral("one/") + ownTemp("big.dwg"), QByteArray(4096, 'x'));
    write(QStringLiteral("two/") + ownTemp("c.dwg"), QByteArray(4096, 'y'));
    QThread::msleep(20);
    JobRun r;
    // Deletion is off, yet the leftovers on both sides must go: removing the program's own
    // temporary files does not depend on the deletion option. The one real file still crosses
    // over.
    runSync(r, one, two, false, false);
    EXPECT_EQ(filesBelow(one), QStringList{QStringLiteral("a.dwg")});
    EXPECT_EQ(filesBelow(two), QStringList{QStringLiteral("a.dwg")});
}

// --- Snapshots and planted links ---------------------------------------

TEST_F(DataSafety, SnapshotIsNeverWrittenThroughALinkInTheRevisionTree)
{
    write(QStringLiteral("target/top.dwg"), "top");
    write(QStringLiteral("target/revsub/a.dwg"), "a");
    const QString outside = tree.mkdir(QStringLiteral("outside"));
    tree.mkdir(QStringLiteral("rev"));
    // The link bears the name of the source subfolder, so it sits just where that subfolder's
    // snapshots go. If it were followed, a.dwg would land in outside.
    QFile::link(outside, rev + QStringLiteral("revsub"));
    JobRun r;
    run(r, revision());
    EXPECT_TRUE(entriesOf(outside).isEmpty());
    EXPECT_EQ(r.host.matching(rev + QStringLiteral("revsub/ ﾌｫﾙﾀﾞが作成できません(006)")).size(), 1);
    EXPECT_EQ(r.state.ErrorCount, 1);
    // The folder beside it still gets its snapshot.
    EXPECT_EQ(filesBelow(rev).filter(QStringLiteral("top.dwg")).size(), 1);
}

// --- Nothing left out without a word -----------------------------------

// What the mirror cannot hold as a file is named in the log file: a pipe, a
// link leading nowhere, a link to a folder (never followed). A link to a file
// is copied as the file it leads to.
TEST_F(DataSafety, EntriesThatAreNoFilesAreNamedInTheLog)
{
    write(QStringLiteral("target/a.dwg"), "a");
    write(QStringLiteral("outside/b.dwg"), "b");
    tree.mkdir(QStringLiteral("outside/deep"));
    // Opening a pipe for reading waits until someone writes to it, so a walk that tried to copy
    // this entry could hang. It has to be told apart by its type before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(target + QStringLiteral("pipe.dwg")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("nowhere")), target + QStringLiteral("gone.dwg")));
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("outside/b.dwg")), target + QStringLiteral("b.dwg")));
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("outside/deep")), target + QStringLiteral("deep")));
    JobRun r;
    run(r, entry());
    EXPECT_EQ(filesBelow(mirror), (QStringList{QStringLiteral("a.dwg"), QStringLiteral("b.dwg")}));
    // The mirror gets the contents, not the link, so the copy remains usable when the file outside
    // is gone.
    EXPECT_FALSE(QFileInfo(mirror + QStringLiteral("b.dwg")).isSymLink());
    const QString skipped = QStringLiteral("   ** 対象から除外 ** ") + target;
    // The log has to contain the whole line exactly, with path and reason. Such entries are notes
    // and not errors, which is why the error count below is zero.
    EXPECT_TRUE(r.host.log.LogLines.contains(skipped + QStringLiteral("pipe.dwg (通常のﾌｧｲﾙではありません)")));
    EXPECT_TRUE(r.host.log.LogLines.contains(skipped + QStringLiteral("gone.dwg (ﾘﾝｸ先がありません)")));
    EXPECT_TRUE(r.host.log.LogLines.contains(skipped + QStringLiteral("deep/ (ﾘﾝｸ)")));
    EXPECT_EQ(r.state.ErrorCount, 0);
}

TEST_F(DataSafety, NamesThatAreNotTextAreReportedNotDropped)
{
    const QByteArray root = QFile::encodeName(target);
    // The byte ff never occurs in UTF-8, so such a name cannot be made from a QString and is
    // passed to the system as raw bytes. In these literals the character after the escape must not
    // be a hex digit, or it would become part of the escape.
    ASSERT_EQ(::mkdir((root + "dir\xff").constData(), 0755), 0);
    {
        const int fd = ::open((root + "dir\xff/inside.dwg").constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const int fd2 = ::open((root + "plan\xfe.dwg").constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd2, 0);
        ::close(fd2);
    }
    write(QStringLiteral("target/ok.dwg"), "ok");
    for (bool revisionF : {false, true}) {
        TDataRec e = revisionF ? revision() : entry();
        JobRun r;
        run(r, e);
        EXPECT_EQ(r.host.matching(QStringLiteral("は名前の文字ｺｰﾄﾞが正しくないため扱えません")).size(), 2) << revisionF;
        // One error for the folder and one for the file. What lies inside the folder is not
        // counted separately, since the folder is not entered. Both kinds of run must report the
        // same.
        EXPECT_EQ(r.state.ErrorCount, 2) << revisionF;
    }
    EXPECT_TRUE(QFileInfo::exists(mirror + QStringLiteral("ok.dwg")));
}

TEST_F(DataSafety, APathLongerThanTheSystemAllowsIsReported)
{
    write(QStringLiteral("target/a.dwg"), "a");
    // Build a chain of folders deeper than PATH_MAX by walking into each.
    int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const QByteArray part(200, 'd');
    // 24 folders of 200 characters and a slash each make 4824 bytes, above the 4096 of PATH_MAX,
    // while each name stays below the limit of 255. The full path would be refused, so every level
    // is made and opened relative to the one before.
    for (int i = 0; i < 24; ++i) {
        ASSERT_EQ(::mkdirat(fd, part.constData(), 0755), 0);
        const int next = ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "deep.dwg", O_WRONLY | O_CREAT, 0644);
    ::close(file);
    ::close(fd);
    JobRun r;
    run(r, entry());
    EXPECT_GE(r.state.ErrorCount, 1);
    EXPECT_GE(r.host.matching(QStringLiteral("Error:")).size(), 1);
    // The file at the top must still be copied: the branch that is too deep costs only itself.
    EXPECT_TRUE(QFileInfo::exists(mirror + QStringLiteral("a.dwg")));
    // The temporary tree cannot remove a path this long by itself.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), target + QString(part), mirror + QString(part)});
}

TEST_F(DataSafety, FilesInAFolderThatCannotBeEnteredAreReported)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser (the ordinary-user run covers this)";
    write(QStringLiteral("target/closed/a.dwg"), "a");
    write(QStringLiteral("target/closed/b.dwg"), "b");
    // Read permission without the permission to enter: the names can be listed, but the files
    // behind them cannot be examined or opened. A walk that ignored those failures would take the
    // folder for an empty one.
    ASSERT_EQ(::chmod(QFile::encodeName(target + QStringLiteral("closed")).constData(), 0444), 0);
    JobRun mirrorRun;
    run(mirrorRun, entry());
    JobRun syncRun;
    runSync(syncRun, target, tree.path(QStringLiteral("two/")), false, false);
    ::chmod(QFile::encodeName(target + QStringLiteral("closed")).constData(), 0755);
    // Both jobs must name the folder in an error line. The permissions are restored before these
    // checks, so the tree can be removed however they turn out.
    for (JobRun* r : {&mirrorRun, &syncRun}) {
        EXPECT_GE(r->state.ErrorCount, 1);
        EXPECT_GE(r->host.matching(QStringLiteral("closed/")).filter(QStringLiteral("Error:")).size(), 1);
    }
}

TEST_F(DataSafety, ARefusedFolderDoesNotStopThePass)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser (the ordinary-user run covers this)";
    write(QStringLiteral("target/a/one.dwg"), "1");
    write(QStringLiteral("target/b/two.dwg"), "2");
    write(QStringLiteral("target/c/three.dwg"), "3");
    tree.mkdir(QStringLiteral("mirror/b"));
    // The folder can be entered and listed but takes no new file. Both neighbours are checked
    // below because the order in which a walk meets the folders is not fixed.
    ASSERT_EQ(::chmod(QFile::encodeName(mirror + QStringLiteral("b")).constData(), 0555), 0);
    JobRun r;
    run(r, entry());
    ::chmod(QFile::encodeName(mirror + QStringLiteral("b")).constData(), 0755);
    EXPECT_TRUE(QFileInfo::exists(mirror + QStringLiteral("a/one.dwg")));
    EXPECT_TRUE(QFileInfo::exists(mirror + QStringLiteral("c/three.dwg")));
    EXPECT_EQ(r.state.ErrorCount, 1);
    // A refusal for lack of permission must not be reported as a full disk.
    EXPECT_TRUE(r.host.matching(QStringLiteral("いっぱい")).isEmpty());
    EXPECT_EQ(r.host.matching(QStringLiteral("に書込できません(002)")).size(), 1);
}

TEST_F(DataSafety, ANameWithALineBreakDoesNotRetakeTheFolderEveryRun)
{
    write(QStringLiteral("target/a.dwg"), "a");
    write(QStringLiteral("target/two\nlines.dwg"), "odd");
    JobRun first;
    run(first, revision());
    ASSERT_EQ(first.state.CopiedCount, 2);
    JobRun second;
    run(second, revision());
    // The second run copies nothing only if the record in BackUpData.dat gives back the name with
    // its line break unchanged. Otherwise the folder would look different at each run.
    EXPECT_EQ(second.state.CopiedCount, 0);
    // A change to that file is still a change.
    QThread::msleep(20);
    {
        QFile f(target + QStringLiteral("two\nlines.dwg"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(" changed");
    }
    JobRun third;
    run(third, revision());
    // Only one file changed, but a changed folder is taken as a whole, so both of its files are
    // copied again.
    EXPECT_EQ(third.state.CopiedCount, 2);
    EXPECT_EQ(third.state.ErrorCount, 0);
}

// A data file of hundreds of megabytes is damaged, not a folder's record:
// it is never read whole; the folder is taken once and the file rewritten.
TEST_F(DataSafety, AHugeDataFileIsTreatedAsDamagedNotRead)
{
    write(QStringLiteral("target/a.dwg"), "a");
    const QString data = target + QStringLiteral("BackUpData.dat");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(300) << 20)); // sparse: no disk space used
    }
    JobRun r;
    run(r, revision());
    // The damaged record costs one error but not the backup: the file is still copied. The data
    // file shrinks from 300 MB to under 1000 bytes, and the next run, which copies nothing, shows
    // that the new record can be read.
    EXPECT_EQ(r.state.CopiedCount, 1);
    EXPECT_EQ(r.state.ErrorCount, 1);
    EXPECT_EQ(r.host.matching(QStringLiteral("のﾁｪｯｸ中にｴﾗｰが発生しました。")).size(), 1);
    EXPECT_LT(QFileInfo(data).size(), 1000);
    JobRun again;
    run(again, revision());
    EXPECT_EQ(again.state.CopiedCount, 0);
    EXPECT_EQ(again.state.ErrorCount, 0);
}

// Copied folders keep their source folder's time, as rsync -a does.
TEST_F(DataSafety, CopiedFoldersKeepTheirSourceFoldersTime)
{
    write(QStringLiteral("target/sub/deep/a.dwg"), "a");
    write(QStringLiteral("target/sub/b.dwg"), "b");
    const QDateTime old(QDate(2023, 3, 4), QTime(5, 6, 7));
    for (const char* folder : {"target/sub/deep", "target/sub"}) {
        // UTIME_OMIT leaves the access time alone. The times are set after all files are written,
        // because creating an entry in a folder moves that folder's time to now.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {old.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(
            ::utimensat(AT_FDCWD, QFile::encodeName(tree.path(QString::fromLatin1(folder))).constData(), times, 0), 0);
    }
    TDataRec e = entry();
    e.MirrorDelF = true;
    JobRun r;
    run(r, e);
    // The job faces the same order: writing files or subfolders into a copied folder changes its
    // time, so the source's time has to be applied after the contents are in.
    EXPECT_EQ(QFileInfo(mirror + QStringLiteral("sub")).lastModified(), old);
    EXPECT_EQ(QFileInfo(mirror + QStringLiteral("sub/deep")).lastModified(), old);
    const QString two = tree.path(QStringLiteral("two/"));
    JobRun sync;
    runSync(sync, target, two, false, false);
    EXPECT_EQ(QFileInfo(two + QStringLiteral("sub/deep")).lastModified(), old);
}

// A later run gives a copied folder its source folder's time back whatever
// happened to the copy folder since: its time changed by hand, a file of it
// rewritten, a killed run's temporary file removed from it.
TEST_F(DataSafety, LaterRunsGiveCopiedFoldersTheirSourceFoldersTimeBack)
{
    const QDateTime old(QDate(2023, 3, 4), QTime(5, 6, 7));
    // A failed assertion in here ends only this lambda, not the test; the checks on the folder
    // times that follow would then show the difference.
    auto setFolderTime = [](const QString& folder, const QDateTime& time) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    };
    const QDateTime other(QDate(2022, 1, 2), QTime(3, 4, 5));
    const QString leftover = ownTemp("b.dwg");
    // Each case is a way to disturb the finished copy between two runs, together with the mode
    // both runs use.
    struct Case {
        const char* what;
        bool mirroring;
        std::function<void(const QString& copy)> disturb;
    };
    const std::vector<Case> cases = {
        {"time changed, mirroring", true, [&](const QString& copy) { setFolderTime(copy, other); }},
        {"time changed, incremental", false, [&](const QString& copy) { setFolderTime(copy, other); }},
        // The copy folder still has the right time when it is read; the
        // copy written into it then changes it.
        {"file changed in the source", true,
         [&](const QString&) {
             // The current time makes the source newer than its copy, so the second run copies it.
             // The source folder's time is then set again, so that old remains the time to be
             // restored.
             write(QStringLiteral("target/sub/b.dwg"), "b2", QDateTime::currentDateTime());
             setFolderTime(tree.path(QStringLiteral("target/sub")), old);
         }},
        {"temporary file left, mirroring", true,
         [&](const QString& copy) {
             // Planting the file changes the folder's time, which is therefore put back at once.
             // The folder looks right when the second run starts, and only the removal of the
             // leftover disturbs it.
             write(QStringLiteral("mirror/sub/") + leftover, "partial");
             setFolderTime(copy, old);
         }},
        {"temporary file left, incremental", false,
         [&](const QString& copy) {
             write(QStringLiteral("mirror/sub/") + leftover, "partial");
             setFolderTime(copy, old);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one tree. The mirror is removed and the source file and its folder time
        // are reset, so that no case starts from what the one before left behind.
        QDir(mirror).removeRecursively();
        write(QStringLiteral("target/sub/b.dwg"), "b");
        setFolderTime(tree.path(QStringLiteral("target/sub")), old);
        TDataRec e = entry();
        e.MirrorDelF = c.mirroring;
        JobRun first;
        run(first, e);
        // The first run has to give the right time already; without that, the check after the
        // second run would not show that anything was restored.
        ASSERT_EQ(QFileInfo(mirror + QStringLiteral("sub")).lastModified(), old);
        c.disturb(mirror + QStringLiteral("sub/"));
        JobRun again;
        run(again, e);
        EXPECT_EQ(again.state.ErrorCount, 0);
        EXPECT_EQ(TempTree::read(mirror + QStringLiteral("sub/b.dwg")),
                  TempTree::read(tree.path(QStringLiteral("target/sub/b.dwg"))));
        EXPECT_FALSE(QFileInfo::exists(mirror + QStringLiteral("sub/") + leftover));
        EXPECT_EQ(QFileInfo(mirror + QStringLiteral("sub")).lastModified(), old);
    }
}

} // namespace
