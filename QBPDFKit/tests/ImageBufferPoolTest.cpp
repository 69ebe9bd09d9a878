#include "renderer/ImageBufferPool.h"

#include <gtest/gtest.h>

using qbpdf::ImageBufferPool;

namespace {

constexpr std::size_t megabyte = std::size_t(1) << 20;

// 1 MiB as RGB32 rows of 512 pixels.
QImage megabyteImage(ImageBufferPool &pool, int extraRows = 0)
{
    return pool.image(512, 512 + extraRows);
}

} // namespace

TEST(ImageBufferPool, MemoryIsLentAgainOnlyOnceEveryImageOverItIsGone)
{
    ImageBufferPool pool(8 * megabyte);
    QImage first = megabyteImage(pool);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.format(), QImage::Format_RGB32);
    EXPECT_EQ(first.bytesPerLine(), 512 * 4);
    const uchar *memory = first.constBits();
    QImage holder = first;
    first = QImage();
    EXPECT_EQ(pool.keptBytes(), 0u) << "another image still holds it";
    EXPECT_NE(megabyteImage(pool).constBits(), memory);
    EXPECT_EQ(pool.keptBytes(), megabyte);
    holder = QImage();
    EXPECT_EQ(pool.keptBytes(), 2 * megabyte);
}

TEST(ImageBufferPool, LendsAKeptBufferOnlyToAnImageOfAboutItsSize)
{
    ImageBufferPool pool(8 * megabyte);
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
        const QImage slightlySmaller = pool.image(512, 500);
        EXPECT_EQ(slightlySmaller.constBits(), memory);
        EXPECT_EQ(pool.keptBytes(), 0u);
    }
    EXPECT_GT(pool.keptBytes(), 2 * megabyte);
}

TEST(ImageBufferPool, KeepsNoMoreThanItsBudget)
{
    ImageBufferPool pool(3 * megabyte);
    {
        std::vector<QImage> images;
        for (int i = 0; i < 5; ++i)
            images.push_back(megabyteImage(pool));
        const QImage huge = pool.image(512, 512 * 4);
        ASSERT_FALSE(huge.isNull());
    }
    EXPECT_EQ(pool.keptBytes(), 3 * megabyte);
    EXPECT_TRUE(pool.image(0, 10).isNull());
    EXPECT_TRUE(pool.image(1 << 30, 1 << 30).isNull());
}
