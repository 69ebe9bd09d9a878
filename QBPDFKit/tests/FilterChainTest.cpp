#include "codecs/FilterChain.h"
#include "codecs/QBPDFZlib.h"
#include "support/ASCII85Encode.h"
#include "support/FilterEncoders.h"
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

// Text of `size` bytes that fills an LZW table more than once and reaches every code width.
QByteArray varied(qsizetype size)
{
    static const char *const words[] = {"page ", "text ", "BT ", "ET\n", "(Folvex) Tj ", "0 0 1 rg ", "12 Tf "};
    QByteArray text;
    quint32 seed = 7;
    while (text.size() < size) {
        seed = seed * 1103515245 + 12345;
        text += words[(seed >> 16) % 7];
        text += QByteArray::number(seed % 997);
    }
    return text.left(size);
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

TEST(FilterChain, EveryStandardFilterDecodesInAnyPosition)
{
    const QByteArray text = varied(40000);
    const QByteArray runs = QByteArray(300, 'a') + "bc" + QByteArray(5, 'd') + text.left(500);
    qbpdf::DecodeParameters lateChange;
    lateChange.earlyChange = 0;
    struct Case
    {
        const char *what;
        QByteArray raw;
        QList<qbpdf::FilterStep> steps;
        QByteArray plain;
    };
    const Case cases[] = {
        // The example of ISO 32000: codes 256 45 258 258 65 259 66 257.
        {"LZW reference example", QByteArray::fromHex("800b6050220c0c8501"), steps({"LZWDecode"}), "-----A---B"},
        {"LZW", encodeLZW(text), steps({"LZWDecode"}), text},
        {"LZW without early change", encodeLZW(text, false), steps({"LZW"}, lateChange), text},
        {"LZW of one repeated byte", encodeLZW(QByteArray(9000, 'x')), steps({"LZWDecode"}), QByteArray(9000, 'x')},
        {"LZW, empty", encodeLZW({}), steps({"LZWDecode"}), {}},
        {"ASCIIHex", encodeHex(text), steps({"ASCIIHexDecode"}), text},
        {"ASCIIHex in lower and upper case", "48 65 6C6c 6F>", steps({"AHx"}), "Hello"},
        {"RunLength", encodeRunLength(runs), steps({"RunLengthDecode"}), runs},
        {"ASCIIHex, LZW", encodeHex(encodeLZW(text)), steps({"AHx", "LZW"}), text},
        {"ASCII85, RunLength", encode85(encodeRunLength(runs)), steps({"A85", "RL"}), runs},
        {"ASCIIHex, Flate", encodeHex(qbpdf::deflateData(text)), steps({"ASCIIHexDecode", "FlateDecode"}), text},
        {"RunLength, ASCIIHex, Flate", encodeRunLength(encodeHex(qbpdf::deflateData(runs))),
         steps({"RunLengthDecode", "ASCIIHexDecode", "FlateDecode"}), runs},
    };
    LogCapture capture;
    for (const Case &c : cases)
        EXPECT_EQ(qbpdf::FilterChain::decode(c.raw, c.steps), c.plain) << c.what;
    EXPECT_TRUE(capture.lines().isEmpty()) << capture.lines().join(u'\n').toStdString();
    EXPECT_TRUE(qbpdf::FilterChain::canDecode(steps({"LZWDecode", "LZW", "ASCIIHexDecode", "AHx", "RunLengthDecode", "RL"})));
}

TEST(FilterChain, DamagedStandardFilterDataDecodesAsFarAsItGoes)
{
    const QByteArray text = varied(3000);
    const QByteArray lzw = encodeLZW(text);
    QByteArray runOfSix = encodeRunLength("abcdef");
    runOfSix.chop(1);
    struct Case
    {
        const char *what;
        QByteArray raw;
        QList<qbpdf::FilterStep> steps;
        QByteArray plain; // what the data allows
        QString log;
        bool plainStartsOnly = false; // the decoded bytes are the start of `plain`
    };
    const Case cases[] = {
        {"LZW cut short", lzw.left(lzw.size() / 2), steps({"LZWDecode"}), text,
         "LZWDecode: the code stream ends without its end marker.", true},
        {"LZW code past the table", QByteArray::fromHex("8017bfe0"), steps({"LZWDecode"}), "^", "LZWDecode: invalid code 511."},
        {"odd number of hex digits", "48656c6c6>", steps({"AHx"}), "Hell`",
         "ASCIIHexDecode: odd number of digits; the last one is read as if a 0 followed it."},
        {"hex without its end", "4865", steps({"AHx"}), "He", "ASCIIHexDecode: the data ends without '>'."},
        {"not hex", "48 65 zz 6c>", steps({"AHx"}), "He", "ASCIIHexDecode: invalid character 122; decoding stops there."},
        {"run length without its end marker", runOfSix, steps({"RL"}), "abcdef",
         "RunLengthDecode: the data ends without its end marker."},
        {"run length cut inside a literal run", QByteArray("" "abc", 4), steps({"RL"}), "abc",
         "RunLengthDecode: the data ends inside a run."},
        {"run length cut before a repeated byte", QByteArray("" "ab" "þ", 4), steps({"RL"}), "ab",
         "RunLengthDecode: the data ends inside a run."},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        const QByteArray decoded = qbpdf::FilterChain::decode(c.raw, c.steps).value_or("(nothing)");
        if (c.plainStartsOnly)
            EXPECT_TRUE(decoded.size() > text.size() / 3 && c.plain.startsWith(decoded)) << c.what;
        else
            EXPECT_EQ(decoded, c.plain) << c.what;
        EXPECT_EQ(capture.lines(), QStringList{c.log}) << c.what;
    }
}

TEST(FilterChain, ArbitraryBytesNeverReadPastTheirEndOrTheLimit)
{
    const qbpdf::InflationLimit limit{1 << 16, true};
    quint32 seed = 11;
    LogCapture capture;
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes(round * 7 % 2048, '\0');
        for (char &byte : bytes) {
            seed = seed * 1664525 + 1013904223;
            byte = char(seed >> 24);
        }
        for (const char *filter : {"LZWDecode", "ASCIIHexDecode", "RunLengthDecode"}) {
            const std::optional<QByteArray> decoded = qbpdf::FilterChain::decode(bytes, steps({filter}), limit);
            EXPECT_LE(decoded.value_or(QByteArray()).size(), limit.bytes) << filter << " round " << round;
        }
    }
}

TEST(FilterChain, ExpandingFiltersStopAtTheLimit)
{
    const QByteArray zeros(1 << 16, '\0');
    const qbpdf::InflationLimit kept{1000, true};
    const qbpdf::InflationLimit refused{1000, false};
    for (const auto &[raw, filter] : {std::pair{encodeLZW(zeros), "LZWDecode"}, std::pair{encodeRunLength(zeros), "RunLengthDecode"}}) {
        LogCapture capture;
        EXPECT_EQ(qbpdf::FilterChain::decode(raw, steps({filter}), kept), zeros.left(1000)) << filter;
        EXPECT_TRUE(capture.lines().isEmpty()) << filter;
        EXPECT_EQ(qbpdf::FilterChain::decode(raw, steps({filter}), refused), std::nullopt) << filter;
        EXPECT_EQ(capture.lines(), (QStringList{"Bailing on inflation past 1000 bytes", QString::fromLatin1(filter) + ": decoding error."}));
    }
}

TEST(FilterChain, PredictorAppliesAfterInflation)
{
    // Two rows of three bytes, PNG Up on the second.
    const QByteArray rows = QByteArray::fromHex("00010203" "02010101");
    const auto decoded = qbpdf::FilterChain::decode(qbpdf::deflateData(rows), steps({"FlateDecode"}, {12, 3, 1, 8}));
    EXPECT_EQ(decoded.value_or("").toHex(), "010203020304");
    const auto expanded = qbpdf::FilterChain::decode(encodeLZW(rows), steps({"LZWDecode"}, {12, 3, 1, 8}));
    EXPECT_EQ(expanded.value_or("").toHex(), "010203020304");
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
        {encodeHex("BT ET"), steps({"AHx", "Unknown"}), {"Unsupported filter: Unknown"}},
        {"abc", steps({"FlateDecode"}), {"FlateDecode: decoding error."}},
        {"ab{c~>", steps({"ASCII85Decode", "FlateDecode"}), {"ASCII85Decode: bad character in ascii85 region: 0173"}},
        {encode85("not zlib"), steps({"A85", "Fl"}), {"FlateDecode: decoding error."}},
        {"\xff\xd8 not a jpeg", steps({"DCTDecode"}), {"DCTDecode: decoding error."}},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        EXPECT_EQ(qbpdf::FilterChain::decode(c.raw, c.steps), std::nullopt);
        EXPECT_EQ(capture.lines(), c.log);
    }
    EXPECT_FALSE(qbpdf::FilterChain::canDecode(steps({"FlateDecode", "JBIG2Decode"})));
    EXPECT_TRUE(qbpdf::FilterChain::canDecode(steps({"A85", "Fl", "DCT"})));
}

TEST(FilterChain, DCTGivesInterleavedSamples)
{
    const QByteArray grey = qbpdf::FilterChain::decode(tinyJpeg(1, 200), steps({"DCTDecode"})).value_or("");
    EXPECT_EQ(grey, QByteArray(16, char(200)));
    const QByteArray rgb = qbpdf::FilterChain::decode(encode85(tinyJpeg(3, 90)), steps({"A85", "DCT"})).value_or("");
    ASSERT_EQ(rgb.size(), 8 * 2 * 3);
    for (char sample : rgb)
        EXPECT_NEAR(uchar(sample), 90, 2);
}
