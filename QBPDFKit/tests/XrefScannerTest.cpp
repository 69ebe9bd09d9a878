/*
 * Checks how cross-reference data is found and read straight from bytes, with no document opened.
 * The calls follow the path a reader takes: the last startxref gives an offset, the table there
 * splits into subsections, and an entry offset from a subsection is handed to the entry reader.
 * Walking the whole file for object headers is checked too. The inputs are inline literals and the
 * results byte positions in them, so editing a literal shifts the numbers expected below it.
 */
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "xref/XrefScanner.h"

#include <gtest/gtest.h>

TEST(XrefScanner, FindsStartxrefFromTheEndDespiteJunk)
{
    // The earlier startxref with value 1 and the text after the last %%EOF must not win; the
    // spaces before 123 are skipped.
    const QByteArray file = "%PDF-1.4\nstartxref\n1\n%%EOF\nxref\nstartxref\n  123\n%%EOF\njunk after the end\n";
    const qsizetype keyword = qbpdf::XrefScanner::findStartxref(file);
    EXPECT_EQ(keyword, file.lastIndexOf("startxref"));
    EXPECT_EQ(qbpdf::XrefScanner::startxrefValue(file, keyword), 123u);
    EXPECT_EQ(qbpdf::XrefScanner::findStartxref("startXREF\n5\n%%EOF\n"), -1); // at offset 0
    // The first letter has to be a lowercase s, while the other letters match in either case, as
    // the next check shows.
    EXPECT_EQ(qbpdf::XrefScanner::findStartxref("x StartXref\n5\n%%EOF\n"), -1);
    EXPECT_EQ(qbpdf::XrefScanner::findStartxref("x sTARTXREF\n5\n%%EOF\n"), 2);
}

TEST(XrefScanner, ObjectHeadersAndXrefKeywords)
{
    const auto header = qbpdf::XrefScanner::objectHeaderAt("\n 12 3 obj<<>>", 0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->number, 12u);
    EXPECT_EQ(header->generation, 3u);
    EXPECT_EQ(header->keywordOffset, 7);
    // Refused in turn: object number 0, a generation above 65535, a missing generation, a zero in
    // place of the letter o, and no numbers.
    for (const char *bad : {"0 0 obj", "12 65536 obj", "12obj", "12 0 0bj", "xref"})
        EXPECT_FALSE(qbpdf::XrefScanner::objectHeaderAt(bad, 0)) << bad;

    const QByteArray file = "xref\n0 1\nstartxref\n9\n%%EOF";
    // The xref inside startxref, at offset 14, is passed over on the way back to the real keyword
    // at 0.
    EXPECT_EQ(qbpdf::XrefScanner::findXrefBackward(file, file.size()), 0);
    EXPECT_EQ(qbpdf::XrefScanner::findXrefForward(file, 1), -1);
    EXPECT_EQ(qbpdf::XrefScanner::findXrefForward("startxref xref", 0), 10);
}

TEST(XrefScanner, ClassicEntriesWithEveryLineEnd)
{
    struct Case
    {
        QByteArray entry;
        quint64 offset;
        quint32 generation;
        char flag;
        // Bytes from the entry's start to where reading goes on: 18 for the fields, plus what is
        // taken of the line end.
        qsizetype length;
    };
    // A lone CR or LF gives 19, so the bytes after it stay unread. A negative offset reads as 0.
    // With three trailing spaces the length is 21, which stops at the line feed.
    const Case cases[] = {
        {"0000000015 00000 n \n0", 15, 0, 'n', 20},
        {"0000000015 00000 n\r\n0", 15, 0, 'n', 20},
        {"0000000015 00000 n\n0000", 15, 0, 'n', 19},
        {"0000000000 65535 f\rtrailer", 0, 65535, 'f', 19},
        {"0000000015 00002 n", 15, 2, 'n', 18},
        {"-000000001 00000 n \n", 0, 0, 'n', 20},
        {"0000000015 00000 n   \n", 15, 0, 'n', 21},
    };
    for (const Case &c : cases) {
        const auto entry = qbpdf::XrefScanner::readClassicEntry(c.entry, 0);
        EXPECT_EQ(entry.offset, c.offset) << c.entry.constData();
        EXPECT_EQ(entry.generation, c.generation) << c.entry.constData();
        EXPECT_EQ(entry.flag, c.flag) << c.entry.constData();
        EXPECT_EQ(entry.length, c.length) << c.entry.constData();
    }
}

TEST(XrefScanner, ClassicTableSubsections)
{
    const QByteArray table = "xref\n1 2\n0000000000 65535 f\r\n0000000015 00000 n\r\n"
                             "7 1\n0000000099 00000 n\ntrailer\n<< >>";
    const auto read = qbpdf::XrefScanner::readClassicTable(table, 0);
    ASSERT_EQ(read.subsections.size(), 2);
    EXPECT_EQ(read.subsections[0].first, 0u); // "1 2" over the free head entry starts at 0
    EXPECT_EQ(read.subsections[0].count, 2u);
    EXPECT_EQ(read.subsections[0].entryOffset, 9);
    EXPECT_EQ(read.subsections[1].first, 7u);
    // Entries of 20 bytes from offset 9 end at 49, and the "7 1" line puts this one at 53.
    EXPECT_EQ(qbpdf::XrefScanner::readClassicEntry(table, read.subsections[1].entryOffset).offset, 99u);
    EXPECT_EQ(read.trailerOffset, table.indexOf("trailer"));

    // 900 entries are declared but one is present.
    EXPECT_THROW(qbpdf::XrefScanner::readClassicTable("xref\n0 900\n0000000000 65535 f \n", 0), qbpdf::FolvexParseFailure);
    // The same cut table where the bytes may end inside it: none, without an exception.
    EXPECT_FALSE(qbpdf::XrefScanner::classicTableWithin("xref\n0 900\n0000000000 65535 f \n", 0));
    EXPECT_EQ(qbpdf::XrefScanner::classicTableWithin(table, 0)->trailerOffset, read.trailerOffset);
}

TEST(XrefScanner, BigEndianFieldsAndBodies)
{
    const QByteArray bytes = QByteArray::fromHex("01000a0002ffffffffffffffff");
    EXPECT_EQ(qbpdf::XrefScanner::readBigBytes(bytes, 0, 1), 1u);
    EXPECT_EQ(qbpdf::XrefScanner::readBigBytes(bytes, 1, 2), 10u);
    EXPECT_EQ(qbpdf::XrefScanner::readBigBytes(bytes, 3, 0), 0u);
    EXPECT_EQ(qbpdf::XrefScanner::readBigBytes(bytes, 5, 8), 0xffffffffffffffffu);
    // One byte is left of the four asked for, and it is not shifted up for the missing ones.
    EXPECT_EQ(qbpdf::XrefScanner::readBigBytes(bytes, 12, 4), 0xffu); // cut at the end

    const QByteArray object = "junk 12 0 obj\r\n  << >>";
    EXPECT_EQ(qbpdf::XrefScanner::bodyOffset(object, 5), object.indexOf("<<"));
    EXPECT_EQ(qbpdf::XrefScanner::bodyOffset(object, 5, 4), std::nullopt);
    EXPECT_EQ(qbpdf::XrefScanner::bodyOffset(object, 99), std::nullopt);
}

TEST(XrefScanner, WalkFindsHeadersAndSkipsLookalikes)
{
    // "3 0 object" runs on past the keyword and "x4" has a letter against its number, so neither
    // counts as a header.
    const QByteArray file = "%PDF-1.4\n1 0 obj\n<< /Subj (x) >>\nendobj\n2 0 obj [ 3 0 object ] endobj\n"
                            "x4 0 obj\n 10 5 obj 7 endobj\n";
    QList<std::pair<quint32, quint32>> found;
    qbpdf::XrefScanner::walkObjects(file, [&](const qbpdf::XrefScanner::ObjectHeader &header, qsizetype body) {
        found.append({header.number, header.generation});
        // The body offset handed over is already past any white space.
        EXPECT_EQ(qbpdf::skipWhitespace(file, body), body);
    });
    const QList<std::pair<quint32, quint32>> expected{{1, 0}, {2, 0}, {10, 5}};
    EXPECT_EQ(found, expected);
}
