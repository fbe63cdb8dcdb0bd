// Copies onto the file systems USB sticks really carry, mounted for real
// through FUSE: FAT32 (fusefat on an image) and exFAT (exfat-fuse on a loop
// device). They keep no Unix modes and coarser times than the disk.
#include "engine/job_thread.h"
#include "engine/time_resolution.h"

#include "recording_host.h"
#include "support/mounted_stick.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimeZone>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <tuple>
#include <unistd.h>

namespace {

// Keeps the host and state of a single run together, so that counts and lines of successive runs
// in one test do not mix.
struct JobRun {
    RecordingHost host;
    TJobState state;
};

struct StickCase {
    const char* name;
    StickKind kind;
};

// Modification time in nanoseconds since 1970, or -1 if the file cannot be read. It uses stat
// because Qt's file times stop at milliseconds.
qint64 mtimeNs(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The seconds are widened to 64 bits before the multiplication, which would overflow 32 bits
    // after two seconds.
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Common ground for the tests on a stick: a fresh tree with a source folder, a record from entry()
// that a test may adjust, and run() to carry it out.
class StickJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = tree.mkdir(QStringLiteral("target"));
        settings.RecycleDeleteF = false;
    }

    // The base record is a mirror job. Tests that move files clear MirrorDelF and set ZoubunDelF
    // on the copy they receive.
    TDataRec entry(const QString& mirror) const
    {
        TDataRec e;
        e.BackUpName = QStringLiteral("図面");
        e.TagetDir = target;
        e.MirrorPath = mirror;
        e.RevisionPath = tree.path(QStringLiteral("rev/"));
        e.RevisionCopyF = false;
        e.MirroringF = true;
        e.MirrorDelF = true;
        e.SubFoldercopyF = true;
        e.ExttaisyoF = true;
        return e;
    }

    // Callers pass a fresh JobRun each time and read its counts as the totals of that one run.
    // BeginJob comes before the job is built, and the running flag is cleared by hand once it has
    // finished.
    void run(JobRun& r, const TDataRec& e)
    {
        r.state.BeginJob();
        TBackUpJobThread job(TbackUpState::stBackUP, false, false, TSycCopyParam{}, TDeleteFolderParam{}, r.host, {e},
                             0, settings, r.state);
        // Called directly rather than started as a thread, so the caller can check the results as
        // soon as it returns.
        job.Execute();
        r.state.JobRunningF = false;
    }

    // Files with odd seconds and fractions: times the stick cannot keep.
    void writeFiles()
    {
        // At 10:15:31.987 a two-second step can hold only :30 or :32. The other files lie at
        // :34.987 and :31.988, so none of the three falls on a step.
        const QDateTime odd(QDate(2024, 5, 17), QTime(10, 15, 31, 987));
        TempTree::setModified(tree.write(QStringLiteral("target/plan.dwg"), "plan"), odd);
        TempTree::setModified(tree.write(QStringLiteral("target/model.sldprt"), QByteArray(100000, 'm')),
                              odd.addSecs(3));
        TempTree::setModified(tree.write(QStringLiteral("target/docs/spec.doc"), "spec"), odd.addMSecs(1));
    }

    // Outlives the MountedStick of each test, which is a local of the test body and is destroyed
    // before the fixture's members.
    TempTree tree;
    // Must end in a slash, because the tests append file names to it directly.
    QString target;
    TJobSettings settings;
};

class UsbStick : public StickJobs, public ::testing::WithParamInterface<StickCase> { };

TEST_P(UsbStick, MirrorCopiesEveryFileOnceAndTheSecondRunNothing)
{
    MountedStick stick(tree, GetParam().kind);
    // A non-empty text is the reason why there is no stick to test on. GTEST_SKIP returns from the
    // body, so nothing below runs without the mount.
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    writeFiles();
    const QString mirror = stick.root() + QStringLiteral("mirror/");
    JobRun first;
    run(first, entry(mirror));
    EXPECT_EQ(first.state.ErrorCount, 0)
        << first.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(first.state.CopiedCount, 3);
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("model.sldprt")), QByteArray(100000, 'm'));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("docs/spec.doc")), QByteArray("spec"));

    // The sources still carry fractions that the stick had to round away. A strict comparison
    // would take all three files as changed and copy them again on every run.
    JobRun second;
    run(second, entry(mirror));
    EXPECT_EQ(second.state.CopiedCount, 0);
    EXPECT_EQ(second.state.DeletedFileCount, 0);
    EXPECT_EQ(second.state.ErrorCount, 0);

    // A real change, an hour later, is still seen.
    TempTree::setModified(tree.write(QStringLiteral("target/plan.dwg"), "plan v2"),
                          QDateTime(QDate(2024, 5, 17), QTime(11, 15, 31)));
    JobRun third;
    run(third, entry(mirror));
    // Only the edited file goes over; the other two still count as unchanged.
    EXPECT_EQ(third.state.CopiedCount, 1);
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("plan.dwg")), QByteArray("plan v2"));
    // No temporary file is left on the stick.
    QStringList hidden = QDir(mirror).entryList(QDir::Files | QDir::Hidden);
    // The listing asks for hidden files too, since QDir otherwise leaves out names that begin with
    // a dot.
    EXPECT_TRUE(hidden.filter(QStringLiteral(".pvtmp-")).isEmpty()) << hidden.join(QLatin1Char(' ')).toStdString();
}

TEST_P(UsbStick, MovingOntoTheStickRemovesOnlyCopiedSources)
{
    MountedStick stick(tree, GetParam().kind);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    writeFiles();
    TDataRec e = entry(stick.root() + QStringLiteral("moved/"));
    // Turns the mirror record into a move: each source is removed after its copy is made, so the
    // deleted count below is that of the sources, three.
    e.MirrorDelF = false;
    e.ZoubunDelF = true;
    JobRun r;
    run(r, e);
    EXPECT_EQ(r.state.ErrorCount, 0) << r.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.state.DeletedFileCount, 3);
    EXPECT_EQ(TempTree::read(stick.root() + QStringLiteral("moved/docs/spec.doc")), QByteArray("spec"));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("plan.dwg")));
}

TEST_P(UsbStick, TwoWayCopyWithTheStickSettles)
{
    MountedStick stick(tree, GetParam().kind);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    writeFiles();
    TSycCopyParam p;
    // Index of the single entry handed to the job below. That entry has an empty mirror path, as
    // the two folders to sync are given here in p.
    p.cRecindex = 0;
    p.cOpcopyNo = 1;
    p.cPath1 = target;
    p.cPath2 = stick.root() + QStringLiteral("sync/");
    p.cSubFolderCopyF = true;
    p.cExttaisyoF = true;
    QDir().mkpath(p.cPath2);
    // Round 0 brings the three files to the stick. Round 1 must do nothing: a time rounded up on
    // the stick would look newer than the source and send the file back.
    for (int round = 0; round < 2; ++round) {
        JobRun r;
        r.state.BeginJob();
        TBackUpJobThread job(TbackUpState::stManualSycCopy, false, false, p, TDeleteFolderParam{}, r.host,
                             {entry(QString())}, 0, settings, r.state);
        job.Execute();
        // After both rounds, the fraction of the source's time must still be 987 ms. Even a 10 ms
        // step could not hold that value, so a time taken over from the stick would show.
        EXPECT_EQ(r.state.ErrorCount, 0);
        EXPECT_EQ(r.state.CopiedCount, round == 0 ? 3 : 0) << round;
    }
    // The disk's own times were never overwritten by the stick's coarser ones.
    EXPECT_EQ(mtimeNs(target + QStringLiteral("plan.dwg")) % 1000000000LL, 987000000LL);
}

TEST_P(UsbStick, NamesDifferingOnlyInCaseAreReportedAndNeitherIsLost)
{
    MountedStick stick(tree, GetParam().kind);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    // The disk keeps both names as separate files, while the stick sees them as one. The contents
    // differ in text and length, so the survivor can be told apart later.
    tree.write(QStringLiteral("target/Plan.dwg"), "the first plan");
    tree.write(QStringLiteral("target/plan.dwg"), "the second plan, longer");
    TDataRec e = entry(stick.root() + QStringLiteral("moved/"));
    e.MirrorDelF = false;
    e.ZoubunDelF = true;
    JobRun r;
    run(r, e);
    // Picks out the report by its words for upper and lower case, apart from other error lines.
    const QStringList refused = r.host.matching(QStringLiteral("大文字・小文字"));
    ASSERT_EQ(refused.size(), 1) << r.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.state.ErrorCount, 1);
    // Of the two sources one is copied and then deleted; the other is refused, which gives the
    // single error, and is not deleted.
    EXPECT_EQ(r.state.CopiedCount, 1);
    EXPECT_EQ(r.state.DeletedFileCount, 1);
    // The source that went is the one on the stick; the other stays.
    const QStringList left = QDir(target).entryList(QDir::Files);
    ASSERT_EQ(left.size(), 1);
    const QStringList onStick = QDir(stick.root() + QStringLiteral("moved/")).entryList(QDir::Files);
    ASSERT_EQ(onStick.size(), 1);
    // The test leaves open which of the two names wins, so it compares contents: the file left on
    // the disk must not be the one already on the stick.
    EXPECT_NE(TempTree::read(target + left.first()),
              TempTree::read(stick.root() + QStringLiteral("moved/") + onStick.first()));
    EXPECT_TRUE(refused.first().contains(left.first())) << refused.first().toStdString();

    // A mirror of both names says so on every run instead of copying one
    // over the other each time.
    tree.write(
        QStringLiteral("target/")
            + (left.first() == QStringLiteral("Plan.dwg") ? QStringLiteral("plan.dwg") : QStringLiteral("Plan.dwg")),
        "back again");
    // A new folder, so round 0 has one file to copy. Round 1 copies nothing, yet the clash must be
    // reported again.
    const QString mirror = stick.root() + QStringLiteral("mirror/");
    for (int round = 0; round < 2; ++round) {
        JobRun m;
        run(m, entry(mirror));
        EXPECT_EQ(m.host.matching(QStringLiteral("大文字・小文字")).size(), 1) << round;
        EXPECT_EQ(m.state.CopiedCount, round == 0 ? 1 : 0) << round;
        // This record has MirrorDelF set, and still neither name may be treated as surplus and
        // removed from the mirror.
        EXPECT_EQ(m.state.DeletedFileCount, 0) << round;
    }
}

// A file rewritten with the same size, less than the stick's time step after
// the copy on the stick was made.
struct RewriteCase {
    const char* name;
    // Where the first and second versions' times lie, in steps of the
    // stick's resolution from a step boundary.
    double first;
    double second;
    // Becomes ZoubunDelF for the second run; the first run is made before it is applied.
    bool moveF;
    // What the run must do with it.
    int copied;
    // True for a plain mirror, and for a move that cannot tell the new version from the copy.
    bool sourceKept;
};

class RewrittenWithinResolution : public StickJobs,
                                  public ::testing::WithParamInterface<std::tuple<StickCase, RewriteCase>> { };

// The first run puts version A on the stick; then the source is rewritten as version B with the
// same length, and the second run has to decide from the times alone.
TEST_P(RewrittenWithinResolution, IsTakenWhenTheTimesTellAndNeverLost)
{
    const RewriteCase c = std::get<1>(GetParam());
    MountedStick stick(tree, std::get<0>(GetParam()).kind);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    // Ticks are units of 100 ns, 10000 to the millisecond: the 20000000 ticks of FAT give 2000 ms.
    const qint64 stepMs = TimeResolutionTicks(stick.root()) / 10000;
    // Times are set in whole milliseconds, so the smallest offset used, 0.1 of a step, needs a
    // step of at least 10 ms to differ from zero.
    ASSERT_GE(stepMs, 10);
    // An even UTC second: every step of the stick starts there.
    const QDateTime base = QDateTime(QDate(2024, 5, 17), QTime(10, 0), Qt::UTC);
    const QString source = tree.write(QStringLiteral("target/plan.dwg"), "AAAA");
    // With a step of 2000 ms, 0.7 puts the first version at 1400 ms and 1.2 puts the second at
    // 2400 ms, past the boundary at 2000. The offsets 0.1 and 0.6 give 200 and 1200 ms, both
    // inside the first step.
    TempTree::setModified(source, base.addMSecs(qint64(c.first * double(stepMs))));
    const QString mirror = stick.root() + QStringLiteral("mirror/");
    TDataRec e = entry(mirror);
    e.MirrorDelF = false;
    JobRun copy;
    run(copy, e);
    // Stops here on failure, as the rewrite below means nothing without an earlier copy on the
    // stick.
    ASSERT_EQ(copy.state.CopiedCount, 1);

    // Four bytes again, so the size gives no hint of the change.
    tree.write(QStringLiteral("target/plan.dwg"), "BBBB");
    TempTree::setModified(source, base.addMSecs(qint64(c.second * double(stepMs))));
    e.ZoubunDelF = c.moveF;
    JobRun r;
    run(r, e);
    EXPECT_EQ(r.state.CopiedCount, c.copied);
    EXPECT_EQ(QFileInfo::exists(source), c.sourceKept);
    // Version B must survive in one place or the other: in the source if that was kept, otherwise
    // in the copy.
    if (c.sourceKept)
        EXPECT_EQ(TempTree::read(source), QByteArray("BBBB"));
    else
        EXPECT_EQ(TempTree::read(mirror + QStringLiteral("plan.dwg")), QByteArray("BBBB"));
    // A move that cannot tell keeps the source and says so.
    EXPECT_EQ(r.state.ErrorCount, c.moveF && c.sourceKept ? 1 : 0);
}

// Both versions are half a step apart in each row, less than the stick can resolve. Only a step
// boundary between them, as from 0.7 to 1.2, lets the run see the change.
const RewriteCase rewrites[] = {
    {"MoveInTheNextStep", 0.7, 1.2, true, 1, false},
    {"MoveInTheSameStep", 0.1, 0.6, true, 0, true},
    {"MirrorInTheNextStep", 0.7, 1.2, false, 1, true},
};

// Combine pairs each file system with each rewrite, giving names such as Fat32MoveInTheNextStep.
INSTANTIATE_TEST_SUITE_P(FileSystems, RewrittenWithinResolution,
                         ::testing::Combine(::testing::Values(StickCase{"Fat32", StickKind::Fat32},
                                                              StickCase{"Exfat", StickKind::Exfat}),
                                            ::testing::ValuesIn(rewrites)),
                         [](const ::testing::TestParamInfo<std::tuple<StickCase, RewriteCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

TEST_P(UsbStick, TimesTheStickCannotHoldAreKeptAsTheNearestItCan)
{
    MountedStick stick(tree, GetParam().kind);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    const QString old = tree.write(QStringLiteral("target/old.dwg"), "drawn in 1975");
    // FAT and exFAT dates run from 1980 to 2107, so this file is too old for the stick and the
    // next one too new.
    TempTree::setModified(old, QDateTime(QDate(1975, 6, 1), QTime(12, 0)));
    const QString future = tree.write(QStringLiteral("target/future.dwg"), "stamped 2110");
    TempTree::setModified(future, QDateTime(QDate(2110, 6, 1), QTime(12, 0, 1)));
    const QString mirror = stick.root() + QStringLiteral("mirror/");
    JobRun first;
    run(first, entry(mirror));
    EXPECT_EQ(first.state.ErrorCount, 0)
        << first.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();
    // A time out of range must not stop the copy. The check after this uses half of the 2110 time,
    // about 2040, as its limit: 1975 moved up to 1980 stays below it, while a year wrapped to the
    // far end of the range would not.
    EXPECT_EQ(first.state.CopiedCount, 2);
    // Never wrapped round into the next century.
    EXPECT_LT(mtimeNs(mirror + QStringLiteral("old.dwg")), mtimeNs(future) / 2);
    // The times on the stick now differ from the sources by years, yet they must count as equal,
    // or both files would be copied on every run.
    JobRun second;
    run(second, entry(mirror));
    EXPECT_EQ(second.state.CopiedCount, 0);
    EXPECT_EQ(second.state.ErrorCount, 0);
    // A later edit is mirrored.
    tree.write(QStringLiteral("target/old.dwg"), "edited in 2024");
    // This time is within the stick's range and later than the edge value stored for the old one,
    // so it shows as a change.
    TempTree::setModified(old, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    JobRun third;
    run(third, entry(mirror));
    EXPECT_EQ(third.state.CopiedCount, 1);
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("old.dwg")), QByteArray("edited in 2024"));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, UsbStick,
                         ::testing::Values(StickCase{"Fat32", StickKind::Fat32}, StickCase{"Exfat", StickKind::Exfat}),
                         [](const ::testing::TestParamInfo<StickCase>& info) { return std::string(info.param.name); });

// The copies of a move are on the medium before their sources go: the
// image of a kernel-mounted disk holds them while the page cache would
// otherwise keep them for minutes.
TEST(MovedFiles, AreOnTheMediumBeforeTheirSourcesGo)
{
    TempTree tree;
    MountedStick disk(tree, StickKind::Ext4);
    if (!disk.skip().isEmpty())
        GTEST_SKIP() << disk.skip().toStdString();
    const QString target = tree.mkdir(QStringLiteral("target"));
    // The current time makes the marker unique to this run, so bytes left from an earlier one
    // cannot match.
    QByteArray marker = "moved-and-flushed-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "-";
    // Each pass doubles the text until it has at least 8192 bytes, twice what the search at the
    // end looks for.
    while (marker.size() < 8192)
        marker += marker;
    tree.write(QStringLiteral("target/flushed.dwg"), marker);
    TDataRec e;
    e.BackUpName = QStringLiteral("図面");
    e.TagetDir = target;
    e.MirrorPath = disk.root() + QStringLiteral("moved/");
    e.RevisionPath = tree.path(QStringLiteral("rev/"));
    e.MirroringF = true;
    e.ZoubunDelF = true;
    e.ExttaisyoF = true;
    TJobSettings settings;
    settings.RecycleDeleteF = false;
    JobRun r;
    r.state.BeginJob();
    TBackUpJobThread job(TbackUpState::stBackUP, false, false, TSycCopyParam{}, TDeleteFolderParam{}, r.host, {e}, 0,
                         settings, r.state);
    job.Execute();
    r.state.JobRunningF = false;
    // The source must be gone before the image is read; otherwise the order of flush and delete is
    // not tested.
    ASSERT_EQ(r.state.DeletedFileCount, 1);
    // Read while the disk is still mounted, since unmounting would flush the page cache and hide a
    // missing sync.
    QFile image(disk.image());
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    // Only the first 4096 bytes are searched for, so the whole file need not lie in one piece
    // within the image.
    EXPECT_TRUE(image.readAll().contains(marker.left(4096)));
}

TEST(TimeResolution, FatKeepsTwoSecondsAndTheDiskItsOwn)
{
    TempTree tree;
    EXPECT_EQ(TimeResolutionTicks(tree.root()), 1);
    MountedStick stick(tree, StickKind::Fat32);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    // FUSE says nothing of the file system behind it: the time is measured.
    EXPECT_EQ(TimeResolutionTicks(stick.root()), 2 * 10000000);
    // Measuring the step must leave no file behind, hidden ones included.
    EXPECT_TRUE(QDir(stick.root()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(CompareFileTimes, ComparesInHundredNanosecondUnitsWithinTheResolution)
{
    // The times a and b are in nanoseconds, while ticks, the resolution, is in units of 100 ns.
    // The expected value is the sign of a against b.
    struct Case {
        qint64 a;
        qint64 b;
        qint64 ticks;
        int expected;
    };
    const qint64 s = 1000000000LL;
    // With one tick the times are compared by the unit they fall in, not by their distance: 50 and
    // 99 ns share a unit, while 99 and 100 do not. With 20000000 ticks, anything less than two
    // seconds apart is equal and exactly two seconds is not.
    const Case cases[] = {
        {10 * s + 50, 10 * s + 99, 1, 0},                                 // one 100-ns unit (NTFS, SMB)
        {10 * s + 99, 10 * s + 100, 1, -1},                               // the next unit
        {10 * s, 10 * s + 1000, 1, -1},                                   // fine file systems stay fine
        {11 * s, 10 * s, 20000000, 0},                                    // FAT rounded a second away
        {10 * s, 11 * s + s / 2, 20000000, 0},                            // within two seconds
        {10 * s, 12 * s, 20000000, -1},                                   // two seconds is a change
        {13 * s, 10 * s, 20000000, 1},         {-s - 50, -s - 149, 1, 1}, // before 1970
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareFileTimes(c.a, c.b, c.ticks), c.expected) << c.a << " " << c.b << " " << c.ticks;
}

TEST(CompareFileTimes, TimesOutsideTheRangeCompareAsItsEdges)
{
    const qint64 s = 1000000000LL;
    TTimeRule rule;
    rule.ticks = 20000000; // FAT: two seconds
    rule.minNs = 315532800 * s;
    rule.maxNs = 4354819198 * s;
    // The time of 100 s is raised to minNs before comparing, so it equals that edge and, in the
    // next line, lies a full two seconds before the other time. Times above maxNs are lowered in
    // the same way, and inside the range the usual tolerance applies.
    EXPECT_EQ(CompareFileTimes(100 * s, 315532800 * s, rule), 0);
    EXPECT_EQ(CompareFileTimes(100 * s, 315532802 * s, rule), -1);
    EXPECT_EQ(CompareFileTimes(4354819198 * s, 4400000000 * s, rule), 0);
    EXPECT_EQ(CompareFileTimes(1700000000 * s, 1700000001 * s, rule), 0);
}

} // namespace
