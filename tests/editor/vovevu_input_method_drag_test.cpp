// The input method (composition in place, commit) and drag and drop
// (moving and copying selected text, dropped text and file lists).
#include "text/editor/vovevu.h"

#include "support/recording_reporter.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EditorInputMethodTest : public ::testing::Test {
protected:
    EditorInputMethodTest()
    {
        v.resize(700, 300);
        v.SetColumn(72);
        v.SetText(QStringLiteral("abc def"));
        v.CurSet(4, 0);
        v.OnIMEChanging = [this](TVOVevu*) { events += QStringLiteral("changing "); };
        v.OnIMEChanged = [this](TVOVevu*) { events += QStringLiteral("changed "); };
    }
    void Compose(const QString& preedit, int cursor)
    {
        QInputMethodEvent e(preedit, {{QInputMethodEvent::Cursor, cursor, 1, QVariant()}});
        QApplication::sendEvent(&v, &e);
    }
    void Commit(const QString& text)
    {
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
    const QImage before = Paint();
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
    EXPECT_EQ(v.CurposX(), 6);
    EXPECT_EQ(events, QStringLiteral("changing changed "));
    EXPECT_TRUE(v.CompositionText().isEmpty());
    v.Undo();
    EXPECT_EQ(v.Text(), QStringLiteral("abc def"));
}

TEST_F(EditorInputMethodTest, CommitReplacesTheSelection)
{
    v.SetSelLine(0, 0, 3, 0);
    Compose(QStringLiteral("か"), 1);
    Commit(QStringLiteral("火"));
    EXPECT_EQ(v.Text(), QStringLiteral("火 def"));
}

TEST_F(EditorInputMethodTest, ReadOnlyTakesNoInputMethodEntry)
{
    v.SetReadOnly(true);
    EXPECT_FALSE(v.inputMethodQuery(Qt::ImEnabled).toBool());
    Compose(QStringLiteral("にほん"), 3);
    Commit(QStringLiteral("日本"));
    EXPECT_EQ(v.Text(), QStringLiteral("abc def"));
}

TEST_F(EditorInputMethodTest, ReconversionTurnsTheSelectionAndAsksTheHandler)
{
    int asked = 0;
    v.OnIMEReConvert = [&](TVOVevu*) { ++asked; };
    v.SetSelLine(1, 0, 3, 0);
    v.IMEReConvert();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(v.CurposX(), 1);
    EXPECT_EQ(v.SelText(), QStringLiteral("bc"));
    // Over two rows there is nothing to reconvert: the selection goes.
    v.SetText(QStringLiteral("ab\r\ncd"));
    v.SetSelLine(1, 0, 1, 1);
    v.IMEReConvert();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(v.Selmode());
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
        return QPoint(px + 1, py + v.FontHeight() / 2);
    }
    // Enter, move and drop at a text position; returns whether it was accepted.
    bool Drop(QMimeData* data, const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        std::unique_ptr<QMimeData> owned(data);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
        QApplication::sendEvent(v.viewport(), &enter);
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
    ASSERT_TRUE(Drop(v.CreateDragData(), At(4, 1)));
    EXPECT_EQ(v.Text(), QStringLiteral("one three\r\nfourtwo "));
    EXPECT_EQ(v.CurposX(), 8);
    EXPECT_EQ(v.CurposY(), 1);
    v.Undo();
    v.Undo();
    EXPECT_EQ(v.Text(), text);
}

TEST_F(EditorDragTest, DraggingLaterOnTheSameRowLandsWhereDropped)
{
    v.SetText(QStringLiteral("one two three"));
    v.SetSelLine(0, 0, 4, 0);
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
    Drop(v.CreateDragData(), At(5, 0));
    EXPECT_EQ(v.Text(), QStringLiteral("one two threetwo "));
    EXPECT_FALSE(v.Selmode());
}

TEST_F(EditorDragTest, DragLeavingAsAMoveTakesTheTextACancelledOneLeavesIt)
{
    v.SetText(QStringLiteral("one two"));
    v.SetSelLine(0, 0, 4, 0);
    v.DragInit();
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
    data->setText(QStringLiteral("X\nY"));
    ASSERT_TRUE(Drop(data, At(1, 1)));
    EXPECT_EQ(v.Text(), QStringLiteral("ab\r\ncX\r\nYd"));
    EXPECT_EQ(told, 1);

    v.SetReadOnly(true);
    auto* more = new QMimeData;
    more->setText(QStringLiteral("Z"));
    EXPECT_FALSE(Drop(more, At(0, 0)));
    EXPECT_EQ(v.Text(), QStringLiteral("ab\r\ncX\r\nYd"));
}

TEST_F(EditorDragTest, DroppedFilesArriveAsPathsJoinedByBars)
{
    QString files;
    v.OnOLEDropFiles = [&](TVOVevu*, const QString& list) { files = list; };
    auto* data = new QMimeData;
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
    EXPECT_FALSE(own->hasText());
    ASSERT_TRUE(Drop(own, At(7, 0)));
    EXPECT_EQ(v.Text(), QStringLiteral("twoone "));
}

}  // namespace
