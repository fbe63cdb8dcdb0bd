#include "engine/dir_reader.h"
#include "engine/folder_chain.h"
#include "engine/open_folder.h"
#include "engine/tree_read_ahead.h"

#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// What a walk sees of one entry.
struct Seen {
    DirReader::Kind kind;
    bool nameIsText;
    bool haveStatus;
    qint64 size;
    qint64 mtime;

    bool operator==(const Seen& o) const
    {
        return kind == o.kind && nameIsText == o.nameIsText && haveStatus == o.haveStatus && size == o.size
               && mtime == o.mtime;
    }
};

std::map<std::string, Seen> walk(DirReader& dir)
{
    std::map<std::string, Seen> seen;
    while (dir.next()) {
        Seen s{dir.kind(), dir.nameIsText(), false, -1, -1};
        struct stat st { };
        if (s.kind != DirReader::Kind::Gone && dir.status(st)) {
            s.haveStatus = true;
            s.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
            s.mtime = StatMtimeNs(st);
        }
        seen.emplace(dir.rawName(), s);
    }
    return seen;
}

// Every kind of entry a walk meets, including a name that is not text.
class FolderRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tree.mkdir(QStringLiteral("f"));
        tree.write(QStringLiteral("f/plain.txt"), "plain");
        tree.write(QStringLiteral("f/sub/inner.txt"), "inner");
        ASSERT_EQ(::symlink("plain.txt", native(folder + QStringLiteral("to-file")).constData()), 0);
        ASSERT_EQ(::symlink("sub", native(folder + QStringLiteral("to-folder")).constData()), 0);
        ASSERT_EQ(::symlink("nowhere", native(folder + QStringLiteral("dangling")).constData()), 0);
        ASSERT_EQ(::mkfifo(native(folder + QStringLiteral("pipe")).constData(), 0600), 0);
        QFile odd(QFile::decodeName(native(folder) + QByteArray("bad\xff") + QByteArray("name")));
        ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
        odd.close();
    }

    TempTree tree;
    QString folder;
};

TEST_F(FolderRecordTest, DeliversWhatALiveListingDelivers)
{
    for (const bool statFiles : {true, false}) {
        SCOPED_TRACE(statFiles ? "files with status" : "files without status");
        DirReader live(folder);
        const auto expected = walk(live);
        ASSERT_EQ(expected.size(), 7u);
        DirReader replay(std::shared_ptr<const TFolderRecord>(TFolderRecord::read(folder, statFiles)));
        ASSERT_TRUE(replay.isOpen());
        EXPECT_EQ(walk(replay), expected);
        EXPECT_EQ(replay.error(), 0);

        struct stat self { };
        struct stat now { };
        ASSERT_TRUE(replay.folderStatus(self));
        ASSERT_EQ(::stat(native(folder).constData(), &now), 0);
        EXPECT_EQ(self.st_ino, now.st_ino);
    }
}

// A folder held open is read from its own descriptor: every entry, however
// many blocks of entries they take, from the first one on at each reading,
// with the folder's own status there after the last entry.
TEST_F(FolderRecordTest, AFolderHeldOpenDeliversWhatItsPathDelivers)
{
    for (int i = 0; i < 2000; ++i)
        tree.write(QStringLiteral("f/a-name-long-enough-to-fill-blocks-%1.txt").arg(i), "x");
    const TOpenFolder held = TOpenFolder::openPath(folder);
    ASSERT_TRUE(held.isOpen());
    DirReader live(folder);
    const auto expected = walk(live);
    ASSERT_EQ(expected.size(), 2007u);
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(reading);
        DirReader dir(held);
        ASSERT_TRUE(dir.isOpen());
        EXPECT_EQ(walk(dir), expected);
        EXPECT_EQ(dir.error(), 0);
        struct stat self { };
        ASSERT_TRUE(dir.folderStatus(self));
        EXPECT_TRUE(S_ISDIR(self.st_mode));
    }
    // The folder a record reads through it is the same.
    DirReader replay(std::shared_ptr<const TFolderRecord>(TFolderRecord::read(folder, true, &held)));
    EXPECT_EQ(walk(replay), expected);
}

TEST_F(FolderRecordTest, KeepsTheStatusItReadAndReadsAnyOtherWhenAskedFor)
{
    const auto withStatus = TFolderRecord::read(folder, true);
    const auto withoutStatus = TFolderRecord::read(folder, false);
    tree.write(QStringLiteral("f/plain.txt"), "grown since the reading");
    ASSERT_EQ(::unlink(native(folder + QStringLiteral("sub/inner.txt")).constData()), 0);
    ASSERT_EQ(::rmdir(native(folder + QStringLiteral("sub")).constData()), 0);
    ASSERT_EQ(::unlink(native(folder + QStringLiteral("pipe")).constData()), 0);

    auto sizeOf = [](const std::shared_ptr<TFolderRecord>& record, const char* name) -> qint64 {
        DirReader dir(record);
        while (dir.next()) {
            if (qstrcmp(dir.rawName(), name) != 0)
                continue;
            struct stat st { };
            return dir.status(st) ? qint64(st.st_size) : -qint64(dir.statusError());
        }
        return -1000;
    };
    // A status read with the folder stands for the file as it was then.
    EXPECT_EQ(sizeOf(withStatus, "plain.txt"), 5);
    // One that was not is read now.
    EXPECT_EQ(sizeOf(withoutStatus, "plain.txt"), 23);
    // A folder's status is always read with the listing; a pipe's never,
    // and one gone since cannot be read.
    EXPECT_GE(sizeOf(withoutStatus, "sub"), 0);
    EXPECT_EQ(sizeOf(withStatus, "pipe"), -ENOENT);
}

// A reading stands for its folder only while no entry was added, removed or
// renamed and the folder is still the one read, whether that is told by the
// kept descriptor or by the path.
TEST(FolderRecord, AReadingStandsForItsFolderOnlyWhileNothingInItChanged)
{
    struct Change {
        const char* what;
        std::function<void(const QString& folder, TempTree& tree)> make;
        bool stillCurrent;
    };
    const std::vector<Change> changes{
        {"nothing", [](const QString&, TempTree&) {}, true},
        {"a file's content", [](const QString&, TempTree& tree) { tree.write(QStringLiteral("f/a.txt"), "new"); },
         true},
        {"a file added", [](const QString&, TempTree& tree) { tree.write(QStringLiteral("f/b.txt"), "b"); }, false},
        {"a file removed", [](const QString& f, TempTree&) { QFile::remove(f + QStringLiteral("a.txt")); }, false},
        {"a file renamed",
         [](const QString& f, TempTree&) { QFile::rename(f + QStringLiteral("a.txt"), f + QStringLiteral("c.txt")); },
         false},
        {"the folder removed", [](const QString& f, TempTree&) { QDir(f).removeRecursively(); }, false},
        {"the folder renamed away",
         [](const QString& f, TempTree& tree) { QDir().rename(f, tree.path(QStringLiteral("elsewhere"))); }, false},
        {"another folder in its place",
         [](const QString& f, TempTree& tree) {
             QDir().rename(f, tree.path(QStringLiteral("elsewhere")));
             QDir().rename(tree.mkdir(QStringLiteral("other")), f);
         },
         false},
    };
    for (const Change& change : changes) {
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(std::string(change.what) + (keep ? ", descriptor kept" : ", by path"));
            TempTree tree;
            tree.write(QStringLiteral("f/a.txt"), "a");
            const QString folder = tree.path(QStringLiteral("f/"));
            // A folder changed just before it is read cannot stand for
            // itself (a change right after might keep its time).
            {
                FolderListing early;
                early.read(folder, true, keep);
                EXPECT_FALSE(early.current());
            }
            // Without the settling time the same folder stands for itself
            // until it changes.
            const TReadTiming noSettling{0, TReadTiming().maxAgeMs};
            FolderListing listing;
            listing.timing = noSettling;
            listing.read(folder, true, keep);
            ASSERT_EQ(listing.kept.kept(), keep);
            const auto record = TFolderRecord::read(folder, true, nullptr, noSettling);
            change.make(folder, tree);
            EXPECT_EQ(listing.current(), change.stillCurrent);
            EXPECT_EQ(record->fresh(), change.stillCurrent);
        }
    }
    // A folder that was not there and still is not.
    TempTree tree;
    FolderListing missing;
    missing.read(tree.path(QStringLiteral("none/")), true, true);
    EXPECT_TRUE(missing.current());
    tree.mkdir(QStringLiteral("none"));
    EXPECT_FALSE(missing.current());
}

TEST(FolderRecord, AFolderThatCannotBeReadGivesItsErrorAndNoEntries)
{
    TempTree tree;
    DirReader replay(
        std::shared_ptr<const TFolderRecord>(TFolderRecord::read(tree.path(QStringLiteral("gone/")), true)));
    EXPECT_FALSE(replay.isOpen());
    EXPECT_EQ(replay.error(), ENOENT);
    EXPECT_FALSE(replay.next());
    struct stat st { };
    EXPECT_FALSE(replay.folderStatus(st));
}

// A tree of nested folders, each with a file.
class TreeReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int a = 0; a < 6; ++a) {
            for (int b = 0; b < 5; ++b) {
                for (int c = 0; c < 3; ++c)
                    tree.write(QStringLiteral("t/a%1/b%2/c%3/file").arg(a).arg(b).arg(c), "x");
            }
        }
        tree.mkdir(QStringLiteral("t/skip/deep/deeper"));
        root = tree.path(QStringLiteral("t/"));
    }

    // Reads a folder and goes into every subfolder except "skip" when the
    // walk leaves it out.
    TTreeReadAhead::Reader reader(bool readSkip)
    {
        // The tree was made just now: without a settling time its folders
        // stand for themselves, and the walk takes what was read ahead.
        return [=](const QString& folder, TReadAheadUnit& unit, std::vector<QString>& subfolders) {
            unit.walk = TFolderRecord::read(folder, true, nullptr, TReadTiming{0, TReadTiming().maxAgeMs});
            DirReader dir(unit.walk);
            while (dir.next()) {
                if (dir.kind() == DirReader::Kind::Folder && (readSkip || dir.name() != QStringLiteral("skip")))
                    subfolders.push_back(folder + dir.name() + QLatin1Char('/'));
            }
        };
    }

    // The walk itself: depth first, each folder taken from the read-ahead
    // (or read on the spot when it gives none). Returns the folders it
    // visited and counts those it had to read itself.
    QStringList walkTree(TTreeReadAhead& ahead, const QString& folder, int& readItself)
    {
        QStringList visited{folder};
        std::unique_ptr<TReadAheadUnit> unit = ahead.take(folder);
        if (!unit) {
            ++readItself;
            unit = std::make_unique<TReadAheadUnit>();
            unit->walk = TFolderRecord::read(folder, true);
        } else {
            EXPECT_EQ(unit->folder, folder);
        }
        DirReader dir(unit->walk);
        while (dir.next()) {
            if (dir.kind() == DirReader::Kind::Folder && dir.name() != QStringLiteral("skip"))
                visited += walkTree(ahead, folder + dir.name() + QLatin1Char('/'), readItself);
        }
        return visited;
    }

    TempTree tree;
    QString root;
};

TEST_F(TreeReadAheadTest, DeliversEveryFolderOfTheWalkInItsOrder)
{
    // Limits far below the tree's size: the reading waits for the walk
    // again and again.
    for (const TReadAheadLimits limits : {TReadAheadLimits{}, TReadAheadLimits{3, 4}, TReadAheadLimits{1, 1}}) {
        SCOPED_TRACE(limits.units);
        std::atomic<int> partners{0};
        TTreeReadAhead ahead(
            root, reader(true),
            [&](const QString& folder, TReadAheadUnit& unit) {
                auto listing = std::make_shared<FolderListing>();
                listing->read(folder, false);
                unit.partner = listing;
                ++partners;
            },
            limits);
        int readItself = 0;
        const QStringList visited = walkTree(ahead, root, readItself);
        EXPECT_EQ(visited.size(), 1 + 6 + 30 + 90);
        // The walk skipped "skip" and what lies below it; the reading went
        // there and those folders were dropped.
        EXPECT_EQ(readItself, 0);
        EXPECT_GE(partners.load(), 1 + 6 + 30 + 90);
    }
}

TEST_F(TreeReadAheadTest, AFolderTheReadingNeverReachesIsLeftToTheWalkAtOnce)
{
    // The reading leaves "skip" out while the walk goes there.
    TTreeReadAhead ahead(root, reader(false), {}, TReadAheadLimits{4, 100});
    std::unique_ptr<TReadAheadUnit> unit = ahead.take(root);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(ahead.take(root + QStringLiteral("skip/")), nullptr);
    EXPECT_EQ(ahead.take(root + QStringLiteral("skip/deep/")), nullptr);
    // The walk carries on with the folders the reading reads.
    int readItself = 0;
    EXPECT_EQ(walkTree(ahead, root + QStringLiteral("a0/"), readItself).size(), 1 + 5 + 15);
    EXPECT_EQ(readItself, 0);
    // One already passed, or nowhere at all.
    EXPECT_EQ(ahead.take(root + QStringLiteral("a0/")), nullptr);
    EXPECT_EQ(ahead.take(root + QStringLiteral("nowhere/")), nullptr);
}

TEST_F(TreeReadAheadTest, EndsAtOnceWhenTheWalkStopsEarly)
{
    // Destroyed with the reading waiting for room, and while it reads.
    for (const size_t units : {size_t(1), size_t(256)}) {
        TTreeReadAhead ahead(root, reader(true), {}, TReadAheadLimits{units, 16384});
        EXPECT_NE(ahead.take(root), nullptr);
    }
}

} // namespace

// The chain opens each folder relative to its parent and never through a
// link below its root; what it cannot open it says as a path would.
TEST(FolderChain, OpensDownAndBackUpWithoutFollowingLinksBelowTheRoot)
{
    TempTree tree;
    tree.write(QStringLiteral("root/a/b/c/file.txt"), "c");
    tree.write(QStringLiteral("root/a/d/file.txt"), "d");
    tree.write(QStringLiteral("elsewhere/secret.txt"), "s");
    tree.write(QStringLiteral("root/plain.txt"), "p");
    ASSERT_EQ(::symlink(native(tree.path(QStringLiteral("elsewhere"))).constData(),
                        native(tree.path(QStringLiteral("root/a/link"))).constData()),
              0);
    const QString root = tree.path(QStringLiteral("root/"));
    TFolderChain chain(root);

    struct Case {
        const char* folder;
        bool opened;      // a folder comes back open
        int error;        // else the error it carries (0: none given, read by path)
        const char* file; // a file the open folder holds
    };
    const Case cases[] = {
        {"a/b/c/", true, 0, "file.txt"},   {"a/d/", true, 0, "file.txt"}, // back up one level, then down
        {"", true, 0, "plain.txt"},        {"a/missing/", false, ENOENT, nullptr},
        {"a/link/", false, 0, nullptr},    // a link below the root: by path
        {"plain.txt/", false, 0, nullptr}, // no folder: by path
        {"a/b/c/", true, 0, "file.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const TOpenFolder* folder = chain.open(root + QString::fromLatin1(c.folder));
        if (!c.opened && c.error == 0) {
            EXPECT_EQ(folder, nullptr);
            continue;
        }
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->isOpen(), c.opened);
        if (!c.opened) {
            EXPECT_EQ(folder->error(), c.error);
            continue;
        }
        struct stat st { };
        EXPECT_EQ(::fstatat(folder->fd(), c.file, &st, 0), 0);
        EXPECT_TRUE(folder->isAt(root + QString::fromLatin1(c.folder)));
    }
    EXPECT_EQ(chain.open(tree.path(QStringLiteral("elsewhere/"))), nullptr); // outside the root
}
