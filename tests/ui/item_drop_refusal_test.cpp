#include "ui/main_window.h"

#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Dropping files on an entry that has no usable target folder copies
// nothing, least of all into the folder the program runs in.
TEST(ItemDropRefusal, EntryWithoutTargetFolderTakesNoFiles)
{
    TempTree home;
    RecordingReporter reporter;
    Process().folders.settings = home.mkdir(QStringLiteral("settings"));
    Process().folders.iniPath = Process().folders.settings + QStringLiteral("Parvell.ini");
    Process().flags = ProcessFlags{};
    ResetSystemSettings();
    SystemSettings().SetupDoneF = true;
    FreeAllEntries();
    NewEntry(0, QStringLiteral("BackUpList"));
    CurrentEntry() = 0;
    SaveSystemSettings();
    FreeAllEntries();
    ResetSystemSettings();
    const QString source = home.write(QStringLiteral("in/dropped.txt"), "x");
    const QString working = home.mkdir(QStringLiteral("cwd"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(working);
    {
        TParvellMainForm window;
        ASSERT_EQ(EntryCount(), 1);
        for (const QString& target : {QString(), QStringLiteral("relative/"), home.path(QStringLiteral("missing/"))}) {
            reporter.messages.clear();
            EntryAt(0)->TagetDir = target;
            window.dropFilesForTest(target, {source});
            EXPECT_EQ(reporter.messages.size(), 1) << target.toStdString();
            EXPECT_TRUE(EntryAt(0)->FileList.empty()) << target.toStdString();
        }
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(working).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("missing"))));
    FreeAllEntries();
}

} // namespace
