/*
 * Checks how PDF strings and dates are read from bytes and written back. Most string cases go
 * through readString(), which parses at offset 0 and lets the first byte choose between literal
 * and hex form; the result is then checked as raw bytes, as text or as written output. Text
 * decoding depends on a leading UTF-16 marker, which also affects where a literal ends, as does
 * encryption of the owning document. Date cases turn PDF date text into QDateTime values and back,
 * with the log watched for complaints.
 */
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// A plain C string converts only up to its first NUL, so cases with a 00 byte pass a QByteArray of
// explicit length.
std::shared_ptr<QBPDFObjectString> readString(const QByteArray &text, std::shared_ptr<QBPDFDocument> document = nullptr)
{
    return QBPDFObjectString::stringAtOffset(0, text, qbpdf::objectHolder(document), 0, 0, QBPDFObjectString::StringType::ByFirstByte, false, false);
}

TEST(QBPDFObjectString, ReadsLiteralAndHexForms)
{
    struct Case
    {
        QByteArray text;
        QByteArray bytes;
        // Source bytes used, delimiters included but nothing after them: "(a(b)c) " gives 7, not
        // 8.
        quint64 rawLength;
    };
    // Nested parentheses that balance need no escape. A backslash before a line end removes both,
    // and a bare CR LF becomes one LF. Octal escapes take at most three digits, so \1011 is "A"
    // then "1"; an unknown escape such as \q just loses its backslash. An odd hex digit count is
    // filled with 0, so ABC gives AB C0. A literal without its end is accepted up to the end of
    // input, unlike a hex string, which throws in the next test.
    const Case cases[] = {
        {"(a(b)c) ", "a(b)c", 7},
        {"(a\\)b)", "a)b", 6},
        {"(one\\\ntwo)", "onetwo", 10},
        {"(x\r\ny)", "x\ny", 6},
        {"(\\101\\1011 \\q)", "AA1 q", 14},
        {"(\\n\\r\\t\\b\\f\\\\)", "\n\r\t\b\f\\", 14},
        {"<48 65 6C6C 6F>", "Hello", 15},
        {"<ABC>", QByteArray("\xAB\xC0", 2), 5},
        {"<>", "", 2},
        {"(unterminated", "unterminated", 13},
    };
    for (const Case &c : cases) {
        const auto string = readString(c.text);
        EXPECT_EQ(string->stringData(), c.bytes) << c.text.constData();
        EXPECT_EQ(string->rawLength(), c.rawLength) << c.text.constData();
    }
}

TEST(QBPDFObjectString, MalformedStartAndEnd)
{
    // Gives an empty string when nothing is thrown, so a missing failure shows up as a mismatch of
    // messages.
    const auto reason = [](auto read) {
        try {
            read();
        } catch (const qbpdf::FolvexParseFailure &failure) {
            return failure.reason();
        }
        return QString();
    };
    EXPECT_EQ(reason([] { readString("<41 42"); }), QStringLiteral("Hex string must end with '>'."));
    // The type is named outright here, since readString() would leave the choice to the first
    // byte.
    EXPECT_EQ(reason([] {
                  QBPDFObjectString::stringAtOffset(0, "x", nullptr, 0, 0, QBPDFObjectString::StringType::Literal, false, false);
              }),
              QStringLiteral("String literal must start with '('."));
    EXPECT_EQ(reason([] {
                  QBPDFObjectString::stringAtOffset(0, "x", nullptr, 0, 0, QBPDFObjectString::StringType::Hexadecimal, false, false);
              }),
              QStringLiteral("Hex string must start with '<'."));
}

TEST(QBPDFObjectString, TextDecoding)
{
    const auto utf16 = readString("<FEFF00410042>");
    EXPECT_EQ(utf16->stringValue(), QStringLiteral("AB"));
    EXPECT_EQ(utf16->encoding(), QBPDFObjectString::Encoding::UTF16BigEndian);
    EXPECT_EQ(readString(QByteArray("(\xFE\xFF\x00\x41)", 6))->stringValue(), QStringLiteral("A"));
    EXPECT_EQ(readString(QByteArray("(\xFF\xFE\x41\x00)", 6))->stringValue(), QStringLiteral("A"));
    // A ")" that is the low byte of a UTF-16 unit is text.
    EXPECT_EQ(readString(QByteArray("(\xFE\xFF\x00)\x00\x41)", 8))->stringValue(), QStringLiteral(")A"));
    // A marker alone is the empty text; its bytes stay as they were.
    for (const QByteArray &marker : {QByteArray("<feff>"), QByteArray("<FFFE>"), QByteArray("(\xFE\xFF)", 4)}) {
        const auto empty = readString(marker);
        EXPECT_TRUE(empty->stringValue().isEmpty()) << marker.constData();
        // Both sides are upper-cased because the case of the hex digits need not survive writing.
        EXPECT_EQ(empty->directObject().toUpper(), marker.toUpper());
    }
    // Without a marker the bytes are PDFDocEncoding.
    EXPECT_EQ(readString("(\x80\x93\xA0\x18 \xE9)")->stringValue(), QStringLiteral("\u2022\uFB01\u20AC\u02D8 \u00E9"));
}

TEST(QBPDFObjectString, WritesEscapedLiteralsAndHex)
{
    EXPECT_EQ(readString("(a(b)c\\\\)")->directObject(), QByteArray("(a\\(b\\)c\\\\)"));
    // CR and LF need escapes of their own: written bare, the pair would be read back as a single
    // LF.
    EXPECT_EQ(QBPDFMakeString(QStringLiteral("x\r\ny"))->directObject(), QByteArray("(x\\r\\ny)"));
    EXPECT_EQ(QBPDFMakeStringUsingData(QByteArray("\x01\xAB", 2))->directObject(), QByteArray("<01AB>"));
    // Text beyond PDFDocEncoding is written as UTF-16BE with its marker; bytes that are
    // parentheses, backslashes or line ends inside the code units are escaped.
    const auto wide = QBPDFMakeString(QStringLiteral("\u0428(\u0A5C"));
    // The units are 0428, 0028 and 0A5C. Their bytes 28, 28, 0A and 5C are escaped one by one,
    // which splits units in the file but not after reading: 14 bytes in all.
    EXPECT_EQ(wide->directObject(), QByteArray("(\xFE\xFF\x04\\(\x00\\(\\n\\\\)", 14));
    EXPECT_EQ(wide->stringValue(), QStringLiteral("\u0428(\u0A5C"));
    // Written and read back, every byte survives.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const auto binary = std::make_shared<QBPDFObjectString>(all, true);
    // Swapping \r for \015 sends CR through an octal escape as well. The replacement touches only
    // byte 13, since the escaped backslash is followed by "]" and not by "r". The data starts with
    // 00, so no UTF-16 marker comes into play.
    EXPECT_EQ(readString(binary->directObject().replace("\\r", "\\015"))->stringData(), all);
}

TEST(QBPDFObjectString, EncryptedLiteralKeepsUnescapedClosingParenthesis)
{
    auto document = QBPDFDocument::create();
    qbpdf::documentDetail(*document).setPastDecryption(false); // bytes of a file that a password opened
    document->setEncryptionStatus(1);
    const QByteArray file("(a)b) 1");
    document->setDataRepresentation(sharedBytes(file));
    const auto encrypted = readString(file, document);
    // The same bytes are read twice, and only the document differs: with the encrypted one the
    // inner ")" is data, without it the string ends there and gives "a".
    EXPECT_EQ(encrypted->stringData(), QByteArray("a)b"));
    EXPECT_FALSE(encrypted->isDecrypted());
    EXPECT_EQ(readString(file)->stringData(), QByteArray("a"));
}

TEST(QBPDFObjectString, IndexedLookupStringIsDataOnly)
{
    // Read as text, FE FF would be a marker and ")" the low byte of the unit 0129. As plain data
    // the ")" closes the string, and the three bytes stay as they are.
    const auto lookup = QBPDFObjectString::stringAtOffset(0, "(\xFE\xFF\x01)", nullptr, 0, 0,
                                                          QBPDFObjectString::StringType::Literal, false, true);
    EXPECT_TRUE(lookup->isDataOnly());
    EXPECT_FALSE(lookup->isLiteral());
    EXPECT_EQ(lookup->stringData(), QByteArray("\xFE\xFF\x01"));
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

TEST(QBPDFObjectDate, ReadsPdfDates)
{
    LogCapture log;
    // The offset is subtracted to reach UTC: 12:30 at +01'00' is 11:30, and at -05'30' it is
    // 18:00. Missing parts fall back to 1 January and midnight, and the "D:" may be absent.
    const std::pair<const char *, QDateTime> cases[] = {
        {"D:20240229", utc(2024, 2, 29)},
        {"D:20240229123000+01'00'", utc(2024, 2, 29, 11, 30)},
        {"D:20240229123000-05'30'", utc(2024, 2, 29, 18, 0)},
        {"D:20240229123000+05'30", utc(2024, 2, 29, 7, 0)}, // without the closing apostrophe
        {"D:20240229123000Z", utc(2024, 2, 29, 12, 30)},
        {"2024", utc(2024, 1, 1)},
        {"D:20241301", utc(2025, 1, 1)}, // month 13 carries over
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(QBPDFObjectDate::dateFromPDFString(QString::fromLatin1(text)), expected) << text;
    EXPECT_FALSE(QBPDFObjectDate::dateFromPDFString(QStringLiteral("D:20a4")).isValid());
    EXPECT_FALSE(QBPDFObjectDate::dateFromPDFString(QStringLiteral("D:202")).isValid());
    // Checked before the next date, which does log. Up to here even the two unreadable dates were
    // turned down silently, as invalid values.
    EXPECT_TRUE(log.lines().isEmpty());

    // A space stands where Z or a sign belongs: it is reported, yet the time is kept and taken as
    // UTC.
    EXPECT_EQ(QBPDFObjectDate::dateFromPDFString(QStringLiteral("D:20240229123000 ")), utc(2024, 2, 29, 12, 30));
    EXPECT_TRUE(log.contains(QStringLiteral("Unexpected UT offset in date string")));
    EXPECT_EQ(QBPDFObjectDate::dateFromPDFString(QBPDFMakeString(QStringLiteral("D:1999"))), utc(1999, 1, 1));
}

TEST(QBPDFObjectDate, WritesPdfDates)
{
    // The time is written as local time with its offset, not converted: 09:15 stays 09:15 and
    // +05'30' follows.
    const QDateTime india(QDate(2021, 6, 1), QTime(9, 15, 0), QTimeZone(5 * 3600 + 30 * 60));
    const auto date = QBPDFMakeDate(india);
    EXPECT_EQ(date->stringValue(), QStringLiteral("D:20210601091500+05'30'"));
    EXPECT_EQ(date->dateValue(), india);
    EXPECT_EQ(QBPDFMakeDate(utc(2000, 1, 2, 3, 4, 5))->directObject(), QByteArray("(D:20000102030405Z00'00')"));
    EXPECT_EQ(QBPDFMakeDate(QDateTime(QDate(2000, 1, 2), QTime(3, 4), QTimeZone(-8 * 3600)))->stringValue(),
              QStringLiteral("D:20000102030400-08'00'"));
}

}
