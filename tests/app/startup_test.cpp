#include "app/startup.h"

#include "app/ini_file.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(Migration, MovesAllFourFilesAndRemovesFormerFolders)
{
    TempTree tree;
    const QString documents = tree.mkdir(QStringLiteral("Documents"));
    const QString settings = tree.mkdir(QStringLiteral("settings"));
    for (const QString& name : MigratedFileNames())
        tree.write(QStringLiteral("Documents/VaskelSoftWare/Parvell/") + name, name.toUtf8());
    tree.write(QStringLiteral("Documents/VaskelSoftWare/Parvell/log/ParvellLog1.txt"), "old log");
    tree.write(QStringLiteral("settings/Parvell.ini"), "overwritten");

    ASSERT_TRUE(MigrateFormerSettings(documents, settings));
    for (const QString& name : MigratedFileNames())
        EXPECT_EQ(TempTree::read(settings + name), name.toUtf8()) << qPrintable(name);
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
    EXPECT_FALSE(QFileInfo::exists(settings + QStringLiteral("Parvell.ini")));
    EXPECT_FALSE(QFileInfo::exists(documents + QStringLiteral("VaskelSoftWare/Parvell")));
    EXPECT_EQ(TempTree::read(documents + QStringLiteral("VaskelSoftWare/OtherTool/keep.txt")), QByteArray("keep"));
}

TEST(Migration, NothingToDoWithoutFormerFolder)
{
    TempTree tree;
    EXPECT_FALSE(MigrateFormerSettings(tree.mkdir(QStringLiteral("Documents")), tree.mkdir(QStringLiteral("s"))));
}

TEST(StartFlags, DefaultsAndStoredValues)
{
    TempTree tree;
    ProcessFlags flags;
    ReadStartFlags(tree.path(QStringLiteral("Parvell.ini")), false, flags);
    EXPECT_FALSE(flags.trayModeF);
    EXPECT_TRUE(flags.startVisible);
    EXPECT_FALSE(flags.appOpenAutoExecF);
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("Parvell.ini"))));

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
    ReadStartFlags(ini, true, flags);
    IniFile after(ini);
    EXPECT_EQ(after.readInteger(QStringLiteral("System"), QStringLiteral("OpenC"), 0), 1);
    EXPECT_TRUE(after.readBool(QStringLiteral("System"), QStringLiteral("TrayModeF"), false));
}

TEST(StartFlags, UnreadableFileReportsAndLeavesFlagsFalse)
{
    TempTree tree;
    RecordingReporter reporter;
    const QString folderInTheWay = tree.mkdir(QStringLiteral("Parvell.ini"));
    ProcessFlags flags;
    ReadStartFlags(folderInTheWay, false, flags);
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("Error:AP001")});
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
    blocked.write(QStringLiteral("Corvane_Ridge SoftWare/Parvell"), "a file");
    EXPECT_EQ(MakeSettingsFolder(blocked.root()), QStringLiteral("/Corvane_Ridge SoftWare/Parvell/"));
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("Error:ｼｽﾃﾑﾌｧｲﾙの保存先を作成できません。")});
}

TEST(TaskArgument, OnlyTheFirstArgumentCounts)
{
    struct Case {
        QStringList args;
        bool task;
    };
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
