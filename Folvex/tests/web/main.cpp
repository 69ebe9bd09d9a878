#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own page teardown frees objects with a size other than the one they were made
// with, and it keeps allocations (its own, the udev monitor's and fontconfig's) to the end of the
// process. Neither is ours; its frames carry no frame pointers, so a sanitizer build cannot name
// who asked, and only allocations with those libraries' frames are passed over.
constexpr char kWebEngineAsanOptions[] = "new_delete_type_mismatch=0";

extern "C" const char *__asan_default_options()
{
    return kWebEngineAsanOptions;
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libudev.so\nleak:libfontconfig.so\n";
}
#endif

// The web engine runs headless: the offscreen platform, no GPU, and no sandbox, which a
// root user's engine cannot start (the program itself never turns the sandbox off).
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
#if defined(__SANITIZE_ADDRESS__)
    // The folvexdoc runs the tests start print through the same web engine.
    qputenv("ASAN_OPTIONS", kWebEngineAsanOptions);
#endif
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    QThreadPool::globalInstance()->waitForDone(10000);
    return status;
}
