#pragma once

#include "platform/rounding.h"

#include <QPoint>
#include <QRect>

#include <functional>

// Every size stored in a settings file is in 96-dpi units; on the screen it is
// in pixels. The main window installs a probe that tells the scale of its
// screen and the rectangle that all screens together cover; tests install
// their own (1.5 for a 150 % display, say).

struct DisplayGeometry {
    double dpix = 1.0;     // horizontal pixels per inch / 96
    double dpiy = 1.0;     // vertical pixels per inch / 96
    QRect virtualScreen;   // all screens together; empty when unknown
};

using DisplayProbe = std::function<DisplayGeometry()>;

// Installs the probe and returns the previous one (empty = the default, which
// asks the primary screen of the running GUI application, else 1.0).
DisplayProbe SetDisplayProbe(DisplayProbe probe);

// Asks the probe now.
DisplayGeometry ProbeDisplay();

// The scale held for conversions; recomputed by RefreshDisplayScale (at main
// window creation and at the start of each settings save).
double DpiX();
double DpiY();
void RefreshDisplayScale();


// towardsScreen: value x scale; else value / scale; rounded half to even.
int ScaleValue(int value, double scale, bool towardsScreen);
int ScaleX(int value, bool towardsScreen);
int ScaleY(int value, bool towardsScreen);

// Keeps a stored window corner on the screens: left := max(left, left edge),
// then min(left, width - 100); top likewise with the top edge and the height.
// Unchanged when the probe knows no virtual screen.
QPoint ClampToVirtualScreen(int left, int top);
QPoint ClampToVirtualScreen(int left, int top, const QRect& virtualScreen);
