/*
 * Checks the main window's menus, tool bars and actions on a bare QMainWindow, with no stored
 * settings and no running job. A test describes the situation in a CommandState that points at the
 * fixture's entry, hands it to enableCommands() and updateCopyCommands(), and reads the enabled
 * flags, captions and status tips back. The state is plain data: a change to it or to the entry
 * shows only after the method concerned is called again.
 */
#include "ui/main_commands.h"

#include "engine/data_rec.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The window stands before the commands because they are built with its address and members are
// initialised in order of declaration. GoogleTest makes a new fixture object for each test, so no
// test sees the entry flags of another.
class MainCommandsTest : public ::testing::Test {
protected:
    QMainWindow window;
    MainCommands commands{&window};
    TDataRec entry;
};

} // namespace

TEST_F(MainCommandsTest, MenusAndToolBarsInOrder)
{
    QStringList menus;
    for (QAction* action : window.menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus,
              (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("バックアップ(&B)"),
                           QStringLiteral("編集(&E)"), QStringLiteral("設定(&S)"), QStringLiteral("ヘルプ(&H)")}));
    QList<QAction*> backUpBar = commands.BackUpBar->actions();
    // Works on a copy of the action list; the tool bar keeps its separators.
    backUpBar.removeIf([](QAction* a) { return a->isSeparator(); });
    EXPECT_EQ(backUpBar,
              (QList<QAction*>{commands.ALLBackUpAction, commands.BackUpAction, commands.RevisionCopyAction,
                               commands.MirrorCopyAction, commands.OptionCopy1Action, commands.OptionCopy2Action}));
    EXPECT_EQ(commands.FindErrAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    // The caption on a tool button is kept apart from the action's own text, which the menus use.
    EXPECT_EQ(commands.buttonText(commands.BackUpPropertyAction), QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ..."));
    EXPECT_FALSE(commands.BackUpAction->icon().isNull());
}

TEST_F(MainCommandsTest, AllModeEnablesCopiesOfEveryEntryAndDisablesSecondSync)
{
    // Both copies are off in the entry, so if they are enabled below, only all mode can be the
    // reason.
    entry.RevisionCopyF = false;
    entry.MirroringF = false;
    CommandState state;
    state.entry = &entry;
    state.allModeF = true;
    commands.enableCommands(true, state);
    commands.updateCopyCommands(state);
    EXPECT_TRUE(commands.RevisionCopyAction->isEnabled());
    EXPECT_TRUE(commands.MirrorCopyAction->isEnabled());
    EXPECT_FALSE(commands.OptionCopy2Action->isEnabled());
    EXPECT_EQ(commands.buttonText(commands.MirrorCopyAction), QStringLiteral("増分/ﾐﾗｰ"));

    // The same entry without all mode: revision and mirror copy follow its flags again, while the
    // second sync copy comes back. The first one reads "<未設定>" because the state names no sync
    // paths.
    state.allModeF = false;
    commands.enableCommands(true, state);
    commands.updateCopyCommands(state);
    EXPECT_FALSE(commands.RevisionCopyAction->isEnabled());
    EXPECT_FALSE(commands.MirrorCopyAction->isEnabled());
    EXPECT_TRUE(commands.OptionCopy2Action->isEnabled());
    EXPECT_EQ(commands.OptionCopy1Action->text(), QStringLiteral("<未設定>"));
}

TEST_F(MainCommandsTest, CaptionsFollowTheEntry)
{
    // Mirroring with deletion is captioned as mirroring, and without deletion as an incremental
    // copy.
    entry.MirroringF = true;
    entry.MirrorDelF = true;
    CommandState state;
    state.entry = &entry;
    // Only copy 1 has paths, so copy 2 keeps its unset caption. Button and menu captions differ:
    // the menu text carries the "&1" shortcut letter.
    state.hasSyncPaths1 = true;
    commands.updateCopyCommands(state);
    EXPECT_EQ(commands.buttonText(commands.MirrorCopyAction), QStringLiteral("ﾐﾗｰﾘﾝｸﾞ"));
    EXPECT_EQ(commands.buttonText(commands.OptionCopy1Action), QStringLiteral("同期ｺﾋﾟｰ1..."));
    EXPECT_EQ(commands.OptionCopy1Action->text(), QStringLiteral("同期ｺﾋﾟｰ(&1)..."));
    EXPECT_EQ(commands.OptionCopy2Action->text(), QStringLiteral("<未設定>"));
    // The state holds a pointer to the entry, so the changed flag is picked up by the next call
    // without filling the state again.
    entry.MirrorDelF = false;
    commands.updateCopyCommands(state);
    EXPECT_EQ(commands.buttonText(commands.MirrorCopyAction), QStringLiteral("増分ｺﾋﾟｰ"));
}

TEST_F(MainCommandsTest, JobStateDisablesCommandsAndErrorSearchNeedsShownErrors)
{
    CommandState state;
    state.entry = &entry;
    state.itemSelected = true;
    // Three errors are on record, yet the error search stays off until printLev4F is set as well.
    // The file command is on in both cases, so it is not the item selection that holds the search
    // back.
    state.lastErrorCount = 3;
    state.printLev4F = false;
    commands.enableCommands(true, state);
    EXPECT_FALSE(commands.FindErrAction->isEnabled());
    EXPECT_TRUE(commands.FileOpenAction->isEnabled());
    state.printLev4F = true;
    commands.enableCommands(true, state);
    EXPECT_TRUE(commands.FindErrAction->isEnabled());

    state.jobRunning = true;
    // Passing false wins over the state: an item is still selected and errors are still counted,
    // but the commands go off.
    commands.enableCommands(false, state);
    EXPECT_FALSE(commands.BackUpAction->isEnabled());
    EXPECT_FALSE(commands.FileOpenAction->isEnabled());
    EXPECT_FALSE(commands.FindErrAction->isEnabled());
    EXPECT_FALSE(commands.commandsEnabledF());
}

TEST_F(MainCommandsTest, CommandsOfMissingDialogsAreOffAndSaySo)
{
    CommandState state;
    state.entry = &entry;
    // The other dialogs keep their defaults, so the system settings command serves as the
    // counterpart that must stay on without the suffix.
    state.dialogs.properties = false;
    state.dialogs.syncCopy = false;
    state.dialogs.version = false;
    commands.enableCommands(true, state);
    commands.updateCopyCommands(state);
    const QString missing = QStringLiteral("（未実装）");
    EXPECT_FALSE(commands.BackUpPropertyAction->isEnabled());
    EXPECT_EQ(commands.BackUpPropertyAction->statusTip(), QStringLiteral("BackUpのプロパティを開きます") + missing);
    EXPECT_FALSE(commands.OptionCopy1Action->isEnabled());
    // One flag, syncCopy, stands for the dialog of both sync copies.
    EXPECT_FALSE(commands.OptionCopy2Action->isEnabled());
    EXPECT_FALSE(commands.VersionAction->isEnabled());
    EXPECT_TRUE(commands.SystemPropertyAction->isEnabled());
    EXPECT_FALSE(commands.SystemPropertyAction->statusTip().endsWith(missing));

    // In all mode copy 1 runs a job and needs no dialog.
    state.allModeF = true;
    // Only updateCopyCommands() is called here, so it alone must enable copy 1 again and take the
    // suffix off its status tip.
    commands.updateCopyCommands(state);
    EXPECT_TRUE(commands.OptionCopy1Action->isEnabled());
    EXPECT_FALSE(commands.OptionCopy1Action->statusTip().endsWith(missing));

    // Once the dialogs are there the commands work as before.
    state.allModeF = false;
    // A default DialogsPresent counts these dialogs as there. The tip must then equal the plain
    // text exactly, so a suffix left over from the earlier call would show.
    state.dialogs = DialogsPresent{};
    commands.enableCommands(true, state);
    commands.updateCopyCommands(state);
    EXPECT_TRUE(commands.BackUpPropertyAction->isEnabled());
    EXPECT_EQ(commands.BackUpPropertyAction->statusTip(), QStringLiteral("BackUpのプロパティを開きます"));
    EXPECT_TRUE(commands.OptionCopy1Action->isEnabled());
    EXPECT_TRUE(commands.OptionCopy2Action->isEnabled());
    EXPECT_TRUE(commands.VersionAction->isEnabled());
}
