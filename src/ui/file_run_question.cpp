/*
 * Turns the answer to one question into the next step of a run; all carries an earlier All over to
 * the later calls.
 */
#include "ui/file_run_question.h"

#include "platform/messages.h"

FileRunStep AskForEachFile(const QString& text, bool several, bool& all)
{
    if (all)
        return FileRunStep::Do;
    SoundBeep(3);
    switch (ConfirmEachFile(text, several)) {
    case AnswerYes:
        return FileRunStep::Do;
    case AnswerNo:
        return FileRunStep::Skip;
    case AnswerAll:
        all = true;
        return FileRunStep::Do;
    default:
        return FileRunStep::Stop;
    }
}
