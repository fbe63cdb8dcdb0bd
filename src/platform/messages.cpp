/*
 * Passes messages, questions and beeps to the installed reporter, or to one that writes to
 * standard error while none is installed. The free functions look the reporter up at each call, so
 * a newly installed one takes effect with the next message.
 */
#include "platform/messages.h"

#include <atomic>
#include <cstdio>

namespace {

class StderrReporter final : public MessageReporter {
public:
    void messageOK(const QString& text) override { print(text); }
    void messagePlain(const QString& text) override { print(text); }
    bool confirmOKCancel(const QString& text) override
    {
        print(text);
        return false;
    }
    bool confirmYesNo(const QString& text) override
    {
        print(text);
        return false;
    }
    int confirmYesNoAll(const QString& text, bool) override
    {
        print(text);
        // Cancel and not No, so that a run over several files ends instead of asking about the
        // next one, with nobody there to answer.
        return AnswerCancel;
    }
    void soundBeep(int) override { }

private:
    static void print(const QString& text)
    {
        QString shown = text;
        // Messages may break lines with a carriage return, which on a terminal would overwrite the
        // line: "a\rb" is printed as two lines.
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::fprintf(stderr, "Parvell: %s\n", shown.toLocal8Bit().constData());
    }
};

StderrReporter g_stderrReporter;
// Not owned: nothing here deletes the reporter. Whoever installs one must put back the previous
// one, or nullptr, before destroying it.
std::atomic<MessageReporter*> g_reporter{nullptr};

MessageReporter& reporter()
{
    MessageReporter* r = g_reporter.load();
    return r ? *r : static_cast<MessageReporter&>(g_stderrReporter);
}

} // namespace

MessageReporter* SetMessageReporter(MessageReporter* r)
{
    return g_reporter.exchange(r);
}

void MessageOK(const QString& text)
{
    reporter().messageOK(text);
}
void MessagePlain(const QString& text)
{
    reporter().messagePlain(text);
}

bool ConfirmOKCancel(const QString& text)
{
    // The beep is played here, so a reporter's confirmOKCancel() needn't play it as well.
    SoundBeep(2);
    return reporter().confirmOKCancel(text);
}

bool ConfirmYesNo(const QString& text)
{
    return reporter().confirmYesNo(text);
}

int ConfirmYesNoAll(const QString& text, bool withAll)
{
    return reporter().confirmYesNoAll(text, withAll);
}

int ConfirmEachFile(const QString& text, bool several)
{
    return reporter().confirmEachFile(text, several);
}

void SoundBeep(int kind)
{
    // Filtered before the call, so through this function a reporter only gets kinds 0 to 4.
    if (kind < 0 || kind > 4)
        return;
    reporter().soundBeep(kind);
}
