#include "app/display_scale.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

DisplayProbe& installedProbe()
{
    static DisplayProbe probe;
    return probe;
}

struct HeldScale {
    double dpix = 1.0;
    double dpiy = 1.0;
};

HeldScale& held()
{
    static HeldScale scale;
    return scale;
}

DisplayGeometry defaultProbe()
{
    DisplayGeometry g;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return g;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return g;
    const double x = screen->logicalDotsPerInchX();
    const double y = screen->logicalDotsPerInchY();
    if (x > 0)
        g.dpix = x / 96.0;
    if (y > 0)
        g.dpiy = y / 96.0;
    g.virtualScreen = screen->virtualGeometry();
    return g;
}

double usable(double scale)
{
    return (std::isfinite(scale) && scale > 0) ? scale : 1.0;
}

} // namespace

DisplayProbe SetDisplayProbe(DisplayProbe probe)
{
    DisplayProbe previous = std::move(installedProbe());
    installedProbe() = std::move(probe);
    return previous;
}

DisplayGeometry ProbeDisplay()
{
    DisplayGeometry g = installedProbe() ? installedProbe()() : defaultProbe();
    g.dpix = usable(g.dpix);
    g.dpiy = usable(g.dpiy);
    return g;
}

double DpiX() { return held().dpix; }
double DpiY() { return held().dpiy; }

void RefreshDisplayScale()
{
    const DisplayGeometry g = ProbeDisplay();
    held().dpix = g.dpix;
    held().dpiy = g.dpiy;
}


int ScaleValue(int value, double scale, bool towardsScreen)
{
    scale = usable(scale);
    return RoundHalfEven(towardsScreen ? double(value) * scale : double(value) / scale);
}

int ScaleX(int value, bool towardsScreen) { return ScaleValue(value, DpiX(), towardsScreen); }
int ScaleY(int value, bool towardsScreen) { return ScaleValue(value, DpiY(), towardsScreen); }

QPoint ClampToVirtualScreen(int left, int top, const QRect& vs)
{
    if (vs.isEmpty())
        return QPoint(left, top);
    left = std::max(left, vs.left());
    left = std::min(left, vs.width() - 100);
    top = std::max(top, vs.top());
    top = std::min(top, vs.height() - 100);
    return QPoint(left, top);
}

QPoint ClampToVirtualScreen(int left, int top)
{
    return ClampToVirtualScreen(left, top, ProbeDisplay().virtualScreen);
}
