/*
 * Shows the program's tray icon and turns menu choices and clicks into signals, leaving the action
 * itself to whoever is connected. The owner reports the program's situation through TrayEnable,
 * which decides the items on offer.
 */
#include "ui/tray_icon.h"

#include "ui/program_icon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent)
{
    // Has no parent, since a QMenu takes only a widget as one; the destructor deletes it.
    m_menu = new QMenu;
    m_open = m_menu->addAction(QStringLiteral("Parvellを開く(&O)"));
    m_menu->addSeparator();
    m_hide = m_menu->addAction(QStringLiteral("Parvellを隠す(&Q)"));
    m_end = m_menu->addAction(QStringLiteral("すべて終了(&X)"));
    for (QAction* item : {m_open, m_hide, m_end})
        item->setEnabled(false);
    // The shortcut is only shown: the hot key itself works system-wide.
    m_open->setShortcutContext(Qt::WidgetShortcut);
    m_open->setShortcutVisibleInContextMenu(true);
    connect(m_open, &QAction::triggered, this, &TTrayIcon::showRequested);
    connect(m_hide, &QAction::triggered, this, &TTrayIcon::hideRequested);
    connect(m_end, &QAction::triggered, this, &TTrayIcon::endRequested);

    m_icon = new QSystemTrayIcon(ProgramIcon(), this);
    m_icon->setToolTip(QStringLiteral("Parvell"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activations, such as the right click that opens the menu, must not show the
        // window.
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT showRequested();
    });
}

TTrayIcon::~TTrayIcon()
{
    m_icon->hide();
    // The icon goes before the menu it points to. Left to the parent's clean-up, it would outlive
    // the menu.
    delete m_icon;
    delete m_menu;
}

void TTrayIcon::TrayEnable(Ttrayopenmode mode)
{
    m_mode = mode;
    m_open->setEnabled(mode == Ttrayopenmode::jyotyu);
    m_hide->setEnabled(mode == Ttrayopenmode::Normal);
    m_end->setEnabled(true);
}

void TTrayIcon::setVisible(bool visible)
{
    m_icon->setVisible(visible);
}

bool TTrayIcon::isVisible() const
{
    return m_icon->isVisible();
}

void TTrayIcon::setHotKey(const QKeySequence& key)
{
    m_open->setShortcut(key);
}

namespace {
// Shared by all instances; empty means the platform is asked.
std::optional<bool> availableForTests;
} // namespace

bool TTrayIcon::available()
{
    // Tests whether a value is set, so a stored false is returned as false.
    return availableForTests ? *availableForTests : QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::setAvailableForTests(std::optional<bool> available)
{
    availableForTests = available;
}
