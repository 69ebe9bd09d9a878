#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <gtest/gtest.h>

// The web engine runs headless: the offscreen platform, no GPU, and no sandbox, which a
// root user's engine cannot start (the program itself never turns the sandbox off).
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    QThreadPool::globalInstance()->waitForDone(10000);
    return status;
}
