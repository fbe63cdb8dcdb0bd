// Mouse and scrolling of the editor control: clicks, drag selection with
// auto-scroll, the wheel, the extra buttons and both scroll bars.
#include "editor/vovevu.h"

#include "support/recording_reporter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Sends hand-made mouse and wheel events to an editor that is never shown. Text is set by each
// test, since most need a certain number or length of rows.
class EditorPointerTest : public ::testing::Test {
protected:
    EditorPointerTest()
    {
        v.resize(700, 300);
        v.SetColumn(72);
    }
    // Turns a character position into a point to click. One pixel to the right keeps the point
    // just past the column's left edge, and half the font height puts it in the middle of the row,
    // so rounding cannot pick a neighbour.
    QPoint At(int column, int row) const
    {
        int px = 0, py = 0;
        v.GetCurPostoPix(column, row, px, py);
        return QPoint(px + 1, py + v.FontHeight() / 2);
    }
    // The button argument is the one that changed and buttons are those held after the event: a
    // release passes LeftButton and NoButton, a move with the button down passes NoButton and
    // LeftButton. Events go to the viewport, which is where a scroll area receives the mouse.
    void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(at), v.viewport()->mapToGlobal(QPointF(at)), button, buttons, mods);
        QApplication::sendEvent(v.viewport(), &e);
    }
    // The delta is in Qt's wheel units, 120 for one notch; negative values turn the wheel towards
    // the user and scroll down.
    void Wheel(int delta)
    {
        QWheelEvent e(QPointF(50, 50), v.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v.viewport(), &e);
    }
    void Rows(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("row %1\r\n").arg(i);
        v.SetText(text);
    }
    RecordingReporter reporter;
    TVOVevu v;
};

TEST_F(EditorPointerTest, DoubleClickReportsButSelectsNothing)
{
    v.SetText(QStringLiteral("alpha beta"));
    int clicks = 0;
    v.OnDblClick = [&](TVOVevu*) { ++clicks; };
    Mouse(QEvent::MouseButtonPress, At(7, 0), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(7, 0), Qt::LeftButton, Qt::NoButton);
    // Qt delivers a double click as press, release, double click, release. The double click is
    // placed at column 2 rather than 7 so that a caret wrongly following it would show.
    Mouse(QEvent::MouseButtonDblClick, At(2, 0), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(2, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(v.Selmode());
    EXPECT_EQ(v.CurposX(), 7);
    // The third press of a triple click is an ordinary press.
    Mouse(QEvent::MouseButtonPress, At(3, 0), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(3, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(v.Selmode());
    EXPECT_EQ(v.CurposX(), 3);
}

TEST_F(EditorPointerTest, ShiftClickExtendsAndAPressInTheMarginSelectsTheRow)
{
    v.SetText(QStringLiteral("alpha beta\r\ngamma\r\ndelta"));
    Mouse(QEvent::MouseButtonPress, At(2, 0), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(2, 0), Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, At(3, 1), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, At(3, 1), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(v.SelText(), QStringLiteral("pha beta\r\ngam"));
    // Two pixels from the left edge lies in the margin, left of the text. The row selected by such
    // a press includes its row break.
    const QPoint margin(2, At(0, 1).y());
    Mouse(QEvent::MouseButtonPress, margin, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, margin, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(v.SelText(), QStringLiteral("gamma\r\n"));
}

TEST_F(EditorPointerTest, PressInsideTheSelectionOfAManualDragPaneOnlyCancelsIt)
{
    v.SetText(QStringLiteral("alpha beta"));
    v.SetDragMode(dmManual);
    QString asked;
    // The handler is given the selected text and decides through canDrag. Refusing turns the press
    // into an ordinary click: the selection goes and the caret moves to column 2.
    v.OnManualStartDrag = [&](TVOVevu*, const QString& str, bool& canDrag) {
        asked = str;
        canDrag = false;
    };
    v.SetSelLine(0, 0, 5, 0);
    Mouse(QEvent::MouseButtonPress, At(2, 0), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(2, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(asked, QStringLiteral("alpha"));
    EXPECT_FALSE(v.Selmode());
    EXPECT_EQ(v.CurposX(), 2);
}

TEST_F(EditorPointerTest, HoldingTheButtonBelowTheTextScrollsAndSelectsOn)
{
    Rows(200);
    Mouse(QEvent::MouseButtonPress, At(0, 1), Qt::LeftButton, Qt::LeftButton);
    // A single move to a point below the viewport is all the editor gets. Whatever scrolls after
    // it must come from the editor's own timer, which runs while qWait processes events.
    const QPoint below(40, v.viewport()->height() + 20);
    Mouse(QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    QTest::qWait(400);
    Mouse(QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(v.ClOffsetY(), 0);
    // The moving end has passed the rows of the first page, while the other end stays on row 1,
    // where the button went down.
    EXPECT_GT(v.ECurposY(), v.ClLineCount());
    EXPECT_EQ(v.GCurposY(), 1);
    // Released: the timer no longer moves anything.
    const int end = v.ECurposY();
    QTest::qWait(120);
    EXPECT_EQ(v.ECurposY(), end);
}

TEST_F(EditorPointerTest, DragOfTheSelectionThatEndsNowhereLeavesTheText)
{
    v.SetText(QStringLiteral("alpha beta"));
    v.SetDragMode(dmOLEAuto);
    v.SetSelLine(0, 0, 5, 0);
    Mouse(QEvent::MouseButtonPress, At(2, 0), Qt::LeftButton, Qt::LeftButton);
    // A press inside the selection may be the start of a drag, so the selection has to survive it.
    EXPECT_TRUE(v.Selmode());
    // Qt treats a move as a drag once it exceeds startDragDistance; the extra 30 pixels put the
    // point well beyond that.
    const QPoint away = At(2, 0) + QPoint(QApplication::startDragDistance() + 30, 0);
    // The platform here ends every drag at once without a drop.
    Mouse(QEvent::MouseMove, away, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, away, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(v.Text(), QStringLiteral("alpha beta"));
    EXPECT_FALSE(v.Selmode());
    EXPECT_FALSE(v.MouseDownF());
    // The caret stays at the selection's end: the drag ran, it was no click.
    EXPECT_EQ(v.CurposX(), 5);
}

TEST_F(EditorPointerTest, ExtraButtonsReportTheirNumber)
{
    std::vector<int> buttons;
    v.OnMouseXDown = [&](TVOVevu*, int no) { buttons.push_back(no); };
    Mouse(QEvent::MouseButtonPress, QPoint(30, 30), Qt::BackButton, Qt::BackButton);
    Mouse(QEvent::MouseButtonPress, QPoint(30, 30), Qt::ForwardButton, Qt::ForwardButton);
    // Back is reported as 1 and Forward as 2.
    EXPECT_EQ(buttons, (std::vector<int>{1, 2}));
}

TEST_F(EditorPointerTest, WheelScrollsWheelStepRowsAndTheCaretKeepsItsScreenRow)
{
    Rows(200);
    // Centred on row 120 of 200, the view has room to scroll both ways without reaching an end.
    v.CurSet(0, 120, crSetCenter);
    const int top = v.ClOffsetY(), row = v.CurposY(), caretY = v.CaretY();
    Wheel(-120);
    EXPECT_EQ(v.ClOffsetY(), top + v.WheelStep);
    EXPECT_EQ(v.CurposY(), row + v.WheelStep);
    // View and caret moved by the same number of rows, so the caret's height on the screen is
    // unchanged.
    EXPECT_EQ(v.CaretY(), caretY);
    // Half notches add up to one.
    Wheel(60);
    // Half a notch moves nothing yet, but it is kept: 60 + 60 makes 120, and the second event
    // scrolls back up by one full step.
    EXPECT_EQ(v.ClOffsetY(), top + v.WheelStep);
    Wheel(60);
    EXPECT_EQ(v.ClOffsetY(), top);
    v.SetCaretScrollFix(true);
    // Two notches in one event give two steps. With the caret fixed, it stays on its row of the
    // text while the view moves on.
    Wheel(-240);
    EXPECT_EQ(v.ClOffsetY(), top + 2 * v.WheelStep);
    EXPECT_EQ(v.CurposY(), row);
}

TEST_F(EditorPointerTest, HorizontalScrollReachesTheEndOfALongLine)
{
    v.SetWordWrap(false);
    v.HorzScrollBar = true;
    const QString longLine(2000, u'x');
    v.SetText(longLine + QStringLiteral("\r\nshort"));
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&v, &end);
    EXPECT_EQ(v.CurposX(), 2000);
    EXPECT_GT(v.ClOffsetX(), 0);
    // After End the view must have followed, leaving the caret between the text's left edge and
    // the right edge of the viewport.
    EXPECT_GE(v.CaretX(), v.LeftOffset());
    EXPECT_LE(v.CaretX(), v.viewport()->width());
    // The bar alone reaches the last character too.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(&v, &home);
    EXPECT_EQ(v.ClOffsetX(), 0);
    QScrollBar* bar = v.horizontalScrollBar();
    EXPECT_EQ(v.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    bar->setValue(bar->maximum());
    // Where the end of the line appears on the screen: the margin, plus the width of 2000
    // characters, minus what is scrolled away. It has to lie inside the viewport when the bar is
    // at its maximum.
    const int lastRight = v.LeftOffset() + v.ColumnToPixel(0, 2000) - v.ClOffsetX();
    EXPECT_LE(lastRight, v.viewport()->width());
    EXPECT_GT(lastRight, v.LeftOffset());
    // A line step of the bar is a fifth of the text area; so is a notch of
    // a sideways wheel.
    bar->setValue(0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v.ClOffsetX(), v.HorzStep());
    // The delta is on the x axis here, and a negative one scrolls to the right, one more step on
    // top of the bar's own.
    QWheelEvent sideways(QPointF(50, 50), v.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(-120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.viewport(), &sideways);
    EXPECT_EQ(v.ClOffsetX(), 2 * v.HorzStep());
    EXPECT_EQ(bar->value(), v.ClOffsetX());
}

TEST_F(EditorPointerTest, HugeTextScrollsInUnitsThatFitTheBar)
{
    v.SetWordWrap(false);
    QString text;
    text.reserve(100000 * 4);
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("r\r\n");
    v.SetText(text);
    const int range = v.MaxClOffsetY();
    const int k = v.VertScrollUnit();
    // This is the range divided by 32767, rounded up, so that the bar's values stay within 32767.
    // A range of 99981 rows, for example, gives 132747 / 32767 = 4 rows for each bar unit.
    EXPECT_EQ(k, (range + 32766) / 32767);
    QScrollBar* bar = v.verticalScrollBar();
    EXPECT_LE(bar->maximum(), 32767);
    bar->setValue(bar->maximum());
    // The range need not be a multiple of the unit, yet the bar's last position has to reach the
    // last row exactly.
    EXPECT_EQ(v.ClOffsetY(), range);
    bar->setValue(1000);
    EXPECT_EQ(v.ClOffsetY(), 1000 * k);
    // The bar must still read 1000 after the view has moved to row 1000 * k; a position converted
    // back with another rounding would make it jump.
    EXPECT_EQ(bar->value(), 1000);
    bar->setValue(0);
    EXPECT_EQ(v.ClOffsetY(), 0);
}

TEST_F(EditorPointerTest, ScrollBarMovesTheCaretUnlessCaretScrollFix)
{
    Rows(200);
    v.CurSet(0, 3);
    v.verticalScrollBar()->setValue(50);
    // The view went from 0 to 50 and took the caret along: 3 + 50 = 53.
    EXPECT_EQ(v.CurposY(), 53);
    v.SetCaretScrollFix(true);
    v.verticalScrollBar()->setValue(80);
    EXPECT_EQ(v.CurposY(), 53);
    // A key brings the caret back into view first.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&v, &right);
    // At offset 80 the caret on row 53 was above the view. After the key the view starts before
    // that row and ends after it.
    EXPECT_LT(v.ClOffsetY(), 53);
    EXPECT_GT(v.ClOffsetY() + v.ClLineCount(), 53);
}

} // namespace
