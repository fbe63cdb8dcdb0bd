#pragma once

#include <QString>

// Why the x11 tests cannot run here (no display, or it does not answer);
// empty when the application runs on the test display.
QString XDisplayMissing();

#define SKIP_WITHOUT_X_DISPLAY()                                                                  \
    do {                                                                                          \
        if (!XDisplayMissing().isEmpty())                                                         \
            GTEST_SKIP() << XDisplayMissing().toStdString();                                      \
    } while (0)
