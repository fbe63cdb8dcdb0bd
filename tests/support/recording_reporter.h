#pragma once

#include "platform/messages.h"

#include <QStringList>

// Records every message instead of showing it; answers questions from a
// preset. Installs itself for its lifetime.
class RecordingReporter final : public MessageReporter {
public:
    RecordingReporter();
    ~RecordingReporter() override;

    void messageOK(const QString& text) override { messages << text; }
    void messagePlain(const QString& text) override { plainMessages << text; }
    bool confirmOKCancel(const QString& text) override
    {
        questions << text;
        return answer;
    }
    bool confirmYesNo(const QString& text) override
    {
        questions << text;
        return answer;
    }
    int confirmYesNoAll(const QString& text, bool withAll) override
    {
        questions << text;
        withAllFlags << withAll;
        return answers.isEmpty() ? (answer ? AnswerYes : AnswerNo) : answers.takeFirst();
    }
    void soundBeep(int kind) override { beeps << kind; }

    QStringList messages;
    QStringList plainMessages;
    QStringList questions;
    QList<int> beeps;
    bool answer = true;
    // Answers of the Yes/No/All questions in turn; when empty, answer decides.
    QList<int> answers;
    QList<bool> withAllFlags;

private:
    MessageReporter* m_previous = nullptr;
};
