#include "codecs/FilterChain.h"
#include "codecs/QBPDFZlib.h"
#include "support/ASCII85Encode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

namespace {
// An 8 x 2 JPEG with `components` components (1 grey, 3 RGB), every sample `value`.
QByteArray tinyJpeg(int components, unsigned char value)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 8;
    info.image_height = 2;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    QByteArray row(8 * components, char(value));
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray jpeg(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return jpeg;
}

QList<qbpdf::FilterStep> steps(std::initializer_list<const char *> names, qbpdf::DecodeParameters parameters = {})
{
    QList<qbpdf::FilterStep> result;
    for (const char *name : names)
        result.append({name, parameters});
    return result;
}
}

TEST(FilterChain, RunsFiltersInOrderWithShortNames)
{
    const QByteArray plain = "BT /F1 12 Tf (Hello) Tj ET\n";
    const QByteArray deflated = qbpdf::deflateData(plain);
    LogCapture capture;
    EXPECT_EQ(qbpdf::FilterChain::decode(plain, {}), plain);
    EXPECT_EQ(qbpdf::FilterChain::decode(deflated, steps({"FlateDecode"})), plain);
    EXPECT_EQ(qbpdf::FilterChain::decode(encode85(deflated), steps({"A85", "Fl"})), plain);
    EXPECT_EQ(qbpdf::FilterChain::decode(encode85(encode85(plain)), steps({"ASCII85Decode", "A85"})), plain);
    EXPECT_TRUE(capture.lines().isEmpty());
}

TEST(FilterChain, PredictorAppliesAfterInflation)
{
    // Two rows of three bytes, PNG Up on the second.
    const QByteArray rows = QByteArray::fromHex("00010203" "02010101");
    const auto decoded = qbpdf::FilterChain::decode(qbpdf::deflateData(rows), steps({"FlateDecode"}, {12, 3, 1, 8}));
    EXPECT_EQ(decoded.toHex(), "010203020304");
}

TEST(FilterChain, UndecodableDataGivesEmptyDataAndItsLogLine)
{
    struct Case
    {
        QByteArray raw;
        QList<qbpdf::FilterStep> steps;
        QStringList log;
    };
    const Case cases[] = {
        {"abc", steps({"JBIG2Decode"}), {"Unsupported filter: JBIG2Decode"}},
        {"abc", steps({"FlateDecode"}), {"FlateDecode: decoding error."}},
        {"ab{c~>", steps({"ASCII85Decode", "FlateDecode"}), {"ASCII85Decode: bad character in ascii85 region: 0173"}},
        {encode85("not zlib"), steps({"A85", "Fl"}), {"FlateDecode: decoding error."}},
        {"\xff\xd8 not a jpeg", steps({"DCTDecode"}), {"DCTDecode: decoding error."}},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        EXPECT_EQ(qbpdf::FilterChain::decode(c.raw, c.steps), QByteArray());
        EXPECT_EQ(capture.lines(), c.log);
    }
    EXPECT_FALSE(qbpdf::FilterChain::canDecode(steps({"FlateDecode", "JBIG2Decode"})));
    EXPECT_TRUE(qbpdf::FilterChain::canDecode(steps({"A85", "Fl", "DCT"})));
}

TEST(FilterChain, DCTGivesInterleavedSamples)
{
    const QByteArray grey = qbpdf::FilterChain::decode(tinyJpeg(1, 200), steps({"DCTDecode"}));
    EXPECT_EQ(grey, QByteArray(16, char(200)));
    const QByteArray rgb = qbpdf::FilterChain::decode(encode85(tinyJpeg(3, 90)), steps({"A85", "DCT"}));
    ASSERT_EQ(rgb.size(), 8 * 2 * 3);
    for (char sample : rgb)
        EXPECT_NEAR(uchar(sample), 90, 2);
}
