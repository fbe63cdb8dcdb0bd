// The history window on real folders: the copies listed, restore asking as
// the browse dialog asks, a working file saved while the question was open,
// copying elsewhere, and the commands that open it.

#include "ui/file_history_form.h"

#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "support/wait.h"
#include "ui/file_list_model.h"
#include "ui/file_open_form.h"
#include "ui/item_list_view.h"
#include "ui/main_commands.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The limit is ten seconds. Callers wrap the result in an assertion, so a search or a restore that
// does not finish fails the test instead of hanging it.
bool waitFor(const std::function<bool()>& done)
{
    return WaitUntil(done, 10000);
}

// Fixed times at 10:00 keep the order of the copies independent of when the test runs. May(20) is
// newer than May(10), and the window's time column shows it as "24/05/20 10:00".
const QDateTime May(int day)
{
    return QDateTime(QDate(2024, 5, day), QTime(10, 0));
}

// Compared as a whole string, the carriage return between the two sentences included, so a change
// of wording in the window has to be made here too.
const QString RestoreQuestion =
    QStringLiteral("選択したﾌｧｲﾙを復元します。既存のﾌｧｲﾙは上書きされます。\rよろしいですか?");

// Answers like the recorder and runs a step when the per-file question comes.
class ActingReporter final : public MessageReporter {
public:
    // Installs itself for its own lifetime and keeps the reporter it displaced, which the
    // destructor puts back. Tests declare it before the form, so the form is destroyed first and
    // does not outlive the reporter it may call.
    ActingReporter() { m_previous = SetMessageReporter(this); }
    ~ActingReporter() override { SetMessageReporter(m_previous); }
    void messageOK(const QString& text) override { messages << text; }
    void messagePlain(const QString& text) override { messages << text; }
    // OK/Cancel questions go through the yes/no path, so a single answer field decides both and
    // both land in the same list.
    bool confirmOKCancel(const QString& text) override { return confirmYesNo(text); }
    bool confirmYesNo(const QString& text) override
    {
        questions << text;
        return answer;
    }
    // The question is recorded first, then the step runs, and only then is the answer read. To the
    // caller the step therefore happens while the question is still open. The bool argument plays
    // no part in the answer.
    int confirmYesNoAll(const QString& text, bool) override
    {
        questions << text;
        if (onEachFile)
            onEachFile();
        return eachFile;
    }
    void soundBeep(int) override { }

    QStringList messages;
    QStringList questions;
    bool answer = true;
    // Yes by default, so a test that sets nothing agrees to replacing a newer working file.
    int eachFile = AnswerYes;
    std::function<void()> onEachFile;

private:
    MessageReporter* m_previous = nullptr;
};

// Two records describe the same folders: m_entry is given to the history window directly, while
// the entry inside m_state serves the browse dialog and the main window. The three paths must stay
// equal in both, or the comparison between the dialogs would look at different files.
class HistoryTest : public ProgramFixture {
protected:
    // Builds one drawing with four copies. The working file, the mirror and the second snapshot of
    // 10 May hold the same 20 May content; the other two snapshots hold older versions. Each
    // version names its day in its bytes, so reading a file back tells which version landed there.
    void SetUp() override
    {
        m_state.process.flags = ProcessFlags{};
        m_state.process.flags.startVisible = true;
        m_state.settings.SetupDoneF = true;
        TDataRec* work = addEntry(QStringLiteral("work"));
        m_entry.TagetDir = m_home.mkdir(QStringLiteral("work"));
        m_entry.RevisionPath = m_home.mkdir(QStringLiteral("rev"));
        m_entry.MirrorPath = m_home.mkdir(QStringLiteral("mirror"));
        work->TagetDir = m_entry.TagetDir;
        work->RevisionPath = m_entry.RevisionPath;
        work->MirrorPath = m_entry.MirrorPath;
        m_state.entries.SetCurrent(0);
        // The folder strings already end in a slash, so relative names are appended to them
        // directly.
        m_working = m_entry.TagetDir + QStringLiteral("d/plan.dwg");
        put(QStringLiteral("rev/d/BackUp 2024_05_01/plan.dwg"), "plan of 1 May", May(1));
        put(QStringLiteral("rev/d/BackUp 2024_05_10/plan.dwg"), "plan of 10 May", May(10));
        put(QStringLiteral("rev/d/BackUp 2024_05_10_1/plan.dwg"), "plan of 20 May", May(20));
        put(QStringLiteral("mirror/d/plan.dwg"), "plan of 20 May", May(20));
        put(QStringLiteral("work/d/plan.dwg"), "plan of 20 May", May(20));
    }

    // The time is set after the write, because writing the file would stamp it with the current
    // time.
    QString put(const QString& relative, const QByteArray& content, const QDateTime& time)
    {
        const QString path = m_home.write(relative, content);
        TempTree::setModified(path, time);
        return path;
    }

    // The window on path, its first search done.
    std::unique_ptr<TFileHistoryForm> openOn(const QString& path)
    {
        auto form = std::make_unique<TFileHistoryForm>(m_entry, path);
        // The window's callbacks only record what they are told: restored items by name, opened
        // files by path. No outside program is started.
        form->restored = [this](const TItemRec& item) { m_restored << item.name; };
        form->openFile = [this](const QString& file) {
            m_opened << file;
            return true;
        };
        form->show();
        // An EXPECT, not an ASSERT: gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns the form.
        EXPECT_TRUE(waitFor([&] { return !form->busy(); }));
        return form;
    }

    // Rows count in list order: 0 is the mirror, 1 the second snapshot of 10 May, 2 the first one
    // of that day and 3 the snapshot of 1 May.
    void select(TFileHistoryForm& form, int row)
    {
        form.versionList()->setCurrentItem(form.versionList()->topLevelItem(row));
    }

    QStringList column(const TFileHistoryForm& form, int c) const
    {
        QStringList texts;
        for (int i = 0; i < form.versionList()->topLevelItemCount(); ++i)
            texts << form.versionList()->topLevelItem(i)->text(c);
        return texts;
    }
    TempTree m_home;
    TDataRec m_entry;
    QString m_working;
    QStringList m_restored;
    QStringList m_opened;
};

} // namespace

TEST_F(HistoryTest, ListsTheMirrorThenTheSnapshotsNewestFirst)
{
    // Asked from a copy in a snapshot: the same file's history.
    auto form = openOn(m_entry.RevisionPath + QStringLiteral("d/BackUp 2024_05_01/plan.dwg"));
    // The window was given the path of a snapshot copy, yet the history is built around the file
    // in the target folder.
    EXPECT_EQ(form->history().working, m_working);
    // The first column comes from the snapshot's folder name, and the suffix _1 turns into "(1)".
    // Within one day the higher number is the newer snapshot and stands above the plain one.
    EXPECT_EQ(column(*form, 0), (QStringList{QStringLiteral("ﾐﾗｰ"), QStringLiteral("2024/05/10 (1)"),
                                             QStringLiteral("2024/05/10"), QStringLiteral("2024/05/01")}));
    // This column is the file's own time, not the snapshot's day: row 1 lies in a folder of 10 May
    // but holds a file of 20 May.
    EXPECT_EQ(column(*form, 1), (QStringList{QStringLiteral("24/05/20 10:00"), QStringLiteral("24/05/20 10:00"),
                                             QStringLiteral("24/05/10 10:00"), QStringLiteral("24/05/01 10:00")}));
    // Sizes in bytes: "plan of 20 May" and "plan of 10 May" have 14 characters, "plan of 1 May"
    // has 13.
    EXPECT_EQ(column(*form, 2),
              (QStringList{QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("13")}));
    // The copy of 10 May is as long as the working file, 14 bytes, and is still marked as
    // different, so equal size alone does not count as the same.
    EXPECT_EQ(column(*form, 3), (QStringList{QStringLiteral("同じ"), QStringLiteral("同じ"), QStringLiteral("異なる"),
                                             QStringLiteral("異なる")}));
    EXPECT_TRUE(form->workingLabel()->text().contains(m_working));
    // The count includes the mirror: one mirror copy and three snapshots.
    EXPECT_EQ(form->statusLabel()->text(), QStringLiteral("4個のｺﾋﾟｰがあります。"));

    // Row 3 is the snapshot of 1 May. Opening hands over the path of that copy itself, not of the
    // working file.
    select(*form, 3);
    form->openButton()->click();
    EXPECT_EQ(m_opened, QStringList{m_entry.RevisionPath + QStringLiteral("d/BackUp 2024_05_01/plan.dwg")});

    // A file of no place of the entry has no history, and nothing to act on.
    auto stranger = openOn(m_home.write(QStringLiteral("elsewhere/plan.dwg"), "x"));
    EXPECT_EQ(stranger->versionList()->topLevelItemCount(), 0);
    EXPECT_FALSE(stranger->restoreButton()->isEnabled());
    EXPECT_FALSE(stranger->openButton()->isEnabled());
}

// Restoring an older copy asks what the browse dialog's restore asks, in the
// same words, and the working file is replaced only on Yes to both.
TEST_F(HistoryTest, RestoreOfAnOlderCopyAsksAsTheBrowseDialogDoes)
{
    // The copy of 10 May is older than the working file of 20 May, which is what brings up the
    // second question.
    const QString older = m_entry.RevisionPath + QStringLiteral("d/BackUp 2024_05_10/plan.dwg");
    // What the browse dialog asks over this copy.
    QStringList browseQuestions;
    {
        RecordingReporter reporter;
        reporter.answer = true;
        // Yes to the restore but No for the newer file: both questions get recorded and the
        // working file stays as it was for the cases below.
        reporter.answers = {AnswerNo};
        QStringList clipboard;
        // Cutting after the last slash leaves the snapshot folder with its trailing slash, which
        // is where the dialog starts.
        TFileOpenForm browse(m_state, older.left(older.lastIndexOf(QLatin1Char('/')) + 1), clipboard);
        browse.show();
        ASSERT_TRUE(waitFor([&] { return !browse.listingPending() && browse.fileModel()->rowCount() == 1; }));
        browse.fileList()->setFocus();
        browse.fileList()->setCurrentIndex(browse.fileModel()->index(0, 0));
        browse.MoveMainFolderB->trigger();
        browseQuestions = reporter.questions;
    }
    // The cases below take the first one or two of these questions as their expectation, so the
    // run stops here unless there are exactly two.
    ASSERT_EQ(browseQuestions.size(), 2);
    EXPECT_EQ(TempTree::read(m_working), QByteArray("plan of 20 May"));

    struct Case {
        const char* label;
        bool restore;     // the answer to the restore question
        int newerAnswer;  // the answer about the newer working file
        QByteArray after; // the working file then
        int questions;
    };
    const Case cases[] = {
        {"no to the restore", false, AnswerYes, "plan of 20 May", 1},
        {"no to replacing newer work", true, AnswerNo, "plan of 20 May", 2},
        {"yes to both", true, AnswerYes, "plan of 10 May", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Written afresh for each case, so a restore in one case cannot decide the outcome of
        // another.
        put(QStringLiteral("work/d/plan.dwg"), "plan of 20 May", May(20));
        m_restored.clear();
        ActingReporter reporter;
        reporter.answer = c.restore;
        reporter.eachFile = c.newerAnswer;
        auto form = openOn(m_working);
        select(*form, 2);
        form->restoreButton()->click();
        ASSERT_TRUE(waitFor([&] { return !form->busy(); }));
        // mid(0, 1) is the restore question alone and mid(0, 2) adds the one about the newer file.
        // A No to the first must keep the second from being asked.
        EXPECT_EQ(reporter.questions, browseQuestions.mid(0, c.questions));
        EXPECT_EQ(TempTree::read(m_working), c.after);
        EXPECT_TRUE(reporter.messages.isEmpty());
        if (c.after == "plan of 10 May") {
            // The restored file carries the time of the copy, not the time of the restore.
            EXPECT_EQ(QFileInfo(m_working).lastModified(), May(10));
            // The callback gets the name relative to the target folder, and it is called only when
            // the file was really replaced.
            EXPECT_EQ(m_restored, QStringList{QStringLiteral("d/plan.dwg")});
            // Listed again: the restored copy is now the working file's.
            EXPECT_EQ(form->versionList()->topLevelItem(2)->text(3), QStringLiteral("同じ"));
        } else {
            EXPECT_TRUE(m_restored.isEmpty());
        }
    }
}

TEST_F(HistoryTest, RestoreBringsBackADeletedFileAndItsFolderWithoutTheNewerQuestion)
{
    // The file and its folder both go, so the restore has to make the folder again before it can
    // write.
    QFile::remove(m_working);
    QDir(m_entry.TagetDir + QStringLiteral("d")).removeRecursively();
    ActingReporter reporter;
    // The history is opened from the mirror copy, since the working file no longer exists.
    auto form = openOn(m_entry.MirrorPath + QStringLiteral("d/plan.dwg"));
    select(*form, 3);
    form->restoreButton()->click();
    ASSERT_TRUE(waitFor([&] { return !form->busy(); }));
    // Without a working file there is nothing that could be newer, so the restore question is the
    // only one.
    EXPECT_EQ(reporter.questions, QStringList{RestoreQuestion});
    // The bytes are those of the selected snapshot; the mirror, from which the window was opened,
    // holds the 20 May version.
    EXPECT_EQ(TempTree::read(m_working), QByteArray("plan of 1 May"));
}

// A working file saved while the question about it was open is left alone.
TEST_F(HistoryTest, AWorkingFileSavedDuringTheQuestionIsNotReplaced)
{
    ActingReporter reporter;
    // The step saves the file while the second question is open, and the default answer is then
    // Yes. The new text has 14 bytes like the old one, so only its content and its time show that
    // something changed.
    reporter.onEachFile = [this] { put(QStringLiteral("work/d/plan.dwg"), "saved just now", May(21)); };
    auto form = openOn(m_working);
    select(*form, 3);
    form->restoreButton()->click();
    ASSERT_TRUE(waitFor([&] { return !form->busy(); }));
    EXPECT_EQ(reporter.questions.size(), 2);
    EXPECT_EQ(TempTree::read(m_working), QByteArray("saved just now"));
    // The answer was given for a file that has since changed, so the Yes no longer holds: the
    // window says so and keeps the saved work.
    EXPECT_EQ(reporter.messages,
              QStringList{m_working + QStringLiteral("\rは確認の後に変更されました。復元しませんでした。")});
}

TEST_F(HistoryTest, CopyElsewhereAsksBeforeReplacingAFile)
{
    // A name of its own, with spaces, shows that the chosen path is used as it is and not rebuilt
    // from the suggestion.
    const QString destination = m_home.path(QStringLiteral("out/plan of May.dwg"));
    QDir().mkpath(m_home.path(QStringLiteral("out")));
    ActingReporter reporter;
    auto form = openOn(m_working);
    QString suggested;
    // Stands in for the dialog that asks for a file name and keeps the suggestion it was offered.
    form->chooseDestination = [&](const QString& s) {
        suggested = s;
        return destination;
    };
    select(*form, 3);
    form->copyButton()->click();
    // Waiting for the file as well as for the window to be idle covers the moment before the copy
    // has begun.
    ASSERT_TRUE(waitFor([&] { return !form->busy() && QFileInfo::exists(destination); }));
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/plan.dwg")));
    EXPECT_EQ(TempTree::read(destination), QByteArray("plan of 1 May"));
    EXPECT_TRUE(reporter.questions.isEmpty());

    // Another copy over it: asked first, No keeps it.
    reporter.answer = false;
    select(*form, 2);
    form->copyButton()->click();
    ASSERT_TRUE(waitFor([&] { return !form->busy() && !reporter.questions.isEmpty(); }));
    // The question names the chosen destination. The copy selected now is that of 10 May, so the 1
    // May text read back below proves that No left the file alone.
    EXPECT_EQ(reporter.questions, QStringList{destination + QStringLiteral("\rは既にあります。上書きしますか？")});
    EXPECT_EQ(TempTree::read(destination), QByteArray("plan of 1 May"));

    // Chosen over the working file itself, the copy is a restore.
    reporter.questions.clear();
    // Row 2, the copy of 10 May, is still selected. Yes passes the restore question, and No then
    // protects the working file of 20 May, as it does with the restore button.
    reporter.answer = true;
    reporter.eachFile = AnswerNo;
    form->chooseDestination = [this](const QString&) { return m_working; };
    form->copyButton()->click();
    ASSERT_TRUE(waitFor([&] { return !form->busy(); }));
    // value(0) gives an empty string on an empty list, so a question that was not asked shows up
    // as a failed comparison and not as an access out of range.
    EXPECT_EQ(reporter.questions.value(0), RestoreQuestion);
    EXPECT_EQ(TempTree::read(m_working), QByteArray("plan of 20 May"));
}

// The history window the test is shown next, its search done: act on it.
void WhenHistoryShown(QObject* owner, std::function<void(TFileHistoryForm&)> act)
{
    // The command that opens the window does not return until the window closes, so the test
    // cannot act on it in line. This timer keeps firing in the window's own event loop and does
    // the work from there. The owner deletes it.
    auto* poll = new QTimer(owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // The cast gives null while no modal window is up or while it is of another type; the
        // timer then simply tries again 20 milliseconds later.
        auto* form = qobject_cast<TFileHistoryForm*>(QApplication::activeModalWidget());
        if (!form || form->busy())
            return;
        // Stopped before the step runs: if the step let events through, another tick would start
        // it a second time.
        poll->stop();
        act(*form);
        // Closing the window lets the trigger() call in the test return.
        form->reject();
    });
    poll->start();
}

// Ctrl+H in the browse dialog's list and the item list's command open the
// window on the selected file.
TEST_F(HistoryTest, OpensFromTheBrowseDialogAndTheItemList)
{
    {
        // The block ends the browse dialog and its reporter before the main window and a new
        // reporter are made.
        RecordingReporter reporter;
        QStringList clipboard;
        TFileOpenForm browse(m_state, m_entry.TagetDir + QStringLiteral("d/"), clipboard);
        browse.show();
        ASSERT_TRUE(waitFor([&] { return !browse.listingPending() && browse.fileModel()->rowCount() == 1; }));
        EXPECT_EQ(browse.FileHistory->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        browse.fileList()->setFocus();
        browse.fileList()->setCurrentIndex(browse.fileModel()->index(0, 0));
        ASSERT_TRUE(browse.FileHistory->isEnabled());
        QStringList shown;
        WhenHistoryShown(&browse, [&](TFileHistoryForm& form) {
            shown << form.history().working << QString::number(form.versionList()->topLevelItemCount());
        });
        browse.FileHistory->trigger();
        // Four rows: the mirror and the three snapshots. The browse dialog reached the same
        // history through the entry in m_state.
        EXPECT_EQ(shown, (QStringList{m_working, QStringLiteral("4")}));
    }

    // Items are named relative to the target folder, so the command has to join the two to arrive
    // at the working file.
    m_state.entries.EntryAt(0)->FileList = {TItemRec{QStringLiteral("d/plan.dwg"), 14, 0}};
    // The window reads the entries from the settings folder.
    storeAndForget();
    RecordingReporter reporter;
    TParvellMainForm window(m_state);
    window.show();
    ASSERT_GT(window.itemList()->topLevelItemCount(), 0);
    window.itemList()->topLevelItem(0)->setSelected(true);
    QAction* history = window.commands()->FileHistoryAction;
    ASSERT_TRUE(history->isEnabled());
    EXPECT_EQ(history->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    QString shown;
    // The lambda may capture by reference, since it runs inside trigger() below, while the local
    // variable is still alive.
    WhenHistoryShown(&window, [&](TFileHistoryForm& form) { shown = form.history().working; });
    history->trigger();
    EXPECT_EQ(shown, m_working);
}
