/*
 * Checks that lazy data runs its generator once, on the first read, and keeps the result until
 * cleared.
 */
#include <QBPDFKit/codecs/QBPDFLazyData.h>

#include <gtest/gtest.h>

TEST(QBPDFLazyData, GeneratesOnceAndNothingAfterClearing)
{
    int runs = 0;
    auto lazy = QBPDFLazyData::lazyDataWithGenerator([&] {
        ++runs;
        return QByteArray("decoded");
    });
    // Asking for generated data does not start the generator.
    EXPECT_EQ(lazy->generatedData(), QByteArray());
    EXPECT_EQ(lazy->data(), "decoded");
    EXPECT_EQ(lazy->data(), "decoded");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(lazy->dataGenerator());
    lazy->clearData();
    EXPECT_EQ(lazy->data(), QByteArray());
    EXPECT_EQ(runs, 1);
}
