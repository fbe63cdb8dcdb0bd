#pragma once

#include "engine/job_host.h"

#include <QObject>
#include <QPointer>

// Hands every call of the job thread to the thread of a context object (the
// main window) and waits there until it is done, so a host that touches
// windows can be written as if it were called on the window thread. A call
// made on the context's own thread runs at once. The window thread must never
// wait for the job thread while the job runs (the stop command only sets a
// flag); the job's end is seen through QThread::finished.
class TWindowThreadHost final : public TJobHost {
public:
    TWindowThreadHost(QObject* context, TJobHost& target) : m_context(context), m_target(target) {}

    void reportLine(const QString& text, bool show, bool log) override;
    void reportLineEnd(const QString& text, bool show, bool log) override;
    qint16 askConfirm(const QString& text) override;
    void stepProgress() override;
    void addItem(int index, const TItemRec& item, const QString& prefix) override;
    void markBackUpDone(int index) override;
    void trimItemList(int index) override;
    bool runPathCheck(const std::function<bool()>& check) override;
    void showMessage(const QString& text) override;

private:
    void relay(const std::function<void()>& call);

    QPointer<QObject> m_context;
    TJobHost& m_target;
};
