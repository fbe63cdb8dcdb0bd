/*
 * Runs CopyFileOver against real files in a temporary tree and checks both the copy and what is
 * left after a failure: the old destination intact and no stray entries beside it. Failures are
 * read back through LastSystemError. ClassifyWriteError is given no error number and works from
 * the stored one, so a test must either set it or call right after a failed copy. The full-disk
 * case needs root for its small mount, while the refused-folder case needs an ordinary user, so
 * one run skips at least one of them.
 */
#include "engine/file_copy.h"

#include "engine/job_lines.h"
#include "platform/system_error.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Follows links. If stat fails, the caller gets the zeroed struct, so check that the copy
// succeeded before trusting a size of 0.
struct stat statOf(const QString& path)
{
    struct stat st { };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Sets access and modification time alike. ASSERT_EQ needs a void function, and a failure here
// leaves only this helper, not the calling test.
void setTimes(const QString& path, time_t seconds, long nanoseconds)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Only the named file and nothing else (no temporary left behind).
QStringList entriesOf(const QString& folder)
{
    // Hidden is needed so that a leftover dot file would show up too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(CopyFileOver, KeepsContentTimeAndMode)
{
    TempTree tree;
    // The different tail makes a copy that loses its last bytes fail the comparison.
    const QString src = tree.write(QStringLiteral("src/plan.dwg"), QByteArray(300000, 'a') + "end");
    // Non-zero nanoseconds catch a copy that keeps whole seconds only.
    setTimes(src, 1700000000, 123456789);
    ::chmod(QFile::encodeName(src).constData(), 0640);
    // File names are appended directly, so this relies on mkdir returning a path with a trailing
    // slash.
    const QString dstFolder = tree.mkdir(QStringLiteral("dst"));

    ASSERT_TRUE(CopyFileOver(src, dstFolder + QStringLiteral("plan.dwg")));
    const struct stat st = statOf(dstFolder + QStringLiteral("plan.dwg"));
    EXPECT_EQ(st.st_mtim.tv_sec, 1700000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TempTree::read(dstFolder + QStringLiteral("plan.dwg")), TempTree::read(src));
    EXPECT_EQ(entriesOf(dstFolder), QStringList{QStringLiteral("plan.dwg")});
}

TEST(CopyFileOver, ReplacesExistingAndReadOnlyDestinations)
{
    TempTree tree;
    const QString src = tree.write(QStringLiteral("new.txt"), "new content");
    // 26 bytes against 11 in the source: overwriting in place without truncating would leave 15
    // old bytes at the end.
    const QString dst = tree.write(QStringLiteral("old.txt"), "old content that is longer");
    ::chmod(QFile::encodeName(dst).constData(), 0444);
    ASSERT_TRUE(CopyFileOver(src, dst));
    EXPECT_EQ(TempTree::read(dst), QByteArray("new content"));
}

TEST(CopyFileOver, EmptyFileAndLinkedSource)
{
    TempTree tree;
    const QString empty = tree.write(QStringLiteral("empty"), QByteArray());
    ASSERT_TRUE(CopyFileOver(empty, tree.path(QStringLiteral("empty-copy"))));
    EXPECT_EQ(statOf(tree.path(QStringLiteral("empty-copy"))).st_size, 0);

    // A link to a file is copied as the file it points to.
    const QString target = tree.write(QStringLiteral("target.txt"), "linked data");
    QFile::link(target, tree.path(QStringLiteral("link.txt")));
    ASSERT_TRUE(CopyFileOver(tree.path(QStringLiteral("link.txt")), tree.path(QStringLiteral("copy.txt"))));
    EXPECT_FALSE(QFileInfo(tree.path(QStringLiteral("copy.txt"))).isSymLink());
    EXPECT_EQ(TempTree::read(tree.path(QStringLiteral("copy.txt"))), QByteArray("linked data"));
}

TEST(CopyFileOver, FailureLeavesDestinationAndSetsError)
{
    TempTree tree;
    const QString dst = tree.write(QStringLiteral("dst/keep.txt"), "keep me");
    EXPECT_FALSE(CopyFileOver(tree.path(QStringLiteral("missing.txt")), dst));
    EXPECT_EQ(LastSystemError(), ENOENT);
    EXPECT_EQ(TempTree::read(dst), QByteArray("keep me"));

    // A folder is not a file to copy.
    EXPECT_FALSE(CopyFileOver(tree.mkdir(QStringLiteral("folder")), tree.path(QStringLiteral("dst/x"))));
    EXPECT_EQ(entriesOf(tree.path(QStringLiteral("dst"))), QStringList{QStringLiteral("keep.txt")});
}

// A refused folder is that folder's error, not a full destination: the walk
// goes on with the next folder.
TEST(CopyFileOver, RefusedFolderIsAnOrdinaryError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    TempTree tree;
    const QString src = tree.write(QStringLiteral("a.txt"), "x");
    const QString folder = tree.mkdir(QStringLiteral("ro"));
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    // Mode 0555 lacks the write bit, so no new entry can be created in the folder.
    EXPECT_FALSE(CopyFileOver(src, folder + QStringLiteral("a.txt")));
    EXPECT_EQ(LastSystemError(), EACCES);
    EXPECT_EQ(ClassifyWriteError(false), 1);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

namespace {

// A 1 MiB tmpfs, mounted for one test when the test runs as root.
class SmallTmpfs {
public:
    SmallTmpfs()
    {
        if (::geteuid() != 0 || !m_dir.isValid())
            return;
        // Mounting can fail even for root, for example in a restricted container; m_mounted then
        // stays false and the test skips.
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=1m") == 0;
    }
    // The body runs before m_dir is destroyed, so the mount is detached before QTemporaryDir
    // removes its folder.
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString root() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Line ends go into lines only, so shown and logged can be shorter than lines.
class RecordingSink final : public JobLineSink {
public:
    void reportLine(const QString& text, bool show, bool log) override
    {
        lines << text;
        shown << show;
        logged << log;
    }
    void reportLineEnd(const QString& text, bool, bool) override { lines << text; }
    bool errorsShown() const override { return true; }
    void countError() override { ++errors; }
    QStringList lines;
    QList<bool> shown, logged;
    int errors = 0;
};

} // namespace

TEST(CopyFileOver, FullDiskFailsCleanlyAndKeepsOldDestination)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    TempTree tree;
    const QString big = tree.write(QStringLiteral("big.bin"), QByteArray(2 * 1024 * 1024, 'b'));
    const QString dst = disk.root() + QStringLiteral("drawing.dwg");
    {
        // The scope closes the file, which flushes the buffered text to disk before the copy
        // starts.
        QFile old(dst);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous version");
    }
    EXPECT_FALSE(CopyFileOver(big, dst));
    EXPECT_EQ(LastSystemError(), ENOSPC);
    EXPECT_EQ(TempTree::read(dst), QByteArray("previous version"));
    EXPECT_EQ(entriesOf(disk.root()), QStringList{QStringLiteral("drawing.dwg")});

    RecordingSink sink;
    // The sink is a local, so the previous one must be put back before the test returns; EXPECT
    // rather than ASSERT in between guarantees that.
    JobLineSink* previous = SetJobLineSink(&sink);
    // Passing true makes the call report its line, here with ENOSPC as the code.
    EXPECT_EQ(ClassifyWriteError(true), 2);
    SetJobLineSink(previous);
    EXPECT_EQ(sink.lines,
              QStringList{QStringLiteral("Error:ｺﾋﾟｰ先の容量がいっぱいか、書込できません。(code:%1)").arg(ENOSPC)});
    EXPECT_EQ(sink.logged, QList<bool>{true});
}

TEST(ClassifyWriteError, SortsErrors)
{
    struct Case {
        int error;
        int code;
    };
    // Full disk, exceeded quota and read-only file system give 2; the other errors listed, and 0,
    // give 1.
    const Case cases[] = {{ENOSPC, 2}, {EDQUOT, 2}, {EACCES, 1}, {EPERM, 1}, {EROFS, 2},
                          {ENOENT, 1}, {EIO, 1},    {EINVAL, 1}, {0, 1}};
    for (const Case& c : cases) {
        SetLastSystemError(c.error);
        EXPECT_EQ(ClassifyWriteError(false), c.code) << c.error;
    }
}
