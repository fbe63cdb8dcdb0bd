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

#include "qt_print.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct JobRun {
    RecordingHost host;
    TJobState state;
};


struct StickCase {
    const char* name;
    StickKind kind;
};

qint64 mtimeNs(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

class UsbStick : public ::testing::TestWithParam<StickCase> {
protected:
    void SetUp() override
    {
        target = tree.mkdir(QStringLiteral("target"));
        settings.RecycleDeleteF = false;
    }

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

    void run(JobRun& r, const TDataRec& e)
    {
        r.state.BeginJob();
        TBackUpJobThread job(TbackUpState::stBackUP, false, false, TSycCopyParam{}, TDeleteFolderParam{}, r.host, {e}, 0,
                             settings, r.state);
        job.Execute();
        r.state.JobRunningF = false;
    }

    // Files with odd seconds and fractions: times the stick cannot keep.
    void writeFiles()
    {
        const QDateTime odd(QDate(2024, 5, 17), QTime(10, 15, 31, 987));
        TempTree::setModified(tree.write(QStringLiteral("target/plan.dwg"), "plan"), odd);
        TempTree::setModified(tree.write(QStringLiteral("target/model.sldprt"), QByteArray(100000, 'm')), odd.addSecs(3));
        TempTree::setModified(tree.write(QStringLiteral("target/docs/spec.doc"), "spec"), odd.addMSecs(1));
    }

    TempTree tree;
    QString target;
    TJobSettings settings;
};

TEST_P(UsbStick, MirrorCopiesEveryFileOnceAndTheSecondRunNothing)
{
    MountedStick stick(tree, GetParam().kind);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    writeFiles();
    const QString mirror = stick.root() + QStringLiteral("mirror/");
    JobRun first;
    run(first, entry(mirror));
    EXPECT_EQ(first.state.ErrorCount, 0) << first.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(first.state.CopiedCount, 3);
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("model.sldprt")), QByteArray(100000, 'm'));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("docs/spec.doc")), QByteArray("spec"));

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
    EXPECT_EQ(third.state.CopiedCount, 1);
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("plan.dwg")), QByteArray("plan v2"));
    // No temporary file is left on the stick.
    QStringList hidden = QDir(mirror).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(hidden.filter(QStringLiteral(".pvtmp-")).isEmpty()) << hidden.join(QLatin1Char(' ')).toStdString();
}

TEST_P(UsbStick, MovingOntoTheStickRemovesOnlyCopiedSources)
{
    MountedStick stick(tree, GetParam().kind);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    writeFiles();
    TDataRec e = entry(stick.root() + QStringLiteral("moved/"));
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
    p.cRecindex = 0;
    p.cOpcopyNo = 1;
    p.cPath1 = target;
    p.cPath2 = stick.root() + QStringLiteral("sync/");
    p.cSubFolderCopyF = true;
    p.cExttaisyoF = true;
    QDir().mkpath(p.cPath2);
    for (int round = 0; round < 2; ++round) {
        JobRun r;
        r.state.BeginJob();
        TBackUpJobThread job(TbackUpState::stManualSycCopy, false, false, p, TDeleteFolderParam{}, r.host,
                             {entry(QString())}, 0, settings, r.state);
        job.Execute();
        EXPECT_EQ(r.state.ErrorCount, 0);
        EXPECT_EQ(r.state.CopiedCount, round == 0 ? 3 : 0) << round;
    }
    // The disk's own times were never overwritten by the stick's coarser ones.
    EXPECT_EQ(mtimeNs(target + QStringLiteral("plan.dwg")) % 1000000000LL, 987000000LL);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, UsbStick,
                         ::testing::Values(StickCase{"Fat32", StickKind::Fat32}, StickCase{"Exfat", StickKind::Exfat}),
                         [](const ::testing::TestParamInfo<StickCase>& info) { return std::string(info.param.name); });

TEST(TimeResolution, FatKeepsTwoSecondsAndTheDiskItsOwn)
{
    TempTree tree;
    EXPECT_EQ(TimeResolutionTicks(tree.root()), 1);
    MountedStick stick(tree, StickKind::Fat32);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    // FUSE says nothing of the file system behind it: the time is measured.
    EXPECT_EQ(TimeResolutionTicks(stick.root()), 2 * 10000000);
    EXPECT_TRUE(QDir(stick.root()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(CompareFileTimes, ComparesInHundredNanosecondUnitsWithinTheResolution)
{
    struct Case {
        qint64 a;
        qint64 b;
        qint64 ticks;
        int expected;
    };
    const qint64 s = 1000000000LL;
    const Case cases[] = {
        {10 * s + 50, 10 * s + 99, 1, 0},        // one 100-ns unit (NTFS, SMB)
        {10 * s + 99, 10 * s + 100, 1, -1},      // the next unit
        {10 * s, 10 * s + 1000, 1, -1},          // fine file systems stay fine
        {11 * s, 10 * s, 20000000, 0},           // FAT rounded a second away
        {10 * s, 11 * s + s / 2, 20000000, 0},   // within two seconds
        {10 * s, 12 * s, 20000000, -1},          // two seconds is a change
        {13 * s, 10 * s, 20000000, 1},
        {-s - 50, -s - 149, 1, 1},               // before 1970
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareFileTimes(c.a, c.b, c.ticks), c.expected) << c.a << " " << c.b << " " << c.ticks;
}

} // namespace
