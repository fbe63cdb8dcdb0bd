/*
 * Checks the tests a folder path goes through before use: its form, its drive, its existence and
 * whether it can be written or created. Messages, questions and beeps land in a RecordingReporter
 * that is never passed to the functions, so it has to be constructed before the call it observes.
 * A flag on most of the checks decides whether a failure is reported or just returned.
 */
#include "engine/folder_checks.h"

#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <unistd.h>

TEST(IsValidTargetPath, RefusesSpecialFoldersAndDoubledSeparators)
{
    struct Case {
        const char* path;
        bool valid;
    };
    const Case cases[] = {
        {"/data/Recycled Projects/", false},  {"/work//sub/", false}, {"/home/u/NetHood/x/", false},
        {"/home/u/Local Settings/x/", false}, {"/work/sub/", true},   {"/media/u/usb/図面/", true},
    };
    // The paths are UTF-8 literals, and one contains Japanese text, so they are converted
    // explicitly.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidTargetPath(QString::fromUtf8(c.path), false), c.valid) << c.path;
}

TEST(IsValidTargetPath, ReportsOnlyWhenAsked)
{
    RecordingReporter reporter;
    EXPECT_FALSE(IsValidTargetPath(QStringLiteral("/x//y/"), false));
    EXPECT_TRUE(reporter.messages.isEmpty());
    EXPECT_FALSE(IsValidTargetPath(QStringLiteral("/x//y/"), true));
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("/x//y/\rの指定が間違っています。")});
}

TEST(IsDriveReady, JudgesTheDrivePart)
{
    RecordingReporter reporter;
    // The folder does not exist, but its drive part is "/", and that is all that is judged.
    EXPECT_TRUE(IsDriveReady(QStringLiteral("/no/such/folder/"), false));
    EXPECT_FALSE(IsDriveReady(QStringLiteral("relative/path"), false));
    EXPECT_FALSE(IsDriveReady(QStringLiteral("/media/nobody-here/USB-STICK/work/"), true));
    // Two calls failed, but only the one with true may report.
    EXPECT_EQ(reporter.messages.size(), 1);
    // The drive part reaches down to the mounted volume: user and volume below /media and
    // /run/media, one name below /mnt, and "/" for other paths such as /home.
    EXPECT_EQ(DrivePart(QStringLiteral("/media/u/USB/work/")), QStringLiteral("/media/u/USB/"));
    EXPECT_EQ(DrivePart(QStringLiteral("/run/media/u/USB/work/")), QStringLiteral("/run/media/u/USB/"));
    EXPECT_EQ(DrivePart(QStringLiteral("/mnt/nas/work/")), QStringLiteral("/mnt/nas/"));
    EXPECT_EQ(DrivePart(QStringLiteral("/home/u/work/")), QStringLiteral("/"));
}

TEST(CheckFolderPath, ChecksTheFolderPart)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("rev"));
    RecordingReporter reporter;
    // Without a trailing separator the parent is checked.
    EXPECT_TRUE(CheckFolderPath(tree.path(QStringLiteral("missing")), false));
    EXPECT_TRUE(CheckFolderPath(tree.path(QStringLiteral("rev/")), false));
    // With the trailing separator the missing folder itself is checked, not its parent.
    EXPECT_FALSE(CheckFolderPath(tree.path(QStringLiteral("missing/")), true));
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("対象ﾌｫﾙﾀﾞが見つからないか、指定が間違っています。")});
}

TEST(IsWritableFolder, LeavesNoProbeBehind)
{
    TempTree tree;
    EXPECT_TRUE(IsWritableFolder(tree.root(), false));
    // The write check uses a file of this name, which must be gone again afterwards.
    EXPECT_FALSE(QFileInfo::exists(tree.root() + WriteTestFileName));
}

TEST(IsWritableFolder, RefusesReadOnlyFolder)
{
    // Permission bits do not stop root, so the folder would count as writable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    TempTree tree;
    const QString folder = tree.mkdir(QStringLiteral("ro"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    RecordingReporter reporter;
    EXPECT_FALSE(IsWritableFolder(folder, true));
    EXPECT_EQ(reporter.messages, QStringList{folder + QStringLiteral("\rは設定できないか、書き込み禁止です。")});
    // Write permission is given back so that the temporary tree can be cleaned up.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(MakeFolder, CreatesParentsOrReports)
{
    TempTree tree;
    RecordingReporter reporter;
    EXPECT_TRUE(MakeFolder(tree.path(QStringLiteral("a/b/c/"))));
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("a/b/c"))).isDir());
    tree.write(QStringLiteral("file"), "x");
    // A regular file stands where the parent folder would have to be, so creation fails even
    // though missing parents are normally made.
    EXPECT_FALSE(MakeFolder(tree.path(QStringLiteral("file/sub/"))));
    // Stops the test here if no message came, since first() needs a non-empty list.
    ASSERT_EQ(reporter.messages.size(), 1);
    EXPECT_TRUE(reporter.messages.first().startsWith(tree.path(QStringLiteral("file/sub/"))
                                                     + QStringLiteral("\rは作成できません。")));
}

TEST(ConfirmFolder, AsksBeforeCreating)
{
    TempTree tree;
    RecordingReporter reporter;
    QString folder;
    reporter.answer = false;
    // Answering no must leave the disk unchanged.
    EXPECT_FALSE(ConfirmFolder(tree.path(QStringLiteral("new")), folder));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("new"))));
    EXPECT_EQ(reporter.beeps, QList<int>{3});

    reporter.answer = true;
    EXPECT_TRUE(ConfirmFolder(tree.path(QStringLiteral("new")), folder));
    // The path comes back with a trailing separator although it was passed without one.
    EXPECT_EQ(folder, tree.path(QStringLiteral("new/")));
    EXPECT_EQ(reporter.questions.last(),
              tree.path(QStringLiteral("new/")) + QStringLiteral("\rﾌｫﾙﾀﾞは存在しません。新しく作成しますか？"));

    // An existing folder is not asked about.
    reporter.questions.clear();
    EXPECT_TRUE(ConfirmFolder(tree.path(QStringLiteral("new/")), folder));
    EXPECT_TRUE(reporter.questions.isEmpty());
}

TEST(WaitForFile, FindsExistingAndReportsMissing)
{
    TempTree tree;
    RecordingReporter reporter;
    EXPECT_TRUE(WaitForFile(tree.write(QStringLiteral("a.txt"), "x"), true));
    EXPECT_FALSE(WaitForFile(tree.path(QStringLiteral("none.txt")), true));
    // This failure arrives in plainMessages, not in the messages list used by the folder checks.
    EXPECT_EQ(reporter.plainMessages,
              QStringList{tree.path(QStringLiteral("none.txt")) + QStringLiteral("\rの作成に失敗しました。")});
}
