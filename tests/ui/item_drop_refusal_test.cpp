/*
 * Checks that files dropped on an entry are refused if its target folder is empty, relative or
 * missing. The working folder is first switched to an empty one, because an empty or relative path
 * would resolve there and a stray copy would show. Each target must give one message and leave the
 * entry's FileList empty.
 */
#include "ui/main_window.h"

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Dropping files on an entry that has no usable target folder copies
// nothing, least of all into the folder the program runs in.
class ItemDropRefusal : public ProgramFixture { };

TEST_F(ItemDropRefusal, EntryWithoutTargetFolderTakesNoFiles)
{
    TempTree& home = m_home;
    RecordingReporter reporter;
    m_state.settings.SetupDoneF = true;
    addEntry(QStringLiteral("BackUpList"));
    m_state.entries.SetCurrent(0);
    storeAndForget();
    const QString source = home.write(QStringLiteral("in/dropped.txt"), "x");
    const QString working = home.mkdir(QStringLiteral("cwd"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(working);
    {
        TParvellMainForm window(m_state);
        ASSERT_EQ(m_state.entries.EntryCount(), 1);
        for (const QString& target : {QString(), QStringLiteral("relative/"), home.path(QStringLiteral("missing/"))}) {
            reporter.messages.clear();
            m_state.entries.EntryAt(0)->TagetDir = target;
            window.dropFilesForTest(target, {source});
            EXPECT_EQ(reporter.messages.size(), 1) << target.toStdString();
            EXPECT_TRUE(m_state.entries.EntryAt(0)->FileList.empty()) << target.toStdString();
        }
    }
    // The working folder belongs to the whole process, so it is put back for later tests.
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(working).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // Refusing also means that the missing folder is not created.
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("missing"))));
}

} // namespace
