#include <QGuiApplication>
#include <gtest/gtest.h>

// Font lookups and other platform services need a GUI application; tests run offscreen.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
