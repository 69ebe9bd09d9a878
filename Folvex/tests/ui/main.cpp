#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <csignal>
#include <execinfo.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The leak checker leaves out what the system's scanner drivers leak while they look for devices.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libsane\n";
}
#endif

namespace {

// An abort in a window test (the allocator finding a block freed twice, say, as render threads
// once did when they made the renderer's shared colour profiles at once) writes the stack of the
// thread that aborts, so that a run that fails once shows where.
void writeStackAndAbort(int signal)
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGABRT, writeStackAndAbort);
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
