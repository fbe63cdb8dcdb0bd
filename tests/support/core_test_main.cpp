#include <QGuiApplication>
#include <QLocale>

#include <gtest/gtest.h>

// Core tests get a GUI application object on the offscreen platform, so the
// clipboard and desktop calls behave as in the program; no widgets exist.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
