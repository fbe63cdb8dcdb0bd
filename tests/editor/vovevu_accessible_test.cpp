// What screen readers and other tools see of the editor control through Qt's
// accessibility interfaces: the text, the caret, the selection, the rows as
// lines, and edits that respect ReadOnly and can be undone.
#include "editor/vovevu.h"

#include "support/recording_reporter.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Builds a wrapped, three-paragraph editor and drives it through the interfaces Qt hands to
// assistive tools, comparing what they report with the control's own state. Most checks translate
// between two coordinate systems: offsets into the whole string, where each line end counts as two
// characters, and display positions of column and row, which depend on wrapping. The fixture tests
// query the control directly without showing it; the event test at the end needs a shown, focused
// window and temporarily replaces Qt's global update handler.
const QString kText = QStringLiteral("abcdefghijklmnopqrstuvwxyz\r\nline two\r\n日本語の行");

class EditorAccessibleTest : public ::testing::Test {
protected:
    EditorAccessibleTest()
    {
        v.resize(700, 300);
        // Ten columns split the 26 letters into rows starting at offsets 0, 10 and 20. CR and LF
        // take 26 and 27, "line two" starts at 28 and the Japanese row at 38, so the text is 43
        // characters in five rows.
        v.SetColumn(10);
        v.SetText(kText);
    }
    // Qt caches the interface and owns it, so callers must not delete the pointer.
    QAccessibleInterface* Iface() { return QAccessible::queryAccessibleInterface(&v); }
    QAccessibleTextInterface* Text()
    {
        QAccessibleInterface* iface = Iface();
        return iface ? iface->textInterface() : nullptr;
    }
    // The display position of a column of a paragraph.
    QPoint Display(int column, int paragraph) const
    {
        // The conversion writes its result back into both parameters. Column 13 of paragraph 0
        // becomes column 3 of row 1, because the first row holds ten characters.
        v.NtoWcurpos(column, paragraph);
        return QPoint(column, paragraph);
    }
    // Declared before the control, so it is constructed first and still exists while the control
    // is destroyed.
    RecordingReporter reporter;
    TVOVevu v;
};

TEST_F(EditorAccessibleTest, ReadsTheTextAsOneStringWithItsLineEnds)
{
    QAccessibleInterface* iface = Iface();
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().multiLine);
    QAccessibleTextInterface* t = iface->textInterface();
    ASSERT_NE(t, nullptr);
    ASSERT_GT(v.axLinesCount(), 3) << "the first paragraph must wrap";
    EXPECT_EQ(t->characterCount(), kText.size());
    EXPECT_EQ(t->text(0, t->characterCount()), kText);
    EXPECT_EQ(iface->text(QAccessible::Value), kText);
    // Ranges that cross a wrapped row's end and a line end.
    EXPECT_EQ(t->text(8, 12), kText.mid(8, 4));
    // The range holds "yz", the CR, the LF and "lin": seven characters, so the line end must count
    // as two.
    EXPECT_EQ(t->text(24, 31), kText.mid(24, 7));
    // A range may start in the middle of a CR LF pair and then gets the LF alone.
    EXPECT_EQ(t->text(27, 29), QStringLiteral("\nl"));
}

TEST_F(EditorAccessibleTest, LinesAreTheRowsAndTileTheText)
{
    QAccessibleTextInterface* t = Text();
    ASSERT_NE(t, nullptr);
    QString joined;
    int lines = 0;
    int offset = 0;
    // Each row's end becomes the next offset: 0, 10, 20, 28, 38, then 43, where the loop stops.
    while (offset < t->characterCount()) {
        int start = -1, end = -1;
        const QString line = t->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        ASSERT_EQ(start, offset);
        // Also guards the loop: an empty row range would leave the offset where it is and never
        // finish.
        ASSERT_GT(end, start);
        EXPECT_EQ(line, kText.mid(start, end - start));
        // The row as the control holds it, its end mark left out.
        EXPECT_EQ(line, v.Row(lines).left(v.RowTextLen(lines) + (lines < v.LastRow() ? 2 : 0)));
        joined += line;
        offset = end;
        ++lines;
    }
    EXPECT_EQ(joined, kText);
    EXPECT_EQ(lines, v.axLinesCount());

    int start = 0, end = 0;
    // Offset 33, inside row 3, which covers 28 up to 38.
    const int inSecond = kText.indexOf(QStringLiteral("two"));
    EXPECT_EQ(t->textAtOffset(inSecond, QAccessible::LineBoundary, &start, &end), QStringLiteral("line two\r\n"));
    EXPECT_EQ(t->textAfterOffset(inSecond, QAccessible::LineBoundary, &start, &end), QStringLiteral("日本語の行"));
    // The neighbour is the last wrapped row of the first paragraph, not the whole paragraph.
    EXPECT_EQ(t->textBeforeOffset(inSecond, QAccessible::LineBoundary, &start, &end), QStringLiteral("uvwxyz\r\n"));
    // Past the last character no row follows, which is reported as an empty string with a start of
    // -1.
    EXPECT_TRUE(t->textAfterOffset(t->characterCount(), QAccessible::LineBoundary, &start, &end).isEmpty());
    EXPECT_EQ(start, -1);
    // Other boundaries are Qt's own, over the same text.
    EXPECT_EQ(t->textAtOffset(inSecond, QAccessible::WordBoundary, &start, &end), QStringLiteral("two"));
}

TEST_F(EditorAccessibleTest, CaretAndSelectionAreOffsetsBothWays)
{
    QAccessibleTextInterface* t = Text();
    ASSERT_NE(t, nullptr);
    const int lineTwo = kText.indexOf(QStringLiteral("line two"));

    // Paragraph 1 is display row 3 here, since the first paragraph fills rows 0 to 2.
    const QPoint caret = Display(5, 1);
    v.CurSet(caret.x(), caret.y());
    EXPECT_EQ(t->cursorPosition(), lineTwo + 5);
    EXPECT_EQ(t->selectionCount(), 0);

    // A selection from a wrapped row into the next paragraph.
    const QPoint from = Display(13, 0), to = Display(2, 1);
    v.SetSelLine(from.x(), from.y(), to.x(), to.y());
    ASSERT_EQ(t->selectionCount(), 1);
    int start = 0, end = 0;
    t->selection(0, &start, &end);
    EXPECT_EQ(start, 13);
    EXPECT_EQ(end, lineTwo + 2);
    // The selection runs over the wrap at offset 20 and the line end at 26. Only the line end
    // contributes characters; a wrap adds none.
    EXPECT_EQ(t->text(start, end), v.SelText());

    // Set from outside: the anchor at the first offset, the caret at the second.
    t->setSelection(0, 30, 4);
    // The offsets were given backwards, 30 then 4, yet the text comes out in reading order: 26
    // characters from offset 4.
    EXPECT_EQ(v.SelText(), kText.mid(4, 26));
    EXPECT_EQ(t->cursorPosition(), 4);
    t->removeSelection(0);
    EXPECT_FALSE(v.Selmode());

    // An offset between CR and LF is no place for the caret: it goes before the CR.
    t->setCursorPosition(lineTwo - 1);
    EXPECT_EQ(t->cursorPosition(), lineTwo - 2);
    t->setCursorPosition(10'000);
    // An offset beyond the text is clamped to its end, 43.
    EXPECT_EQ(t->cursorPosition(), kText.size());

    // A block is one range per row.
    v.SetText(QStringLiteral("abcdef\r\nghijkl\r\nmnopqr"));
    v.SetBoxSelMode(true);
    // Columns 1 up to 3 on rows 0 to 2. Each of the first two rows is six letters plus CR LF, so
    // row starts are 8 apart and the ranges are 1 to 3, 9 to 11 and 17 to 19.
    v.SetSelLine(1, 0, 3, 2);
    ASSERT_EQ(t->selectionCount(), 3);
    for (int i = 0; i < 3; ++i) {
        t->selection(i, &start, &end);
        EXPECT_EQ(start, i * 8 + 1);
        EXPECT_EQ(end, i * 8 + 3);
    }
}

TEST_F(EditorAccessibleTest, PointsAndCharacterRectanglesMeetOnScreen)
{
    QAccessibleTextInterface* t = Text();
    ASSERT_NE(t, nullptr);
    const int offset = kText.indexOf(QStringLiteral("two"));
    const QRect r = t->characterRect(offset);
    ASSERT_TRUE(r.isValid());
    // Both calls use screen coordinates. The point lies one pixel inside the left edge at half
    // height, so it falls on this character and not on a neighbour.
    EXPECT_EQ(t->offsetAtPoint(r.topLeft() + QPoint(1, r.height() / 2)), offset);
    EXPECT_EQ(t->offsetAtPoint(v.viewport()->mapToGlobal(QPoint(-20, -20))), -1);
}

TEST_F(EditorAccessibleTest, ScrollingToTextMovesTheViewNotTheCaret)
{
    QString many;
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("row %1\r\n").arg(i);
    v.SetText(many);
    QAccessibleTextInterface* t = Text();
    ASSERT_NE(t, nullptr);
    // No line exceeds seven characters, so none wraps at ten columns and "row 250" is display row
    // 250.
    const int target = many.indexOf(QStringLiteral("row 250"));
    t->scrollToSubstring(target, target + 7);
    EXPECT_LE(v.ClOffsetY(), 250);
    // Together with the check above, this puts row 250 between the first visible row and the end
    // of the visible rows.
    EXPECT_GT(v.ClOffsetY() + v.ClLineCount(), 250);
    EXPECT_EQ(v.CurposY(), 0);
}

TEST_F(EditorAccessibleTest, EditsGoThroughUndoAndReadOnlyRefusesThem)
{
    QAccessibleInterface* iface = Iface();
    ASSERT_NE(iface, nullptr);
    // Kept for the whole test, because it is used again after ReadOnly is switched on.
    QAccessibleEditableTextInterface* e = iface->editableTextInterface();
    ASSERT_NE(e, nullptr);
    int changes = 0;
    v.OnChange = [&](TEditorModel*) { ++changes; };

    struct Edit {
        const char* name;
        std::function<void()> run;
        QString expected;
    };
    const int lineTwo = kText.indexOf(QStringLiteral("line two"));
    // Offsets 5 to 15 cross the wrap at 10, so exactly ten letters go. The replacement takes 24 to
    // 32, which is "yz", CR LF and "line", and leaves "x- two".
    const std::vector<Edit> edits = {
        {"insert with a bare LF", [&] { e->insertText(lineTwo, QStringLiteral("X\nY")); },
         kText.left(lineTwo) + QStringLiteral("X\r\nY") + kText.mid(lineTwo)},
        {"delete across a wrapped row", [&] { e->deleteText(5, 15); }, kText.left(5) + kText.mid(15)},
        {"replace across a line end", [&] { e->replaceText(24, lineTwo + 4, QStringLiteral("-")); },
         kText.left(24) + QStringLiteral("-") + kText.mid(lineTwo + 4)},
        {"clear", [&] { e->deleteText(0, int(kText.size())); }, QString()},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        v.SetText(kText);
        // Reset after SetText, so that only the edit itself is counted.
        changes = 0;
        edit.run();
        EXPECT_EQ(v.Text(), edit.expected);
        // Even a replacement, which both removes and inserts, must report a single change, and the
        // one Undo below must take all of it back.
        EXPECT_EQ(changes, 1);
        v.Undo();
        EXPECT_EQ(v.Text(), kText);
    }

    v.SetReadOnly(true);
    EXPECT_EQ(iface->editableTextInterface(), nullptr);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_FALSE(iface->state().editable);
    // A tool that kept the interface from before still changes nothing.
    e->insertText(0, QStringLiteral("X"));
    e->deleteText(0, 5);
    e->replaceText(0, 5, QStringLiteral("Y"));
    EXPECT_EQ(v.Text(), kText);
    // Reading goes on in a read-only pane.
    ASSERT_NE(iface->textInterface(), nullptr);
    EXPECT_EQ(iface->textInterface()->text(0, 3), QStringLiteral("abc"));
}

TEST(EditorAccessibleEvents, CaretAndSelectionMovesReachAListeningTool)
{
    RecordingReporter reporter;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new TVOVevu(&window);
    layout->addWidget(editor);
    window.resize(600, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    editor->setFocus();
    // Without an active window the focus cannot be relied on, so the test is skipped rather than
    // failed.
    if (!QTest::qWaitForWindowActive(&window) || !editor->hasFocus())
        GTEST_SKIP() << "the window could not be made active here, so the editor has no focus";
    editor->SetText(QStringLiteral("ab\r\ncdef"));

    // The handler is a plain function pointer, so the lambda can capture nothing; a static is
    // reachable without capture. It outlives the test run, hence the clear.
    static std::vector<std::pair<QAccessible::Event, int>> seen;
    seen.clear();
    const auto handler = [](QAccessibleEvent* event) {
        // The filter also makes the cast valid: both event types carry a text cursor event.
        if (event->type() == QAccessible::TextCaretMoved || event->type() == QAccessible::TextSelectionChanged)
            seen.emplace_back(event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
    };
    const QAccessible::UpdateHandler old = QAccessible::installUpdateHandler(handler);
    QAccessible::setActive(true);
    if (!QAccessible::isActive()) {
        QAccessible::installUpdateHandler(old);
        GTEST_SKIP() << "the platform offers no accessibility bridge, so no assistive tool can listen";
    }
    editor->CurSet(2, 1);
    editor->SetSelLine(0, 0, 1, 1);
    // Global state is put back before the first assertion, since a failing ASSERT leaves the
    // function at once.
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(old);

    const auto caret =
        std::find_if(seen.begin(), seen.end(), [](const auto& e) { return e.first == QAccessible::TextCaretMoved; });
    ASSERT_NE(caret, seen.end());
    // Row 1 starts at offset 4, after "ab" and CR LF, so column 2 is offset 6.
    EXPECT_EQ(caret->second, 6);
    ASSERT_FALSE(seen.empty());
    // The selection ends at column 1 of row 1, offset 5, and its event must come after any caret
    // event.
    EXPECT_EQ(seen.back(), std::make_pair(QAccessible::TextSelectionChanged, 5));
}

} // namespace
