#pragma once

#include "ui/tray_icon.h"

// The offscreen platform has no notification area: a test of what tray mode
// does where the desktop has one stands in for it while it runs.
class TrayStandIn final {
public:
    TrayStandIn() { TTrayIcon::setAvailableForTests(true); }
    ~TrayStandIn() { TTrayIcon::setAvailableForTests(std::nullopt); }
    TrayStandIn(const TrayStandIn&) = delete;
    TrayStandIn& operator=(const TrayStandIn&) = delete;
};
