#pragma once

#include <QString>

enum class ClipboardResult { Done, Unavailable, Failed };

// Puts plain text on the desktop clipboard. Unavailable without a GUI
// application object.
ClipboardResult SetClipboardText(const QString& text);
