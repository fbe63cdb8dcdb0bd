#include "engine/job_host_relay.h"

#include <QMetaObject>
#include <QThread>

void TWindowThreadHost::relay(const std::function<void()>& call)
{
    QObject* context = m_context.data();
    if (!context || QThread::currentThread() == context->thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(context, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void TWindowThreadHost::reportLine(const QString& text, bool show, bool log)
{
    relay([&] { m_target.reportLine(text, show, log); });
}

void TWindowThreadHost::reportLineEnd(const QString& text, bool show, bool log)
{
    relay([&] { m_target.reportLineEnd(text, show, log); });
}

qint16 TWindowThreadHost::askConfirm(const QString& text)
{
    qint16 answer = mrNo;
    relay([&] { answer = m_target.askConfirm(text); });
    return answer;
}

void TWindowThreadHost::stepProgress()
{
    relay([&] { m_target.stepProgress(); });
}

void TWindowThreadHost::addItem(int index, const TItemRec& item, const QString& prefix)
{
    relay([&] { m_target.addItem(index, item, prefix); });
}

void TWindowThreadHost::markBackUpDone(int index)
{
    relay([&] { m_target.markBackUpDone(index); });
}

void TWindowThreadHost::trimItemList(int index)
{
    relay([&] { m_target.trimItemList(index); });
}

bool TWindowThreadHost::runPathCheck(const std::function<bool()>& check)
{
    bool answer = false;
    relay([&] { answer = m_target.runPathCheck(check); });
    return answer;
}

void TWindowThreadHost::showMessage(const QString& text)
{
    relay([&] { m_target.showMessage(text); });
}
