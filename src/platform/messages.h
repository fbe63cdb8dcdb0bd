#pragma once

#include <QString>

// The program's one way of talking to the user outside the job log.
// The window installs a reporter built on message boxes; tests install a
// recorder; without either, messages go to standard error and questions are
// answered with the safe choice (Cancel / No).

class MessageReporter {
public:
    virtual ~MessageReporter() = default;
    // Information box with one OK button: the error reporter.
    virtual void messageOK(const QString& text) = 0;
    // A box with no icon and one OK button.
    virtual void messagePlain(const QString& text) = 0;
    // Information box with OK and Cancel; true for OK.
    virtual bool confirmOKCancel(const QString& text) = 0;
    // Question box with Yes and No; true for Yes.
    virtual bool confirmYesNo(const QString& text) = 0;
    // Question box with Yes and No; with withAll also Yes to all and Cancel
    // (Esc), which ends a run over several files.
    virtual int confirmYesNoAll(const QString& text, bool withAll) = 0;
    // 0 warning, 1 error, 2 information, 3 question, 4 default beep.
    virtual void soundBeep(int kind) = 0;
};

// Installs the reporter and returns the previous one (nullptr = the default).
MessageReporter* SetMessageReporter(MessageReporter* reporter);

void MessageOK(const QString& text);
void MessagePlain(const QString& text);
// Plays the information sound first.
bool ConfirmOKCancel(const QString& text);
bool ConfirmYesNo(const QString& text);

// Answers of a Yes / No / Yes-to-all question; closing the box is Cancel.
enum ConfirmAnswer { AnswerYes, AnswerNo, AnswerAll, AnswerCancel };
int ConfirmYesNoAll(const QString& text, bool withAll);
// Kinds outside 0..4 are silent.
void SoundBeep(int kind);
