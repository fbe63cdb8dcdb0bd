// The item list's rename in place, paste and delete as a user meets them:
// keys typed into the real widgets, answers given in the real message boxes,
// and the files on disk checked afterwards.

#include "ui/main_window.h"

#include "main_window_fixture.h"
#include "app/item_list_ops.h"
#include "app/system_settings.h"
#include "support/case_name.h"
#include "support/wait.h"
#include "ui/cad_explorer.h"
#include "ui/main_commands.h"
#include "ui/message_box_reporter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Names of the first entry's items in list order.
QStringList itemNames(const ProgramState& state)
{
    // Names come out as stored in the entry, subfolder included ("sub/a.dwg"), unlike the list's
    // caption, which shows the bare file name.
    QStringList names;
    for (const TItemRec& item : state.entries.EntryAt(0)->FileList)
        names << item.name;
    return names;
}

// Decides whether a name can be typed key by key. Codes up to 0x7E pass, an empty text passes too,
// and a single character above that sends the whole name through the input method instead.
bool isAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// Answers the real message boxes in turn: a standard button to click, or 0
// for Esc. Remembers the buttons each box offered.
class BoxAnswers final {
public:
    // A modal box keeps the test's trigger() call waiting while it runs its own event loop, so the
    // answers must come from a timer that fires inside that loop. Create the object before
    // triggering the command.
    explicit BoxAnswers(QList<int> answers) : m_answers(std::move(answers))
    {
        m_previous = SetMessageReporter(&m_reporter);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    // The previous reporter goes back before the members are destroyed, so no pointer to the dying
    // m_reporter stays installed.
    ~BoxAnswers() { SetMessageReporter(m_previous); }

    // One element per answered box, in step with texts: the size tells how many questions were
    // asked, and the same index in both lists means the same box.
    QList<QMessageBox::StandardButtons> offered;
    QStringList texts;

private:
    void answer()
    {
        // A tick with no visible message box in front uses up no answer; the next tick, 10 ms
        // later, looks again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Buttons and text are read before the box is answered, since the answer closes it.
        offered << box->standardButtons();
        texts << box->text();
        // Once the list is used up, further boxes get Esc, so an unexpected question shows up as a
        // wrong count instead of hanging the test. With {Yes, 0} the first box gets Yes, the
        // second Esc, and a third would get Esc as well.
        const int next = m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        if (next == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(next))->click();
    }

    MessageBoxReporter m_reporter;
    MessageReporter* m_previous = nullptr;
    QList<int> m_answers;
    QTimer m_timer;
};

// The buttons expected while a command works through more than one file; a single file is asked
// about with Yes and No only.
const QMessageBox::StandardButtons SeveralFiles =
    QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::Cancel;

// Helpers for tests that need real keyboard focus. Tests that only trigger commands get by with
// show() and selectRows().
class ItemEditTest : public ItemCommandsTest {
protected:
    // The window shown, active, with the list focused and row selected.
    void showWith(TParvellMainForm& window, int row)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus can only land in an active window, and renameByKeys finds the editor through the
        // focus widget. A failed ASSERT leaves just this helper; the calling test runs on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        selectRows(window, {row});
        // Selection and current item are separate things in a tree widget, so both are pointed at
        // the same row before the list gets the keys.
        window.itemList()->setCurrentItem(window.itemList()->topLevelItem(row));
        window.itemList()->setFocus();
    }

    // F2, then the name typed over the selected caption, then the closing key.
    void renameByKeys(TParvellMainForm& window, const QString& name, Qt::Key closing)
    {
        QTest::keyClick(window.itemList(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "F2 opened no name editor";
        // Selecting everything makes the typed name replace the old caption whole, extension
        // included.
        editor->selectAll();
        if (isAscii(name)) {
            QTest::keyClicks(editor, name);
        } else {
            // Japanese arrives from the input method as a committed string.
            QInputMethodEvent commit;
            commit.setCommitString(name);
            QApplication::sendEvent(editor, &commit);
        }
        QTest::keyClick(editor, closing);
        // The editor hands its text over once the key has been handled.
        QCoreApplication::processEvents();
    }
};

// One row of the rename table: what is typed into the editor for a.dwg, how the edit is closed,
// and the name expected on disk, in the list and in the entry.
struct RenameCase {
    // Goes into the generated test name and into failure output.
    const char* what;
    const char* typed;
    Qt::Key closing;
    const char* onDisk; // the name a.dwg has afterwards
};

// GoogleTest picks this overload up when it prints a parameter; without it a failing case would be
// shown as raw bytes.
void PrintTo(const RenameCase& c, std::ostream* os)
{
    *os << c.what;
}

class RenameThroughTheWidget : public ItemEditTest, public ::testing::WithParamInterface<RenameCase> { };

// Runs one table row against a.dwg in row 0. The disk, the widget and the program state are
// checked separately, because a rename has to keep all three in step.
TEST_P(RenameThroughTheWidget, RenamesTheFileOnDisk)
{
    const RenameCase& c = GetParam();
    TParvellMainForm window(m_state);
    showWith(window, 0);
    ASSERT_EQ(window.itemList()->topLevelItem(0)->text(0), QStringLiteral("a.dwg"));
    renameByKeys(window, QString::fromUtf8(c.typed), c.closing);

    const QString expected = QString::fromUtf8(c.onDisk);
    EXPECT_TRUE(QFileInfo::exists(m_target + expected)) << c.onDisk;
    // Each test file holds its own original name as content, so reading "a.dwg" under the new name
    // proves that this very file was moved there.
    EXPECT_EQ(TempTree::read(m_target + expected), QByteArray("a.dwg"));
    // The Esc row expects a.dwg itself to remain, so the old name may only be gone when the
    // expected one differs. For "A.DWG" the check needs a file system that tells letter case
    // apart.
    if (expected != QLatin1String("a.dwg")) {
        EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("a.dwg")));
    }
    // The neighbour must survive, above all when its name is the one typed: a.dwg then becomes
    // b_(001).dwg and b.dwg keeps its content.
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("b.dwg")), QByteArray("b.dwg"));
    EXPECT_EQ(window.itemList()->topLevelItem(0)->text(0), expected);
    EXPECT_EQ(m_state.entries.EntryAt(0)->FileList.front().name, expected);
    // The suspended shortcuts are back: Ctrl+C copies items again.
    EXPECT_EQ(window.commands()->FileCopyAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(window.commands()->DelFileAction->shortcut(), QKeySequence(Qt::Key_Delete));
    // None of the rows may raise a message, not even the taken name, which is resolved silently by
    // the number.
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << m_reporter.messages.join(QLatin1Char('|')).toStdString();
}

// Each row becomes a test of its own, named from its index and its description. The last two close
// the edit differently from the others: keypad Enter must accept like Return, and Esc must drop
// "never.dwg" and leave a.dwg.
INSTANTIATE_TEST_SUITE_P(
    Table, RenameThroughTheWidget,
    ::testing::Values(RenameCase{"Enter renames", "plan 2.dwg", Qt::Key_Return, "plan 2.dwg"},
                      RenameCase{"a taken name gets a number", "b.dwg", Qt::Key_Return, "b_(001).dwg"},
                      RenameCase{"letter case alone is applied as typed", "A.DWG", Qt::Key_Return, "A.DWG"},
                      RenameCase{"Japanese name", "図面 改.dwg", Qt::Key_Enter, "図面 改.dwg"},
                      RenameCase{"Esc cancels", "never.dwg", Qt::Key_Escape, "a.dwg"}),
    [](const auto& info) { return CaseName(info.index, info.param.what); });

// Leaves the editor by a focus change instead of a closing key, and checks on the way that Del
// reaches the text and not the file command.
TEST_F(ItemEditTest, AnEditLeftForAnotherControlStillRenames)
{
    TParvellMainForm window(m_state);
    showWith(window, 1);
    QTest::keyClick(window.itemList(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // While the name is edited the list's keys belong to the editor.
    EXPECT_TRUE(window.commands()->FileCopyAction->shortcut().isEmpty());
    EXPECT_TRUE(window.commands()->DelFileAction->shortcut().isEmpty());
    editor->selectAll();
    // Del here must only clear the selected text. Had the list's delete command still owned the
    // key, a question would have been recorded and the text would still be there.
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), QString());
    EXPECT_TRUE(m_reporter.questions.isEmpty());
    QTest::keyClicks(editor, QStringLiteral("moved.dwg"));
    // Moving the focus away, as a mouse click on the tabs would, ends the edit; the events are
    // then processed before the disk is looked at.
    window.tabStrip()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(m_target + QStringLiteral("moved.dwg")));
    EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("b.dwg")));
    EXPECT_EQ(window.commands()->FileCopyAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));

    // A later change of a caption renames nothing.
    window.itemList()->topLevelItem(0)->setText(0, QStringLiteral("x.dwg"));
    EXPECT_TRUE(QFileInfo::exists(m_target + QStringLiteral("a.dwg")));
}

// F2 on a part file must start the external tool with the file's path. A shell script stands in
// for the tool and writes its arguments, one per line, to a file the test can read.
TEST_F(ItemEditTest, APartFileGoesToTheCadToolInsteadOfTheEditor)
{
    const QString output = m_home.path(QStringLiteral("tool-arguments.txt"));
    const QString tool =
        m_home.write(QStringLiteral("opt/SOLIDWORKS Corp/SOLIDWORKS Explorer/solidworksexplorer.exe"),
                     QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > '") + QFile::encodeName(output) + "'\n");
    // The script can only be started once its owner has the execute permission.
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    SetCadSearchRoot(m_home.path(QStringLiteral("opt/")));
    const QString part = m_home.write(QStringLiteral("one/sub/bracket.SLDPRT"), "part");

    TParvellMainForm window(m_state);
    m_state.settings.AppAutoSearchF = true;
    // The part goes to the front of the list, so it is row 0 for showWith; ShowEntry afterwards
    // brings the changed list into the widget.
    m_state.entries.EntryAt(0)->FileList.insert(m_state.entries.EntryAt(0)->FileList.begin(),
                                                TItemRec{QStringLiteral("sub/bracket.SLDPRT"), 4, 0});
    window.ShowEntry(0);
    showWith(window, 0);
    QTest::keyClick(window.itemList(), Qt::Key_F2);
    // Cleared right after the key press, so the search folder inside this test's temporary tree
    // does not stay set for later tests.
    SetCadSearchRoot(QString());

    EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << "a name editor opened";
    // The tool runs as a process of its own, so its output file turns up some time after F2 has
    // returned.
    WaitUntil([&] { return QFileInfo::exists(output); });
    // Exactly one line means exactly one argument, the full path; a second argument would add a
    // line.
    EXPECT_EQ(TempTree::read(output), QFile::encodeName(part) + "\n");
    EXPECT_EQ(QApplication::clipboard()->text(), part);
    // The search stores the folder it found, ending in a slash and without the program's file
    // name.
    EXPECT_EQ(m_state.settings.SolidWorksPath, m_home.path(QStringLiteral("opt/SOLIDWORKS Corp/SOLIDWORKS Explorer/")));
    EXPECT_EQ(window.itemList()->topLevelItem(0)->text(0), QStringLiteral("bracket.SLDPRT"));
    EXPECT_TRUE(QFileInfo::exists(part));
    // No edit mode was entered: Del and Ctrl+C keep their keys.
    EXPECT_EQ(window.commands()->DelFileAction->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << m_reporter.messages.join(QLatin1Char('|')).toStdString();
}

// The selected row decides both the target folder and the place in the list: with other/x.dwg at
// index 4, the three copies go to other/ and take indexes 5 to 7, pushing last.dwg to 8.
TEST_F(ItemEditTest, SeveralPastedFilesFollowTheSelectedRowInClipboardOrder)
{
    m_home.write(QStringLiteral("one/other/x.dwg"), "x");
    TParvellMainForm window(m_state);
    m_state.entries.EntryAt(0)->FileList.push_back(TItemRec{QStringLiteral("other/x.dwg"), 1, 0});
    m_state.entries.EntryAt(0)->FileList.push_back(TItemRec{QStringLiteral("last.dwg"), 1, 0});
    window.ShowEntry(0);
    window.show();
    selectRows(window, {0, 1, 2});
    window.commands()->FileCopyAction->trigger();
    selectRows(window, {4}); // other/x.dwg
    window.commands()->PasteAction->trigger();
    EXPECT_EQ(itemNames(m_state),
              (QStringList{QStringLiteral("a.dwg"), QStringLiteral("b.dwg"), QStringLiteral("c.dwg"),
                           QStringLiteral("sub/a.dwg"), QStringLiteral("other/x.dwg"), QStringLiteral("other/a.dwg"),
                           QStringLiteral("other/b.dwg"), QStringLiteral("other/c.dwg"), QStringLiteral("last.dwg")}));
    // Index 7 is other/c.dwg, the last file pasted; the selection moves there from row 4.
    EXPECT_EQ(window.itemList()->firstSelectedRow(), 7);
    EXPECT_TRUE(m_reporter.questions.isEmpty());
}

// Makes the first two of three files fail for different reasons, a missing source and a blocked
// target, and expects the third to be copied all the same.
TEST_F(ItemEditTest, AFileThatCannotBePastedDoesNotEndThePaste)
{
    TParvellMainForm window(m_state);
    window.show();
    selectRows(window, {0, 1, 2});
    window.commands()->FileCopyAction->trigger();
    // Removed only after the copy command, so the clipboard still names a file that no longer
    // exists.
    ASSERT_TRUE(QFile::remove(m_target + QStringLiteral("a.dwg"))); // gone since it was copied
    ASSERT_TRUE(QFile::remove(m_target + QStringLiteral("sub/b.dwg")));
    QDir(m_target).mkpath(QStringLiteral("sub/b.dwg")); // a folder where the copy should go
    selectRows(window, {3});                            // sub/a.dwg
    m_reporter.answers = {AnswerYes};
    window.commands()->PasteAction->trigger();
    // An ASSERT, because the two lines below index into the list. The missing source is reported
    // with its full path, the failed copy with its name alone.
    ASSERT_EQ(m_reporter.messages.size(), 2) << m_reporter.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_reporter.messages[0], m_target + QStringLiteral("a.dwg\rが存在しません。"));
    EXPECT_EQ(m_reporter.messages[1],
              QStringLiteral("b.dwg\rのｺﾋﾟｰに失敗しました。ﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きが足りない可能性があります。"));
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("sub/c.dwg")), QByteArray("c.dwg"));
    EXPECT_TRUE(itemNames(m_state).contains(QStringLiteral("sub/c.dwg")));
}

// Cancel in the real box ends the whole run: nothing after it is touched.
TEST_F(ItemEditTest, CancelInThePasteQuestionEndsThePaste)
{
    // All three targets exist beforehand with the content "old", so every file would raise the
    // overwrite question and any overwritten file can be told by its content.
    for (const char* name : {"a.dwg", "b.dwg", "c.dwg"})
        m_home.write(QStringLiteral("one/sub/") + QString::fromUtf8(name), "old");
    TParvellMainForm window(m_state);
    window.show();
    selectRows(window, {0, 1, 2});
    window.commands()->FileCopyAction->trigger();
    selectRows(window, {3});
    {
        BoxAnswers boxes({QMessageBox::Yes, 0});
        window.commands()->PasteAction->trigger();
        // Two boxes for three files: after Esc on b.dwg no question comes for c.dwg.
        ASSERT_EQ(boxes.offered.size(), 2);
        EXPECT_EQ(boxes.offered[0], SeveralFiles);
        EXPECT_EQ(boxes.texts[1], QStringLiteral("b.dwg\nと同名のﾌｧｲﾙが存在します。上書きしますか？"));
    }
    // The Yes given before the cancel stands: a.dwg is overwritten and not rolled back.
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("sub/a.dwg")), QByteArray("a.dwg"));
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("sub/b.dwg")), QByteArray("old"));
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("sub/c.dwg")), QByteArray("old"));
}

TEST_F(ItemEditTest, CancelInTheDeleteQuestionEndsTheDelete)
{
    // Both variables point into the temporary tree, so whatever the delete looks up through them
    // stays out of the user's real home. qputenv acts on the whole process.
    qputenv("HOME", QFile::encodeName(m_home.root()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path(QStringLiteral("data"))));
    TParvellMainForm window(m_state);
    window.show();
    selectRows(window, {0, 1, 2});
    {
        BoxAnswers boxes({QMessageBox::Yes, 0});
        window.commands()->DelFileAction->trigger();
        ASSERT_EQ(boxes.offered.size(), 2);
        // The second question still offers the buttons for several files, although a.dwg has
        // already been dealt with.
        EXPECT_EQ(boxes.offered[1], SeveralFiles);
    }
    EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("a.dwg")));
    EXPECT_TRUE(QFileInfo::exists(m_target + QStringLiteral("b.dwg")));
    EXPECT_TRUE(QFileInfo::exists(m_target + QStringLiteral("c.dwg")));
    // Only the confirmed file leaves the list, which makes b.dwg row 0 for the single delete
    // below.
    EXPECT_EQ(itemNames(m_state),
              (QStringList{QStringLiteral("b.dwg"), QStringLiteral("c.dwg"), QStringLiteral("sub/a.dwg")}));

    // One file: Yes and No only, and Esc is No.
    selectRows(window, {0});
    {
        // With no Cancel button in the box, Esc falls to No, so b.dwg must still exist afterwards.
        BoxAnswers boxes({0});
        window.commands()->DelFileAction->trigger();
        ASSERT_EQ(boxes.offered.size(), 1);
        EXPECT_EQ(boxes.offered[0], QMessageBox::Yes | QMessageBox::No);
    }
    EXPECT_TRUE(QFileInfo::exists(m_target + QStringLiteral("b.dwg")));
}

} // namespace
