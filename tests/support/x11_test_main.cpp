// main() of the tests that need a real X display with a tray host: the
// display named by PARVELL_TEST_X_DISPLAY (scripts/test.sh starts one). When
// there is none, or it does not answer, the application runs on the offscreen
// platform and every test skips, saying why (XDisplayMissing()), unless
// PARVELL_REQUIRE_X_DISPLAY is set (the CI run): then the binary fails.

#include "support/x_display.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>
#include <cstdio>
#include <xcb/xcb.h>

namespace {

QString g_missing;

QString probe()
{
    const QByteArray display = qgetenv("PARVELL_TEST_X_DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("no X display for the x11 tests: PARVELL_TEST_X_DISPLAY is not set (scripts/test.sh "
                              "starts Xvfb and trayer)");
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!answers)
        return QStringLiteral("the X display ") + QString::fromLocal8Bit(display) + QStringLiteral(" does not answer");
    return QString();
}

} // namespace

QString XDisplayMissing()
{
    return g_missing;
}

int main(int argc, char** argv)
{
    g_missing = probe();
    if (!g_missing.isEmpty() && qEnvironmentVariableIsSet("PARVELL_REQUIRE_X_DISPLAY")) {
        fprintf(stderr, "%s\n", qPrintable(g_missing));
        return 1;
    }
    if (g_missing.isEmpty()) {
        qputenv("DISPLAY", qgetenv("PARVELL_TEST_X_DISPLAY"));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
