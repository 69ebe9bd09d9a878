#include "page/QBPDFPreparePageColumnOperation.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Operation = QBPDFPreparePageColumnOperation;
using Separators = QList<Operation::ColumnSeparator>;

namespace {

// A white analysis image with black blocks, rows from the top.
struct TestImage
{
    TestImage(int width, int height) : size(width, height), pixels(qsizetype(width) * height, char(255)) {}

    TestImage &fill(const QRect &block)
    {
        for (int row = block.top(); row <= block.bottom(); ++row)
            for (int column = block.left(); column <= block.right(); ++column)
                pixels[qsizetype(row) * size.width() + column] = 0;
        return *this;
    }
    // Lines of text: blocks 4 rows tall every 7 rows, so that no white band of 4 rows parts them.
    TestImage &fillLines(int left, int right, int top, int lines)
    {
        for (int line = 0; line < lines; ++line)
            fill(QRect(QPoint(left, top + 7 * line), QPoint(right, top + 7 * line + 3)));
        return *this;
    }
    std::shared_ptr<Operation> operation() const { return Operation::initWithImageData(pixels, size); }

    QSize size;
    QByteArray pixels;
};

}

TEST(QBPDFPreparePageColumnOperationTest, TextSectionsOfHandMadeImages)
{
    struct Case
    {
        const char *name;
        TestImage image;
        QList<QRect> sections; // bottom-up, in reading order
    };
    const Case cases[] = {
        // One column: one region around the lines, a pixel of margin on either side.
        {"single column", TestImage(200, 200).fillLines(20, 179, 20, 20), {QRect(19, 43, 162, 137)}},
        // A gutter of 20 columns: the left column first, the gutter's last open column parts them.
        {"two columns", TestImage(200, 200).fillLines(20, 89, 20, 20).fillLines(110, 179, 20, 20),
         {QRect(19, 43, 89, 137), QRect(109, 43, 72, 137)}},
        // A heading parted from the body by a white band of 6 rows comes first, whole, although
        // it crosses the gutter.
        {"heading over two columns", TestImage(200, 200).fill(QRect(20, 10, 160, 8)).fillLines(20, 89, 24, 20).fillLines(110, 179, 24, 20),
         {QRect(2, 182, 196, 8), QRect(19, 39, 89, 137), QRect(109, 39, 72, 137)}},
        // Gaps shorter than 19 rows part nothing.
        {"short gutter", TestImage(200, 200).fillLines(20, 89, 20, 2).fillLines(110, 179, 20, 2).fillLines(20, 179, 34, 20),
         {QRect(19, 29, 162, 151)}},
        {"blank page", TestImage(200, 200), {}},
    };
    for (const Case &testCase : cases) {
        const auto operation = testCase.image.operation();
        EXPECT_EQ(operation->calculateTextSections(), testCase.sections) << testCase.name;
    }
}

TEST(QBPDFPreparePageColumnOperationTest, SmallRegionsComeBackWholeOnlyWithABlackPixel)
{
    TestImage image(100, 100);
    image.fill(QRect(50, 50, 1, 1));
    const auto operation = image.operation();
    struct Case
    {
        QRect region;
        bool kept;
    };
    const Case cases[] = {
        {QRect(40, 40, 26, 60), true},   // narrow, with the black pixel
        {QRect(0, 0, 26, 60), false},    // narrow and white
        {QRect(10, 45, 80, 17), true},   // low, with the black pixel
        {QRect(10, 0, 80, 17), false},   // low and white
        {QRect(40, 90, 20, 40), false},  // partly below the image
        {QRect(-10, 45, 26, 10), false}, // partly left of the image
    };
    for (const Case &testCase : cases) {
        Separators separators;
        const QList<QRect> expected = testCase.kept ? QList<QRect>{testCase.region} : QList<QRect>{};
        EXPECT_EQ(operation->calculateColumnsInRect(testCase.region, separators), expected) << testCase.region.x() << "," << testCase.region.y();
    }
}

TEST(QBPDFPreparePageColumnOperationTest, GapsTenColumnsApartMakeOneSeparator)
{
    // Two gutters of 6 columns, parted by a rule 4 columns wide: their middles are 10 apart.
    TestImage image(200, 200);
    image.fillLines(20, 89, 20, 20).fill(QRect(96, 20, 4, 137)).fillLines(106, 179, 20, 20);
    const auto operation = image.operation();
    Separators separators;
    const QList<QRect> regions = operation->calculateColumnsInRect(QRect(2, 0, 196, 200), separators);
    const auto inGutters = std::count_if(separators.cbegin(), separators.cend(), [](const auto &separator) {
        return separator.column >= 90 && separator.column <= 105;
    });
    EXPECT_EQ(inGutters, 1);
    EXPECT_EQ(regions.size(), 2);
}

TEST(QBPDFPreparePageColumnOperationTest, EdgesOfTheImageAreReadSafely)
{
    // Black in the outermost columns and rows; regions reaching beyond the image.
    TestImage image(60, 60);
    image.fill(QRect(0, 0, 60, 1)).fill(QRect(0, 59, 60, 1)).fill(QRect(0, 0, 1, 60)).fill(QRect(59, 0, 1, 60));
    const auto operation = image.operation();
    for (const QRect &region : {QRect(0, 0, 60, 60), QRect(-5, -5, 70, 70), QRect(30, 30, 100, 100)}) {
        Separators separators;
        EXPECT_FALSE(operation->calculateColumnsInRect(region, separators).isEmpty());
    }
}

TEST(QBPDFPreparePageColumnOperationTest, ManyBandsDoNotExhaustASmallStack)
{
    // 12,500 lines, each parted from the next by a white band: cut one after the other, on a
    // thread with a stack of 256 KiB. The last two lines are too low a region to cut.
    constexpr int lines = 12'500;
    TestImage image(48, 8 * lines);
    for (int line = 0; line < lines; ++line)
        image.fill(QRect(5, 8 * line, 38, 2));
    const auto operation = image.operation();
    qsizetype sections = -1;
    std::unique_ptr<QThread> thread(QThread::create([&] { sections = operation->calculateTextSections().size(); }));
    thread->setStackSize(256 * 1024);
    thread->start();
    thread->wait();
    EXPECT_EQ(sections, lines - 1);
}
