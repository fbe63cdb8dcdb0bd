#pragma once

#include <optional>

#include <QKeySequence>
#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

// What the tray menu offers: nothing but the end item while a job or a
// dialog runs, the open item while the window is hidden, the hide item while
// it is shown.
enum class Ttrayopenmode { disable, jyotyu, Normal };

// The program's icon in the notification area with its menu "Parvellを開く(&O)",
// "Parvellを隠す(&Q)" and "すべて終了(&X)". All three items start disabled.
class TTrayIcon final : public QObject {
    Q_OBJECT
public:
    explicit TTrayIcon(QObject* parent = nullptr);
    ~TTrayIcon() override;

    // Enables the menu items for a mode; the end item is on in every mode.
    void TrayEnable(Ttrayopenmode mode);
    Ttrayopenmode mode() const { return m_mode; }

    void setVisible(bool visible);
    bool isVisible() const;
    // The open item shows the hot key as its shortcut (none for an empty one).
    void setHotKey(const QKeySequence& key);

    // Whether the desktop has a notification area to show the icon in.
    static bool available();
    // Tests of the resident program on a platform without a notification
    // area stand in for one (true), or ask the platform again (nullopt).
    static void setAvailableForTests(std::optional<bool> available);

    QSystemTrayIcon* icon() const { return m_icon; }
    QMenu* menu() const { return m_menu; }
    QAction* openItem() const { return m_open; }
    QAction* hideItem() const { return m_hide; }
    QAction* endItem() const { return m_end; }

Q_SIGNALS:
    // The open item or a left click on the icon.
    void showRequested();
    void hideRequested();
    void endRequested();

private:
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_open = nullptr;
    QAction* m_hide = nullptr;
    QAction* m_end = nullptr;
    Ttrayopenmode m_mode = Ttrayopenmode::disable;
};
