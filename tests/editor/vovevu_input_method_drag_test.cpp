// The input method (composition in place, commit) and drag and drop
// (moving and copying selected text, dropped text and file lists).
#include "editor/vovevu.h"

#include "support/recording_reporter.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sends synthetic Qt input method, drag and drop events to the editor and checks the text, caret,
// selection and handler calls that result. Composition tests go through a preedit event and then a
// commit event, with the text unchanged until the commit. Drag tests take the data from the
// current selection, then send enter, move and drop to the viewport, or call the overridable drag
// routines directly as a host would. Target positions are converted from column and row to pixels
// first. The last test uses a real window, because it follows the keyboard focus.
class EditorInputMethodTest : public ::testing::Test {
protected:
    EditorInputMethodTest()
    {
        v.resize(700, 300);
        v.SetColumn(72);
        v.SetText(QStringLiteral("abc def"));
        // The caret stands between "abc " and "def", so committed text lands in the middle of the
        // row.
        v.CurSet(4, 0);
        // Both handlers append to one string, so a test can check their order as well as their
        // number.
        v.OnIMEChanging = [this](TVOVevu*) { events += QStringLiteral("changing "); };
        v.OnIMEChanged = [this](TVOVevu*) { events += QStringLiteral("changed "); };
    }
    void Compose(const QString& preedit, int cursor)
    {
        // The cursor attribute places the composition's cursor inside the preedit text; its length
        // of 1 makes that cursor visible.
        QInputMethodEvent e(preedit, {{QInputMethodEvent::Cursor, cursor, 1, QVariant()}});
        QApplication::sendEvent(&v, &e);
    }
    void Commit(const QString& text)
    {
        // An event without preedit text ends the composition, and its commit string is what gets
        // entered.
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(&v, &e);
    }
    QImage Paint()
    {
        QImage img(v.viewport()->size(), QImage::Format_RGB32);
        v.viewport()->render(&img);
        return img;
    }
    RecordingReporter reporter;
    TVOVevu v;
    QString events;
};

TEST_F(EditorInputMethodTest, CompositionIsShownAtTheCaretAndTheResultIsTyped)
{
    // Taken before composing, to prove later that the preedit is really drawn although Text() does
    // not change.
    const QImage before = Paint();
    // Also read beforehand, because the cursor rectangle moves right by the width of the preedit
    // once composition starts.
    const int caretLeft = v.inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    Compose(QStringLiteral("にほん"), 3);
    EXPECT_TRUE(v.IMEChangingF());
    EXPECT_EQ(v.Text(), QStringLiteral("abc def"));
    EXPECT_EQ(v.CompositionText(), QStringLiteral("にほん"));
    // The candidate window goes to the composition's cursor.
    EXPECT_EQ(v.inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
              caretLeft + v.TextWidth(QStringLiteral("にほん")));
    EXPECT_EQ(v.inputMethodQuery(Qt::ImFont).value<QFont>().family(), v.Font().family());
    EXPECT_NE(Paint(), before);

    Commit(QStringLiteral("日本"));
    EXPECT_FALSE(v.IMEChangingF());
    EXPECT_EQ(v.Text(), QStringLiteral("abc 日本def"));
    // Two committed characters move the caret from 4 to 6.
    EXPECT_EQ(v.CurposX(), 6);
    EXPECT_EQ(events, QStringLiteral("changing changed "));
    EXPECT_TRUE(v.CompositionText().isEmpty());
    // One undo removes the whole commit, not one character of it.
    v.Undo();
    EXPECT_EQ(v.Text(), QStringLiteral("abc def"));
}

TEST_F(EditorInputMethodTest, CommitReplacesTheSelection)
{
    // Selects "abc" without the space after it, which is why the space survives in the result.
    v.SetSelLine(0, 0, 3, 0);
    Compose(QStringLiteral("か"), 1);
    Commit(QStringLiteral("火"));
    EXPECT_EQ(v.Text(), QStringLiteral("火 def"));
}

TEST_F(EditorInputMethodTest, ReadOnlyTakesNoInputMethodEntry)
{
    v.SetReadOnly(true);
    // The query tells the input method to stay away; the events sent below check that the control
    // also refuses entry that arrives anyway.
    EXPECT_FALSE(v.inputMethodQuery(Qt::ImEnabled).toBool());
    Compose(QStringLiteral("にほん"), 3);
    Commit(QStringLiteral("日本"));
    EXPECT_EQ(v.Text(), QStringLiteral("abc def"));
}

TEST_F(EditorInputMethodTest, ReconversionTurnsTheSelectionAndAsksTheHandler)
{
    int asked = 0;
    v.OnIMEReConvert = [&](TVOVevu*) { ++asked; };
    // Selected from left to right, so the caret starts at column 3. Reconversion must leave it at
    // column 1 with "bc" still selected.
    v.SetSelLine(1, 0, 3, 0);
    v.IMEReConvert();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(v.CurposX(), 1);
    EXPECT_EQ(v.SelText(), QStringLiteral("bc"));
    // Over two rows there is nothing to reconvert: the selection goes.
    v.SetText(QStringLiteral("ab\r\ncd"));
    v.SetSelLine(1, 0, 1, 1);
    v.IMEReConvert();
    // Still 1 from the first call: the handler is not asked for a selection over two rows.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(v.Selmode());
}

TEST_F(EditorInputMethodTest, OpenStateAndModesComeBackAsSet)
{
    // Starting from 1 shows that the call really writes both values, since zeros are expected
    // back.
    quint32 conv = 1, sent = 1;
    EXPECT_TRUE(v.GetImeStatus(conv, sent));
    EXPECT_EQ(conv, 0u);
    EXPECT_EQ(sent, 0u);

    // The last argument is the open state. Both mode values must be kept and returned even while
    // it is closed.
    v.SetImeStatus(0x19, 0x8, false);
    EXPECT_FALSE(v.GetImeStatus(conv, sent));
    EXPECT_EQ(conv, 0x19u);
    EXPECT_EQ(sent, 0x8u);
    // Closed: the input method leaves the control alone.
    EXPECT_FALSE(v.inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(v.testAttribute(Qt::WA_InputMethodEnabled));

    v.SetImeStatus(0x9, 0, true);
    EXPECT_TRUE(v.GetImeStatus(conv, sent));
    EXPECT_EQ(conv, 0x9u);
    EXPECT_EQ(sent, 0u);
    EXPECT_TRUE(v.inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(v.testAttribute(Qt::WA_InputMethodEnabled));
    // ReadOnly keeps the input method out whatever its open state.
    v.SetReadOnly(true);
    EXPECT_FALSE(v.inputMethodQuery(Qt::ImEnabled).toBool());
    // ReadOnly overrides the open state without changing it, so the stored state still reads as
    // open.
    EXPECT_TRUE(v.GetImeStatus(conv, sent));
}

class EditorDragTest : public ::testing::Test {
protected:
    EditorDragTest()
    {
        v.resize(700, 300);
        v.SetColumn(72);
        v.SetDragMode(dmOLEAuto);
    }
    QPoint At(int column, int row) const
    {
        int px = 0, py = 0;
        v.GetCurPostoPix(column, row, px, py);
        // One pixel right and half a row down puts the point inside the character cell, where it
        // does not hang on rounding at a border.
        return QPoint(px + 1, py + v.FontHeight() / 2);
    }
    // Enter, move and drop at a text position; returns whether it was accepted.
    bool Drop(QMimeData* data, const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The events only borrow the data, so it is owned here and freed on every return path.
        std::unique_ptr<QMimeData> owned(data);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
        QApplication::sendEvent(v.viewport(), &enter);
        // Follows a real drag: a target that refuses the enter event gets neither move nor drop.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
        QApplication::sendEvent(v.viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
        QApplication::sendEvent(v.viewport(), &drop);
        return drop.isAccepted();
    }
    RecordingReporter reporter;
    TVOVevu v;
};

TEST_F(EditorDragTest, DraggingInsideMovesTheTextAndUndoRestoresIt)
{
    const QString text = QStringLiteral("one two three\r\nfour");
    v.SetText(text);
    v.SetSelLine(4, 0, 8, 0);
    // The data is created from the selection before any event is sent, so it already holds "two "
    // when the move removes that text.
    ASSERT_TRUE(Drop(v.CreateDragData(), At(4, 1)));
    EXPECT_EQ(v.Text(), QStringLiteral("one three\r\nfourtwo "));
    // The caret ends behind the dropped text: column 4 plus four characters.
    EXPECT_EQ(v.CurposX(), 8);
    EXPECT_EQ(v.CurposY(), 1);
    // Two undo calls are made because a move consists of a removal and an insertion.
    v.Undo();
    v.Undo();
    EXPECT_EQ(v.Text(), text);
}

TEST_F(EditorDragTest, DraggingLaterOnTheSameRowLandsWhereDropped)
{
    v.SetText(QStringLiteral("one two three"));
    v.SetSelLine(0, 0, 4, 0);
    // Column 13 is the row's end before the move. With "one " gone the row has nine characters, so
    // the insertion point has to shift to 13 - 4 = 9.
    ASSERT_TRUE(Drop(v.CreateDragData(), At(13, 0)));
    EXPECT_EQ(v.Text(), QStringLiteral("two threeone "));
}

TEST_F(EditorDragTest, CtrlCopiesAndADropInsideTheSelectionChangesNothing)
{
    v.SetText(QStringLiteral("one two three"));
    v.SetSelLine(4, 0, 8, 0);
    ASSERT_TRUE(Drop(v.CreateDragData(), At(13, 0), Qt::ControlModifier));
    EXPECT_EQ(v.Text(), QStringLiteral("one two threetwo "));

    v.SetSelLine(4, 0, 8, 0);
    // Column 5 lies inside the selected columns 4 to 8. The text stays as it is and only the
    // selection is dropped.
    Drop(v.CreateDragData(), At(5, 0));
    EXPECT_EQ(v.Text(), QStringLiteral("one two threetwo "));
    EXPECT_FALSE(v.Selmode());
}

TEST_F(EditorDragTest, DragLeavingAsAMoveTakesTheTextACancelledOneLeavesIt)
{
    v.SetText(QStringLiteral("one two"));
    v.SetSelLine(0, 0, 4, 0);
    v.DragInit();
    // The second argument decides the outcome: false leaves the text, true further down removes
    // the dragged part as a move. The selection is cleared even when nothing was moved, so it has
    // to be set again.
    v.DropFinish(false, false);
    EXPECT_EQ(v.Text(), QStringLiteral("one two"));
    EXPECT_FALSE(v.Selmode());
    v.SetSelLine(0, 0, 4, 0);
    v.DragInit();
    v.DropFinish(false, true);
    EXPECT_EQ(v.Text(), QStringLiteral("two"));
}

TEST_F(EditorDragTest, DroppedTextFromElsewhereIsInsertedAtThePoint)
{
    v.SetText(QStringLiteral("ab\r\ncd"));
    int told = 0;
    v.OnOLEDropText = [&](TVOVevu*) { ++told; };
    auto* data = new QMimeData;
    // The bare LF must arrive in the text as CR LF.
    data->setText(QStringLiteral("X\nY"));
    ASSERT_TRUE(Drop(data, At(1, 1)));
    EXPECT_EQ(v.Text(), QStringLiteral("ab\r\ncX\r\nYd"));
    EXPECT_EQ(told, 1);

    v.SetReadOnly(true);
    auto* more = new QMimeData;
    more->setText(QStringLiteral("Z"));
    // A read-only editor refuses at the enter event, so this drag never gets as far as a drop.
    EXPECT_FALSE(Drop(more, At(0, 0)));
    EXPECT_EQ(v.Text(), QStringLiteral("ab\r\ncX\r\nYd"));
}

TEST_F(EditorDragTest, DroppedFilesArriveAsPathsJoinedByBars)
{
    QString files;
    v.OnOLEDropFiles = [&](TVOVevu*, const QString& list) { files = list; };
    auto* data = new QMimeData;
    // Percent escapes must be decoded, in UTF-8 for the second name. The web address is not a
    // local file and is left out of the list.
    data->setUrls({QUrl(QStringLiteral("file:///tmp/a%20b.txt")), QUrl(QStringLiteral("file:///tmp/%E5%9B%B3.dwg")),
                   QUrl(QStringLiteral("https://example.org/x"))});
    ASSERT_TRUE(Drop(data, At(0, 0)));
    EXPECT_EQ(files, QStringLiteral("/tmp/a b.txt|/tmp/図.dwg"));
    EXPECT_EQ(v.Text(), QString());
}

TEST_F(EditorDragTest, AutomaticModeTakesOnlyItsOwnDrags)
{
    v.SetDragMode(dmAutomatic);
    v.SetText(QStringLiteral("one two"));
    auto* foreign = new QMimeData;
    foreign->setText(QStringLiteral("X"));
    EXPECT_FALSE(Drop(foreign, At(0, 0)));
    v.SetSelLine(0, 0, 4, 0);
    QMimeData* own = v.CreateDragData();
    // The editor's own drag offers no plain text in this mode, yet the same editor can still take
    // the drop.
    EXPECT_FALSE(own->hasText());
    ASSERT_TRUE(Drop(own, At(7, 0)));
    EXPECT_EQ(v.Text(), QStringLiteral("twoone "));
}

TEST_F(EditorDragTest, BoxMoveLandsWhereDroppedAndUndoRestoresIt)
{
    // The block "bc" / "hi" is moved; a drop right of it on one of its rows
    // is corrected for the characters the block takes from that row.
    const QString text = QStringLiteral("abcdef\r\nghijkl\r\nmnopqr\r\nstu");
    // The caret fields give the expected place after the drop: the lower right corner of the
    // inserted block.
    struct Case {
        const char* name;
        int column, row;
        QString expected;
        int caretX, caretY;
    };
    // In the first case column 5 becomes 3, because the block takes two characters from that row:
    // "gjkl" turns into "gjkbcl". Left of the block nothing is corrected. In the last case "stu"
    // is one short of column 4, so a space is filled in before "hi".
    const std::vector<Case> cases = {
        {"right of the block on its row", 5, 1, QStringLiteral("adef\r\ngjkbcl\r\nmnohipqr\r\nstu"), 5, 2},
        {"left of the block on its row", 0, 1, QStringLiteral("adef\r\nbcgjkl\r\nhimnopqr\r\nstu"), 2, 2},
        {"below the block", 4, 2, QStringLiteral("adef\r\ngjkl\r\nmnopbcqr\r\nstu hi"), 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v.SetText(text);
        v.SetBoxSelMode(true);
        v.SetSelLine(1, 0, 3, 1);
        // Each row of a block ends in CR LF, the last one included.
        ASSERT_EQ(v.SelText(), QStringLiteral("bc\r\nhi\r\n"));
        ASSERT_TRUE(Drop(v.CreateDragData(), At(c.column, c.row)));
        EXPECT_EQ(v.Text(), c.expected);
        EXPECT_EQ(v.CurposX(), c.caretX);
        EXPECT_EQ(v.CurposY(), c.caretY);
        v.Undo();
        v.Undo();
        EXPECT_EQ(v.Text(), text);
        // Box mode is switched off so that the next case sets its text in normal mode.
        v.SetBoxSelMode(false);
    }
}

TEST_F(EditorDragTest, WrappedBoxMoveCountsWhatTheBlockTookFromTheParagraph)
{
    // Column 10 wraps the first paragraph into "abcdefghij" / "klmnopqrst" /
    // "uv"; a block over its first two rows takes "bc" and "lm".
    v.SetColumn(10);
    const QString text = QStringLiteral("abcdefghijklmnopqrstuv\r\nend");
    v.SetText(text);
    // Confirms the wrapping first, as the positions below are only meaningful with ten characters
    // per row.
    ASSERT_EQ(v.Row(1), QStringLiteral("klmnopqrst"));
    v.SetBoxSelMode(true);
    v.SetSelLine(1, 0, 3, 1);
    // Column 6 of row 1 is paragraph offset 16, in front of "q". The block removed four characters
    // before it, two of them from the row above, so the right place is offset 12, after
    // "adefghijknop". Counting only the two from the drop row would land two characters too far.
    ASSERT_TRUE(Drop(v.CreateDragData(), At(6, 1)));
    // Dropped between "p" and "q", where it was before the block left.
    EXPECT_TRUE(v.Text().startsWith(QStringLiteral("adefghijknopbc"))) << v.Text().toStdString();
    v.Undo();
    v.Undo();
    EXPECT_EQ(v.Text(), text);
}

// Records the drag routines the control calls, then lets them act.
class RecordingEditor : public TVOVevu {
public:
    void OLEDragInitEx() override
    {
        // Recorded before the base call, so the list keeps the order of entry even if one routine
        // calls another.
        calls.push_back(QStringLiteral("init"));
        TVOVevu::OLEDragInitEx();
    }
    void OLEDragOverEx(const QPoint& clientPos) override
    {
        calls.push_back(QStringLiteral("over %1,%2").arg(clientPos.x()).arg(clientPos.y()));
        TVOVevu::OLEDragOverEx(clientPos);
    }
    void OLEDropTextEx(const QString& str, const QPoint& clientPos, Qt::KeyboardModifiers modifiers) override
    {
        calls.push_back(QStringLiteral("drop %1 at %2,%3 ctrl %4")
                            .arg(str)
                            .arg(clientPos.x())
                            .arg(clientPos.y())
                            .arg(bool(modifiers & Qt::ControlModifier)));
        TVOVevu::OLEDropTextEx(str, clientPos, modifiers);
    }
    void OLEDropfinishEx() override
    {
        calls.push_back(QStringLiteral("finish"));
        TVOVevu::OLEDropfinishEx();
    }
    // Call order and arguments as readable strings, so one comparison checks both.
    std::vector<QString> calls;
};

TEST(EditorDragRoutines, ADropRunsTheRoutinesWithWhatItCarries)
{
    RecordingReporter reporter;
    RecordingEditor v;
    v.resize(700, 300);
    v.SetDragMode(dmOLEAuto);
    v.SetText(QStringLiteral("ab\r\ncd"));
    int px = 0, py = 0;
    v.GetCurPostoPix(1, 1, px, py);
    const QPoint at(px + 1, py + 2);
    // Unlike the fixture's Drop, this sends all three events whether or not the enter was
    // accepted, and leaves the data with the caller.
    const auto send = [&](QMimeData* data, Qt::KeyboardModifiers mods) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
        QApplication::sendEvent(v.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
        QApplication::sendEvent(v.viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
        QApplication::sendEvent(v.viewport(), &drop);
    };
    const QString where = QStringLiteral("%1,%2").arg(at.x()).arg(at.y());

    QMimeData text;
    text.setText(QStringLiteral("X"));
    send(&text, Qt::ControlModifier);
    // Enter and move together lead to a single "over", and there is no "init", since the drag did
    // not start in this editor.
    EXPECT_EQ(v.calls, (std::vector<QString>{QStringLiteral("over ") + where,
                                             QStringLiteral("drop X at ") + where + QStringLiteral(" ctrl 1"),
                                             QStringLiteral("finish")}));
    EXPECT_EQ(v.Text(), QStringLiteral("ab\r\ncXd"));

    // A file list goes to OnOLEDropFiles, not to the text routine.
    v.calls.clear();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    send(&files, Qt::NoModifier);
    // Only the text routine is ruled out; the other drag routines may still run for a file list.
    EXPECT_TRUE(std::none_of(v.calls.begin(), v.calls.end(),
                             [](const QString& c) { return c.startsWith(QStringLiteral("drop")); }));
}

TEST(EditorDragRoutines, AHostsDropMovesTextBetweenEditorsUnlessCtrlAlone)
{
    RecordingReporter reporter;
    struct Case {
        const char* name;
        Qt::KeyboardModifiers mods;
        bool targetReadOnly;
        QString source, target;
        bool sourceSelected;
    };
    // "two " goes in at column 1 of "x y"; its own space and the one already there give the double
    // space. A copy keeps the source text but still clears its selection, while a refused drop
    // leaves both text and selection.
    const std::vector<Case> cases = {
        {"move", Qt::NoModifier, false, QStringLiteral("one three"), QStringLiteral("xtwo  y"), false},
        {"Ctrl alone copies", Qt::ControlModifier, false, QStringLiteral("one two three"), QStringLiteral("xtwo  y"),
         false},
        {"Ctrl with Shift moves", Qt::ControlModifier | Qt::ShiftModifier, false, QStringLiteral("one three"),
         QStringLiteral("xtwo  y"), false},
        {"a read-only target takes nothing", Qt::NoModifier, true, QStringLiteral("one two three"),
         QStringLiteral("x y"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair for each case, so no text, selection or ReadOnly setting carries over.
        TVOVevu source, target;
        source.resize(400, 200);
        target.resize(400, 200);
        source.SetText(QStringLiteral("one two three"));
        target.SetText(QStringLiteral("x y"));
        target.SetReadOnly(c.targetReadOnly);
        source.SetSelLine(4, 0, 8, 0);
        // Registers the source as the editor being dragged from, which the drop on another editor
        // relies on to know where the text came from.
        source.OLEDragInitEx();
        ASSERT_EQ(TVOVevu::DragSourceEditor(), &source);
        int px = 0, py = 0;
        target.GetCurPostoPix(1, 0, px, py);
        const QPoint at(px + 1, py + 2);
        target.OLEDragOverEx(at);
        // The argument is evaluated before the call, so the selected text is read while the source
        // still has it.
        target.OLEDropTextEx(source.SelText(), at, c.mods);
        target.OLEDropfinishEx();
        // Both sides finish, the target first. Afterwards no drag source may remain, or the next
        // case would begin with a stale one.
        source.OLEDropfinishEx();
        EXPECT_EQ(source.Text(), c.source);
        EXPECT_EQ(target.Text(), c.target);
        EXPECT_EQ(source.Selmode(), c.sourceSelected);
        EXPECT_EQ(TVOVevu::DragSourceEditor(), nullptr);
    }
}

TEST(EditorDragRoutines, ADropOutsideTheViewportOrFromItselfStaysPut)
{
    RecordingReporter reporter;
    TVOVevu v;
    v.resize(400, 200);
    v.SetText(QStringLiteral("one two three"));
    v.SetSelLine(4, 0, 8, 0);
    v.OLEDragInitEx();
    // The point is left of the viewport, so nothing is dropped. The selection stays, and the same
    // drag can be dropped again below without a new start.
    v.OLEDropTextEx(QStringLiteral("two "), QPoint(-30, 5), Qt::NoModifier);
    EXPECT_EQ(v.Text(), QStringLiteral("one two three"));
    EXPECT_TRUE(v.Selmode());
    // Its own drag dropped at the end moves the text there.
    int px = 0, py = 0;
    // Column 13 is the end of the row, so after "two " leaves, the text has to land behind
    // "three".
    v.GetCurPostoPix(13, 0, px, py);
    v.OLEDropTextEx(QStringLiteral("two "), QPoint(px + 1, py + 2), Qt::NoModifier);
    v.OLEDropfinishEx();
    EXPECT_EQ(v.Text(), QStringLiteral("one threetwo "));
}

TEST(EditorDragFocus, ADragThatLeavesGivesTheFocusBack)
{
    RecordingReporter reporter;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit(&window);
    auto* editor = new TVOVevu(&window);
    layout->addWidget(line);
    layout->addWidget(editor);
    editor->SetDragMode(dmOLEAuto);
    editor->SetText(QStringLiteral("some text"));
    window.resize(600, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    // The line edit has the focus first, so there is something to give back when the drag leaves.
    line->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(line->hasFocus());

    QMimeData data;
    data.setText(QStringLiteral("dragged"));
    const QPoint at(30, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    // Entering alone already moves the focus to the editor, before any drop.
    EXPECT_TRUE(editor->hasFocus());
    QDragLeaveEvent leave;
    QApplication::sendEvent(editor->viewport(), &leave);
    EXPECT_FALSE(editor->hasFocus());
    // Losing the focus is not enough: it must return to the widget that held it before the drag.
    EXPECT_TRUE(line->hasFocus());
    EXPECT_EQ(editor->Text(), QStringLiteral("some text"));

    // The editor had the focus itself: leaving gives it up.
    editor->setFocus();
    // This time no other widget lost the focus to the drag, so the leave event has nothing to
    // restore.
    QDragEnterEvent again(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &again);
    QDragLeaveEvent leaveAgain;
    QApplication::sendEvent(editor->viewport(), &leaveAgain);
    EXPECT_FALSE(editor->hasFocus());
}

} // namespace
