#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The leak checker leaves out what the system's scanner drivers leak while they look for devices.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libsane\n";
}
#endif

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // Work a test left on the shared pool (a text box's drawing, say) may use fonts, which go
    // with the application: it ends first.
    QThreadPool::globalInstance()->waitForDone(10000);
    return status;
}
