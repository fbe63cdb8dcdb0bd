// What a new user sees after a copy: a run that copied nothing for want of
// subfolders, or one with errors, does not look like a clean one.

#include "main_window_fixture.h"

#include "ui/main_commands.h"
#include "ui/property_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RunOutcome : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // "one" holds its files in a subfolder only; subfolders are off.
        LoadSystemSettings(m_state);
        for (int i = 0; i < m_state.entries.EntryCount(); ++i) {
            TDataRec* e = m_state.entries.EntryAt(i);
            e->SubFoldercopyF = false;
            e->RevisionCopyF = true;
            e->RevisionPath = m_home.path(QStringLiteral("rev%1/").arg(i));
        }
        m_home.write(QStringLiteral("one/drawings/plan.dwg"), "plan");
        storeAndForget();
    }

    void backUp(TParvellMainForm& window)
    {
        window.commands()->BackUpAction->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.jobRunning(); }, 20000));
    }
};

TEST_F(RunOutcome, NothingCopiedForWantOfSubfoldersIsShownBesideTheLastBackUp)
{
    TParvellMainForm window(m_state);
    window.show();
    backUp(window);
    EXPECT_TRUE(window.lastBackUpLabel()->text().startsWith(QStringLiteral("最終BackUp ")));
    EXPECT_EQ(window.lastRunNoteLabel()->text(), QStringLiteral("（ｻﾌﾞﾌｫﾙﾀﾞが対象外のため何もｺﾋﾟｰしませんでした）"));

    // With subfolders on, the same folder is copied and the note goes.
    m_state.entries.EntryAt(0)->SubFoldercopyF = true;
    backUp(window);
    EXPECT_TRUE(window.lastRunNoteLabel()->text().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(m_home.path(QStringLiteral("rev0/drawings"))));
}

TEST_F(RunOutcome, ErrorsOfTheLastRunStandBesideItsEntryOnly)
{
    TParvellMainForm window(m_state);
    window.show();
    window.ShowEntry(1);
    m_state.entries.EntryAt(1)->TagetDir = m_home.path(QStringLiteral("gone/"));
    backUp(window);
    EXPECT_TRUE(window.lastRunNoteLabel()->text().contains(QStringLiteral("ｴﾗｰが1件発生しました")))
        << qPrintable(window.lastRunNoteLabel()->text());
    // Another entry's line says nothing of it.
    window.ShowEntry(2);
    EXPECT_TRUE(window.lastRunNoteLabel()->text().isEmpty());
    window.ShowEntry(1);
    EXPECT_FALSE(window.lastRunNoteLabel()->text().isEmpty());
}

TEST_F(RunOutcome, PropertiesHintTheSubfolderBoxWhileTheTargetHasSubfolders)
{
    LoadSystemSettings(m_state);
    m_state.entries.SetCurrent(0);
    TpropatyForm form(m_state, 0);
    form.show();
    QLabel* hint = form.findChild<QLabel*>(QStringLiteral("subFolderHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint->isVisible(); }, 5000));
    form.CopySubFolderChk->setChecked(true);
    EXPECT_FALSE(hint->isVisible());
    form.CopySubFolderChk->setChecked(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint->isVisible(); }, 5000));
    // A folder without subfolders needs no hint.
    form.TagetDirBox->setText(m_home.path(QStringLiteral("two/")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hint->isVisible(); }, 5000));
}

} // namespace
