// Small files of a pair walk are copied by several threads at once; the walk
// still reports them in its own order, each line with its own result, and a
// stop leaves no copy behind that the log and the counts do not know of.

#include "engine/copy_workers.h"
#include "engine/job_thread.h"

#include "recording_host.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The names of a folder's files in the order the folder enumeration gives.
QStringList listingOrder(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* d = ::readdir(dir)) {
        if (d->d_type == DT_REG)
            names << QFile::decodeName(d->d_name);
    }
    ::closedir(dir);
    return names;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

class CopyOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = tree.mkdir(QStringLiteral("target"));
        mirror = tree.path(QStringLiteral("mirror/"));
        settings.RecycleDeleteF = false;
    }

    TDataRec entry() const
    {
        TDataRec e;
        e.BackUpName = QStringLiteral("図面");
        e.TagetDir = target;
        e.MirrorPath = mirror;
        e.RevisionCopyF = false;
        e.MirroringF = true;
        e.MirrorDelF = true;
        e.SubFoldercopyF = true;
        e.ExttaisyoF = true;
        return e;
    }

    // The pane rows of the file lines, in order.
    static QStringList fileRows(const RecordingHost& host)
    {
        QStringList rows;
        for (const QString& row : host.paneRows) {
            if (row.startsWith(QStringLiteral("   [ﾐﾗｰｺﾋﾟｰ] ")))
                rows << row;
        }
        return rows;
    }

    TempTree tree;
    QString target;
    QString mirror;
    TJobSettings settings;
};

TEST_F(CopyOrder, LinesFollowTheListingEachWithItsOwnResult)
{
    // Many small files, a large one among them (copied by the walk itself)
    // and a name that is not text, whose error line has its own place.
    for (int i = 0; i < 120; ++i)
        tree.write(QStringLiteral("target/part_%1.dwg").arg(i), QByteArray(100 + i, char('a' + i % 26)));
    tree.write(QStringLiteral("target/large.sldasm"), QByteArray(3 << 20, 'L'));
    const QByteArray badName = QFile::encodeName(target) + "bad\xff.dwg";
    {
        const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }

    RecordingHost host;
    TJobState state;
    state.BeginJob();
    TBackUpJobThread job(TbackUpState::stManualMirrCopy, false, false, TSycCopyParam{}, TDeleteFolderParam{}, host,
                         {entry()}, 0, settings, state);
    job.Execute();
    const QStringList order = listingOrder(target);
    // The temporary folder cannot remove a name that is not text.
    ::unlink(badName.constData());

    QStringList expected;
    for (const QString& name : order) {
        if (name.startsWith(QStringLiteral("bad")))
            expected << QStringLiteral("unusable");
        else
            expected << QStringLiteral("   [ﾐﾗｰｺﾋﾟｰ] ") + name + QStringLiteral(" -> ") + mirror
                            + QStringLiteral(" <OK>");
    }
    QStringList seen;
    for (const QString& row : host.paneRows) {
        if (row.startsWith(QStringLiteral("   [ﾐﾗｰｺﾋﾟｰ] ")))
            seen << row;
        else if (row.contains(QStringLiteral("は名前の文字ｺｰﾄﾞが正しくないため扱えません")))
            seen << QStringLiteral("unusable");
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(state.CopiedCount, 121);
    EXPECT_EQ(state.ErrorCount, 1);
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("part_7.dwg")), QByteArray(107, char('a' + 7)));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("large.sldasm")).size(), 3 << 20);
}

TEST_F(CopyOrder, AStopLeavesNoCopyUnreported)
{
    for (int i = 0; i < 400; ++i)
        tree.write(QStringLiteral("target/part_%1.dwg").arg(i), QByteArray(2000, char('a' + i % 26)));
    RecordingHost host;
    TJobState state;
    state.BeginJob();
    TBackUpJobThread job(TbackUpState::stManualMirrCopy, false, false, TSycCopyParam{}, TDeleteFolderParam{}, host,
                         {entry()}, 0, settings, state);
    int lines = 0;
    host.onLine = [&](const QString& text) {
        if (text.startsWith(QStringLiteral("   [ﾐﾗｰｺﾋﾟｰ] ")) && ++lines == 10)
            job.RequestStop();
    };
    job.Execute();

    const QStringList copies = filesIn(mirror);
    // The stop was honoured long before the end of the folder.
    EXPECT_LT(copies.size(), 200);
    // Every file in the mirror is a finished copy that was reported and
    // counted; none is a left-over temporary file.
    EXPECT_EQ(state.CopiedCount, copies.size());
    const QStringList rows = fileRows(host);
    EXPECT_EQ(rows.size(), copies.size());
    for (const QString& name : copies) {
        EXPECT_TRUE(rows.contains(QStringLiteral("   [ﾐﾗｰｺﾋﾟｰ] ") + name + QStringLiteral(" -> ") + mirror
                                  + QStringLiteral(" <OK>")))
            << name.toStdString();
        EXPECT_EQ(TempTree::read(mirror + name), TempTree::read(target + name)) << name.toStdString();
    }
}

} // namespace

// The copy threads sleep until a few copies are queued or the walk waits:
// however few were handed over, waiting for one finds it and every copy
// before it done, with the source's contents.
TEST(CopyWorkers, EveryCopyHandedOverIsDoneOnceWaitedFor)
{
    for (const size_t count :
         {size_t(1), TCopyWorkers::WakeBatch - 1, TCopyWorkers::WakeBatch, 3 * TCopyWorkers::WakeBatch + 1}) {
        SCOPED_TRACE(count);
        TempTree tree;
        tree.mkdir(QStringLiteral("to"));
        TCopyWorkers workers(2);
        std::vector<std::shared_ptr<TCopyWorkers::Copy>> copies;
        for (size_t i = 0; i < count; ++i) {
            const QString name = QStringLiteral("file%1.dwg").arg(i);
            auto copy = std::make_shared<TCopyWorkers::Copy>();
            copy->source = QFile::encodeName(tree.write(name, QByteArray::number(qulonglong(i)).repeated(50)));
            copy->destination = QFile::encodeName(tree.path(QStringLiteral("to/") + name));
            copy->hints.destinationAbsent = true;
            workers.submit(copy);
            copies.push_back(copy);
        }
        workers.wait(*copies.back());
        for (size_t i = 0; i < count; ++i) {
            workers.wait(*copies[i]);
            EXPECT_TRUE(copies[i]->ok) << i;
            EXPECT_EQ(TempTree::read(QFile::decodeName(copies[i]->destination)),
                      QByteArray::number(qulonglong(i)).repeated(50));
        }
    }
}
