#include "support/ByteReservation.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace qbpdf {

namespace {
// Below this a buffer spans too few huge pages to be worth asking for them.
constexpr qsizetype kHugePageThreshold = 8 << 20;

// Asks for huge pages over the whole 2 MB pages inside the buffer and maps all of it at once,
// before it is first touched: one call instead of one page fault per 4 KB page.
void adviseLargeBuffer(char *buffer, qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    const auto adviseAligned = [buffer, size](quintptr alignment, int advice) {
        const quintptr start = (quintptr(buffer) + alignment - 1) & ~(alignment - 1);
        const quintptr end = (quintptr(buffer) + quintptr(size)) & ~(alignment - 1);
        if (end > start)
            madvise(reinterpret_cast<void *>(start), end - start, advice); // advice only: failures change nothing
    };
    adviseAligned(2 << 20, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    adviseAligned(4096, MADV_POPULATE_WRITE);
#endif
#else
    Q_UNUSED(buffer)
    Q_UNUSED(size)
#endif
}
}

void reserveBytes(QByteArray &bytes, qsizetype capacity)
{
    if (capacity <= bytes.capacity())
        return;
    const qsizetype used = bytes.size();
    bytes.reserve(capacity);
    // Only the untouched part after the bytes in use is advised.
    if (capacity >= kHugePageThreshold)
        adviseLargeBuffer(bytes.data() + used, bytes.capacity() - used);
}

} // namespace qbpdf
