/*
 * Drives a main window through its first start and checks the outcome in the entry store and on
 * disk. Showing the window opens modal dialogs that hold up the test body, so the clicks run from
 * timers queued beforehand, each firing inside the event loop of the dialog it operates. Once the
 * dialogs are closed, the test checks the stored entry, triggers a backup and reads the copied
 * file.
 */
#include "ui/dialog_hooks.h"
#include "ui/dir_select_form.h"
#include "ui/main_commands.h"
#include "ui/main_window.h"
#include "ui/property_form.h"

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "support/wait.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Closes whatever modal dialog is still open, so a failed step ends the test
// instead of leaving it waiting.
void closeLeftoverDialogs()
{
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // A modal widget that is no QDialog cannot be rejected here, and without the break the
        // loop would find the same widget forever.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            break;
    }
}

// A new user's first start: the properties dialog opens for the first entry,
// the working folder is picked with the folder chooser, OK, and BackUP copies.
class FirstStart : public ProgramFixture { };

TEST_F(FirstStart, PropertiesDialogSetsUpTheFirstEntryAndBackUpCopies)
{
    TempTree& home = m_home;
    RecordingReporter reporter;
    reporter.answer = true;
    m_state.process.flags.startVisible = true;
    const QString work = home.path(QStringLiteral("drawings"));
    home.write(QStringLiteral("drawings/plan.dwg"), "plan");

    TParvellMainForm window(m_state);
    InstallDialogHooks(window);
    bool dialogSeen = false;
    bool chooserSeen = false;
    // Queued before show(), because show() does not return until the properties dialog is closed.
    QTimer::singleShot(0, &window, [&] {
        auto* form = qobject_cast<TpropatyForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        dialogSeen = true;
        // Must be queued before FolderB is clicked: the click blocks in the chooser, and this
        // timer fires inside it. The trailing blank is dropped and a slash added, so the entry
        // ends up with "drawings/".
        QTimer::singleShot(0, form, [&] {
            auto* chooser = qobject_cast<TDirSelectForm*>(QApplication::activeModalWidget());
            if (!chooser)
                return closeLeftoverDialogs();
            chooserSeen = true;
            chooser->PathBox->setText(work + QStringLiteral(" "));
            chooser->okClicked();
        });
        form->FolderB->click();
        form->BackUpNameBox->setText(QStringLiteral("図面"));
        form->OKButton->click();
    });
    // Ends a stuck run after 20 seconds; with the window as context, the timer dies with it.
    QTimer::singleShot(20000, &window, closeLeftoverDialogs);
    window.show();

    ASSERT_TRUE(dialogSeen) << "the properties dialog opens for the first entry";
    EXPECT_TRUE(chooserSeen);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << reporter.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_state.settings.SetupDoneF);
    ASSERT_EQ(m_state.entries.EntryCount(), 1);
    EXPECT_EQ(m_state.entries.EntryAt(0)->BackUpName, QStringLiteral("図面"));
    EXPECT_EQ(m_state.entries.EntryAt(0)->TagetDir, work + QStringLiteral("/"));
    EXPECT_EQ(window.tabStrip()->tabText(0), QStringLiteral("図面"));
    EXPECT_TRUE(reporter.messages.value(0).startsWith(QStringLiteral("最初に")));

    window.commands()->BackUpAction->trigger();
    WaitUntil([&] { return !window.jobRunning(); }, 20000);
    ASSERT_FALSE(window.jobRunning());
    // The snapshot lies inside the working folder itself, and the size check guards at(0) below.
    const QStringList snapshots = QDir(work).entryList({QStringLiteral("BackUp *")}, QDir::Dirs);
    ASSERT_EQ(snapshots.size(), 1) << window.jobLog().LogLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(TempTree::read(work + QStringLiteral("/") + snapshots.at(0) + QStringLiteral("/plan.dwg")),
              QByteArray("plan"));
    window.hide();
    m_state.entries.FreeAllEntries();
}

} // namespace
