#pragma once

#include <QString>
#include <QtGlobal>

// Why the x11 tests cannot run here (no display, or it does not answer);
// empty when the application runs on the test display.
QString XDisplayMissing();

// A test that cannot get the X display or tool it needs skips and says why;
// where PARVELL_REQUIRE_X_DISPLAY is set (the CI run) it fails instead, so
// a broken virtual display never passes as a clean run.
#define SKIP_OR_FAIL_WITHOUT_X(reason)                                                                                 \
    do {                                                                                                               \
        if (qEnvironmentVariableIsSet("PARVELL_REQUIRE_X_DISPLAY"))                                                    \
            FAIL() << reason;                                                                                          \
        else                                                                                                           \
            GTEST_SKIP() << reason;                                                                                    \
    } while (0)

#define SKIP_WITHOUT_X_DISPLAY()                                                                                       \
    do {                                                                                                               \
        if (!XDisplayMissing().isEmpty())                                                                              \
            SKIP_OR_FAIL_WITHOUT_X(XDisplayMissing().toStdString());                                                   \
    } while (0)
