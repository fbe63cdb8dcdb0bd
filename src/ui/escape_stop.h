#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Esc pressed anywhere in a window stops what runs there, whatever had the
// focus (the list, the log pane, a tab, nothing at all after a menu closed):
// the key is taken from the whole application before any control sees it,
// while active() holds. Menus and other windows keep their own Esc.
class TEscapeStop final : public QObject {
    Q_OBJECT
public:
    TEscapeStop(QWidget* window, std::function<bool()> active, std::function<void()> stop);
    ~TEscapeStop() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<bool()> m_active;
    std::function<void()> m_stop;
};
