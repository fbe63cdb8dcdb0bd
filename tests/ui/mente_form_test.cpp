/*
 * Exercises the maintenance dialog on two levels. Some tests build TMenteForm directly, press its
 * buttons and read the request it leaves in MenteType, BackUpDelTime, tagetdir and AlldelF; others
 * open it from the main window's command, so that the request becomes a real job on a temporary
 * tree. Both share the program state and the settings file prepared in SetUp, which must be saved
 * before a window is created. Because opening the dialog from the window blocks, the steps to
 * perform inside it are registered beforehand through WhenMenteShown, and the job's results are
 * read after WaitForJob.
 */
#include "ui/mente_form.h"

#include "app/entry_store.h"
#include "app/ini_file.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "engine/job_log.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/scratch_places.h"
#include "support/temp_tree.h"
#include "support/wait.h"
#include "ui/main_commands.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Call this before triggering the command: the dialog runs its own event loop, and the polling
// timer fires inside it. Whatever act captures by reference must still be alive at that moment.
void WhenMenteShown(std::function<void(TMenteForm&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* form = qobject_cast<TMenteForm*>(QApplication::activeModalWidget())) {
            // The timer is stopped before act runs, because act may itself process events (the
            // preview test waits inside it) and another tick would then run act a second time on
            // the same dialog. deleteLater is used since the timer is still in the middle of
            // emitting its signal here.
            timer->stop();
            timer->deleteLater();
            act(*form);
            // A dialog the test left open would wait for ever.
            if (form->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                // Ending the dialog by force lets the blocked trigger() return, so a forgotten
                // button shows up as a failed test instead of a hang.
                form->done(QDialog::Rejected);
            }
        }
    });
    timer->start();
}

// Polls with a limit of 20 seconds. The extra pass over the event queue afterwards handles what
// was posted as the job ended, before a test looks at the commands or the log.
void WaitForJob(const TParvellMainForm& window)
{
    WaitUntil([&] { return !window.jobRunning(); }, 20000);
    QApplication::processEvents();
}

// A settings folder and three entries, each with a revision folder holding
// snapshots of 1, 10 and 20 May.
class MenteTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        // The file name is appended without a separator, here and for the revision folders below,
        // so the paths returned by mkdir have to end in a slash.
        const QString settings = tree.mkdir(QStringLiteral("settings"));
        iniPath = settings + QStringLiteral("Parvell.ini");
        m_state.process.folders.settings = settings;
        m_state.process.folders.iniPath = iniPath;
        m_state.process.flags = ProcessFlags{};
        m_state.process.flags.startVisible = true;
        m_state.settings = TSystemSettings();
        m_state.settings.SetupDoneF = true;
        // Starting from an empty list makes the three entries below occupy indexes 0, 1 and 2,
        // which the tests use directly.
        m_state.entries.FreeAllEntries();
        for (const char* name : {"one", "two", "three"}) {
            const QString n = QString::fromUtf8(name);
            TDataRec* e = addEntry(n);
            e->TagetDir = tree.mkdir(n + QStringLiteral("/work"));
            e->RevisionPath = tree.mkdir(n + QStringLiteral("/rev"));
            for (int day : {1, 10, 20})
                snapshot(e->RevisionPath, day);
        }
        // With entry 0 current, a dialog opened from the window proposes the revision folder of
        // "one".
        m_state.entries.SetCurrent(0);
        // The window reads them back from the settings folder.
        SaveSystemSettings(m_state);
    }

    // The settings as the window reads them at its creation.
    void reload() { forgetLoaded(); }

    // Makes one snapshot folder dated 9:00 on the given day of May 2024 and returns its full path
    // without a trailing slash. Day 1 gives "BackUp 2024_05_01_0900"; the padding to two digits
    // keeps the names uniform.
    QString snapshot(const QString& folder, int day)
    {
        // Snapshots are dated by their folder's own last-write time.
        const QString path = folder + QStringLiteral("BackUp 2024_05_%1_0900").arg(day, 2, 10, QLatin1Char('0'));
        // tree.write takes a path relative to the tree, hence the removal of the root. The file
        // holds exactly one byte, and the figures expected from the preview and the log are built
        // on that.
        tree.write(QString(path).remove(tree.root()) + QStringLiteral("/a.txt"), "a");
        const qint64 secs = QDateTime(QDate(2024, 5, day), QTime(9, 0)).toSecsSinceEpoch();
        const struct timespec times[2] = {{secs, 0}, {secs, 0}};
        // This has to follow the writing of a.txt, because creating a file in a folder sets the
        // folder's last-write time to now. With the order reversed every snapshot would look new
        // and no retention would apply to it.
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        return path;
    }

    // Counts by name pattern, so other folders lying in the same revision folder, such as the
    // "plain" ones of the stop test, do not enter the number.
    int snapshotsIn(const QString& folder) const
    {
        return int(QDir(folder).entryList({QStringLiteral("BackUp *")}, QDir::Dirs).size());
    }

    TempTree tree;
    QString iniPath;
    // Collects messages for the whole test, so loops over several cases clear it before each one.
    RecordingReporter reporter;
};

} // namespace

// No main window is involved, so nothing is deleted here: the test looks only at whether the
// dialog closes and at the request it leaves behind.
TEST_F(MenteTest, DaysMustBeAWholeNumberOfDays)
{
    struct Case {
        QString typed;
        bool accepted;
        int days;
    };
    // An empty box is a valid 0 days, whereas text, a negative number and a fraction are refused.
    // The days column is compared only for accepted cases.
    const Case cases[] = {
        {QStringLiteral("abc"), false, 0}, {QStringLiteral("-1"), false, 0},
        {QStringLiteral("1.5"), false, 0}, {QString(), true, 0},
        {QStringLiteral("30"), true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        reporter.messages.clear();
        TMenteForm form(m_state, iniPath);
        // Set before show() and different from the current entry 0, so the later check of tagetdir
        // proves that the folder comes from recindex and not from the current entry.
        form.recindex = 1;
        form.show();
        form.DaysBox->setText(c.typed);
        form.deleteButtonClick();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(form.MenteType, TMenteType::OldFolderDel);
            EXPECT_EQ(form.BackUpDelTime, c.days);
            EXPECT_EQ(form.tagetdir, m_state.entries.EntryAt(1)->RevisionPath);
            EXPECT_TRUE(reporter.messages.isEmpty());
        } else {
            // A refusal must leave no request behind and keep the dialog open, so the user can
            // correct the number.
            EXPECT_EQ(form.MenteType, TMenteType::None);
            EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("日付の指定が不正です。")});
            EXPECT_TRUE(form.isVisible());
        }
    }
}

TEST_F(MenteTest, MissingFolderIsRefusedUnlessAllEntriesAreTheTarget)
{
    TMenteForm form(m_state, iniPath);
    form.show();
    form.FolderBox->setText(tree.path(QStringLiteral("nowhere/")));
    form.deleteButtonClick();
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("ﾌｫﾙﾀﾞが存在しないか、指定が間違っています。")});
    EXPECT_NE(form.result(), QDialog::Accepted);

    // The wrong folder stays in the box on purpose. Once all entries are the target the box is
    // disabled and its text no longer matters, so the same click that was refused above is now
    // accepted.
    form.AllCheck->setChecked(true);
    EXPECT_FALSE(form.FolderBox->isEnabled());
    EXPECT_FALSE(form.BrowseButton->isEnabled());
    form.deleteButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.AlldelF);
}

// Each step builds a new dialog on the same file, so the value seen is the stored one and not
// something left in the previous form: 14 at first, still 14 after cancelling 30, then 45 after
// OK.
TEST_F(MenteTest, SettingsAreKeptByOkAndDeletionButNotByCancel)
{
    {
        TMenteForm form(m_state, iniPath);
        EXPECT_EQ(form.DaysBox->text(), QStringLiteral("14"));
        EXPECT_FALSE(form.RenameRejCheck->isVisible());
        form.DaysBox->setText(QStringLiteral("30"));
        form.CancelButton->click();
    }
    EXPECT_EQ(TMenteForm(m_state, iniPath).DaysBox->text(), QStringLiteral("14"));
    {
        TMenteForm form(m_state, iniPath);
        form.DaysBox->setText(QStringLiteral("45"));
        form.OKButton->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // OK and deletion both end with Accepted. A caller therefore has to look at MenteType,
        // which stays None here, to know whether a deletion was asked for.
        EXPECT_EQ(form.MenteType, TMenteType::None);
    }
    EXPECT_EQ(IniFile(iniPath).readString(QStringLiteral("Mentenance"), QStringLiteral("FDELDay"), QString()),
              QStringLiteral("45"));
    EXPECT_EQ(TMenteForm(m_state, iniPath).DaysBox->text(), QStringLiteral("45"));
    // The system settings written later keep the section.
    SaveSystemSettings(m_state);
    EXPECT_EQ(TMenteForm(m_state, iniPath).DaysBox->text(), QStringLiteral("45"));
}

// A settings file that cannot be written is reported, by OK and by the
// deletion alike; the deletion itself still goes ahead.
TEST_F(MenteTest, SettingsThatCannotBeWrittenAreReported)
{
    struct Case {
        const char* name;
        QString iniPath;
    };
    // A file where the settings folder should be, and a folder where the
    // settings file should be.
    const QString blocked = tree.write(QStringLiteral("blocked"), "a file") + QStringLiteral("/Parvell.ini");
    // The folder itself bears the settings file's name, so opening that path for writing fails
    // even though its parent exists.
    const QString folder = tree.mkdir(QStringLiteral("odd/Parvell.ini"));
    for (const Case& c : {Case{"file in the way", blocked}, Case{"folder in the way", folder}}) {
        for (const bool deletion : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (deletion ? ", deletion" : ", OK"));
            reporter.messages.clear();
            TMenteForm form(m_state, c.iniPath);
            form.show();
            form.DaysBox->setText(QStringLiteral("30"));
            // Cleared a second time so that only messages caused by the button are compared, not
            // any raised while the dialog was created, shown or filled in.
            reporter.messages.clear();
            if (deletion)
                form.deleteButtonClick();
            else
                form.OKButton->click();
            // Exactly one message is expected on either path, and the dialog still closes as
            // accepted: the failure to save does not hold back the request.
            EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("Error:MT002")});
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.MenteType, deletion ? TMenteType::OldFolderDel : TMenteType::None);
        }
    }
    // The failed attempts must not have replaced the folder by a file.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// The folder box is read as the user means it: "~" is the home folder, and
// a relative folder is refused rather than searched in the working folder.
TEST_F(MenteTest, TypedFolderIsReadAsMeant)
{
    ScratchPlaces places;
    // "rev" is created in both the home and the working folder. The refusal of "rev" and "./rev"
    // therefore comes from their being relative, not from the folder being absent.
    ASSERT_TRUE(QDir().mkpath(places.home() + QStringLiteral("rev")));
    ASSERT_TRUE(QDir().mkpath(places.workDir() + QStringLiteral("rev")));
    struct Case {
        const char* typed;
        QString chosen; // empty: refused
    };
    // Surrounding blanks are dropped before "~" is expanded, so " ~ " gives the home folder
    // itself, and "~/rev" comes out as an absolute path with a slash added at the end. Blank text
    // counts as no folder at all.
    for (const Case& c :
         {Case{"~/rev", places.home() + QStringLiteral("rev/")}, Case{" ~ ", places.home()}, Case{"rev", QString()},
          Case{"./rev", QString()}, Case{"", QString()}, Case{"  ", QString()}}) {
        SCOPED_TRACE(c.typed);
        reporter.messages.clear();
        TMenteForm form(m_state, iniPath);
        form.show();
        form.FolderBox->setText(QString::fromUtf8(c.typed));
        form.deleteButtonClick();
        if (c.chosen.isEmpty()) {
            EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("ﾌｫﾙﾀﾞが存在しないか、指定が間違っています。")});
            EXPECT_NE(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.MenteType, TMenteType::None);
        } else {
            EXPECT_TRUE(reporter.messages.isEmpty());
            EXPECT_EQ(form.tagetdir, c.chosen);
        }
    }
}

TEST_F(MenteTest, DeletionOverAllEntriesKeepsTheRetentionInEachRevisionFolder)
{
    // The flag must be saved and the loaded state forgotten before the window is built, since the
    // window takes its settings from the file. It is what makes the dialog open with AllCheck
    // already ticked.
    m_state.settings.AllModeF = true;
    SaveSystemSettings(m_state);
    reload();
    TParvellMainForm window(m_state);
    window.show();
    bool allTicked = false;
    WhenMenteShown([&](TMenteForm& form) {
        allTicked = form.AllCheck->isChecked();
        form.DaysBox->setText(QStringLiteral("14"));
        form.DeleteButton->click();
    });
    window.commands()->MenteAction->trigger();
    EXPECT_TRUE(allTicked);
    WaitForJob(window);
    // 20 May is the newest; the limit is 6 May: only 1 May goes, everywhere.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(snapshotsIn(m_state.entries.EntryAt(i)->RevisionPath), 2);
        EXPECT_FALSE(
            QFileInfo::exists(m_state.entries.EntryAt(i)->RevisionPath + QStringLiteral("BackUp 2024_05_01_0900")));
    }
    // The counter runs over the whole job: one folder from each of the three entries.
    EXPECT_EQ(window.jobState().DeletedFolderCount.load(), 3);
    EXPECT_TRUE(window.commands()->MenteAction->isEnabled());
    EXPECT_EQ(IniFile(iniPath).readString(QStringLiteral("Mentenance"), QStringLiteral("FDELDay"), QString()),
              QStringLiteral("14"));
}

// With 0 days a deletion takes all three snapshots of a folder, as the preview test shows. Finding
// three left in the second and third entries thus proves the job never reached them. The first
// entry is not checked, because how far the job got there depends on timing.
TEST_F(MenteTest, StopEndsTheDeletionBeforeTheNextEntry)
{
    // Enough folders in the first revision folder that the job is still in
    // it when the stop comes: its lines wait for the window, which does not
    // take them before the stop.
    for (int i = 0; i < 1500; ++i)
        tree.mkdir(QStringLiteral("one/rev/plain%1").arg(i));
    m_state.settings.AllModeF = true;
    SaveSystemSettings(m_state);
    reload();
    TParvellMainForm window(m_state);
    window.show();
    WhenMenteShown([](TMenteForm& form) {
        form.DaysBox->setText(QStringLiteral("0"));
        form.DeleteButton->click();
    });
    window.commands()->MenteAction->trigger();
    // Asserted at once, since stopping a job that had not started or was already over would prove
    // nothing.
    ASSERT_TRUE(window.jobRunning());
    window.commands()->StopAction->trigger();
    WaitForJob(window);
    EXPECT_TRUE(window.jobState().AbortF);
    EXPECT_EQ(snapshotsIn(m_state.entries.EntryAt(1)->RevisionPath), 3);
    EXPECT_EQ(snapshotsIn(m_state.entries.EntryAt(2)->RevisionPath), 3);
    EXPECT_TRUE(window.commands()->MenteAction->isEnabled());
    EXPECT_FALSE(window.commands()->StopAction->isEnabled());
}

TEST_F(MenteTest, ClosingWithoutDeletionStartsNoJobAndGivesTheCommandsBack)
{
    reload();
    TParvellMainForm window(m_state);
    window.show();
    bool commandsOffWhileOpen = false;
    WhenMenteShown([&](TMenteForm& form) {
        // Read while the dialog is open and checked after it closes, as the commands are given
        // back by then.
        commandsOffWhileOpen = !window.commands()->BackUpAction->isEnabled();
        EXPECT_EQ(form.FolderBox->text(), m_state.entries.EntryAt(0)->RevisionPath);
        form.CancelButton->click();
    });
    window.commands()->MenteAction->trigger();
    EXPECT_TRUE(commandsOffWhileOpen);
    EXPECT_FALSE(window.jobRunning());
    EXPECT_TRUE(window.commands()->BackUpAction->isEnabled());
    EXPECT_EQ(snapshotsIn(m_state.entries.EntryAt(0)->RevisionPath), 3);
}

// The dialog counts what the days typed would delete before anything is
// deleted, and the job's log then ends with the same figures.
TEST_F(MenteTest, CountShownBeforeTheDeletionIsWhatItRemoves)
{
    reload();
    TParvellMainForm window(m_state);
    window.show();
    QString shownFor14;
    QString shownFor0;
    WhenMenteShown([&](TMenteForm& form) {
        form.DaysBox->setText(QStringLiteral("0"));
        // Typing starts a short timer, and the count begins when it fires. Both have to be waited
        // for: previewRunning() alone is also false during the delay, and the label would be read
        // too early.
        EXPECT_TRUE(WaitUntil([&] { return !form.previewRunning() && !form.previewTimer()->isActive(); }, 20000));
        shownFor0 = form.PreviewLabel->text();
        form.DaysBox->setText(QStringLiteral("14"));
        // Confirms that the change to 14 has scheduled a new count, so the wait that follows
        // cannot be satisfied by the finished count for 0 days.
        EXPECT_TRUE(form.previewTimer()->isActive());
        EXPECT_TRUE(WaitUntil([&] { return !form.previewRunning() && !form.previewTimer()->isActive(); }, 20000));
        shownFor14 = form.PreviewLabel->text();
        form.DeleteButton->click();
    });
    window.commands()->MenteAction->trigger();
    WaitForJob(window);
    // Each snapshot holds one file of one byte, so 0 days gives 3 folders, 3 files and 3 bytes.
    // With 14 days the limit is 6 May, counted back from the newest snapshot of 20 May, and only 1
    // May remains to be deleted: 1, 1 and 1.
    EXPECT_EQ(shownFor0, QStringLiteral("削除されるもの: ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞ 3個、ﾌｧｲﾙ 3個、3 バイト"));
    EXPECT_EQ(shownFor14, QStringLiteral("削除されるもの: ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞ 1個、ﾌｧｲﾙ 1個、1 バイト"));
    EXPECT_EQ(snapshotsIn(m_state.entries.EntryAt(0)->RevisionPath), 2);
    const QString log =
        QString::fromUtf8(TempTree::read(m_state.process.folders.settings + QStringLiteral("log/ParvellLog1.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("1個のバックアップフォルダを削除しました。")));
    EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("削除したファイル: 1個、解放した容量: 1 バイト")))
        << log.toStdString();
}

TEST_F(MenteTest, AStoppedCountShowsNoFigures)
{
    TMenteForm form(m_state, iniPath);
    form.show();
    // Showing the dialog starts a count by itself, and it must still be running for the stop to
    // mean anything. No events are processed between show() and the click.
    ASSERT_TRUE(form.previewRunning());
    EXPECT_TRUE(form.PreviewStopButton->isEnabled());
    form.PreviewStopButton->click();
    EXPECT_FALSE(form.previewRunning());
    EXPECT_FALSE(form.PreviewStopButton->isEnabled());
    // A result the worker still delivers is dropped.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(form.PreviewLabel->text(), QStringLiteral("削除されるものを数えるのを中止しました。"));
    // A typed invalid retention shows nothing rather than old figures.
    form.DaysBox->setText(QStringLiteral("abc"));
    // Called directly instead of waiting for the timer. With invalid days it clears the label at
    // once, which also removes the text about the stopped count.
    form.startPreview();
    EXPECT_TRUE(form.PreviewLabel->text().isEmpty());
}
