#pragma once

#include <QtGlobal>

// The thread that runs the application's event loop, where the document model is edited.
class MainThread
{
public:
    // Whether the calling thread is the application's; true before an application exists (a
    // program that opens documents without one uses a single thread).
    static bool isCurrent();
};

// Checks, in debug builds only, that the document model is entered on the main thread: put at
// the entry of the model's main-thread-only operations. Release builds compile it away.
#define FOLVEX_ASSERT_MAIN_THREAD()                                                                     \
    Q_ASSERT_X(MainThread::isCurrent(), Q_FUNC_INFO, "the document model is used on the main thread only")
