/*
 * Paints a text widget into an off-screen image and judges the result by counting pixels of a
 * colour inside cell rectangles; some tests also send it mouse and wheel events. Every widget test
 * starts from the same fixture: text goes in, Paint renders the viewport, Cells turns rows and
 * columns into pixels using the widget's own measures, and Count applies a colour test there. Text
 * has to be set before Cells is asked, because the rectangle is measured on the current rows. The
 * parameterised part at the end skips pixels and asks the painter for its link runs over a bare
 * model.
 */
#include "editor/vovevu.h"

#include "support/case_name.h"
#include "support/recording_reporter.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Ranges rather than one exact value let smoothed glyph edges count while they are still clearly
// red. Pure (255, 0, 0) passes; blended halfway with white to (255, 128, 128) it fails on green.
bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool IsBlue(QRgb c)
{
    return qBlue(c) > 200 && qRed(c) < 90 && qGreen(c) < 90;
}
// The upper bounds keep white and bright cyan out: (0, 128, 128) passes, (0, 255, 255) does not.
bool IsTeal(QRgb c)
{
    return qRed(c) < 60 && qGreen(c) > 90 && qGreen(c) < 170 && qBlue(c) > 90 && qBlue(c) < 170;
}
// Green and blue must lie within 12 of red, so only a neutral middle tone passes. Black and white
// fall outside the range for red.
bool IsGray(QRgb c)
{
    return qRed(c) > 90 && qRed(c) < 170 && qAbs(qRed(c) - qGreen(c)) < 12 && qAbs(qRed(c) - qBlue(c)) < 12;
}
bool IsBlack(QRgb c)
{
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}
// Goes by brightness alone, so coloured pixels can pass as well. That includes the magenta fill of
// Paint, whose gray value is 127.
bool IsDark(QRgb c)
{
    return qGray(c) < 160;
}

// The area is clipped to the image first, so a rectangle wholly outside it counts 0. The loops
// include bottom() and right(), which in a QRect are the last pixels inside.
int Count(const QImage& img, const QRect& area, bool (*test)(QRgb))
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (test(img.pixel(x, y)))
                ++n;
    return n;
}

class VovevuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        v.resize(700, 300);
        // The end mark is drawn in teal, like the return mark, so it stays off except in the test
        // that looks for it.
        v.ShowEOF = false;
        // Tests that wrap a line or look past the ruler's end count on this column.
        v.SetColumn(72);
    }
    QImage Paint()
    {
        // The image has the size of the viewport, so widget coordinates can be used as pixel
        // positions without conversion.
        QImage img(v.viewport()->size(), QImage::Format_RGB32);
        // A pixel the widget leaves unpainted stays magenta, which the red, blue, teal, gray and
        // black tests all reject. Unpainted ground therefore can't pass for text.
        img.fill(Qt::magenta);
        v.viewport()->render(&img);
        return img;
    }
    // Pixel rectangle of columns [c1, c2) of a row.
    QRect Cells(int row, int c1, int c2) const
    {
        const TEditorPainter& p = v.Painter();
        const int left = p.TextLeft();
        const int top = p.RowTop(row);
        // The right edge is where column c2 starts, so c2 itself is left out. Equal columns give a
        // rectangle of no width, which still marks a place in the row.
        return QRect(left + v.ColumnToPixel(row, c1), top, v.ColumnToPixel(row, c2) - v.ColumnToPixel(row, c1),
                     v.FontHeight());
    }
    void Append(const QString& line)
    {
        // The caret goes to the end first, so a line lands there wherever an earlier click or
        // CurSet left it. The closing break makes the next call start on a new row.
        v.SetEnd();
        v.TextPaste(line + "\r\n");
    }

    // Declared ahead of the widget, so it is built before it and destroyed after it.
    RecordingReporter reporter;
    TVOVevu v;
};

TEST_F(VovevuTest, LogPaneWithErrorOverlayAndLink)
{
    // The handler is called with a first row and a drawing area, and colours that row only when
    // its text starts with the prefix. Other rows must keep their normal colours.
    v.OnUserClientTextDraw = [](TVOVevu* sender, int l1, int, int dx1, int dy1, int dx2, int dy2) {
        if (sender->Row(l1).startsWith(QStringLiteral("Error:")))
            sender->SetTxtColor2(0, l1, sender->RowTextLen(l1), QColor(255, 0, 0), sender->Color, false, dx1, dy1, dx2,
                                 dy2);
    };
    Append(QStringLiteral("copied plain.txt"));
    Append(QStringLiteral("Error:could not copy (003)"));
    Append(QStringLiteral("see HTTP://example.com/page for help"));
    Append(QStringLiteral("> quoted line"));
    const QImage img = Paint();

    // Row 1 is the second line appended, and its text is 26 characters long.
    EXPECT_GT(Count(img, Cells(1, 0, 26), IsRed), 20);
    EXPECT_EQ(Count(img, Cells(0, 0, 16), IsRed), 0);
    EXPECT_EQ(Count(img, Cells(0, 0, 16), IsBlue), 0);
    // "see " takes columns 0 to 3 and the 23 characters of the link take 4 to 26. The words on
    // both sides are checked to stay uncoloured, and the capital HTTP shows that letter case
    // doesn't matter.
    EXPECT_GT(Count(img, Cells(2, 4, 27), IsBlue), 20);
    EXPECT_EQ(Count(img, Cells(2, 0, 3), IsBlue), 0);
    EXPECT_EQ(Count(img, Cells(2, 28, 36), IsBlue), 0);
    EXPECT_GT(Count(img, Cells(3, 0, 13), IsGray), 10);
    // The return mark after the first row's text, in the mark colour.
    const QRect mark = Cells(0, 16, 16).adjusted(0, 0, 10, 0);
    // The rectangle at column 16 has no width of its own; it is stretched 10 pixels to the right
    // to cover the place just after the text.
    EXPECT_GT(Count(img, mark, IsTeal), 3);
}

TEST_F(VovevuTest, LinkWrappedOverTwoRowsIsColouredOnBoth)
{
    // 66 dots leave 6 columns before the wrap at 72, so "mailto" ends the first row and the rest
    // of the link opens the second.
    Append(QString(66, u'.') + QStringLiteral("mailto:someone@example.com"));
    // Two rows for the wrapped line and one for the empty line after its break.
    ASSERT_GE(v.axLinesCount(), 3);
    const QImage img = Paint();
    EXPECT_GT(Count(img, Cells(0, 66, 72), IsBlue), 5);
    EXPECT_GT(Count(img, Cells(1, 0, 10), IsBlue), 5);
}

TEST_F(VovevuTest, EndMarkIsShownWhenAsked)
{
    v.ShowEOF = true;
    v.SetText(QStringLiteral("abc"));
    const QImage img = Paint();
    // The text ends at column 3, so the mark is looked for from there on.
    EXPECT_GT(Count(img, Cells(0, 3, 8), IsTeal), 10);
}

TEST_F(VovevuTest, SelectionIsPaintedInverse)
{
    v.SetText(QStringLiteral("select me please"));
    v.SetSelLine(0, 0, 6, 0);
    const QImage img = Paint();
    const QRect sel = Cells(0, 0, 6);
    // Inverse painting makes the ground black, and the ground covers more of a cell than the glyph
    // does. Over half the pixels must therefore be black, while plain text stays under a third.
    EXPECT_GT(Count(img, sel, IsBlack), sel.width() * sel.height() / 2);
    const QRect rest = Cells(0, 10, 16);
    EXPECT_LT(Count(img, rest, IsBlack), rest.width() * rest.height() / 3);
}

TEST_F(VovevuTest, OverlayOfARowOutOfViewDrawsNothing)
{
    for (int i = 0; i < 200; ++i)
        Append(QStringLiteral("line %1").arg(i));
    v.OnUserClientTextDraw = [](TVOVevu* sender, int l1, int, int dx1, int dy1, int dx2, int dy2) {
        // Asks for row 0 whichever row is being drawn. Text and ground are both red, so even one
        // cell drawn by mistake would show up clearly.
        sender->SetTxtColor2(0, 0, 5, QColor(255, 0, 0), QColor(255, 0, 0), false, dx1, dy1, dx2, dy2);
    };
    // Without scrolling, row 0 would be in view and the check below would mean nothing.
    ASSERT_GT(v.ClOffsetY(), 0);
    const QImage img = Paint();
    EXPECT_EQ(Count(img, img.rect(), IsRed), 0);
    v.SelectAll();
    v.SetHome();
    v.SelectAll();
    const QImage all = Paint();
    EXPECT_EQ(Count(all, all.rect(), IsRed), 0);
}

TEST_F(VovevuTest, RepaintTouchesOnlyTheShownRows)
{
    // Each line is over 100 characters long and the wrap column is 72, so there are far more rows
    // than the 3000 lines.
    for (int i = 0; i < 3000; ++i)
        Append(QStringLiteral("row %1 ").arg(i) + QString(100, u'x'));
    // Reset here so that only the one repaint below is counted.
    v.Painter().rowsPainted = 0;
    Paint();
    // The extra row allows for one that is only partly visible. The check after it makes sure the
    // counter moves at all.
    EXPECT_LE(v.Painter().rowsPainted, v.ClLineCount() + 1);
    EXPECT_GT(v.Painter().rowsPainted, 0);
}

TEST_F(VovevuTest, TemporaryHighlightStaysUntilRepaintedNormally)
{
    v.SetText(QStringLiteral("find the needle here"));
    // Column 9, row 0, 6 characters: exactly "needle". The colours are given before Paint runs, so
    // they have to survive a full repaint.
    v.SetTxtColor(9, 0, 6, QColor(255, 255, 255), QColor(0, 0, 255), false);
    QImage img = Paint();
    EXPECT_GT(Count(img, Cells(0, 9, 15), IsBlue), 20);
    // The same range with the last argument true and no valid colours brings back the normal look.
    v.SetTxtColor(9, 0, 6, QColor(), QColor(), true);
    img = Paint();
    EXPECT_EQ(Count(img, Cells(0, 9, 15), IsBlue), 0);
}

TEST_F(VovevuTest, ScrollBarFollowsAppendsAndWheelScrolls)
{
    for (int i = 0; i < 100; ++i)
        Append(QStringLiteral("entry %1").arg(i));
    EXPECT_EQ(v.verticalScrollBar()->value(), v.ClOffsetY());
    EXPECT_GT(v.ClOffsetY(), 50);
    const int before = v.ClOffsetY();
    // An angle of 120 is one notch of the wheel away from the user, which scrolls up, so the
    // offset falls by one WheelStep.
    QWheelEvent wheel(QPointF(50, 50), v.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.viewport(), &wheel);
    EXPECT_EQ(v.ClOffsetY(), before - v.WheelStep);
    // The other direction: moving the bar has to move the view.
    v.verticalScrollBar()->setValue(3);
    EXPECT_EQ(v.ClOffsetY(), 3);
}

TEST_F(VovevuTest, ClickPlacesTheCaretAndDragSelects)
{
    v.SetText(QStringLiteral("alpha\r\nbravo charlie\r\ndelta"));
    const QRect start = Cells(1, 2, 3);
    // One pixel inside the cell's left edge, so the click belongs to column 2 whether the widget
    // rounds down or to the nearest edge.
    const QPointF at(start.left() + 1, start.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, at, v.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &press);
    EXPECT_EQ(v.CurposY(), 1);
    EXPECT_EQ(v.CurposX(), 2);
    const QRect end = Cells(1, 7, 8);
    const QPointF to(end.left() + 1, end.center().y());
    // A move names no button as its cause but reports the left one as held, which is what makes it
    // a drag.
    QMouseEvent move(QEvent::MouseMove, to, v.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, v.viewport()->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &release);
    // In "bravo charlie" columns 2 up to but not including 7 are "avo c".
    EXPECT_EQ(v.SelText(), QStringLiteral("avo c"));
}

TEST_F(VovevuTest, LineAppendedDuringADragKeepsThePaneText)
{
    for (int i = 0; i < 5; ++i)
        Append(QStringLiteral("line %1").arg(i));
    const QRect cell = Cells(1, 2, 3);
    const QPointF at(cell.left() + 1, cell.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, at, v.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &press);
    // Append moves the caret and pastes while the button is still down. If the held selection
    // stretched along to the end, the paste would replace the lines in between.
    Append(QStringLiteral("arrived while the button is held"));
    EXPECT_EQ(v.Text(), QStringLiteral("line 0\r\nline 1\r\nline 2\r\nline 3\r\nline 4\r\n"
                                       "arrived while the button is held\r\n"));
    QMouseEvent release(QEvent::MouseButtonRelease, at, v.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &release);
}

TEST_F(VovevuTest, InputMethodIsToldTheCaretPlace)
{
    v.SetText(QStringLiteral("abc\r\ndef"));
    v.CurSet(2, 1);
    const QRect caret = v.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Cells works in viewport coordinates but the query answers in those of the whole widget, so
    // the rectangle is shifted by the viewport's position.
    const QRect cell = Cells(1, 2, 3).translated(v.viewport()->geometry().topLeft());
    EXPECT_EQ(caret.left(), cell.left());
    EXPECT_EQ(caret.top(), cell.top());
}

TEST_F(VovevuTest, LineNumbersWidenWithTheRowCountWithinTheCap)
{
    v.SetShowLineNumber(true);
    v.SetLineNoColumn(5);
    const int digit = v.TextWidth(u"0");
    // With digits 8 pixels wide, the width must lie between min(40, 100) + 7 = 47 and 117.
    EXPECT_LE(v.LineNoWidth(), 100 + 7 + 10);
    EXPECT_GE(v.LineNoWidth(), std::min(5 * digit, 100) + 7);
    const QImage img = Paint();
    // A strip one pixel wide and 50 high: more than 20 teal pixels in it means a vertical line,
    // not a digit's edge.
    EXPECT_GT(Count(img, QRect(v.LeftOffset() - 4, 10, 1, 50), IsTeal), 20);
}

TEST_F(VovevuTest, GlyphsAreDrawnWhereTheyAreMeasured)
{
    // Wide characters and a tab come before the bar. Any gap between measured and drawn widths
    // adds up along the row and shows at this last glyph.
    v.SetText(QStringLiteral("あいう\tえお|"));
    const QImage img = Paint();
    const QRect row = Cells(0, 0, 7);
    // Stays -1 when nothing dark is found, which fails the first check below.
    int rightmost = -1;
    for (int x = row.left(); x < img.width(); ++x)
        if (Count(img, QRect(x, row.top(), 1, v.FontHeight()), IsDark) > 0)
            rightmost = x;
    const QRect bar = Cells(0, 6, 7);
    EXPECT_GE(rightmost, bar.left());
    EXPECT_LE(rightmost, bar.right());
}

TEST_F(VovevuTest, RulerShowsTicksUpToTheWrapColumn)
{
    v.SetTopMargin(20);
    v.ShowRuler = true;
    v.SetText(QStringLiteral("text"));
    const QImage img = Paint();
    const int tenth = v.Painter().TextLeft() + 10 * v.FontWidth();
    // The tick at column 10 must be black for more than half of the ruler's height.
    EXPECT_GT(Count(img, QRect(tenth, 0, 1, v.RulerHeight), IsBlack), v.RulerHeight / 2);
    const int beyond = v.Painter().TextLeft() + 75 * v.FontWidth();
    // Column 75 lies past the wrap at 72 and can only be checked if the image reaches that far.
    if (beyond < img.width()) {
        EXPECT_EQ(Count(img, QRect(beyond, 5, 1, 3), IsBlack), 0);
    }
}

TEST_F(VovevuTest, FoundHitIsHighlightedUntilTheCaretMoves)
{
    for (int i = 0; i < 30; ++i)
        Append(i == 12 ? QStringLiteral("copy Error:denied (004)") : QStringLiteral("copied file %1").arg(i));
    v.OnFind = [](TEditorModel*, const QString& str, const QString& findchr, int, int& x, int&) {
        // Positions are reported from 1, so 0 means not found: indexOf gives -1 and the addition
        // turns it into 0.
        x = int(str.indexOf(findchr)) + 1;
    };
    v.FindInit(QStringLiteral("Error:"));
    // The appends left the caret at the end, so the upward search passes the later lines before it
    // meets row 12, the only one with the text.
    v.FindUP();
    ASSERT_EQ(v.CurposY(), 12);
    v.SetFindHitFocus(QColor(0, 0, 255));
    QImage img = Paint();
    // "copy " takes columns 0 to 4, so the six characters of the hit are at 5 to 10.
    EXPECT_GT(Count(img, Cells(12, 5, 11), IsBlue), 30);
    EXPECT_EQ(Count(img, Cells(12, 0, 4), IsBlue), 0);
    v.CurSet(0, 3);
    img = Paint();
    EXPECT_EQ(Count(img, img.rect(), IsBlue), 0);
}

TEST_F(VovevuTest, EditableEditorRepaintsEditsAndUndo)
{
    std::vector<bool> modified;
    v.OnChangeModify = [&](TEditorModel*, bool value) { modified.push_back(value); };
    v.SetText(QStringLiteral("plain text"));
    v.SetSelLine(0, 0, 5, 0);
    // Pasting replaces the selected "plain", and the new link must be coloured in the next paint.
    v.TextPaste(QStringLiteral("http://x.example "));
    QImage img = Paint();
    EXPECT_GT(Count(img, Cells(0, 0, 16), IsBlue), 20);
    v.Undo();
    EXPECT_EQ(v.Text(), QStringLiteral("plain text"));
    img = Paint();
    EXPECT_EQ(Count(img, img.rect(), IsBlue), 0);
    // One report each: SetText leaves the text unmodified, the paste modifies it, and undo returns
    // to the unmodified state.
    EXPECT_EQ(modified, (std::vector<bool>{false, true, false}));
}

TEST_F(VovevuTest, TagSearchReturnsTheLinkAndMovesOn)
{
    v.SetText(QStringLiteral("go to https://example.org/a now\r\nplain text\r\nend"));
    int x = 0, y = 0;
    // x and y are both input and output: the search starts there and leaves y on the row after the
    // one it took.
    EXPECT_EQ(v.TagSearch(x, y, false), QStringLiteral("https://example.org/a"));
    EXPECT_EQ(y, 1);
    // Row 1 has no link, but with the last argument true its whole text is returned.
    EXPECT_EQ(v.TagSearch(x, y, true), QStringLiteral("plain text"));
    EXPECT_EQ(y, 2);
    // Row 2 has no link and the argument is false again, so the result is empty and y becomes -1
    // to show the end.
    EXPECT_EQ(v.TagSearch(x, y, false), QString());
    EXPECT_EQ(y, -1);
}

} // namespace

namespace {

// runs lists the expected coloured pieces of all rows, from top to bottom and left to right.
struct LinkCase {
    const char* text;
    bool html;
    std::vector<QString> runs;
};

class LinkSpanTest : public ::testing::TestWithParam<LinkCase> { };

TEST_P(LinkSpanTest, RunsFollowTheColouringRules)
{
    TEditorModel model;
    model.SetClientSize(2000, 400);
    model.ShowHTMLTagColor = GetParam().html;
    model.SetText(QString::fromUtf8(GetParam().text));
    TEditorPainter painter(model);
    std::vector<QString> runs;
    // LastRow is itself a valid row, hence the <=. Each span counts from the start of its own row,
    // so a piece is cut from that row's text.
    for (int r = 0; r <= model.LastRow(); ++r)
        for (const TLinkSpan& s : painter.LinkSpans(r))
            runs.push_back(model.Row(r).mid(s.start, s.length));
    EXPECT_EQ(runs, GetParam().runs);
}

// The cases fix where a run ends: a web link at the blank, a mail address before ">", a tag after
// the file extension, or at the end of the row if it has no dot. An HTML tag broken over two rows
// gives one run per row, and none when the option is off.
INSTANTIATE_TEST_SUITE_P(
    Rules, LinkSpanTest,
    ::testing::Values(LinkCase{"open https://host/a?b=1 now", false, {QStringLiteral("https://host/a?b=1")}},
                      LinkCase{"Mail:user@example.com>more", false, {QStringLiteral("Mail:user@example.com")}},
                      LinkCase{"see tag:drawing.sldprt/rev here", false, {QStringLiteral("tag:drawing.sldprt")}},
                      LinkCase{"tag:no dot here\r\nnext", false, {QStringLiteral("tag:no dot here")}},
                      LinkCase{"<b>bold</b> text", true, {QStringLiteral("<b>"), QStringLiteral("</b>")}},
                      LinkCase{"<b>bold</b> text", false, {}},
                      LinkCase{"<a\r\nhref=x> after", true, {QStringLiteral("<a"), QStringLiteral("href=x>")}}),
    [](const auto& info) { return CaseName(info.index, info.param.text); });

} // namespace
