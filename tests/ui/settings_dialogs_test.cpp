// The system settings dialog opened from the main window's command, its hot
// key entry, and the version dialog.

#include "app/command_line.h"
#include "app/program_info.h"
#include "app/entry_store.h"
#include "app/ini_file.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "ui/dialog_hooks.h"
#include "ui/hot_key_edit.h"
#include "ui/main_commands.h"
#include "ui/main_window.h"
#include "ui/system_settings_form.h"
#include "ui/version_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A set-up settings folder with one entry and the window over it.
class SettingsDialogs : public ProgramFixture {
protected:
    // Each test starts from this state. The values are set before storeAndForget(), so they are
    // part of what the tests later read back with LoadSystemSettings() or through a new window.
    void SetUp() override
    {
        m_state.process.flags.startVisible = true;
        m_state.settings.SetupDoneF = true;
        m_state.entries.NewEntry(0, QStringLiteral("図面"), m_state.settings.GlobalFilters);
        m_state.entries.EntryAt(0)->TagetDir = m_home.mkdir(QStringLiteral("work"));
        m_state.entries.SetCurrent(0);
        storeAndForget();
    }

    // Every change the OK makes outside the settings, in order, with the
    // state of the settings at that moment.
    TSettingsEffects recordingEffects()
    {
        // The callbacks hold only the fixture pointer and read m_state when they are called, not
        // when they are built. That is what makes the order visible: a value shows as old or new
        // depending on whether OK had already taken it over at that moment.
        TSettingsEffects effects;
        // Pairs the hot key with the tray flag. "HotKeySet Ctrl+Alt+B tray=0" therefore says that
        // the new key was already in the settings while the new tray mode was not.
        effects.HotKeySet = [this] {
            calls << QStringLiteral("HotKeySet ") + m_state.settings.HotkeyC
                         + QStringLiteral(" tray=%1").arg(m_state.process.flags.trayModeF);
        };
        effects.setTrayIconVisible = [this](bool visible) {
            // A bool passed to arg() comes out as 1 or 0, so the expected strings hold digits and
            // not true or false.
            calls << QStringLiteral("tray %1 closeCopy=%2").arg(visible).arg(m_state.settings.AppCloseAutoExecF);
        };
        effects.setDeleteImage = [this](bool recycleF) {
            calls << QStringLiteral("delete image %1 startVisible=%2")
                         .arg(recycleF)
                         .arg(m_state.process.flags.startVisible);
        };
        return effects;
    }

    RecordingReporter m_reporter;
    // Filled by the callbacks of recordingEffects() and only ever appended to. Tests that build
    // several forms and check positions or sizes must clear it before each one.
    QStringList calls;
};

TEST_F(SettingsDialogs, OkAppliesInOrderAndTheSettingsAreStored)
{
    TParvellMainForm window(m_state);
    InstallDialogHooks(window);
    // Assigned after InstallDialogHooks() so that the version with the recording effects is the
    // one the command runs.
    window.systemSettingsDialog = [&window, this] { RunSystemSettingsDialog(&window, m_state, recordingEffects()); };
    window.show();
    QAction* command = window.commands()->SystemPropertyAction;
    ASSERT_TRUE(command->isEnabled());

    // The expectations inside the timer run only if the dialog is found. This flag, asserted
    // afterwards, keeps the test from passing without having seen the dialog.
    bool opened = false;
    bool commandsOffMeanwhile = false;
    // Queued before trigger(), which does not return while the modal dialog is open, so the timer
    // fires inside the dialog's own event loop. For the same reason the locals captured by
    // reference are still alive when it runs.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TSystempropatyForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        opened = true;
        // The window's commands must be off only while the dialog is up, so the state is taken
        // here and compared with a second look after trigger() has returned.
        commandsOffMeanwhile = !window.commands()->BackUpAction->isEnabled();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("システムの設定"));
        EXPECT_EQ(form->PageControl->currentIndex(), 0);
        EXPECT_EQ(form->HotKey1->hotKey(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
        // No shutdown box that does nothing; the tool's folder on the third page.
        EXPECT_TRUE(form->AfterWinDownChk->isHidden());
        // isHidden() reports only a widget hidden explicitly. isVisible() would be false here as
        // well, because the tab shown is the first one and this group is on the third.
        EXPECT_FALSE(form->AppPathGroup->isHidden());
        // Only this level is switched off. The values read back at the end must show PrintLev2F
        // false and PrintLev1F still true, so a mix-up of the two would be noticed.
        form->printlev2chk->setChecked(false);
        form->RecycleChk->setChecked(false);
        form->AppOpenAutoExecChk->setChecked(true);
        form->AppCloseAutoExecChk->setChecked(true);
        EXPECT_TRUE(form->NotifyChk->isChecked());
        form->NotifyChk->setChecked(false);
        form->TrayModechk->setChecked(true);
        form->SOpenchk->setChecked(false);
        form->HotKey1->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack and the entry holds Ctrl+Alt+B before OK is clicked on the next line.
        QApplication::sendEvent(form->HotKey1, &press);
        // Closes the dialog, which ends its event loop and lets trigger() below return.
        form->OKButton->click();
    });
    command->trigger();

    ASSERT_TRUE(opened);
    EXPECT_TRUE(commandsOffMeanwhile);
    EXPECT_TRUE(window.commands()->BackUpAction->isEnabled());
    // Hot key first (tray mode still as it was), then the tray icon (the
    // close-time switch not yet taken), then the delete image last.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("HotKeySet Ctrl+Alt+B tray=0"), QStringLiteral("tray 1 closeCopy=0"),
                                  QStringLiteral("delete image 0 startVisible=0")}));

    // Nothing is written before the window closes; in tray mode the close
    // hides it and saves.
    IniFile ini;
    ASSERT_TRUE(ini.load(m_state.process.folders.iniPath));
    // The settings in memory already hold Ctrl+Alt+B, as the first recorded call shows. The old
    // value in the file proves that OK alone does not write.
    EXPECT_EQ(ini.readString(SystemSection, QStringLiteral("HotkeyC"), QString()), QStringLiteral("Ctrl+Alt+A"));
    window.close();
    ASSERT_TRUE(ini.load(m_state.process.folders.iniPath));
    EXPECT_EQ(ini.readString(SystemSection, QStringLiteral("HotkeyC"), QString()), QStringLiteral("Ctrl+Alt+B"));
    // Bits 14, 13, 10, 8, 7, 6: help item, close-time copy, progress,
    // warnings, errors, set up; no files shown, no trash.
    EXPECT_EQ(ini.readInteger(SystemSection, QStringLiteral("Config1"), 0), 0x65C0);
    // The default is the opposite of the expected value, so the check passes only if the entry was
    // really written as false.
    EXPECT_FALSE(ini.readBool(SystemSection, QStringLiteral("NotifyF"), true));

    // Read back as the next start reads them.
    forgetLoaded();
    // A fresh object, separate from the flags in m_state that the dialog changed, so the three
    // flags checked below can only come from the file.
    ProcessFlags flags;
    ReadStartFlags(m_state.process.folders.iniPath, false, flags);
    LoadSystemSettings(m_state);
    const TSystemSettings& s = m_state.settings;
    EXPECT_EQ(s.HotkeyC, QStringLiteral("Ctrl+Alt+B"));
    EXPECT_TRUE(s.PrintLev1F);
    EXPECT_FALSE(s.PrintLev2F);
    EXPECT_FALSE(s.RecycleDeleteF);
    EXPECT_TRUE(s.AppCloseAutoExecF);
    EXPECT_TRUE(flags.trayModeF);
    EXPECT_FALSE(flags.startVisible);
    EXPECT_TRUE(flags.appOpenAutoExecF);
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << m_reporter.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SettingsDialogs, WithoutTrayModeTheWindowAlwaysOpensAtStart)
{
    LoadSystemSettings(m_state);
    // Set after LoadSystemSettings() so that loading cannot replace them, and before the form is
    // built, because its boxes take their state from these flags.
    m_state.process.flags.trayModeF = true;
    m_state.process.flags.startVisible = false;
    TSystempropatyForm form(m_state, recordingEffects());
    EXPECT_TRUE(form.SOpenchk->isEnabled());
    EXPECT_FALSE(form.SOpenchk->isChecked());
    form.TrayModechk->setChecked(false);
    EXPECT_FALSE(form.SOpenchk->isEnabled());
    // Calling the handler directly needs no event loop and no visible dialog.
    form.OKButtonClick();
    EXPECT_FALSE(m_state.process.flags.trayModeF);
    // SOpenchk was unchecked when it was disabled, yet the flag ends up true: without tray mode
    // the box does not count, since a window hidden at start would have no icon to bring it back.
    EXPECT_TRUE(m_state.process.flags.startVisible);
    // value(1) is the second effect, the tray icon. It gives an empty string if there were fewer
    // calls, so the check then fails instead of reading past the end of the list.
    EXPECT_EQ(calls.value(1), QStringLiteral("tray 0 closeCopy=0"));
}

TEST_F(SettingsDialogs, CancelChangesNothing)
{
    LoadSystemSettings(m_state);
    m_state.settings.SolidWorksPath = QStringLiteral("non");
    // Copies, not references: they must keep the values from before the form was used.
    const TSystemSettings before = m_state.settings;
    const ProcessFlags flagsBefore = m_state.process.flags;
    TSystempropatyForm form(m_state, recordingEffects());
    EXPECT_TRUE(form.SolidWorksPathBox->text().isEmpty());
    // Inverting each box, instead of setting fixed values, makes it differ from whatever state was
    // loaded, so a change that slipped through Cancel has something to show.
    for (QCheckBox* box : form.findChildren<QCheckBox*>())
        box->setChecked(!box->isChecked());
    form.HotKey1->setHotKey(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F5));
    form.SolidWorksPathBox->setText(m_home.root());
    form.CancelButton->click();

    EXPECT_TRUE(calls.isEmpty());
    const TSystemSettings& s = m_state.settings;
    // The encoded form packs many switches into one integer, so a single comparison covers them
    // together.
    EXPECT_EQ(EncodeConfig1(s), EncodeConfig1(before));
    EXPECT_EQ(s.HotkeyC, before.HotkeyC);
    // "non" is shown as an empty box. Had Cancel written the box back, the stored text would now
    // be the temporary folder's path.
    EXPECT_EQ(s.SolidWorksPath, QStringLiteral("non"));
    EXPECT_EQ(m_state.process.flags.trayModeF, flagsBefore.trayModeF);
    EXPECT_EQ(m_state.process.flags.startVisible, flagsBefore.startVisible);
    EXPECT_EQ(m_state.process.flags.appOpenAutoExecF, flagsBefore.appOpenAutoExecF);
}

TEST_F(SettingsDialogs, TheToolFolderIsTakenOnlyWhereTheToolIs)
{
    const QString withTool = m_home.mkdir(QStringLiteral("SOLIDWORKS Explorer"));
    // The presence of this file is what separates the two folders. The second one exists too, so
    // it is turned down for lacking the tool and not for being missing.
    m_home.write(QStringLiteral("SOLIDWORKS Explorer/solidworksexplorer.exe"), "tool");
    const QString without = m_home.mkdir(QStringLiteral("empty"));
    // Each row gives the stored path, the text typed and the path after OK. In the second row
    // withTool is stored and the empty folder is typed, so withTool must remain.
    const struct {
        const char* what;
        QString stored;
        QString typed;
        QString expected;
    } cases[] = {
        {"a folder with the tool", QStringLiteral("non"), withTool, withTool},
        {"a folder without it keeps the old value", withTool, without, withTool},
        {"an empty box empties it, so the next rename searches again", QStringLiteral("non"), QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the form is built, because the constructor fills the box from the
        // stored path. Setting it in each round also keeps the rows independent of each other.
        m_state.settings.SolidWorksPath = c.stored;
        TSystempropatyForm form(m_state, recordingEffects());
        form.SolidWorksPathBox->setText(c.typed);
        form.OKButtonClick();
        EXPECT_EQ(m_state.settings.SolidWorksPath, c.expected);
    }
}

TEST(HotKeyEntry, TakesOnlyCombinationsOfAKeyAndTwoModifiers)
{
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString shown; // the entry afterwards, starting from Ctrl+Alt+A
    } cases[] = {
        {"Ctrl+Alt+key", Qt::Key_B, ctrlAlt, QStringLiteral("Ctrl+Alt+B")},
        {"Shift+Ctrl+function key", Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier,
         QStringLiteral("Ctrl+Shift+F5")},
        {"Shift+Alt+digit", Qt::Key_7, Qt::ShiftModifier | Qt::AltModifier, QStringLiteral("Alt+Shift+7")},
        {"all three", Qt::Key_Z, ctrlAlt | Qt::ShiftModifier, QStringLiteral("Ctrl+Alt+Shift+Z")},
        {"keypad key", Qt::Key_5, ctrlAlt | Qt::KeypadModifier, QStringLiteral("Ctrl+Alt+5")},
        {"key alone", Qt::Key_A, Qt::NoModifier, QStringLiteral("Ctrl+Alt+A")},
        {"function key alone", Qt::Key_F9, Qt::NoModifier, QStringLiteral("Ctrl+Alt+A")},
        {"Ctrl alone with a key", Qt::Key_C, Qt::ControlModifier, QStringLiteral("Ctrl+Alt+A")},
        {"Alt alone with a key", Qt::Key_F4, Qt::AltModifier, QStringLiteral("Ctrl+Alt+A")},
        {"Shift alone with a key", Qt::Key_A, Qt::ShiftModifier, QStringLiteral("Ctrl+Alt+A")},
        {"modifiers without a key", Qt::Key_Alt, ctrlAlt, QStringLiteral("Ctrl+Alt+A")},
        {"the Super key", Qt::Key_A, ctrlAlt | Qt::MetaModifier, QStringLiteral("Ctrl+Alt+A")},
        {"Backspace empties it", Qt::Key_Backspace, Qt::NoModifier, QString()},
        {"Delete empties it", Qt::Key_Delete, Qt::NoModifier, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        THotKeyEdit edit;
        // Every row starts from an accepted combination, so a refused key press shows as
        // Ctrl+Alt+A left unchanged, while Backspace and Delete show as an empty text.
        ASSERT_TRUE(edit.setHotKey(THotKeyEdit::fromText(QStringLiteral("Ctrl+Alt+A"))));
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(&edit, &press);
        // The release is sent as well, because letting go of the keys must not alter what the
        // press entered.
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        QApplication::sendEvent(&edit, &release);
        // The text has a fixed order of Ctrl, Alt, Shift, whatever order the modifiers were given
        // in: Shift with Ctrl and F5 reads Ctrl+Shift+F5.
        EXPECT_EQ(THotKeyEdit::textOf(edit.hotKey()), c.shown);
        // What is shown reads back as the same combination.
        EXPECT_EQ(THotKeyEdit::fromText(c.shown), edit.hotKey());
    }
}

TEST(HotKeyEntry, AStoredCombinationThatIsNotAcceptedLeavesItEmpty)
{
    // In turn: one modifier, no modifier, a sequence of two combinations, text that is no key, and
    // nothing. The third is refused although each half would be accepted alone.
    for (const char* stored : {"Ctrl+C", "A", "Ctrl+Alt+A, Ctrl+Alt+B", "nonsense+", ""}) {
        SCOPED_TRACE(stored);
        THotKeyEdit edit;
        edit.setHotKey(THotKeyEdit::fromText(QString::fromUtf8(stored)));
        EXPECT_TRUE(edit.hotKey().isEmpty());
    }
    // Written by another version with Shift first.
    THotKeyEdit edit;
    EXPECT_TRUE(edit.setHotKey(THotKeyEdit::fromText(QStringLiteral("Shift+Ctrl+F5"))));
    EXPECT_EQ(THotKeyEdit::textOf(edit.hotKey()), QStringLiteral("Ctrl+Shift+F5"));
}

TEST_F(SettingsDialogs, TheStoredHotKeyIsKeptUnlessAnotherIsEntered)
{
    // Ctrl+F12 has a single modifier, which the entry does not take from the keyboard. Left
    // untouched it must still survive OK, so the form may replace the stored text only after a
    // real change.
    const struct {
        const char* what;
        QString stored;
        Qt::Key key; // pressed in the entry with Ctrl+Alt; 0: nothing pressed
        QString expected;
    } cases[] = {
        {"untouched", QStringLiteral("Ctrl+Alt+A"), Qt::Key(0), QStringLiteral("Ctrl+Alt+A")},
        {"written by hand, untouched", QStringLiteral("Ctrl+F12"), Qt::Key(0), QStringLiteral("Ctrl+F12")},
        {"written by hand, replaced", QStringLiteral("Ctrl+F12"), Qt::Key_K, QStringLiteral("Ctrl+Alt+K")},
        {"emptied", QStringLiteral("Ctrl+Alt+A"), Qt::Key_Backspace, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last check looks at the first call, which would otherwise be left over from the
        // previous row.
        calls.clear();
        m_state.settings.HotkeyC = c.stored;
        TSystempropatyForm form(m_state, recordingEffects());
        EXPECT_EQ(THotKeyEdit::textOf(form.HotKey1->hotKey()), THotKeyEdit::textOf(THotKeyEdit::fromText(c.stored)));
        if (c.key != Qt::Key(0)) {
            // Backspace empties the entry when pressed by itself, so it goes out without
            // modifiers. The other keys need Ctrl+Alt to be accepted.
            const Qt::KeyboardModifiers modifiers =
                c.key == Qt::Key_Backspace ? Qt::NoModifier : Qt::ControlModifier | Qt::AltModifier;
            QKeyEvent press(QEvent::KeyPress, c.key, modifiers);
            QApplication::sendEvent(form.HotKey1, &press);
        }
        form.OKButtonClick();
        EXPECT_EQ(m_state.settings.HotkeyC, c.expected);
        // The hot key is set again at every OK.
        EXPECT_TRUE(calls.value(0).startsWith(QStringLiteral("HotKeySet")));
    }
}

TEST_F(SettingsDialogs, EnterAndEscInTheHotKeyEntryReachTheDialog)
{
    LoadSystemSettings(m_state);
    // Return must run all three effects, the same number recordingEffects() records, and Esc none.
    const struct {
        Qt::Key key;
        int result;
        int effects;
    } cases[] = {{Qt::Key_Return, QDialog::Accepted, 3}, {Qt::Key_Escape, QDialog::Rejected, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        calls.clear();
        TSystempropatyForm form(m_state, recordingEffects());
        // Shown without exec(), so the test goes on at once and can read result() and isVisible()
        // straight after the key press.
        form.show();
        form.PageControl->setCurrentIndex(1);
        form.HotKey1->setFocus();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // Qt passes a key event that the focused widget ignores on to its parents. The entry
        // therefore has to let these two keys through, so that the dialog can accept on Return and
        // reject on Esc.
        QApplication::sendEvent(form.HotKey1, &press);
        EXPECT_EQ(form.result(), c.result);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(calls.size(), c.effects);
        EXPECT_EQ(m_state.settings.HotkeyC, QStringLiteral("Ctrl+Alt+A"));
    }
}

TEST_F(SettingsDialogs, VersionDialogShowsTheStoresFormatMark)
{
    TParvellMainForm window(m_state);
    InstallDialogHooks(window);
    window.show();
    QAction* command = window.commands()->VersionAction;
    ASSERT_TRUE(command->isEnabled());
    // The suffix reads "not implemented", so a command that has its dialog must not carry it.
    EXPECT_FALSE(command->statusTip().endsWith(QStringLiteral("（未実装）")));
    EXPECT_TRUE(window.commands()->SystemPropertyAction->isEnabled());

    QString title;
    QString build;
    bool linkHidden = false;
    QString caption;
    bool icon = false;
    // The texts are copied out while the dialog is open, because the form is not available once
    // trigger() returns. If it never appears, the caption stays empty and the first check below
    // fails.
    QTimer::singleShot(0, [&] {
        if (auto* form = qobject_cast<TverForm*>(QApplication::activeModalWidget())) {
            caption = form->windowTitle();
            title = form->TitleLabel->text();
            build = form->BuildLabel->text();
            linkHidden = form->LinkLabel->isHidden();
            icon = !form->IconImage->pixmap().isNull();
            form->OKButton->click();
        }
    });
    command->trigger();
    EXPECT_EQ(caption, QStringLiteral("バージョン情報"));
    EXPECT_EQ(title, QStringLiteral("Parvell Ver1.48"));
    // The dialog and --version say the same.
    EXPECT_EQ(title + QLatin1Char(' ') + build, VersionText());
    EXPECT_TRUE(build.contains(ProgramVersion()));
    // No site of the maker's, no link to a placeholder.
    EXPECT_EQ(linkHidden, MakerWebSite().isEmpty());
    EXPECT_TRUE(icon);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
