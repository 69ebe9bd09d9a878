/*
 * Checks the ASCII85 decoder by round trips through a test encoder and by fixed inputs, where both
 * the result and the log lines must match.
 */
#include "codecs/QBPDFASCII85.h"
#include "support/ASCII85Encode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(QBPDFStreamDecode85, RoundTripsEveryLengthAndZeroRuns)
{
    for (int length = 0; length < 41; ++length) {
        QByteArray data;
        // Zeros at each fifth byte and in a tail of varying length mix zero groups with ordinary
        // and partial ones.
        for (int i = 0; i < length; ++i)
            data.append(char(i % 5 == 0 ? 0 : i * 37 + length));
        data.append(QByteArray(length % 9, '\0'));
        const auto decoded = QBPDFStreamDecode85(encode85(data, true, 10));
        ASSERT_TRUE(decoded.has_value()) << length;
        EXPECT_EQ(*decoded, data) << length;
    }
}

TEST(QBPDFStreamDecode85, Cases)
{
    struct Case
    {
        QByteArray input;
        std::optional<QByteArray> expected;
        QStringList log;
    };
    // A final group of n characters gives n - 1 bytes, so "D]" adds one, but without a closing ~ a
    // partial group is dropped. Whitespace and 0x7F are skipped, even between ~ and >. Errors
    // inside a group give no data, while a lone ~ only logs.
    const Case cases[] = {
        {"", QByteArray(), {}},
        {"z~>", QByteArray(4, '\0'), {}},
        {" z \x7f~ \n>", QByteArray(4, '\0'), {}},
        {"87cURD]i,\"Ebo80~>", QByteArray("Hello World!"), {}},
        {"87cURD]i,\"Ebo8", QByteArray("Hello Wo"), {}},
        {"87cUR~>", QByteArray("Hell"), {}},
        {"87cURD]~>", QByteArray("Hello"), {}},
        {"87z~>", std::nullopt, {"ASCII85Decode: z inside ascii85 5-tuple"}},
        {"87cURv~>", std::nullopt, {"ASCII85Decode: bad character in ascii85 region: 0166"}},
        {"87cUR~x", QByteArray("Hell"), {"ASCII85Decode: ~ without > in ascii85 section"}},
        {"87cUR~", QByteArray("Hell"), {"ASCII85Decode: ~ without > in ascii85 section"}},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        EXPECT_EQ(QBPDFStreamDecode85(c.input), c.expected) << c.input.constData();
        EXPECT_EQ(capture.lines(), c.log) << c.input.constData();
    }
}
