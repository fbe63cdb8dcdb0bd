#include "ui/escape_stop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

TEscapeStop::TEscapeStop(QWidget* window, std::function<bool()> active, std::function<void()> stop)
    : QObject(window), m_window(window), m_active(std::move(active)), m_stop(std::move(stop))
{
    qApp->installEventFilter(this);
}

TEscapeStop::~TEscapeStop()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TEscapeStop::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !m_window || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // An open menu closes with its Esc; a dialog of its own has its own.
    if (qobject_cast<QMenu*>(widget) || widget->window() != m_window.data())
        return false;
    if (!m_active || !m_active())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed here, so no shortcut of a control takes it first; the
        // press that follows does the stop.
        event->accept();
        return true;
    }
    if (!key->isAutoRepeat() && m_stop)
        m_stop();
    return true;
}
