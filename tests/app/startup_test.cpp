/*
 * Checks the steps around a program start: moving settings files over from a former folder,
 * reading the start flags, making the settings folder and recognising the task argument. Each test
 * that touches files works in a temporary tree of its own. The migration tests pay most attention
 * to failure, putting a read-only, full, write-protected or absent folder in the way and then
 * checking that the former files are still complete. Messages to the user are caught by a
 * recording reporter and compared as text.
 */
#include "app/startup.h"

#include "app/ini_file.h"
#include "support/case_name.h"
#include "support/mounted_stick.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

TEST(Migration, MovesAllFourFilesAndRemovesFormerFolders)
{
    TempTree tree;
    const QString documents = tree.mkdir(QStringLiteral("Documents"));
    const QString settings = tree.mkdir(QStringLiteral("settings"));
    // Each file holds its own name, so files swapped during the move would be noticed.
    for (const QString& name : MigratedFileNames())
        tree.write(QStringLiteral("Documents/VaskelSoftWare/Parvell/") + name, name.toUtf8());
    tree.write(QStringLiteral("Documents/VaskelSoftWare/Parvell/log/ParvellLog1.txt"), "old log");
    // The destination already has a file, which shows whether the move copes with a name that is
    // taken.
    tree.write(QStringLiteral("settings/Parvell.ini"), "overwritten");

    ASSERT_TRUE(MigrateFormerSettings(documents, settings));
    for (const QString& name : MigratedFileNames())
        EXPECT_EQ(TempTree::read(settings + name), name.toUtf8()) << qPrintable(name);
    // The vendor folder goes as well, since it held nothing but the program's folder; the log in
    // there does not keep it alive.
    EXPECT_FALSE(QFileInfo::exists(documents + QStringLiteral("VaskelSoftWare")));
}

TEST(Migration, SkipsMissingFilesAndKeepsVendorFolderWithOtherContent)
{
    TempTree tree;
    const QString documents = tree.mkdir(QStringLiteral("Documents"));
    const QString settings = tree.mkdir(QStringLiteral("settings"));
    tree.write(QStringLiteral("Documents/VaskelSoftWare/Parvell/Parvell_data.ini"), "entries");
    tree.write(QStringLiteral("Documents/VaskelSoftWare/OtherTool/keep.txt"), "keep");

    ASSERT_TRUE(MigrateFormerSettings(documents, settings));
    EXPECT_EQ(TempTree::read(settings + QStringLiteral("Parvell_data.ini")), QByteArray("entries"));
    // A file that was missing in the former folder is not made up in the new one, and its absence
    // does not make the migration fail.
    EXPECT_FALSE(QFileInfo::exists(settings + QStringLiteral("Parvell.ini")));
    EXPECT_FALSE(QFileInfo::exists(documents + QStringLiteral("VaskelSoftWare/Parvell")));
    // Another program's folder keeps the vendor folder in place; only the program's own part is
    // removed.
    EXPECT_EQ(TempTree::read(documents + QStringLiteral("VaskelSoftWare/OtherTool/keep.txt")), QByteArray("keep"));
}

namespace {

// Mounts a file system over folder for one test; umounted at the end.
class Mount {
public:
    explicit Mount(const QString& folder) : m_folder(folder) { }
    ~Mount()
    {
        // The -l option detaches the file system even while something still uses it, so a failed
        // test does not leave the mount behind.
        if (m_mounted)
            RunTool(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    // Returns an empty string once the file system is mounted, otherwise the reason, which the
    // caller gives out as its skip message.
    QString tmpfs(const QString& options)
    {
        if (::geteuid() != 0)
            return QStringLiteral("mounting needs the superuser");
        QString out;
        if (RunTool(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                     QStringLiteral("tmpfs"), m_folder},
                    &out)
            != 0)
            return QStringLiteral("cannot mount here: ") + out;
        // Set only after a successful mount, so the destructor never unmounts a folder this object
        // did not cover.
        m_mounted = true;
        return QString();
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace

class MigrationIntoUnwritableSettings : public ::testing::TestWithParam<const char*> { };

// Every entry lives in the former folder until its files are safely in the
// settings folder: where they cannot go, it stays whole for the next start.
TEST_P(MigrationIntoUnwritableSettings, KeepsTheFormerFolder)
{
    TempTree tree;
    const QString documents = tree.mkdir(QStringLiteral("Documents"));
    QString settings = tree.mkdir(QStringLiteral("settings"));
    // About 3000 bytes keep each file below 4096, so the single block freed in the full file
    // system case can hold one file but not two.
    for (const QString& name : MigratedFileNames())
        tree.write(QStringLiteral("Documents/VaskelSoftWare/Parvell/") + name, QByteArray(3000, 'x') + name.toUtf8());
    // Declared after tree and therefore destroyed before it, so the mount is gone when the tree is
    // torn down. It keeps its own copy of the path, which the later assignment to settings does
    // not touch.
    Mount mount(settings);
    // Held as a std::string so that the comparisons below compare text and not pointers.
    const std::string kind = GetParam();
    if (kind == "read-only file system") {
        const QString skip = mount.tmpfs(QStringLiteral("ro,size=1m"));
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
    } else if (kind == "full file system") {
        // 64k is sixteen blocks of 4096 bytes, so the filler loop ends quickly.
        const QString skip = mount.tmpfs(QStringLiteral("size=64k"));
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        QFile filler(settings + QStringLiteral("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // QFile buffers its writes, so a full file system may show only at the flush; both results
        // are needed to end the loop.
        while (filler.write(block) == block.size() && filler.flush()) { }
        filler.close();
        // A little room for the first file, none for the rest.
        ASSERT_TRUE(filler.resize(filler.size() - 4096));
    } else if (kind == "folder without write permission") {
        // Mode 0500 lets the owner list and enter the folder but create nothing in it.
        ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0500), 0);
        // Permission bits do not stop the superuser, so the migration would succeed there and the
        // case would prove nothing.
        if (::access(QFile::encodeName(settings).constData(), W_OK) == 0)
            GTEST_SKIP() << "the superuser writes anyway; the ordinary user's run covers this";
    } else {
        settings = QStringLiteral("/Corvane_Ridge SoftWare/Parvell/"); // the fallback, never made
        // If this folder did exist, the migration would have somewhere to write and the case would
        // lose its point.
        ASSERT_FALSE(QFileInfo::exists(settings));
    }

    EXPECT_FALSE(MigrateFormerSettings(documents, settings));
    // The check covers every file, including one that may already have reached the settings folder
    // in the full file system case. No former file may be removed before all of them have arrived.
    for (const QString& name : MigratedFileNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(TempTree::read(documents + QStringLiteral("VaskelSoftWare/Parvell/") + name),
                  QByteArray(3000, 'x') + name.toUtf8());
    }
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("settings"))).constData(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Settings, MigrationIntoUnwritableSettings,
                         ::testing::Values("read-only file system", "full file system",
                                           "folder without write permission", "settings folder never made"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return CaseName(info.index, info.param);
                         });

TEST(Migration, NothingToDoWithoutFormerFolder)
{
    TempTree tree;
    // The result is false here as well as after a failed move, so false alone does not tell a
    // caller that something went wrong.
    EXPECT_FALSE(MigrateFormerSettings(tree.mkdir(QStringLiteral("Documents")), tree.mkdir(QStringLiteral("s"))));
}

TEST(StartFlags, DefaultsAndStoredValues)
{
    TempTree tree;
    ProcessFlags flags;
    ReadStartFlags(tree.path(QStringLiteral("Parvell.ini")), false, flags);
    // With no file the defaults apply: startVisible becomes true and the other two stay false. The
    // read must not create the file either.
    EXPECT_FALSE(flags.trayModeF);
    EXPECT_TRUE(flags.startVisible);
    EXPECT_FALSE(flags.appOpenAutoExecF);
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("Parvell.ini"))));

    // Any stored number other than zero should count as set, hence the 5. OpenC is there to show
    // that a read without migration leaves the counter alone.
    const QString ini = tree.write(QStringLiteral("Parvell.ini"),
                                   "[System]\r\nTrayModeF=1\r\nStartVisible=0\r\nAppOpenAutoExecF=5\r\nOpenC=41\r\n");
    ReadStartFlags(ini, false, flags);
    EXPECT_TRUE(flags.trayModeF);
    EXPECT_FALSE(flags.startVisible);
    EXPECT_TRUE(flags.appOpenAutoExecF);
    EXPECT_EQ(IniFile(ini).readInteger(QStringLiteral("System"), QStringLiteral("OpenC"), 0), 41);
}

TEST(StartFlags, MigrationRestartsTheStartCounter)
{
    TempTree tree;
    const QString ini = tree.write(QStringLiteral("Parvell.ini"), "[System]\r\nOpenC=41\r\nTrayModeF=1\r\n");
    ProcessFlags flags;
    // The second argument says that settings were just migrated: the counter drops from 41 to 1,
    // while the other keys in the file keep their values.
    ReadStartFlags(ini, true, flags);
    IniFile after(ini);
    EXPECT_EQ(after.readInteger(QStringLiteral("System"), QStringLiteral("OpenC"), 0), 1);
    EXPECT_TRUE(after.readBool(QStringLiteral("System"), QStringLiteral("TrayModeF"), false));
}

TEST(StartFlags, UnreadableFileReportsAndLeavesFlagsFalse)
{
    TempTree tree;
    RecordingReporter reporter;
    // A folder under the file's name cannot be read as a file by anyone, the superuser included,
    // so this works where permission bits would not.
    const QString folderInTheWay = tree.mkdir(QStringLiteral("Parvell.ini"));
    ProcessFlags flags;
    ReadStartFlags(folderInTheWay, false, flags);
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("Error:AP001")});
    // After a failed read the flag stays false, although a merely missing file would have set it
    // to true.
    EXPECT_FALSE(flags.startVisible);
}

TEST(SettingsFolder, CreatedOrFallsBackWhenAFileBlocksIt)
{
    TempTree tree;
    RecordingReporter reporter;
    const QString made = MakeSettingsFolder(tree.root());
    EXPECT_EQ(made, tree.root() + QStringLiteral("Corvane_Ridge SoftWare/Parvell/"));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_TRUE(reporter.messages.isEmpty());

    TempTree blocked;
    // A plain file where the folder should be keeps it from being made. The path that comes back
    // then starts at the root of the file system instead of the given folder.
    blocked.write(QStringLiteral("Corvane_Ridge SoftWare/Parvell"), "a file");
    EXPECT_EQ(MakeSettingsFolder(blocked.root()), QStringLiteral("/Corvane_Ridge SoftWare/Parvell/"));
    // The same reporter was still empty after the first call, so this one message belongs to the
    // blocked folder.
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("Error:ｼｽﾃﾑﾌｧｲﾙの保存先を作成できません。")});
}

TEST(TaskArgument, OnlyTheFirstArgumentCounts)
{
    struct Case {
        QStringList args;
        bool task;
    };
    // The first element is the program's own name, so the argument that counts is the second
    // element. It is compared as a whole and without case: "/T" matches, "/task" does not, and a
    // list with only the program name gives false.
    const Case cases[] = {
        {{QStringLiteral("parvell")}, false},
        {{QStringLiteral("parvell"), QStringLiteral("/t")}, true},
        {{QStringLiteral("parvell"), QStringLiteral("/T")}, true},
        {{QStringLiteral("parvell"), QStringLiteral("x"), QStringLiteral("/t")}, false},
        {{QStringLiteral("parvell"), QStringLiteral("/task")}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTaskArgument(c.args), c.task) << qPrintable(c.args.join(QLatin1Char(' ')));
}
