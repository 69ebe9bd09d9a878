/*
 * Checks a pool that lends memory to QImages and takes it back when the last image sharing it is
 * gone. Returned buffers are kept for reuse within a byte budget and for a limited time. The tests
 * follow buffers by comparing pixel addresses and watch keptBytes(), which counts unlent memory
 * only.
 */
#include "renderer/ImageBufferPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using qbpdf::ImageBufferPool;

namespace {

constexpr std::size_t megabyte = std::size_t(1) << 20;
// Longer than any test: memory kept unlent stays for the test's whole run.
constexpr std::chrono::hours keptLong{1};

// 1 MiB as RGB32 rows of 512 pixels.
QImage megabyteImage(ImageBufferPool &pool, int extraRows = 0)
{
    return pool.image(512, 512 + extraRows);
}

} // namespace

TEST(ImageBufferPool, MemoryIsLentAgainOnlyOnceEveryImageOverItIsGone)
{
    ImageBufferPool pool(8 * megabyte, keptLong);
    QImage first = megabyteImage(pool);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.format(), QImage::Format_RGB32);
    EXPECT_EQ(first.bytesPerLine(), 512 * 4);
    const uchar *memory = first.constBits();
    // Copying a QImage shares its pixels, so the buffer stays lent after first is cleared and
    // until holder is cleared too.
    QImage holder = first;
    first = QImage();
    EXPECT_EQ(pool.keptBytes(), 0u) << "another image still holds it";
    // The temporary image dies at the end of this statement, which puts its own 1 MiB buffer into
    // the pool.
    EXPECT_NE(megabyteImage(pool).constBits(), memory);
    EXPECT_EQ(pool.keptBytes(), megabyte);
    holder = QImage();
    EXPECT_EQ(pool.keptBytes(), 2 * megabyte);
}

TEST(ImageBufferPool, LendsAKeptBufferOnlyToAnImageOfAboutItsSize)
{
    ImageBufferPool pool(8 * megabyte, keptLong);
    // The address outlives the image and is only compared, never read through.
    const uchar *memory = nullptr;
    {
        const QImage image = megabyteImage(pool);
        memory = image.constBits();
    }
    EXPECT_EQ(pool.keptBytes(), megabyte);
    {
        const QImage larger = megabyteImage(pool, 1);
        EXPECT_NE(larger.constBits(), memory) << "too small for it";
        const QImage muchSmaller = pool.image(512, 256);
        EXPECT_NE(muchSmaller.constBits(), memory) << "would waste half of it";
        // 500 rows use 1,024,000 of the 1,048,576 bytes, close enough to borrow the kept buffer,
        // which leaves the pool empty.
        const QImage slightlySmaller = pool.image(512, 500);
        EXPECT_EQ(slightlySmaller.constBits(), memory);
        EXPECT_EQ(pool.keptBytes(), 0u);
    }
    // The three buffers come back as just over 1 MiB, half a MiB and 1 MiB, about 2.5 MiB
    // together.
    EXPECT_GT(pool.keptBytes(), 2 * megabyte);
}

TEST(ImageBufferPool, KeepsNoMoreThanItsBudget)
{
    ImageBufferPool pool(3 * megabyte, keptLong);
    {
        std::vector<QImage> images;
        for (int i = 0; i < 5; ++i)
            images.push_back(megabyteImage(pool));
        // At 4 MiB this image is larger than the whole budget: it is still made, but its memory
        // cannot be kept.
        const QImage huge = pool.image(512, 512 * 4);
        ASSERT_FALSE(huge.isNull());
    }
    EXPECT_EQ(pool.keptBytes(), 3 * megabyte);
    EXPECT_TRUE(pool.image(0, 10).isNull());
    // This would take 2^62 bytes, so a null image is expected, as for a zero width.
    EXPECT_TRUE(pool.image(1 << 30, 1 << 30).isNull());
}

TEST(ImageBufferPool, KeptMemoryGoesBackOnceUnlentForItsTime)
{
    using namespace std::chrono_literals;
    ImageBufferPool pool(8 * megabyte, 500ms);
    megabyteImage(pool);
    EXPECT_EQ(pool.keptBytes(), megabyte);
    // Polling with a generous limit ends as soon as the memory is released and tolerates a slow
    // machine.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (pool.keptBytes() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(pool.keptBytes(), 0u);

    // Memory lent to an image stays however long the image lives.
    QImage held = megabyteImage(pool);
    ASSERT_FALSE(held.isNull());
    // This second buffer returns at once and should expire during the sleep, while the held one
    // must still be writable afterwards.
    megabyteImage(pool);
    std::this_thread::sleep_for(1s);
    held.fill(Qt::white);
    EXPECT_EQ(held.pixel(511, 511), QColor(Qt::white).rgb());
    EXPECT_EQ(pool.keptBytes(), 0u);
}
