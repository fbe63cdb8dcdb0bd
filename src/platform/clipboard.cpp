/*
 * Sets the clipboard text and reads it back, since setText() itself returns no result.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

ClipboardResult SetClipboardText(const QString& text)
{
    // The cast gives null both without an application object and with a plain QCoreApplication, as
    // in a console run.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return ClipboardResult::Unavailable;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return ClipboardResult::Unavailable;
    clipboard->setText(text);
    return clipboard->text() == text ? ClipboardResult::Done : ClipboardResult::Failed;
}
