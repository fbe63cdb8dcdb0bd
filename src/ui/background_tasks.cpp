/*
 * Clears the receiver under the mutex that finishing threads hold while posting, so later results
 * find null.
 */
#include "ui/background_tasks.h"

TBackgroundTasks::TBackgroundTasks(QObject* receiver) : m_link(std::make_shared<Link>())
{
    m_link->receiver = receiver;
}

TBackgroundTasks::~TBackgroundTasks()
{
    detach();
}

void TBackgroundTasks::detach()
{
    const std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->receiver = nullptr;
}
