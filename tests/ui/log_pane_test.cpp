#include "ui/log_pane_view.h"

#include "editor/vovevu.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class LogPaneTest : public ::testing::Test {
protected:
    LogPaneTest()
    {
        pane.resize(600, 300);
        SetUpLogPane(&pane);
    }

    // The pane's lines, without line ends.
    QStringList lines()
    {
        view.flush();
        QStringList out = pane.Text().split(QStringLiteral("\r\n"));
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        for (QString& line : out)
            line.remove(QChar(u'\0'));
        return out;
    }

    TVOVevu pane;
    TLogPaneView view{&pane};
};

} // namespace

TEST_F(LogPaneTest, LineEndsLandBehindTheirLine)
{
    view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/a.dwg"));
    view.endDraw(QStringLiteral(" <OK>"));
    view.beginDraw(QStringLiteral("Error:/w/\r\nは削除できませんでした(007)"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("   [ｺﾋﾟｰ] /w/a.dwg <OK>"), QStringLiteral("Error:/w/"),
                                    QStringLiteral("は削除できませんでした(007)")}));
}

TEST_F(LogPaneTest, BeyondAThousandRowsSuccessLinesOverwriteEachOtherAndErrorsStay)
{
    for (int i = 0; i < 1100; ++i)
        view.beginDraw(QStringLiteral("line %1").arg(i));
    view.flush();
    const int rows = pane.axLinesCount();
    for (int i = 0; i < 50; ++i) {
        view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/file%1.dwg").arg(i));
        view.endDraw(QStringLiteral(" <OK>"));
    }
    view.flush();
    EXPECT_EQ(pane.axLinesCount(), rows + 1);
    EXPECT_EQ(lines().last(), QStringLiteral("   [ｺﾋﾟｰ] /w/file49.dwg <OK>"));

    view.beginDraw(QStringLiteral("Error:/w/x.dwg をｺﾋﾟｰできませんでした(003)"));
    view.beginDraw(QStringLiteral("作業が終了しました。"));
    view.beginDraw(QStringLiteral("next"));
    const QStringList all = lines();
    EXPECT_EQ(all.at(all.size() - 2), QStringLiteral("Error:/w/x.dwg をｺﾋﾟｰできませんでした(003)"));
    EXPECT_EQ(all.last(), QStringLiteral("next"));
}

TEST(LogPaneMarkers, WhichLastLinesTheNextLineReplaces)
{
    const struct {
        const char* line;
        bool overwritable;
    } cases[] = {
        {"   [ﾐﾗｰｺﾋﾟｰ] file.dwg -> /m/ <OK>", true},
        {"/w/ を増分ｺﾋﾟｰしています... ", true},
        {"   ** 対象から除外 ** /w/.cache/", true},
        {"作業が終了しました。", true},
        {"Error:/w/x.dwg が見つかりません... ", false},
        {"   [ﾐﾗｰｺﾋﾟｰ] file.dwg -> /m/ <NG>", false},
        {"/w/file.dwg", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLogPaneView::IsOverwritable(QString::fromUtf8(c.line)), c.overwritable) << c.line;
}

TEST_F(LogPaneTest, PathOfAWrappedLogLine)
{
    view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /home/user/drawings/2024/project/a.dwg <OK>"));
    view.flush();
    const LogRowPath path = PathInLogLine(pane, 0);
    ASSERT_TRUE(path.found);
    EXPECT_EQ(path.path, QStringLiteral("/home/user/drawings/2024/project/"));
    EXPECT_EQ(path.start, 10);
}

// Holding the last line back changes nothing in what the pane finally shows:
// the same lines drawn with a flush after each and with one flush at the end
// give the same text.
TEST_F(LogPaneTest, HeldBackLinesShowTheSameAsLinesDrawnOneByOne)
{
    TVOVevu other;
    other.resize(600, 300);
    SetUpLogPane(&other);
    TLogPaneView oneByOne(&other);
    auto draw = [](TLogPaneView& v, int i) {
        if (i % 97 == 0) {
            v.beginDraw(QStringLiteral("Error:/w/f%1.dwg をｺﾋﾟｰできませんでした(003)").arg(i));
        } else {
            v.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/a long folder name that wraps somewhere/f%1.dwg").arg(i));
            v.endDraw(i % 5 == 0 ? QStringLiteral(" <NG>") : QStringLiteral(" <OK>"));
        }
    };
    for (int i = 0; i < 1600; ++i) {
        draw(view, i);
        draw(oneByOne, i);
        oneByOne.flush();
    }
    view.flush();
    EXPECT_EQ(pane.Text(), other.Text());
}

// The editor is written only when the view flushes (a new line flushes the
// one before it when that one stays): the held-back line and a line end for
// a line already written change nothing in it before that.
TEST_F(LogPaneTest, TheEditorChangesOnlyWhenFlushed)
{
    view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/a.dwg"));
    EXPECT_EQ(pane.axLinesCount(), 1);
    view.flush();
    const QString written = pane.Text();
    view.endDraw(QStringLiteral(" <OK>"));
    EXPECT_EQ(pane.Text(), written);
    view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/b.dwg"));
    const QString withEnd = pane.Text();
    EXPECT_NE(withEnd, written);
    view.endDraw(QStringLiteral(" <NG>"));
    EXPECT_EQ(pane.Text(), withEnd);
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("   [ｺﾋﾟｰ] /w/a.dwg <OK>"), QStringLiteral("   [ｺﾋﾟｰ] /w/b.dwg <NG>")}));
}

// A line end that arrives after its line was written lands behind the last
// paragraph of that line; the rows before it stay.
TEST_F(LogPaneTest, ALineEndAfterAFlushLandsBehindTheLastParagraph)
{
    view.beginDraw(QStringLiteral("first"));
    view.beginDraw(QStringLiteral("Error:/w/\r\nは削除できませんでした(007)"));
    view.flush();
    view.endDraw(QStringLiteral(" <NG>"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("first"), QStringLiteral("Error:/w/"),
                                    QStringLiteral("は削除できませんでした(007) <NG>")}));
}

// Beyond the limit a written success line is replaced by the next line, even
// when each line is flushed before the next comes.
TEST_F(LogPaneTest, AWrittenSuccessLineIsReplacedBeyondTheLimit)
{
    for (int i = 0; i < 1100; ++i)
        view.beginDraw(QStringLiteral("line %1").arg(i));
    view.flush();
    const int rows = pane.axLinesCount();
    view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/a.dwg <OK>"));
    view.flush();
    view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/b.dwg <OK>"));
    view.flush();
    EXPECT_EQ(pane.axLinesCount(), rows + 1);
    EXPECT_EQ(lines().last(), QStringLiteral("   [ｺﾋﾟｰ] /w/b.dwg <OK>"));
}

// After a reset the pane starts over: nothing of the earlier last line is
// continued or replaced.
TEST_F(LogPaneTest, AResetPaneStartsOver)
{
    view.beginDraw(QStringLiteral("old"));
    view.flush();
    view.reset();
    view.endDraw(QStringLiteral(" <OK>"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral(" <OK>")});

    view.reset(QStringLiteral("前回のﾊﾞｯｸｱｯﾌﾟでｴﾗｰが発生しました。\r\n"));
    view.beginDraw(QStringLiteral("next"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("前回のﾊﾞｯｸｱｯﾌﾟでｴﾗｰが発生しました。"), QStringLiteral("next")}));
}

// A long log line is reached sideways with the keys and the scroll bar; the
// end mark is not shown.
TEST_F(LogPaneTest, LongLineIsReachedSidewaysAndNoEndMarkIsShown)
{
    EXPECT_FALSE(pane.ShowEOF);
    EXPECT_EQ(pane.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    view.beginDraw(QString(2000, u'x'));
    view.beginDraw(QStringLiteral("short"));
    view.flush();
    pane.CurSet(0, 0);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&pane, &end);
    EXPECT_EQ(pane.CurposY(), 0);
    EXPECT_EQ(pane.CurposX(), pane.RowTextLen(0));
    EXPECT_GT(pane.ClOffsetX(), 0);
    EXPECT_LE(pane.CaretX(), pane.viewport()->width());
    EXPECT_GE(pane.horizontalScrollBar()->maximum(), pane.ClOffsetX());
}

// The pane is read-only for the user: editing keys do nothing, copying
// works, and a press inside the selection only cancels it.
TEST_F(LogPaneTest, UserCanSelectAndCopyButNotEditOrDrag)
{
    view.beginDraw(QStringLiteral("Parvell 起動"));
    view.flush();
    const QString text = pane.Text();
    pane.SetSelLine(0, 0, 7, 0);
    for (const auto& [key, mods] :
         std::vector<std::pair<int, Qt::KeyboardModifiers>>{{Qt::Key_X, Qt::ControlModifier},
                                                            {Qt::Key_Delete, Qt::NoModifier},
                                                            {Qt::Key_V, Qt::ControlModifier},
                                                            {Qt::Key_Return, Qt::NoModifier},
                                                            {Qt::Key_Backspace, Qt::NoModifier}}) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&pane, &e);
    }
    EXPECT_EQ(pane.Text(), text);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&pane, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Parvell"));

    int px = 0, py = 0;
    pane.GetCurPostoPix(3, 0, px, py);
    const QPointF at(px + 1, py + 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, pane.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, pane.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &release);
    EXPECT_FALSE(pane.Selmode());
    EXPECT_EQ(pane.CurposX(), 3);
}

TEST_F(LogPaneTest, AScreenReaderFollowsTheGrowingLogButCannotEditIt)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pane);
    ASSERT_NE(iface, nullptr);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(iface->editableTextInterface(), nullptr);
    EXPECT_TRUE(iface->state().readOnly);

    // Read between appends, wrapped lines and success lines that overwrite
    // each other beyond the row limit: what it reads is always the pane's text.
    for (int i = 0; i < 1100; ++i) {
        view.beginDraw(i % 97 == 1 ? QStringLiteral("Error:/home/user/drawings/project/%1/a-long-name.dwg "
                                                    "をｺﾋﾟｰできませんでした(003)")
                                         .arg(i)
                                   : QStringLiteral("line %1").arg(i));
        if (i % 200 == 0) {
            view.flush();
            ASSERT_EQ(text->text(0, text->characterCount()), pane.Text()) << i;
        }
    }
    for (int i = 0; i < 20; ++i) {
        view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/file%1.dwg").arg(i));
        view.endDraw(QStringLiteral(" <OK>"));
        view.flush();
        ASSERT_EQ(text->characterCount(), pane.Text().size()) << i;
    }
    EXPECT_EQ(text->text(0, text->characterCount()), pane.Text());
    int start = 0, end = 0;
    EXPECT_EQ(text->textBeforeOffset(text->characterCount(), QAccessible::LineBoundary, &start, &end),
              QStringLiteral("   [ｺﾋﾟｰ] /w/file19.dwg <OK>\r\n"));

    // The pane's selection is read too; edits through the interface are refused.
    pane.SetSelLine(0, 0, 4, 0);
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(text->text(start, end), QStringLiteral("line"));
    auto* editable =
        static_cast<QAccessibleEditableTextInterface*>(iface->interface_cast(QAccessible::EditableTextInterface));
    EXPECT_EQ(editable, nullptr);
}
