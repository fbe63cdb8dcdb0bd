// The resident program: the icon in the notification area and its menu, the
// system-wide hot key, the window's shown and hidden modes, a second start's
// hand-over and the end of the desktop session.

#include "ui/main_window.h"

#include "app/program_state.h"
#include "app/system_settings.h"
#include "platform/messages.h"
#include "ui/global_hot_key.h"
#include "ui/hot_key_text.h"
#include "ui/main_commands.h"
#include "ui/shutdown_inhibitor.h"

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>

#include <exception>

Q_LOGGING_CATEGORY(lcHandOver, "parvell.handover", QtWarningMsg)

namespace {

const QString NoTrayNote = QStringLiteral("通知領域が見つからないため、ウィンドウを表示しています。");

} // namespace

void TParvellMainForm::setupResident()
{
    // SetupTrayIcon: visible exactly in tray mode; the menu starts as the
    // window starts, shown or hidden.
    m_tray = std::make_unique<TTrayIcon>();
    connect(m_tray.get(), &TTrayIcon::showRequested, this, &TParvellMainForm::ShowFromTray);
    connect(m_tray.get(), &TTrayIcon::hideRequested, this, &QWidget::close);
    connect(m_tray.get(), &TTrayIcon::endRequested, this, [this] {
        m_state.process.flags.quitF = true;
        close();
    });
    m_tray->setVisible(m_state.process.flags.trayModeF);
    TrayEnable(m_state.process.flags.startVisible ? Ttrayopenmode::Normal : Ttrayopenmode::jyotyu);

    m_hotKey = CreateGlobalHotKey();
    connect(m_hotKey.get(), &TGlobalHotKey::activated, this, &TParvellMainForm::ShowFromTray);

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!sessionEndQuery(manager.allowsInteraction()))
            manager.cancel();
    });
}

QString TParvellMainForm::NoTrayCloseNote()
{
    return QStringLiteral(
        "通知領域が見つからないため、ウィンドウを閉じずに表示しています。終了するにはﾒﾆｭｰの「終了」を選んでください。");
}

void TParvellMainForm::StartWindow(bool visible)
{
    ProcessFlags& flags = m_state.process.flags;
    if (!visible && !(flags.trayModeF && TTrayIcon::available())) {
        // Hidden without an icon to come back by, the program could be
        // reached by nothing but a second start.
        if (flags.trayModeF && !flags.headlessF)
            m_startNotes << NoTrayNote;
        visible = true;
    }
    if (visible) {
        TrayEnable(Ttrayopenmode::Normal);
        show();
        flags.hiddenF = false;
        return;
    }
    flags.hiddenF = true;
    TrayEnable(Ttrayopenmode::jyotyu);
    // A scheduled run does not wait for the window to be opened.
    if (flags.taskModeF)
        QTimer::singleShot(0, this, &TParvellMainForm::runFirstShow);
}

void TParvellMainForm::ShowFromTray()
{
    ProcessFlags& flags = m_state.process.flags;
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!flags.hiddenF) {
        if (!isVisible())
            show();
        ForceForeground();
        return;
    }
    TrayEnable(Ttrayopenmode::Normal);
    // Before the first showing the commands wait for its work (a start-time
    // copy keeps them off until it has run).
    if (!m_job.JobRunningF && !flags.firstShowF)
        EnableCommands(true);
    show();
    flags.hiddenF = false;
    ForceForeground();
}

void TParvellMainForm::ForceForeground()
{
    if (isActiveWindow())
        return;
    // On X11 Qt asks the window manager (_NET_ACTIVE_WINDOW); a manager that
    // refuses leaves the window where it is.
    raise();
    activateWindow();
    if (QWindow* window = windowHandle())
        window->requestActivate();
}

bool TParvellMainForm::HotKeySet()
{
    try {
        const std::optional<THotKeyCombo> combo = HotKeyFromText(m_state.settings.HotkeyC);
        m_tray->setHotKey(combo ? combo->sequence() : QKeySequence());
        if (!combo) {
            m_hotKey->release();
            return false;
        }
        return m_hotKey->grab(*combo);
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MA021"));
        return false;
    }
}

void TParvellMainForm::SetTrayIconVisible(bool visible)
{
    m_tray->setVisible(visible);
}

void TParvellMainForm::TrayEnable(Ttrayopenmode mode)
{
    m_tray->TrayEnable(mode);
}

void TParvellMainForm::trayAfterDialog()
{
    if (m_job.JobRunningF || m_dialogsOpen > 0)
        TrayEnable(Ttrayopenmode::disable);
    else
        TrayEnable(m_state.process.flags.hiddenF ? Ttrayopenmode::jyotyu : Ttrayopenmode::Normal);
}

bool TParvellMainForm::sessionEndQuery(bool mayInteract)
{
    ProcessFlags& flags = m_state.process.flags;
    if (m_job.JobRunningF) {
        if (mayInteract)
            MessageOK(QStringLiteral(
                "Parvellがﾊﾞｯｸｱｯﾌﾟを実行中です。\r[OK]を押すと作業を継続します。Windowsを終了させたい場合は、"
                "\r[中止]ボタンを押してから終了してください。"));
        // The session goes on, and so may a later close's own copy.
        return false;
    }
    flags.winEndF = true;
    flags.quitF = true;
    close();
    return true;
}

void TParvellMainForm::trayOpen3(int wparam)
{
    // Silent unless asked for (QT_LOGGING_RULES="parvell.handover.info=true"),
    // as the tests of two running copies do.
    qCInfo(lcHandOver, "OM_TRAYOPEN3 %d", wparam);
    ProcessFlags& flags = m_state.process.flags;
    const bool wasHidden = flags.hiddenF;
    ShowFromTray();
    flags.taskModeF = wparam == 1;
    if (wparam == 1)
        AppOpenAutoExec(wasHidden);
}
