// Word from unattended runs: desktop notifications of scheduled and
// close-time runs that ended with errors, and what choosing one does.

#include "ui/main_window.h"

#include "app/program_state.h"
#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "ui/desktop_notifier.h"

#include <QApplication>
#include <QTabBar>

void TParvellMainForm::setNotificationBus(const QDBusConnection& bus)
{
    m_notifier = std::make_unique<TDesktopNotifier>(bus);
    connect(m_notifier.get(), &TDesktopNotifier::chosen, this, &TParvellMainForm::notificationChosen);
    connect(m_notifier.get(), &TDesktopNotifier::allClosed, this, [this] {
        if (m_quitPending)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    m_notifyWaitTimer.setSingleShot(true);
    m_notifyWaitTimer.setInterval(NotificationWaitMs);
    connect(&m_notifyWaitTimer, &QTimer::timeout, this, [this] {
        if (m_quitPending)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
}

void TParvellMainForm::notifyRunEnded(bool closeTime)
{
    if (!m_state.settings.NotifyF)
        return;
    const QString kind = closeTime ? QStringLiteral("終了時のｺﾋﾟｰ") : QStringLiteral("ｽｹｼﾞｭｰﾙされたﾀｽｸ");
    // A window that cannot be shown cannot show the log: such a run's
    // notifications offer nothing to choose and keep nothing waiting.
    const bool canShow = !m_state.process.flags.headlessF;
    for (const TEntryOutcome& outcome : m_job.EntryOutcomes) {
        if (outcome.errors == 0 && !outcome.targetMissing && !outcome.mirrorMissing)
            continue;
        if (!m_notifier)
            setNotificationBus(TDesktopNotifier::sessionBus());
        const QString summary = QStringLiteral("Parvell: ") + outcome.name + QStringLiteral(" - ")
                                + QString::number(outcome.errors) + QStringLiteral("件のｴﾗｰ");
        QStringList body{kind + QStringLiteral("で") + QString::number(outcome.errors)
                         + QStringLiteral("件のｴﾗｰがありました。")};
        if (outcome.targetMissing)
            body << QStringLiteral("対象ﾌｫﾙﾀﾞが見つかりません: ") + outcome.targetDir;
        if (outcome.mirrorMissing)
            body << QStringLiteral("ﾐﾗｰﾌｫﾙﾀﾞが見つかりません: ") + outcome.mirrorPath;
        if (canShow)
            body << QStringLiteral("選ぶとﾛｸﾞを表示します。");
        m_notifier->notify(summary, body.join(QLatin1Char('\n')), outcome.index, NotificationWaitMs, canShow);
    }
}

void TParvellMainForm::quitProgram()
{
    // Also a notification with nothing to choose is waited for until the
    // server has taken it (at most its answer time), so the end of the
    // process cannot cut it off.
    if (m_notifier && m_notifier->openCount() > 0) {
        m_quitPending = true;
        m_notifyWaitTimer.start();
        return;
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TParvellMainForm::notificationChosen(int entryIndex)
{
    ProcessFlags& flags = m_state.process.flags;
    if (m_quitPending) {
        // The program was only waiting for this: it stays, as if started
        // by the user.
        m_quitPending = false;
        m_notifyWaitTimer.stop();
        flags.quitF = false;
        flags.taskModeF = false;
    }
    ShowFromTray();
    if (entryIndex >= 0 && entryIndex < m_entries.EntryCount() && !m_job.JobRunningF) {
        m_tabs->setCurrentIndex(entryIndex);
        ShowEntry(entryIndex);
    }
    flushLogPane();
}
