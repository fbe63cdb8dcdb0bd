// Keys of the editor control: caret moves, selection, editing, read-only
// panes, box selection and the window shortcuts the editor keeps for itself.
#include "editor/vovevu.h"

#include "support/recording_reporter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One key press as a table entry. The defaults let a row give just the key: {Qt::Key_Right} means
// no modifiers and an empty text, so a key that inserts something in that form, such as Return or
// Tab, has to be recognised by its code.
struct Press {
    int key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text = QString();
};

// Delivers the press straight to the control and returns once it has been handled, so the caret
// and text can be checked on the next line. This way in needs no visible window or focus, and it
// passes by Qt's shortcut handling; tests about shortcuts or focus use QTest::keyClick on a shown
// window instead.
void Send(TVOVevu& v, const Press& p)
{
    QKeyEvent e(QEvent::KeyPress, p.key, p.mods, p.text);
    QApplication::sendEvent(&v, &e);
}

const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// The table's text: a tab expands to six columns, so the pixel column of
// "alpha be|ta" lands on "\tde|lta" two rows down.
const QString kText = QStringLiteral("alpha beta\r\ngamma\r\n\tdelta");

// One row of the key table: a caret position in kText, the presses to send and the state expected
// afterwards. Columns and rows count from 0, and a column counts characters, so the tab that opens
// the last row is one column here however wide it is drawn.
struct KeyCase {
    const char* name;
    int x, y; // caret before
    std::vector<Press> presses;
    int ex, ey;        // caret after
    // Compared in each case, so an empty string here demands that nothing is left selected. A row
    // break inside the selection counts as "\r\n".
    QString selection; // selected text after
    // Because empty stands for kText, a case that expects the editor to end up with no text cannot
    // be written in this table.
    QString text;      // the text after (empty: unchanged)
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as KeyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each table row gets a new fixture, so insert mode, undo steps and selection left by one case
// cannot reach the next. The clipboard belongs to the application and does carry over.
class KeyTableTest : public ::testing::TestWithParam<KeyCase> {
protected:
    KeyTableTest()
    {
        v.resize(700, 300);
        v.SetColumn(72);
        v.SetText(kText);
    }
    // Declared before the editor, so it is built first and destroyed last.
    RecordingReporter reporter;
    TVOVevu v;
};

// Places the caret, sends the presses in order and then compares caret, selection and text. The
// checks are EXPECTs, so one run of a broken case shows which of the four values went wrong.
TEST_P(KeyTableTest, MovesSelectsAndEdits)
{
    const KeyCase& c = GetParam();
    v.CurSet(c.x, c.y);
    for (const Press& p : c.presses)
        Send(v, p);
    EXPECT_EQ(v.CurposX(), c.ex);
    EXPECT_EQ(v.CurposY(), c.ey);
    EXPECT_EQ(v.SelText(), c.selection);
    EXPECT_EQ(v.Text(), c.text.isEmpty() ? kText : c.text);
}

// Some rows pin down less obvious rules. DownKeepsThePixelColumn passes through "gamma", which is
// too short for column 8, and still lands by the original pixel column on the row below.
// OverwriteStopsAtTheLineEnd types "xyz" at column 4 of "gamma": x replaces the last a, y and z
// are appended, and the row break survives. Undoing typed text puts the caret back at 0, but
// undoing an overwrite of two characters leaves it at 2. The lambda at the end turns each name
// into part of the test's name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        KeyCase{"Right", 0, 0, {{Qt::Key_Right}}, 1, 0, "", ""},
        KeyCase{"ShiftRightThrice",
                0,
                0,
                {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}},
                3,
                0,
                "alp",
                ""},
        KeyCase{"RightAtRowEndGoesToNextRow", 10, 0, {{Qt::Key_Right}}, 0, 1, "", ""},
        KeyCase{"LeftAtRowStartGoesToPreviousEnd", 0, 1, {{Qt::Key_Left}}, 10, 0, "", ""},
        KeyCase{"CtrlRightEndsTheWord", 0, 0, {{Qt::Key_Right, kCtrl}}, 5, 0, "", ""},
        KeyCase{"CtrlLeftStartsTheWord", 8, 0, {{Qt::Key_Left, kCtrl}}, 6, 0, "", ""},
        KeyCase{"ArrowWithoutShiftCancelsSelection", 0, 0, {{Qt::Key_Right, kShift}, {Qt::Key_Right}}, 2, 0, "", ""},
        KeyCase{"DownKeepsThePixelColumn", 8, 0, {{Qt::Key_Down}, {Qt::Key_Down}}, 3, 2, "", ""},
        KeyCase{"ShiftDownExtends", 2, 0, {{Qt::Key_Down, kShift}}, 2, 1, "pha beta\r\nga", ""},
        KeyCase{"UpAtTopStays", 3, 0, {{Qt::Key_Up}}, 3, 0, "", ""},
        KeyCase{"HomeAndEnd", 3, 1, {{Qt::Key_Home}}, 0, 1, "", ""},
        KeyCase{"ShiftEndSelectsToRowEnd", 1, 1, {{Qt::Key_End, kShift}}, 5, 1, "amma", ""},
        KeyCase{"CtrlEndAndCtrlHome", 2, 1, {{Qt::Key_End, kCtrl}}, 6, 2, "", ""},
        KeyCase{"CtrlHome", 2, 1, {{Qt::Key_Home, kCtrl}}, 0, 0, "", ""},
        KeyCase{"CtrlShiftEndSelectsToTheEnd", 0, 1, {{Qt::Key_End, kCtrl | kShift}}, 6, 2, "gamma\r\n\tdelta", ""},
        KeyCase{"CtrlCommaAndPeriod", 3, 1, {{Qt::Key_Comma, kCtrl}, {Qt::Key_Period, kCtrl}}, 5, 1, "", ""},
        KeyCase{"CtrlA", 3, 1, {{Qt::Key_A, kCtrl}}, 3, 1, kText, ""},
        KeyCase{"Backspace", 5, 0, {{Qt::Key_Backspace}}, 4, 0, "", "alph beta\r\ngamma\r\n\tdelta"},
        KeyCase{"BackspaceAtRowStartJoins", 0, 1, {{Qt::Key_Backspace}}, 10, 0, "", "alpha betagamma\r\n\tdelta"},
        KeyCase{"BackspaceAtTextStartDoesNothing", 0, 0, {{Qt::Key_Backspace}}, 0, 0, "", ""},
        KeyCase{
            "CtrlBackspaceTakesTheWord", 10, 0, {{Qt::Key_Backspace, kCtrl}}, 6, 0, "", "alpha \r\ngamma\r\n\tdelta"},
        KeyCase{"CtrlBackspaceAfterTabTakesOnlyTheTab",
                1,
                2,
                {{Qt::Key_Backspace, kCtrl}},
                0,
                2,
                "",
                "alpha beta\r\ngamma\r\ndelta"},
        KeyCase{"DeleteAtRowEndJoins", 10, 0, {{Qt::Key_Delete}}, 10, 0, "", "alpha betagamma\r\n\tdelta"},
        KeyCase{"DeleteAtTheEndMarkDoesNothing", 6, 2, {{Qt::Key_Delete}}, 6, 2, "", ""},
        KeyCase{"CtrlDeleteTakesTheWordAfter", 0, 0, {{Qt::Key_Delete, kCtrl}}, 0, 0, "", " beta\r\ngamma\r\n\tdelta"},
        KeyCase{"DeleteTakesTheSelection",
                0,
                1,
                {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Delete}},
                0,
                1,
                "",
                "alpha beta\r\nmma\r\n\tdelta"},
        KeyCase{"ShiftDeleteCuts",
                0,
                1,
                {{Qt::Key_End, kShift}, {Qt::Key_Delete, kShift}},
                0,
                1,
                "",
                "alpha beta\r\n\r\n\tdelta"},
        KeyCase{"Typing", 0, 1, {{Qt::Key_X, Qt::NoModifier, "x"}}, 1, 1, "", "alpha beta\r\nxgamma\r\n\tdelta"},
        KeyCase{"TypingReplacesSelection",
                0,
                1,
                {{Qt::Key_End, kShift}, {Qt::Key_X, Qt::NoModifier, "x"}},
                1,
                1,
                "",
                "alpha beta\r\nx\r\n\tdelta"},
        KeyCase{"InsertSwitchesToOverwrite",
                0,
                1,
                {{Qt::Key_Insert}, {Qt::Key_X, kShift, "X"}, {Qt::Key_Y, kShift, "Y"}},
                2,
                1,
                "",
                "alpha beta\r\nXYmma\r\n\tdelta"},
        KeyCase{"OverwriteStopsAtTheLineEnd",
                4,
                1,
                {{Qt::Key_Insert}, {Qt::Key_X, Qt::NoModifier, "xyz"}},
                7,
                1,
                "",
                "alpha beta\r\ngammxyz\r\n\tdelta"},
        KeyCase{"CharacterAboveLatin1TypesNothing", 0, 1, {{0, Qt::NoModifier, QStringLiteral("あ")}}, 0, 1, "", ""},
        KeyCase{"CtrlLetterTypesNothing", 0, 1, {{Qt::Key_Q, kCtrl, "\x11"}}, 0, 1, "", ""},
        KeyCase{"EnterSplitsTheRow", 5, 0, {{Qt::Key_Return}}, 0, 1, "", "alpha\r\n beta\r\ngamma\r\n\tdelta"},
        KeyCase{"TabInsertsATab", 0, 1, {{Qt::Key_Tab}}, 1, 1, "", "alpha beta\r\n\tgamma\r\n\tdelta"},
        KeyCase{"CtrlZUndoesTyping", 0, 1, {{Qt::Key_X, Qt::NoModifier, "x"}, {Qt::Key_Z, kCtrl}}, 0, 1, "", ""},
        KeyCase{"CtrlZUndoesOverwriteInOneStep",
                0,
                1,
                {{Qt::Key_Insert}, {Qt::Key_X, Qt::NoModifier, "xy"}, {Qt::Key_Z, kCtrl}},
                2,
                1,
                "",
                ""},
        KeyCase{"CtrlZUndoesDeleteKeepingTheCaret", 10, 0, {{Qt::Key_Delete}, {Qt::Key_Z, kCtrl}}, 10, 0, "", ""}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Same editor set-up as the table fixture but without a text, because these tests load their own
// and change modes the table does not cover.
class EditorKeysTest : public ::testing::Test {
protected:
    EditorKeysTest()
    {
        v.resize(700, 300);
        v.SetColumn(72);
    }
    RecordingReporter reporter;
    TVOVevu v;
};

TEST_F(EditorKeysTest, ReadOnlyIgnoresEveryEditingKeyButCopies)
{
    v.SetText(kText);
    v.SetReadOnly(true);
    // A known clipboard content serves two checks: Ctrl+V and Shift+Insert have something they
    // could paste, and a cut that wrongly copied would replace "clip".
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    v.CurSet(2, 1);
    const std::vector<Press> editing = {
        {Qt::Key_X, Qt::NoModifier, "x"}, {Qt::Key_Backspace}, {Qt::Key_Delete}, {Qt::Key_Backspace, kCtrl},
        {Qt::Key_Delete, kCtrl},          {Qt::Key_Return},    {Qt::Key_Tab},    {Qt::Key_V, kCtrl},
        {Qt::Key_Insert, kShift},         {Qt::Key_Z, kCtrl}};
    for (const Press& p : editing)
        Send(v, p);
    // Shift+Insert was among the keys sent, so this also shows that it did not switch the mode.
    // The plain Insert that follows must leave the mode alone as well, since overwrite has no use
    // in a read-only pane.
    EXPECT_TRUE(v.insmode());
    Send(v, {Qt::Key_Insert});
    EXPECT_TRUE(v.insmode());
    // Moving, selecting and copying still work; cut and Shift+Delete do not cut.
    Send(v, {Qt::Key_End, kShift});
    Send(v, {Qt::Key_X, kCtrl});
    Send(v, {Qt::Key_Delete, kShift});
    EXPECT_EQ(v.Text(), kText);
    // The refused cut must not copy either, so the clipboard still holds its first content.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));
    Send(v, {Qt::Key_C, kCtrl});
    // "mma" is the row from column 2 on, which also proves that none of the editing keys moved the
    // caret away from where CurSet put it.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("mma"));
    // Home without Shift drops the old selection and returns to column 0, so the next copy gives
    // the whole of "gamma". A different result from the Ctrl+C above shows that Ctrl+Insert really
    // copied.
    Send(v, {Qt::Key_Home});
    Send(v, {Qt::Key_End, kShift});
    Send(v, {Qt::Key_Insert, kCtrl});
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("gamma"));
    // The program itself still writes to a read-only pane.
    v.SetEnd();
    // Read-only blocks the user's keys, not this call. The caret was moved to the end first, so
    // the new line is appended.
    v.TextPaste(QStringLiteral("\r\nlog line"));
    EXPECT_TRUE(v.Text().endsWith(QStringLiteral("log line")));
}

TEST_F(EditorKeysTest, AutoIndentRepeatsTheParagraphsLeadingBlanks)
{
    // Three leading blanks (space, tab, space) and four letters make seven characters, so column 7
    // is the end of the row.
    v.SetText(QStringLiteral(" \t item"));
    v.CurSet(7, 0);
    Send(v, {Qt::Key_Return});
    // With AutoIndent still off, Enter adds a bare row break. The Backspace further down joins the
    // rows again, so the second Enter starts from the same place.
    EXPECT_EQ(v.Text(), QStringLiteral(" \t item\r\n"));
    v.AutoIndent = true;
    Send(v, {Qt::Key_Backspace});
    Send(v, {Qt::Key_Return});
    EXPECT_EQ(v.Text(), QStringLiteral(" \t item\r\n \t "));
    EXPECT_EQ(v.CurposY(), 1);
    // The caret stands behind the copied blanks: three characters, whatever width the tab is drawn
    // with.
    EXPECT_EQ(v.CurposX(), 3);
}

TEST_F(EditorKeysTest, WithoutWantTabsTabIsLeftToTheWindow)
{
    v.SetText(QStringLiteral("a"));
    v.WantTabs = false;
    // The event is built here rather than through Send because its accepted flag has to be read
    // afterwards. An unaccepted Tab is what leaves the key free for moving the focus.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(&v, &tab);
    EXPECT_FALSE(tab.isAccepted());
    EXPECT_EQ(v.Text(), QStringLiteral("a"));
}

// Runs the Tab key through a real window with a field on either side of the editor, since moving
// the focus needs somewhere to go. Read-only outweighs WantTabs: a pane that cannot take the tab
// lets the focus move on.
TEST(EditorTabFocus, TabTypesInAnEditorThatWantsItAndMovesTheFocusOtherwise)
{
    RecordingReporter reporter;
    struct Case {
        const char* name;
        bool wantTabs, readOnly;
        Qt::KeyboardModifiers mods;
        QString text;
        bool editorKeepsFocus;
    };
    const std::vector<Case> cases = {
        {"wants tabs", true, false, Qt::NoModifier, QStringLiteral("\ta"), true},
        {"Shift+Tab types a tab too", true, false, Qt::ShiftModifier, QStringLiteral("\ta"), true},
        {"no tabs wanted", false, false, Qt::NoModifier, QStringLiteral("a"), false},
        {"read-only", true, true, Qt::NoModifier, QStringLiteral("a"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window lives for one turn of the loop and deletes its child widgets with it, so no
        // focus or text passes from one case to the next.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Qt's default tab order follows the order of creation, so these three must be created as
        // before, editor, after for Tab to lead from the editor to the last field.
        auto* before = new QLineEdit(&window);
        auto* editor = new TVOVevu(&window);
        auto* after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(editor);
        layout->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Without this check a window that never became active would make the cases expecting the
        // focus to leave look partly right.
        ASSERT_TRUE(editor->hasFocus());
        editor->SetText(QStringLiteral("a"));
        editor->WantTabs = c.wantTabs;
        editor->SetReadOnly(c.readOnly);
        QTest::keyClick(editor, Qt::Key_Tab, c.mods);
        // The caret is at the start after SetText, so a typed tab comes before the letter: "\ta".
        EXPECT_EQ(editor->Text(), c.text);
        EXPECT_EQ(editor->hasFocus(), c.editorKeepsFocus);
        if (!c.editorKeepsFocus) {
            EXPECT_TRUE(after->hasFocus());
        }
    }
}

TEST_F(EditorKeysTest, InsertKeyReportsTheMode)
{
    std::vector<bool> modes;
    // The flag is true for insert and false for overwrite. The editor starts in insert mode, so
    // two presses must give false and then true, with one call for each.
    v.OnChangeInsMode = [&](TEditorModel*, bool ins) { modes.push_back(ins); };
    Send(v, {Qt::Key_Insert});
    Send(v, {Qt::Key_Insert});
    EXPECT_EQ(modes, (std::vector<bool>{false, true}));
}

// Going from column 1, down two rows and right two columns marks columns 1 and 2 of three rows. In
// box mode the selected text ends each row's piece with "\r\n", the last one included.
TEST_F(EditorKeysTest, BoxSelectionDeletesAndPastesAsABlockWithUndo)
{
    const QString text = QStringLiteral("abcd\r\nefgh\r\nijkl");
    v.SetWordWrap(false);
    v.SetText(text);
    v.SetBoxSelMode(true);
    v.CurSet(1, 0);
    for (const Press& p : std::vector<Press>{
             {Qt::Key_Down, kShift}, {Qt::Key_Down, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}})
        Send(v, p);
    EXPECT_EQ(v.SelText(), QStringLiteral("bc\r\nfg\r\njk\r\n"));
    Send(v, {Qt::Key_C, kCtrl});
    Send(v, {Qt::Key_Delete});
    EXPECT_EQ(v.Text(), QStringLiteral("ad\r\neh\r\nil"));
    Send(v, {Qt::Key_Z, kCtrl});
    // One Ctrl+Z brings back the pieces of all three rows, so deleting a block has to count as a
    // single undo step.
    EXPECT_EQ(v.Text(), text);

    // Column 4 is the end of the first row. The copied rows go in side by side at that column,
    // "bc" after "abcd", "fg" after "efgh" and "jk" after "ijkl", instead of as three new lines.
    v.CurSet(4, 0);
    Send(v, {Qt::Key_V, kCtrl});
    EXPECT_EQ(v.Text(), QStringLiteral("abcdbc\r\nefghfg\r\nijkljk"));
    Send(v, {Qt::Key_Z, kCtrl});
    EXPECT_EQ(v.Text(), text);
}

// Imitates a held key by sending Down over and over with no other key between. Even 40 presses of
// three rows make 120, far from the end of the 300 rows, so the end of the text cannot shorten a
// step.
TEST_F(EditorKeysTest, HeldDownKeySpeedsUpToScrollStepAfterFourScrolls)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("row %1\r\n").arg(i);
    v.SetText(text);
    v.ScrollStep = 3;
    v.CurSet(0, 0);
    std::vector<int> steps;
    std::vector<bool> scrolled;
    for (int i = 0; i < 40; ++i) {
        // Both values are taken before the press, so each entry records how far the caret went and
        // whether the view moved with it. Presses inside the first page move the caret without
        // scrolling.
        const int y = v.CurposY(), top = v.ClOffsetY();
        Send(v, {Qt::Key_Down});
        steps.push_back(v.CurposY() - y);
        scrolled.push_back(v.ClOffsetY() != top);
    }
    int scrollsBeforeFast = 0;
    size_t i = 0;
    // Walks over the slow part of the run and counts the presses in it that scrolled. Five of them
    // still move by one row; from the press after that the step is ScrollStep.
    for (; i < steps.size() && steps[i] == 1; ++i)
        scrollsBeforeFast += scrolled[i] ? 1 : 0;
    // Fails here if the run never sped up within 40 presses, since the loop below would then check
    // nothing.
    ASSERT_LT(i, steps.size());
    EXPECT_EQ(scrollsBeforeFast, 5);
    for (; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], 3);
    // Any other key ends the run.
    Send(v, {Qt::Key_Right});
    // Read after the Right key, so the difference measures the Down press alone, which is back to
    // one row.
    const int y = v.CurposY();
    Send(v, {Qt::Key_Down});
    EXPECT_EQ(v.CurposY(), y + 1);
}

TEST_F(EditorKeysTest, PageDownScrollsAPageAndMovesTheCaretAsFar)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("row %1\r\n").arg(i);
    v.SetText(text);
    v.CurSet(3, 2);
    // Taken from the control, as the number of rows that fit depends on the font.
    const int page = v.ClLineCount();
    Send(v, {Qt::Key_PageDown});
    EXPECT_EQ(v.CurposY(), 2 + page);
    EXPECT_EQ(v.ClOffsetY(), page);
    Send(v, {Qt::Key_PageUp, kShift});
    EXPECT_EQ(v.CurposY(), 2);
    EXPECT_EQ(v.ClOffsetY(), 0);
    // The length counts a row break as two characters, as the selected text does.
    EXPECT_EQ(v.SelLength(), v.SelText().size());
    // The caret returned to column 3 of "row 2", just after the word, so the selection begins with
    // " 2" and runs down to where PageDown had left the caret.
    EXPECT_TRUE(v.SelText().startsWith(QStringLiteral(" 2\r\nrow 3\r\n")));
}

// The window's own shortcuts on Ctrl+X, Delete and F2 act on its item list;
// while the editor has the focus they must not fire.
TEST(EditorShortcutTest, ListShortcutsDoNotFireWhileTheEditorHasTheFocus)
{
    RecordingReporter reporter;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new TVOVevu(&window);
    layout->addWidget(editor);
    std::map<QString, int> fired;
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::Key_Delete),
                                    QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* action = new QAction(&window);
        action->setShortcut(key);
        // The key is captured by value because the loop variable is gone by the time the action
        // fires. Its portable name, such as "Ctrl+X" or "Del", is the map key that the checks
        // below look up.
        QObject::connect(action, &QAction::triggered, [&fired, key] { ++fired[key.toString()]; });
        window.addAction(action);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Even when read-only, with keys that change nothing, the editor has to hold on to them.
    // Otherwise Delete in a log pane would act on the window's list.
    editor->SetReadOnly(true);
    editor->SetText(QStringLiteral("log line"));
    editor->SelectAll();
    // keyClick offers the key to the shortcut system first, as a real press would be, which
    // sending the event directly does not.
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_F2);
    EXPECT_EQ(fired[QStringLiteral("Ctrl+X")], 0);
    EXPECT_EQ(fired[QStringLiteral("Del")], 0);
    EXPECT_EQ(fired[QStringLiteral("F2")], 0);
    EXPECT_EQ(editor->Text(), QStringLiteral("log line"));
    // Shortcuts the editor has no use for still reach the window.
    QTest::keyClick(editor, Qt::Key_R, Qt::ControlModifier);
    // This also proves that the actions are live in this window, without which the zero counts
    // above would mean little.
    EXPECT_EQ(fired[QStringLiteral("Ctrl+R")], 1);
}

} // namespace
