#pragma once

#include "engine/messages.h"

// Shows the program's messages in message boxes centred on the screen.
class MessageBoxReporter final : public MessageReporter {
public:
    void messageOK(const QString& text) override;
    void messagePlain(const QString& text) override;
    bool confirmOKCancel(const QString& text) override;
    bool confirmYesNo(const QString& text) override;
    int confirmYesNoAll(const QString& text, bool withAll) override;
    void soundBeep(int kind) override;
};
