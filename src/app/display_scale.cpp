/*
 * Converts between stored 96-dpi units and screen pixels and keeps window corners on the screens.
 * The scale is held from one Refresh to the next, so conversions in between agree, while clamping
 * asks the probe each time it is called.
 */
#include "app/display_scale.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

DisplayGeometry screenGeometry()
{
    DisplayGeometry g;
    // A console run has only a QCoreApplication and no screens to ask, so the defaults stand:
    // scale 1.0 and an empty rectangle.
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
    // Zero, negative, infinite and NaN scales become 1.0, which also keeps ScaleValue from
    // dividing by zero.
    return (std::isfinite(scale) && scale > 0) ? scale : 1.0;
}

} // namespace

DisplayGeometry DefaultDisplayGeometry()
{
    return screenGeometry();
}

DisplayProbe TDisplayScale::SetProbe(DisplayProbe probe)
{
    DisplayProbe previous = std::move(m_probe);
    m_probe = std::move(probe);
    return previous;
}

DisplayGeometry TDisplayScale::Probe() const
{
    DisplayGeometry g = m_probe ? m_probe() : screenGeometry();
    g.dpix = usable(g.dpix);
    g.dpiy = usable(g.dpiy);
    return g;
}

void TDisplayScale::Refresh()
{
    const DisplayGeometry g = Probe();
    m_dpix = g.dpix;
    m_dpiy = g.dpiy;
}

QPoint TDisplayScale::ClampToScreens(int left, int top) const
{
    return ClampToVirtualScreen(left, top, Probe().virtualScreen);
}

int ScaleValue(int value, double scale, bool towardsScreen)
{
    scale = usable(scale);
    // At scale 1.5 a width of 250 pixels is stored as 167 (166.67 rounded), and 167 comes back as
    // 250.5, rounded to the even 250.
    return RoundHalfEven(towardsScreen ? double(value) * scale : double(value) / scale);
}

QPoint ClampToVirtualScreen(int left, int top, const QRect& vs)
{
    if (vs.isEmpty())
        return QPoint(left, top);
    left = std::max(left, vs.left());
    // On a 1920 x 1080 screen at the origin the corner (3000, -50) becomes (1820, 0).
    left = std::min(left, vs.width() - 100);
    top = std::max(top, vs.top());
    top = std::min(top, vs.height() - 100);
    return QPoint(left, top);
}
