/*
 * Climbs from the widget itself through its parents and returns the nearest holder.
 */
#include "ui/item_clipboard.h"

#include <QWidget>

TItemClipboardHolder* ItemClipboardHolderOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* holder = dynamic_cast<TItemClipboardHolder*>(w))
            return holder;
    }
    return nullptr;
}
