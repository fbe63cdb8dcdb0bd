#include "engine/file_copy.h"
#include "engine/job_thread.h"

#include "platform/system_error.h"
#include "platform/temp_file.h"
#include "recording_host.h"
#include "support/slow_mount.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool anyOwnTemp(const QString& folder)
{
    for (const QString& name : entriesOf(folder)) {
        if (IsOwnTempName(QFile::encodeName(name).constData()))
            return true;
    }
    return false;
}

} // namespace

// A stop flag that is never set changes nothing: a file of several chunks
// arrives whole. One set before a large copy begins ends it after its first
// chunk and leaves nothing behind; a small file is always finished.
TEST(CopyStop, ChunkedCopyIsWholeAndAStopEndsALargeCopyButNotASmallOne)
{
    TempTree tree;
    QByteArray data(20 << 20, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 7) ^ (i >> 12));
    const QString source = tree.write(QStringLiteral("src/model.sldasm"), data);
    const QString folder = tree.mkdir(QStringLiteral("dst"));

    std::atomic<bool> stop{false};
    ASSERT_TRUE(CopyFileOver(source, folder + QStringLiteral("model.sldasm"), &stop));
    EXPECT_EQ(TempTree::read(folder + QStringLiteral("model.sldasm")), data);

    stop = true;
    EXPECT_FALSE(CopyFileOver(source, folder + QStringLiteral("again.sldasm"), &stop));
    EXPECT_EQ(LastSystemError(), ECANCELED);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("model.sldasm")});

    const QString small = tree.write(QStringLiteral("src/note.txt"), "a note");
    EXPECT_TRUE(CopyFileOver(small, folder + QStringLiteral("note.txt"), &stop));
    EXPECT_EQ(TempTree::read(folder + QStringLiteral("note.txt")), QByteArray("a note"));
}

// A large file on a slow share: the stop set while its data flows ends the
// copy at the next chunk, the temporary file goes, an older destination
// stays as it was.
TEST(CopyStop, StopDuringALargeCopyRemovesTheTemporaryFileAndKeepsTheOldCopy)
{
    TempTree tree;
    SlowMount share(tree, SlowMount::BigFileShare());
    if (!share.skip().isEmpty())
        GTEST_SKIP() << share.skip().toStdString();
    const QString folder = tree.mkdir(QStringLiteral("dst"));
    const QString destination = folder + QStringLiteral("big.bin");
    tree.write(QStringLiteral("dst/big.bin"), "the copy of last week");

    std::atomic<bool> stop{false};
    auto copy = std::async(std::launch::async, [&] {
        const bool ok = CopyFileOver(share.root() + QStringLiteral("big.bin"), destination, &stop);
        return ok ? 0 : LastSystemError();
    });
    // Some data is on its way before the stop comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    // A copy that missed the stop would run for minutes; this only keeps a
    // broken one from hanging the suite.
    ASSERT_EQ(copy.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(copy.get(), ECANCELED);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("big.bin")});
    EXPECT_EQ(TempTree::read(destination), QByteArray("the copy of last week"));
}

// The job: Esc during the copy of a 2 GB file ends the job with the file's
// line marked as stopped, no error counted and no temporary file left.
TEST(CopyStop, JobStoppedDuringALargeFileEndsWithoutErrorOrTemporaryFile)
{
    TempTree tree;
    SlowMount share(tree, SlowMount::BigFileShare());
    if (!share.skip().isEmpty())
        GTEST_SKIP() << share.skip().toStdString();
    const QString mirror = tree.path(QStringLiteral("mirror/"));
    TDataRec e;
    e.BackUpName = QStringLiteral("共有");
    e.TagetDir = share.root();
    e.MirrorPath = mirror;
    e.RevisionPath = tree.path(QStringLiteral("rev/"));
    e.RevisionCopyF = false;
    e.MirroringF = true;
    e.MirrorDelF = false;
    e.SubFoldercopyF = false;
    e.ExttaisyoF = true;
    TJobSettings settings;
    settings.RecycleDeleteF = false;

    RecordingHost host;
    TJobState state;
    state.BeginJob();
    TBackUpJobThread job(TbackUpState::stManualMirrCopy, false, false, TSycCopyParam{}, TDeleteFolderParam{}, host, {e},
                         0, settings, state);
    std::thread stopper;
    std::atomic<bool> bigStarted{false};
    host.onLine = [&](const QString& text) {
        if (!text.contains(QStringLiteral("big.bin")) || bigStarted.exchange(true))
            return;
        stopper = std::thread([&job] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            job.RequestStop();
        });
    };
    auto run = std::async(std::launch::async, [&] { job.Execute(); });
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    if (stopper.joinable())
        stopper.join();
    ASSERT_TRUE(bigStarted);
    EXPECT_EQ(state.ErrorCount, 0) << host.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(host.has(StoppedCopyEnd())) << host.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(mirror + QStringLiteral("big.bin")));
    EXPECT_FALSE(anyOwnTemp(mirror));
}
