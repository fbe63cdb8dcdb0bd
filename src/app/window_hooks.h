#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

// What the settings and entry stores need from the main window. The window
// fills these when it is created; without a window (tests, tools) each hook is
// empty and the stores fall back to the values they hold themselves.
struct StoreWindowHooks {
    // Places the main window at this rectangle (pixels).
    std::function<void(const QRect&)> placeWindow;
    // The window's normal (restored) rectangle in pixels, also when it is
    // minimised or maximised.
    std::function<QRect()> normalGeometry;
    // Height of the lower (log) pane in pixels.
    std::function<void(int)> setLogPaneHeight;
    std::function<int()> logPaneHeight;
    // Image of the delete command: "trash" when deletions go to the trash.
    std::function<void(bool recycleF)> setDeleteImage;
    // Current widths (pixels) of the item list's columns 名前, フォルダ and
    // サイズ[byte]; false when the list cannot say.
    std::function<bool(int& name, int& folder, int& size)> itemColumnWidths;
    // First selected row of the item list, -1 when none.
    std::function<int()> selectedItemRow;
    // Gives the tab strip exactly one tab per name, in this order.
    std::function<void(const QStringList& names)> setTabCaptions;
    // Asks the application to end once control returns to the event loop.
    std::function<void()> requestQuit;
};

// The process-wide hooks (window thread only).
StoreWindowHooks& WindowHooks();
