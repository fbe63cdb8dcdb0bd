#include "app/file_history.h"

#include "support/temp_tree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct Layout {
    const char* label;
    const char* target;   // below the temporary root
    const char* revision; // empty: the target itself
    const char* mirror;   // empty: none
    // Files written, below the root, and the one asked about.
    std::vector<const char*> files;
    const char* asked;
    // What is found, newest first: "mirror" or the snapshot folder's name.
    std::vector<const char*> found;
};

void PrintTo(const Layout& c, std::ostream* os)
{
    *os << c.label;
}

class HistoryLayouts : public ::testing::TestWithParam<Layout> { };

// The copies found are exactly those of this file in the snapshots of its
// own folder (and the mirror's), whatever else the revision tree holds.
TEST_P(HistoryLayouts, FindsExactlyTheCopiesOfTheFile)
{
    const Layout& c = GetParam();
    TempTree tree;
    for (const char* file : c.files)
        tree.write(QString::fromUtf8(file), "same");
    TDataRec entry;
    entry.TagetDir = tree.mkdir(QString::fromUtf8(c.target));
    entry.RevisionPath = *c.revision ? tree.mkdir(QString::fromUtf8(c.revision)) : entry.TagetDir;
    entry.MirrorPath = *c.mirror ? tree.mkdir(QString::fromUtf8(c.mirror)) : QString();
    std::atomic_bool stop{false};
    const TFileHistory history = FindFileHistory(entry, tree.path(QString::fromUtf8(c.asked)), stop);
    QStringList found;
    for (const TFileVersion& v : history.versions)
        found << (v.mirror ? QStringLiteral("mirror") : v.snapshotName);
    QStringList expected;
    for (const char* name : c.found)
        expected << QString::fromUtf8(name);
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(history.complete);
    for (const TFileVersion& v : history.versions) {
        EXPECT_TRUE(QFile::exists(v.path)) << v.path.toStdString();
        EXPECT_TRUE(v.path.endsWith(history.working.mid(history.working.lastIndexOf(QLatin1Char('/')))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HistoryLayouts,
    ::testing::Values(
        // Each folder has its own snapshots: those of the folder above and of
        // a sibling holding a file of the same name are not this file's.
        Layout{"per_sub_folder",
               "work",
               "rev",
               "",
               {"work/sub/a.txt", "work/a.txt", "rev/sub/BackUp 2024_05_01/a.txt", "rev/sub/BackUp 2024_05_02/a.txt",
                "rev/BackUp 2024_05_03/a.txt", "rev/other/BackUp 2024_05_04/a.txt",
                "rev/sub/deeper/BackUp 2024_05_05/a.txt", "rev/sub/BackUp 2024_05_06/b.txt"},
               "work/sub/a.txt",
               {"BackUp 2024_05_02", "BackUp 2024_05_01"}},
        // Several a day: the "_n" counts up, numerically.
        Layout{"suffixes",
               "work",
               "rev",
               "",
               {"work/a.txt", "rev/BackUp 2024_05_01/a.txt", "rev/BackUp 2024_05_01_1/a.txt",
                "rev/BackUp 2024_05_01_2/a.txt", "rev/BackUp 2024_05_01_10/a.txt", "rev/BackUp 2023_12_31_3/a.txt"},
               "work/a.txt",
               {"BackUp 2024_05_01_10", "BackUp 2024_05_01_2", "BackUp 2024_05_01_1", "BackUp 2024_05_01",
                "BackUp 2023_12_31_3"}},
        // "BackUp " in the target's own path is no snapshot.
        Layout{"target_named_like_a_snapshot",
               "BackUp 2020_01_01 work/BackUp 2020_01_02",
               "rev",
               "",
               {"BackUp 2020_01_01 work/BackUp 2020_01_02/d/a.txt", "rev/d/BackUp 2024_05_01/a.txt"},
               "BackUp 2020_01_01 work/BackUp 2020_01_02/d/a.txt",
               {"BackUp 2024_05_01"}},
        // Snapshots beside the working files; asking from a copy in a
        // snapshot finds the same history.
        Layout{"revision_path_is_the_target",
               "work",
               "",
               "",
               {"work/sub/a.txt", "work/sub/BackUp 2024_05_01/a.txt", "work/sub/BackUp 2024_05_02/a.txt",
                "work/BackUp 2024_05_03/a.txt"},
               "work/sub/BackUp 2024_05_01/a.txt",
               {"BackUp 2024_05_02", "BackUp 2024_05_01"}},
        // A file renamed in between: the snapshots of its former name are
        // another file's.
        Layout{
            "renamed_file",
            "work",
            "rev",
            "",
            {"work/b.txt", "rev/BackUp 2024_05_01/a.txt", "rev/BackUp 2024_05_02/b.txt", "rev/BackUp 2024_05_03/a.txt"},
            "work/b.txt",
            {"BackUp 2024_05_02"}},
        // The mirror's copy comes first; folders the user renamed are no
        // snapshots; asking from the mirror's copy is asking about the file.
        Layout{"mirror_and_renamed_folders",
               "work",
               "rev",
               "mirror",
               {"work/s/a.txt", "mirror/s/a.txt", "rev/s/BackUp 2024_05_01/a.txt",
                "rev/s/BackUp 2024_05_02 final/a.txt", "rev/s/Backup 2024_05_03/a.txt"},
               "mirror/s/a.txt",
               {"mirror", "BackUp 2024_05_01"}},
        // A working file deleted since: its copies are still found.
        Layout{"working_file_gone",
               "work",
               "rev",
               "",
               {"rev/gone/BackUp 2024_05_01/a.txt"},
               "rev/gone/BackUp 2024_05_01/a.txt",
               {"BackUp 2024_05_01"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FileHistory, PathsOutsideTheEntryHaveNone)
{
    TempTree tree;
    TDataRec entry;
    entry.TagetDir = tree.mkdir(QStringLiteral("work"));
    entry.RevisionPath = tree.mkdir(QStringLiteral("rev"));
    for (const QString& path : {tree.write(QStringLiteral("elsewhere/a.txt"), "x"), tree.path(QStringLiteral("work/")),
                                tree.path(QStringLiteral("rev/BackUp 2024_05_01/../../etc/a.txt")), QString()})
        EXPECT_TRUE(HistoryWorkingFile(entry, path).isEmpty()) << path.toStdString();
    std::atomic_bool stop{false};
    EXPECT_TRUE(FindFileHistory(entry, tree.path(QStringLiteral("elsewhere/a.txt")), stop).versions.empty());
}

// Links in the revision folder are neither followed nor listed.
TEST(FileHistory, LinksAreNotSnapshots)
{
    TempTree tree;
    TDataRec entry;
    entry.TagetDir = tree.mkdir(QStringLiteral("work"));
    entry.RevisionPath = tree.mkdir(QStringLiteral("rev"));
    tree.write(QStringLiteral("work/a.txt"), "x");
    tree.write(QStringLiteral("outside/a.txt"), "y");
    ASSERT_EQ(::symlink(QFile::encodeName(tree.path(QStringLiteral("outside"))).constData(),
                        QFile::encodeName(tree.path(QStringLiteral("rev/BackUp 2024_05_01"))).constData()),
              0);
    std::atomic_bool stop{false};
    EXPECT_TRUE(FindFileHistory(entry, tree.path(QStringLiteral("work/a.txt")), stop).versions.empty());
}

TEST(FileHistory, ComparesWithTheWorkingFile)
{
    TempTree tree;
    TDataRec entry;
    entry.TagetDir = tree.mkdir(QStringLiteral("work"));
    entry.RevisionPath = tree.mkdir(QStringLiteral("rev"));
    const QDateTime noon(QDate(2024, 5, 10), QTime(12, 0));
    TempTree::setModified(tree.write(QStringLiteral("work/a.txt"), "current"), noon);
    struct Case {
        const char* snapshot;
        QByteArray content;
        QDateTime time;
        bool differs;
    };
    const Case cases[] = {
        {"BackUp 2024_05_01", "current", noon, false},             // the copy of today's file
        {"BackUp 2024_05_02", "current", noon.addDays(-1), false}, // touched only: the bytes agree
        // Same size and time is taken as the same file, as every copy
        // decision does; the bytes are not read then.
        {"BackUp 2024_05_03", "CURRENT", noon, false},
        {"BackUp 2024_05_04", "older", noon.addDays(-2), true},
        {"BackUp 2024_05_05", "cUrrent", noon.addDays(-3), true},
    };
    for (const Case& c : cases)
        TempTree::setModified(
            tree.write(QStringLiteral("rev/") + QString::fromUtf8(c.snapshot) + QStringLiteral("/a.txt"), c.content),
            c.time);
    std::atomic_bool stop{false};
    const TFileHistory history = FindFileHistory(entry, tree.path(QStringLiteral("work/a.txt")), stop);
    ASSERT_TRUE(history.workingExists);
    ASSERT_EQ(history.versions.size(), std::size(cases));
    for (const TFileVersion& v : history.versions) {
        for (const Case& c : cases) {
            if (v.snapshotName != QString::fromUtf8(c.snapshot))
                continue;
            SCOPED_TRACE(c.snapshot);
            EXPECT_EQ(v.differs, c.differs);
            EXPECT_EQ(v.date, QDate::fromString(QString::fromUtf8(c.snapshot).mid(7), QStringLiteral("yyyy_MM_dd")));
        }
    }
    // Without a working file every copy differs.
    QFile::remove(history.working);
    const TFileHistory orphan = FindFileHistory(entry, tree.path(QStringLiteral("work/a.txt")), stop);
    EXPECT_FALSE(orphan.workingExists);
    for (const TFileVersion& v : orphan.versions)
        EXPECT_TRUE(v.differs);
}

TEST(FileHistory, SnapshotNamesGiveTheirDay)
{
    const struct {
        const char* name;
        bool ok;
        QDate date;
        int suffix;
    } cases[] = {{"BackUp 2024_05_17", true, QDate(2024, 5, 17), 0},
                 {"BackUp 2024_05_17_12", true, QDate(2024, 5, 17), 12},
                 {"BackUp 2024_02_30", false, {}, 0},
                 {"BackUp 24_05_17", false, {}, 0},
                 {"BackUp 2024_05", false, {}, 0},
                 {"BackUp 2024_05_17_1_2", false, {}, 0}};
    for (const auto& c : cases) {
        QDate date;
        int suffix = -1;
        EXPECT_EQ(SnapshotDate(QString::fromUtf8(c.name), date, suffix), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(date, c.date) << c.name;
            EXPECT_EQ(suffix, c.suffix) << c.name;
        }
    }
}

} // namespace
