// The message boxes of a scheduled run close by themselves with their safe
// answer; those of a run by hand wait for the user.

#include "ui/message_box_reporter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives null when no modal window is open or when it is something other than a message box, so
// callers test the result before using it.
QMessageBox* openBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

} // namespace

TEST(UnattendedBoxes, TakeTheirSafeAnswerAndSaySo)
{
    MessageBoxReporter reporter;
    reporter.setUnattended(true);
    // Shortened from the five-minute default, so each question below times out after 50 ms.
    reporter.setUnansweredTimeout(50);
    QStringList notes;
    reporter.setNoteLine([&](const QString& line) {
        notes << line;
        // Returning true tells the reporter that the line was taken; a false answer makes it keep
        // the line and offer it again later.
        return true;
    });

    const QString question = QStringLiteral("plan.dwg\rを上書きしますか?");
    // The boolean questions are cast to int so that one table serves all five, with 0 meaning No
    // or Cancel. The safe answer depends on the buttons offered: a question within a run of
    // several files falls back to Cancel and ends the run, while the same call for a single file
    // falls back to No.
    const struct {
        const char* what;
        std::function<int()> ask;
        int safe;
        const char* answer;
    } cases[] = {
        {"Yes/No", [&] { return int(reporter.confirmYesNo(question)); }, 0, "いいえ"},
        {"Yes/No/All", [&] { return reporter.confirmYesNoAll(question, true); }, AnswerNo, "いいえ"},
        {"Yes/No/All/Cancel of a file run", [&] { return reporter.confirmEachFile(question, true); }, AnswerCancel,
         "ｷｬﾝｾﾙ"},
        {"one file of a run", [&] { return reporter.confirmEachFile(question, false); }, AnswerNo, "いいえ"},
        {"OK/Cancel", [&] { return int(reporter.confirmOKCancel(question)); }, 0, "ｷｬﾝｾﾙ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        // The call blocks until the box has timed out, so the note must already be there when it
        // returns, and no box may remain open.
        EXPECT_EQ(c.ask(), c.safe);
        EXPECT_EQ(notes, QStringList{UnansweredBoxNote(QString::fromUtf8(c.answer), question)});
        EXPECT_EQ(openBox(), nullptr);
    }
    EXPECT_TRUE(
        UnansweredBoxNote(QStringLiteral("いいえ"), question).contains(QStringLiteral("plan.dwg を上書きしますか?")));
}

// A notice with only OK has nothing to ask: an unattended run shows no box
// for it and does not wait (the five minutes for questions stay in force).
// A notice from before the log could take it waits for the log.
TEST(UnattendedBoxes, NoticesGoToTheLogWithoutABox)
{
    MessageBoxReporter reporter;
    reporter.setUnattended(true);
    ASSERT_EQ(UnansweredBoxTimeoutMs, 5 * 60 * 1000);
    QStringList boxes;
    // Were a box opened, this closes it and says so, so the test never hangs.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QMessageBox* box = openBox()) {
            boxes << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    closer.start(20);

    const QString early = QStringLiteral("図面 のﾃﾞｰﾀが存在しません。");
    // No note line is set yet, so the reporter has to hold on to this message.
    reporter.messageOK(early);
    QStringList notes;
    bool logOpen = false;
    // Setting a note line offers the held messages straight away. This one answers false while
    // logOpen is unset, so the message stays held.
    reporter.setNoteLine([&](const QString& line) {
        notes << line;
        return logOpen;
    });
    EXPECT_EQ(notes, QStringList{early}); // offered, not yet taken
    notes.clear();
    logOpen = true;
    // Setting the line again triggers a second offer. As it is now taken, it is not repeated among
    // the notes of the next step.
    reporter.setNoteLine([&](const QString& line) {
        notes << line;
        return logOpen;
    });
    EXPECT_EQ(notes, QStringList{early});

    notes.clear();
    reporter.messageOK(QStringLiteral("Error:MA002_011"));
    reporter.messagePlain(QStringLiteral("Parvell FormShow\rError"));
    // A carriage return, which breaks the line in a box, becomes a space so that each notice takes
    // a single log line.
    EXPECT_EQ(notes, (QStringList{QStringLiteral("Error:MA002_011"), QStringLiteral("Parvell FormShow Error")}));
    QApplication::processEvents();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

TEST(UnattendedBoxes, AnAnswerInTimeCounts)
{
    MessageBoxReporter reporter;
    reporter.setUnattended(true);
    bool noted = false;
    reporter.setNoteLine([&](const QString&) { return noted = true; });
    // Queued before the question is asked, because confirmYesNo blocks. The click runs inside the
    // box's own event loop, well before the default timeout.
    QTimer::singleShot(0, [] {
        if (QMessageBox* box = openBox())
            box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(reporter.confirmYesNo(QStringLiteral("続けますか?")));
    // Only a box that closed unanswered leaves a note.
    EXPECT_FALSE(noted);
}

TEST(InteractiveBoxes, WaitForTheUser)
{
    MessageBoxReporter reporter; // a run by hand
    // The timeout is set but setUnattended is not called, so it must have no effect. The click
    // comes after 300 ms, thirty times the timeout; a box that obeyed it would be gone by then.
    reporter.setUnansweredTimeout(10);
    bool noted = false;
    reporter.setNoteLine([&](const QString&) { return noted = true; });
    bool stillOpen = false;
    // Long after the (shortened) timeout the box is still there.
    QTimer::singleShot(300, [&] {
        QMessageBox* box = openBox();
        stillOpen = box != nullptr;
        if (box)
            box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(reporter.confirmYesNo(QStringLiteral("続けますか?")));
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(noted);
}

TEST(InteractiveBoxes, AQuestionForEachOfSeveralFilesEndsTheRunOnEscape)
{
    MessageBoxReporter reporter;
    bool hadCancel = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = openBox();
        if (!box)
            return;
        // Looked up while the box exists and checked later, so a missing button gives a clear
        // failure of its own.
        hadCancel = box->button(QMessageBox::Cancel) != nullptr;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
    });
    // Escape has to mean Cancel, not No: No would skip this one file and go on to the next
    // question.
    EXPECT_EQ(reporter.confirmEachFile(QStringLiteral("a.txt\rを削除します。よろしいですか?"), true), AnswerCancel);
    EXPECT_TRUE(hadCancel);
}

TEST(InteractiveBoxes, BelongToTheActiveWindowWithoutMinimiseOrMaximise)
{
    MessageBoxReporter reporter;
    QWidget window;
    window.show();
    // The box takes the active window as its parent, so the test makes its own window active
    // first.
    QApplication::setActiveWindow(&window);
    Qt::WindowFlags flags;
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        if (QMessageBox* box = openBox()) {
            // Flags and parent are copied out here, since the box is no longer open once messageOK
            // returns.
            flags = box->windowFlags();
            owner = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        }
    });
    reporter.messageOK(QStringLiteral("お知らせ"));
    // Qt leaves the choice of title bar buttons to the platform's defaults unless this hint is
    // set, so the three checks after it depend on it.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(owner, &window);
}
