#pragma once

#include "engine/job_host.h"

class TParvellMainForm;

// What the job thread asks of the main window. Every call runs on the window
// thread (the relay takes care of that): the answering calls while the job
// thread waits, the informing ones when the relay drains its queue.
class WindowJobTarget final : public TJobHost {
public:
    explicit WindowJobTarget(TParvellMainForm& window);

    void reportLine(const QString& text, bool show, bool log) override;
    void reportLineEnd(const QString& text, bool show, bool log) override;
    // Yes, No and Yes to all.
    qint16 askConfirm(const QString& text) override;
    void stepProgress() override;
    void addItem(int index, const TItemRec& item, const QString& prefix) override;
    void markBackUpDone(int index) override;
    // Only while the list shows the newest items first.
    void trimItemList(int index) override;
    void showMessage(const QString& text) override;

private:
    TParvellMainForm& m_window;
};
