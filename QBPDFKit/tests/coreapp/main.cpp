#include <QCoreApplication>
#include <gtest/gtest.h>

// These tests run the engine as a program without a GUI would: under a plain QCoreApplication.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
