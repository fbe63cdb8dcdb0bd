#pragma once

#include "platform/rounding.h"

#include <QPoint>
#include <QRect>

#include <functional>

// Every size stored in a settings file is in 96-dpi units; on the screen it is
// in pixels. A probe tells the scale of the screen and the rectangle that all
// screens together cover (1.5 for a 150 % display, say).

struct DisplayGeometry {
    double dpix = 1.0;   // horizontal pixels per inch / 96
    double dpiy = 1.0;   // vertical pixels per inch / 96
    QRect virtualScreen; // all screens together; empty when unknown
};

using DisplayProbe = std::function<DisplayGeometry()>;

// Asks the primary screen of the running GUI application; 1.0 and no
// virtual screen without one.
DisplayGeometry DefaultDisplayGeometry();

// towardsScreen: value x scale; else value / scale; rounded half to even.
int ScaleValue(int value, double scale, bool towardsScreen);

// The scale the run converts with, asked of a probe. The main window
// installs one for its screen; tests install their own.
class TDisplayScale final {
public:
    // Installs the probe and returns the previous one (empty = the default,
    // DefaultDisplayGeometry).
    DisplayProbe SetProbe(DisplayProbe probe);

    // Asks the probe now.
    DisplayGeometry Probe() const;

    // The scale held for conversions; recomputed by Refresh (at main window
    // creation and at the start of each settings load and save).
    double DpiX() const { return m_dpix; }
    double DpiY() const { return m_dpiy; }
    void Refresh();

    int ScaleX(int value, bool towardsScreen) const { return ScaleValue(value, m_dpix, towardsScreen); }
    int ScaleY(int value, bool towardsScreen) const { return ScaleValue(value, m_dpiy, towardsScreen); }

    // ClampToVirtualScreen with the screens the probe knows now.
    QPoint ClampToScreens(int left, int top) const;

private:
    DisplayProbe m_probe;
    double m_dpix = 1.0;
    double m_dpiy = 1.0;
};

// Keeps a stored window corner on the screens: left := max(left, left edge),
// then min(left, width - 100); top likewise with the top edge and the height.
// Unchanged when no virtual screen is known.
QPoint ClampToVirtualScreen(int left, int top, const QRect& virtualScreen);
