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
    // Question box with Yes, No and, with withAll, Yes to all.
    virtual int confirmYesNoAll(const QString& text, bool withAll) = 0;
    // The question of a run over files (paste, delete): Yes and No for one
    // file; for several, Yes, No, Yes to all and Cancel, where Cancel (also
    // Esc and closing the box) ends the whole run. Reporters without a box
    // of their own answer as confirmYesNoAll does.
    virtual int confirmEachFile(const QString& text, bool several) { return confirmYesNoAll(text, several); }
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
// A ConfirmAnswer for one file of a run over several (see confirmEachFile).
int ConfirmEachFile(const QString& text, bool several);
// Kinds outside 0..4 are silent.
void SoundBeep(int kind);
