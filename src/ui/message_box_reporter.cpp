/*
 * Shows the program's notices and questions in modal boxes or, in an unattended run, turns them
 * into one-line notes. The boxes all pass through runBox, which arms a timer in an unattended run
 * and closes the box with the safe answer when it fires. Notes go to standard error first and then
 * to the log callback. Lines the callback does not take wait in a list until another callback is
 * set.
 */
#include "ui/message_box_reporter.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

// Message texts use "\r" as their line break.
QString shown(const QString& text)
{
    QString out = text;
    // The pair goes first: "a\r\nb" becomes "a\nb", while replacing single "\r" first would leave
    // two line breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QString answerCaption(int button)
{
    switch (button) {
    case QMessageBox::No:
        return QStringLiteral("いいえ");
    case QMessageBox::Cancel:
        return QStringLiteral("ｷｬﾝｾﾙ");
    default:
        return QStringLiteral("OK");
    }
}

} // namespace

QString NoticeNote(const QString& text)
{
    // shown() leaves "\n" as the one kind of break, so "a\r\nb" ends as "a b" with a single space.
    QString oneLine = shown(text);
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return oneLine;
}

QString UnansweredBoxNote(const QString& answer, const QString& text)
{
    return QStringLiteral("応答がないため「") + answer + QStringLiteral("」を選びました。: ") + NoticeNote(text);
}

void MessageBoxReporter::setNoteLine(std::function<bool(const QString&)> noteLine)
{
    // An empty function detaches the log; notes are then collected until the next one is set.
    m_noteLine = std::move(noteLine);
    if (!m_noteLine)
        return;
    // The list is emptied before the loop, so lines refused again go back in their old order and
    // the loop does not walk a list that it changes.
    const QStringList pending = std::exchange(m_pendingNotes, {});
    for (const QString& line : pending) {
        if (!m_noteLine(line))
            m_pendingNotes << line;
    }
}

void MessageBoxReporter::note(const QString& line)
{
    // Written and flushed before the log is tried, so the line is out even when the log refuses
    // it.
    std::fprintf(stderr, "Parvell: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!(m_noteLine && m_noteLine(line)))
        m_pendingNotes << line;
}

// Returns the button that closed the box. defaultButton is the one preselected for Enter;
// safeButton counts just in an unattended run, when the time is up.
int MessageBoxReporter::runBox(int icon, const QString& text, int buttons, int defaultButton, int safeButton)
{
    // A box belongs to the window it speaks for, and carries no minimise or
    // maximise button of its own.
    QWidget* owner =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    QMessageBox box(QMessageBox::Icon(icon), QApplication::applicationDisplayName(), shown(text),
                    QMessageBox::StandardButtons(buttons), owner,
                    Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    // Tells a timeout from a person pressing the same button, as both return the same value and
    // just the timeout is noted.
    bool timedOut = false;
    QTimer timer;
    if (m_unattended) {
        timer.setSingleShot(true);
        timer.setInterval(m_timeoutMs);
        // The references to locals stay valid because exec() below does not return before the box
        // is closed. The box as context object ties the connection to its lifetime.
        QObject::connect(&timer, &QTimer::timeout, &box, [&box, &timedOut, safeButton] {
            timedOut = true;
            box.done(safeButton);
        });
        timer.start();
    }
    const int result = box.exec();
    if (timedOut)
        noteUnanswered(text, safeButton);
    return result;
}

void MessageBoxReporter::noteUnanswered(const QString& text, int safeButton)
{
    note(UnansweredBoxNote(answerCaption(safeButton), text));
}

void MessageBoxReporter::messageOK(const QString& text)
{
    // Nobody would read the box: waiting for it only holds the run up.
    if (m_unattended)
        return note(NoticeNote(text));
    runBox(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxReporter::messagePlain(const QString& text)
{
    if (m_unattended)
        return note(NoticeNote(text));
    runBox(QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxReporter::confirmOKCancel(const QString& text)
{
    return runBox(QMessageBox::Information, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                  QMessageBox::Cancel)
           == QMessageBox::Ok;
}

bool MessageBoxReporter::confirmYesNo(const QString& text)
{
    // Esc or the close button counts as No, the one button with a negative role, and gives false.
    return runBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No)
           == QMessageBox::Yes;
}

// Esc gives AnswerNo here, because the box has no Cancel button.
int MessageBoxReporter::confirmYesNoAll(const QString& text, bool withAll)
{
    int buttons = QMessageBox::Yes | QMessageBox::No;
    if (withAll)
        buttons |= QMessageBox::YesToAll;
    switch (runBox(QMessageBox::Question, text, buttons, QMessageBox::Yes, QMessageBox::No)) {
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    case QMessageBox::YesToAll:
        return AnswerAll;
    default:
        return AnswerCancel;
    }
}

int MessageBoxReporter::confirmEachFile(const QString& text, bool several)
{
    // For a single file the safe answer is No. With several it is Cancel, so a timeout ends the
    // run instead of waiting again at the next file.
    if (!several)
        return confirmYesNoAll(text, false);
    // Cancel is the box's escape button: Esc ends the run instead of
    // skipping one file.
    switch (runBox(QMessageBox::Question, text,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::Cancel, QMessageBox::Yes,
                   QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    case QMessageBox::YesToAll:
        return AnswerAll;
    default:
        return AnswerCancel;
    }
}

// The kind is ignored; the application beep is the same for all values.
void MessageBoxReporter::soundBeep(int)
{
    QApplication::beep();
}
