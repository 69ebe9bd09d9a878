#pragma once

#include <ctime>

// The calling thread's processor time in milliseconds: steadier than wall time on a machine
// shared with other work, as it leaves out the time the thread waited for a processor.
inline double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}
