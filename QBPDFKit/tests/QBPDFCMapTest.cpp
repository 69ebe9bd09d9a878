/*
 * Feeds small CMap texts to the parser and checks which UTF-16 text each character code gives.
 * mapOf() parses a literal, units() builds the expected bytes, and failureReason() turns a parse
 * failure into its reason so that messages can be compared. Two lookups are told apart throughout:
 * lookup() answers std::nullopt for a code without an entry, while stringDataForGlyph() falls back
 * to the code itself. Two tests load predefined maps by registry and ordering instead of parsing
 * text.
 */
#include "fonts/QBPDFCMap.h"
#include <QBPDFKit/support/QBPDFException.h>
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The bytes go high byte first, the order the maps store their text in: units({0x2019}) is the two
// bytes 20 19. Characters beyond U+FFFF have to be passed as their two surrogates.
QByteArray units(std::initializer_list<char16_t> values)
{
    QByteArray bytes;
    for (char16_t value : values) {
        bytes.append(char(value >> 8));
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}

// The view is made from a plain C string, so it ends at the first NUL; a text with an embedded NUL
// can't be tested through this helper.
std::shared_ptr<QBPDFCMap> mapOf(const char *text)
{
    return QBPDFCMap::cmapWithData(QByteArrayView(text));
}

// Returns a null string when the text parses, so a test that expects a message also fails if
// nothing was thrown. An exception of another type is not caught here and fails the calling test.
QString failureReason(const char *text)
{
    try {
        mapOf(text);
    } catch (const qbpdf::FolvexParseFailure &failure) {
        return failure.reason();
    }
    return {};
}

} // namespace

TEST(QBPDFCMap, BfCharEntriesAndTheFallback)
{
    const auto map = mapOf("/CIDInit /ProcSet findresource begin\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
                           "1 beginbfchar\n<01> <0041>\nendbfchar\nendcmap\n");
    EXPECT_EQ(map->lookup(1), units({u'A'}));
    EXPECT_FALSE(map->isTwoByte());
    EXPECT_EQ(map->lookup(2), std::nullopt);
    // Code 2 has no entry, so the code itself comes back as one 16-bit unit, 00 02, even though
    // the map is one-byte.
    EXPECT_EQ(map->stringDataForGlyph(2), units({2}));
    // The fallback keeps just the low 16 bits of a larger code: 0x12345 gives 23 45.
    EXPECT_EQ(map->stringDataForGlyph(0x12345), units({0x2345}));
}

TEST(QBPDFCMap, TwoByteIsInferredFromTheEntries)
{
    struct Case { const char *text; bool twoByte; };
    // Four-digit codes alone don't make a map two-byte: <0041> and <0042> mapped to themselves
    // stay one-byte, and the third entry with destination <2019> tips the result. A code above
    // 0xFF is enough by itself, as is a range with four-digit ends. Wide or long destinations of a
    // two-digit code are not.
    const Case cases[] = {
        {"2 beginbfchar\n<0041> <0041>\n<0042> <0042>\nendbfchar\n", false},
        {"3 beginbfchar\n<0041> <0041>\n<0042> <0042>\n<0043> <2019>\nendbfchar\n", true},
        {"1 beginbfchar\n<0100> <0041>\nendbfchar\n", true},
        {"1 beginbfchar\n<41> <2019>\nendbfchar\n", false},
        {"1 beginbfchar\n<41> <00410042>\nendbfchar\n", false},
        {"1 beginbfrange\n<0020> <0022> <0041>\nendbfrange\n", true},
        {"1 beginbfrange\n<20> <22> <0041>\nendbfrange\n", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(mapOf(c.text)->isTwoByte(), c.twoByte) << c.text;
        // The second pass puts the whole text on one line, since the inference must not depend on
        // where lines end.
        EXPECT_EQ(QBPDFCMap::cmapWithData(QByteArray(c.text).replace('\n', ' '))->isTwoByte(), c.twoByte) << c.text;
    }
}

TEST(QBPDFCMap, BlankAndHyphenListsBecomeOneCharacter)
{
    // A destination made up of tab, carriage return, space and no-break space becomes one space,
    // and one of hyphen, soft hyphen and U+2010 becomes one hyphen. The "fi" entry guards the
    // other side: an ordinary destination of several units must not be shortened.
    const auto map = mapOf("3 beginbfchar\n<01> <0009000D002000A0>\n<02> <002D00AD2010>\n<03> <00660069>\nendbfchar\n");
    EXPECT_EQ(map->lookup(1), units({u' '}));
    EXPECT_EQ(map->lookup(2), units({u'-'}));
    EXPECT_EQ(map->lookup(3), units({u'f', u'i'}));
}

TEST(QBPDFCMap, RangesMapConsecutiveValuesOrListedStrings)
{
    // Three forms of range: a start value that counts up, a list with one string per code, and a
    // start of several units. The list holds two strings for three codes and is broken across
    // lines.
    const auto map = mapOf("3 beginbfrange\n<20> <22> <0041>\n<30> <32> [<0061>\n<0062>]\n<40> <41> <00660069>\nendbfrange\n");
    EXPECT_EQ(map->lookup(0x21), units({u'B'}));
    // Range ends are inclusive, so 0x22 is the last code of the first range and 0x23 the first one
    // outside it.
    EXPECT_EQ(map->lookup(0x23), std::nullopt);
    EXPECT_EQ(map->lookup(0x31), units({u'b'}));
    EXPECT_EQ(map->lookup(0x32), std::nullopt);
    // A destination of several units counts up in its last unit.
    EXPECT_EQ(map->lookup(0x40), units({u'f', u'i'}));
    EXPECT_EQ(map->lookup(0x41), units({u'f', u'j'}));

    // A list shorter than its range is accepted and leaves the remaining codes unmapped. A list
    // that is too long raises instead; see MalformedRangesRaise.
    const auto short_ = mapOf("1 beginbfrange\n<20> <22> [<0041>]\nendbfrange\n");
    EXPECT_EQ(short_->lookup(0x20), units({u'A'}));
    EXPECT_EQ(short_->lookup(0x21), std::nullopt);
}

TEST(QBPDFCMap, BfCharBeatsRangesAndEarlierRangesBeatLaterOnes)
{
    // Code 0x21 lies in the bfchar entry and in both ranges, and the entry wins. Code 0x22 would
    // be 'C' from the first range (0x41 + 2) and 'b' from the second (0x61 + 1), and the first
    // wins. Code 0x23 is in the second range alone: 0x61 + 2 is 'c'.
    const auto map = mapOf("1 beginbfchar\n<21> <0078>\nendbfchar\n2 beginbfrange\n<20> <22> <0041>\n<21> <23> <0061>\nendbfrange\n");
    EXPECT_EQ(map->lookup(0x21), units({u'x'}));
    EXPECT_EQ(map->lookup(0x22), units({u'C'}));
    EXPECT_EQ(map->lookup(0x23), units({u'c'}));
}

TEST(QBPDFCMap, ManyRangesInAnyOrderFindTheirCodes)
{
    // Ranges listed from the highest codes down, with gaps between them: every code inside a
    // range finds it, codes in the gaps and beyond either end find nothing.
    QByteArray text = "100 beginbfrange\n";
    // Range i covers the five codes from i * 10 to i * 10 + 4, while the destinations run on
    // without gaps. A code matched to a neighbouring range therefore gives a visibly different
    // character.
    for (int i = 99; i >= 0; --i)
        text += QString::asprintf("<%04X> <%04X> <%04X>\n", i * 10, i * 10 + 4, 0x4E00 + i * 5).toLatin1();
    text += "endbfrange\n";
    const auto map = QBPDFCMap::cmapWithData(text);
    // Code 503 is the fourth code of range 50: 0x4E00 + 50 * 5 + 3 = 0x4EFD. Codes 0 and 994 are
    // the two extremes of the whole map.
    for (uint32_t code : {0u, 4u, 10u, 503u, 994u})
        EXPECT_EQ(map->lookup(code), units({char16_t(0x4E00 + code / 10 * 5 + code % 10)})) << code;
    for (uint32_t code : {5u, 9u, 505u, 995u, 100000u})
        EXPECT_EQ(map->lookup(code), std::nullopt) << code;
}

TEST(QBPDFCMap, MalformedRangesRaise)
{
    // Three strings for the two codes 0x20 and 0x21 raise an error. So does a name as a range's
    // destination, whereas a bfchar entry with a name is merely skipped and logged.
    EXPECT_EQ(failureReason("1 beginbfrange\n<20> <21> [<0041> <0042> <0043>]\nendbfrange\n"),
              QStringLiteral("Encountered more replacements than were expected for a range in a CMap beginbfrange operator."));
    EXPECT_EQ(failureReason("1 beginbfrange\n<20> <21> /A\nendbfrange\n"),
              QStringLiteral("Failed to parse a range in a CMap beginbfrange operator."));
}

TEST(QBPDFCMap, LineBreaksDoNotChangeWhatIsRead)
{
    // The same map written over many lines, on one line, with CR line ends, and with no blank
    // between tokens where the syntax allows it: every layout gives the same text.
    const QByteArray text = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS \\) beginbfchar) /Supplement 0 >> def\n"
                            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                            "4 beginbfchar\n<0001> <00660069>\n<0002> <D83DDE00>\n<0003> < 00 42 >\n65 <0058>\nendbfchar\n"
                            "5 beginbfrange\n<0004> <0005> [<0041> <0042>]\n<0010> <0011> <00660069>\n"
                            "<0020> <0022> <00FE>\n<00FE> <0101> <0410>\n<0030> <0032> [<0061>\n<0062>\n<D835DC00>]\n"
                            "endbfrange\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const std::pair<uint32_t, QString> expected[] = {
        {0x01, u"fi"_s}, {0x02, u"\U0001F600"_s}, {0x03, u"B"_s}, {65, u"X"_s},
        {0x04, u"A"_s}, {0x05, u"B"_s},
        {0x10, u"fi"_s}, {0x11, u"fj"_s},
        // Past the low byte the last unit goes on counting, as pdftotext and mutool read it.
        {0x22, u"\u0100"_s},
        {0x00FF, u"\u0411"_s}, {0x0100, u"\u0412"_s}, {0x0101, u"\u0413"_s},
        {0x30, u"a"_s}, {0x31, u"b"_s}, {0x32, u"\U0001D400"_s},
    };
    QByteArray packed = text;
    // Blanks and line ends are removed just where an angle bracket already separates the tokens.
    // The blank after the decimal 65 stays.
    packed.replace("> <", "><").replace("\n<", "<").replace(">\n", ">");
    for (const QByteArray &layout : {text, QByteArray(text).replace('\n', ' '), QByteArray(text).replace('\n', '\r'), packed}) {
        const auto map = QBPDFCMap::cmapWithData(layout);
        EXPECT_TRUE(map->isTwoByte()) << layout.constData();
        for (const auto &[code, string] : expected) {
            const QByteArray found = map->lookup(code).value_or("-");
            QString decoded;
            // Each byte is cast to quint8 before it is combined, because a plain char such as 0xD8
            // may be negative and would spill its sign into the high bits.
            for (qsizetype i = 0; i + 1 < found.size(); i += 2)
                decoded.append(QChar(char16_t(quint8(found[i]) << 8 | quint8(found[i + 1]))));
            EXPECT_EQ(decoded, string) << "code " << code << " in " << layout.constData();
        }
        EXPECT_EQ(map->lookup(0x33), std::nullopt);
    }
}

TEST(QBPDFCMap, SectionsEndAtTheirClosingWordOrTheEndOfTheText)
{
    // The count is not trusted: entries are read up to the closing word, or up to the next
    // word when that is missing; an entry cut off by the end of the text is dropped.
    const auto uncounted = mapOf("1 beginbfchar\n<01> <0041> <02> <0042>\n<03> <0043>\nendbfchar\n");
    EXPECT_EQ(uncounted->lookup(2), units({u'B'}));
    EXPECT_EQ(uncounted->lookup(3), units({u'C'}));
    // With endbfchar missing, endcmap closes the section, so the pair after /CMap is not taken as
    // an entry.
    const auto unclosed = mapOf("1 beginbfchar <01> <0041> endcmap /CMap <02> <0042>");
    EXPECT_EQ(unclosed->lookup(1), units({u'A'}));
    EXPECT_EQ(unclosed->lookup(2), std::nullopt);
    // A percent sign hides the rest of its line, including a complete section, and reading resumes
    // after the line end.
    const auto commented = mapOf("% 1 beginbfchar <02> <0058> endbfchar\n1 beginbfchar <01> <0041> endbfchar");
    EXPECT_EQ(commented->lookup(1), units({u'A'}));
    EXPECT_EQ(commented->lookup(2), std::nullopt);
    const auto cut = mapOf("2 beginbfchar\r<01> <0041>\r<02> <00");
    EXPECT_EQ(cut->lookup(1), units({u'A'}));
    EXPECT_EQ(cut->lookup(2), std::nullopt);
}

// Each kind of destination that is no hexadecimal string is skipped and logged as what it is.
TEST(QBPDFCMap, NamedDecimalAndLiteralDestinationsAreSkipped)
{
    // The capture is opened before the parse, as the messages are logged while the text is read.
    LogCapture capture;
    // Each skipped destination still uses up its place in the pair. Otherwise the destination
    // would be read as the next code and the later entries would shift.
    const auto map = mapOf("/CIDInit begin 4 beginbfchar <01> <0041> <02> /B <03> 67 <04> (D) endbfchar end");
    EXPECT_EQ(map->lookup(1), units({u'A'}));
    for (const quint32 code : {2, 3, 4})
        EXPECT_EQ(map->lookup(code), std::nullopt) << code;
    EXPECT_EQ(capture.lines(), (QStringList{QStringLiteral("dstCode is named character; ignoring"),
                                            QStringLiteral("dstCode is unexpectedly decimal; ignoring"),
                                            QStringLiteral("dstCode is not a hexadecimal string; ignoring")}));
}

TEST(QBPDFCMap, PredefinedUcs2MapsComeFromTheResources)
{
    const auto japan = QBPDFCMap::cmapWithRegistry(QStringLiteral("Adobe"), QStringLiteral("Japan1"));
    EXPECT_TRUE(japan->isTwoByte());
    EXPECT_EQ(japan->lookup(0x22), units({u'A'}));          // CID 34: Latin A, from a range
    EXPECT_EQ(japan->lookup(0x3d), units({0x00A5}));        // CID 61: yen sign, a bfchar entry
    EXPECT_EQ(japan->lookup(843), units({0x3042}));         // CID 843: hiragana a
    EXPECT_EQ(japan->lookup(1125), units({0x4E9C}));        // CID 1125: the first kanji

    // An ordering that doesn't exist and a registry with a path in it still give a usable map
    // rather than a null pointer: it is one-byte, and 0x41 reads as 'A'.
    for (const auto &[registry, ordering] : {std::pair{"Adobe", "Japan9"}, std::pair{"Adobe/..", "Japan1"}}) {
        const auto missing = QBPDFCMap::cmapWithRegistry(QString::fromLatin1(registry), QString::fromLatin1(ordering));
        EXPECT_FALSE(missing->isTwoByte());
        EXPECT_EQ(missing->stringDataForGlyph(0x41), units({u'A'}));
    }
}

TEST(QBPDFCMap, EveryTruncationParsesOrFailsCleanly)
{
    const QByteArray text = "3 beginbfchar\n<01> <0041><0102> <00660069>\n<03>\t< 00 42 >\nendbfchar\n"
                            "3 beginbfrange\n<20> <22> <0041>\n<0030> <0032> [<0061>\n<0062> <00630064>]\n"
                            "<40> <4F> <00\n>\nendbfrange\n";
    // Cuts the text after every possible byte, from nothing to the whole, in both layouts. A cut
    // may give a map or a FolvexParseFailure; any other exception ends the test as a failure.
    for (qsizetype length = 0; length <= text.size(); ++length) {
        for (const QByteArray &variant : {text.left(length), text.left(length).replace('\n', ' ')}) {
            try {
                const auto map = QBPDFCMap::cmapWithData(variant);
                // The result is ignored on purpose: the call just has to return for a map built
                // from cut text. Code 0x31 lies in the range with a list.
                map->stringDataForGlyph(0x31);
            } catch (const qbpdf::FolvexParseFailure &) {
            }
        }
    }
    // The uncut text must also be read correctly, or a parser that rejected everything would pass
    // the loop above.
    const auto whole = QBPDFCMap::cmapWithData(text);
    EXPECT_EQ(whole->lookup(0x102), units({u'f', u'i'}));
    EXPECT_EQ(whole->lookup(3), units({u'B'}));
    EXPECT_EQ(whole->lookup(0x32), units({u'c', u'd'}));
}

TEST(QBPDFCMap, PredefinedMapsCanBeMadeOnSeveralThreadsAtOnce)
{
    // The vector gets its full size before any thread starts, so the references stay valid and
    // each thread writes its own element.
    std::vector<std::shared_ptr<QBPDFCMap>> maps(4);
    std::vector<std::thread> threads;
    for (auto &map : maps)
        threads.emplace_back([&map] { map = QBPDFCMap::cmapWithRegistry(QStringLiteral("Adobe"), QStringLiteral("GB1")); });
    // Joining comes before the maps are read, as it makes the threads' writes visible here.
    for (std::thread &thread : threads)
        thread.join();
    for (const auto &map : maps)
        EXPECT_EQ(map->lookup(0x22), units({u'A'}));
}

TEST(QBPDFCMap, AnEmptyDestinationMapsToNoText)
{
    // "<>" is an entry of its own (the code shows nothing), not a missing one.
    for (const char *text : {"1 beginbfchar\n<03> <>\nendbfchar\n", "1 beginbfchar <03> <> endbfchar"}) {
        const auto map = mapOf(text);
        // An optional holding an empty array differs from std::nullopt, so this check fails if the
        // entry was dropped.
        EXPECT_EQ(map->lookup(3), QByteArray()) << text;
        // Here the fallback would give 00 03; the empty entry has to suppress it.
        EXPECT_EQ(map->stringDataForGlyph(3), QByteArray()) << text;
        EXPECT_EQ(map->lookup(4), std::nullopt) << text;
    }
}

// A range counted past the last low unit leaves no lone high unit: U+FFFD takes its place, as
// pdftotext reads it.
TEST(QBPDFCMap, SurrogatePairDestinationsKeepBothUnits)
{
    // Counting applies to the last unit alone: DC00 + 1 is DC01, still a low surrogate, so the
    // pair holds. DFFF + 1 is E000, which is none, so D83D would be left alone and FFFD is put in
    // its place.
    const auto map = mapOf("2 beginbfchar\n<4B> <D83CDDEE>\n<4C> <D83CDDEED83CDDE9>\nendbfchar\n"
                           "2 beginbfrange\n<50> <51> <D835DC00>\n<41> <42> <D83DDFFF>\nendbfrange\n");
    EXPECT_EQ(map->lookup(0x4B), units({0xD83C, 0xDDEE}));
    EXPECT_EQ(map->lookup(0x4C), units({0xD83C, 0xDDEE, 0xD83C, 0xDDE9}));
    EXPECT_EQ(map->lookup(0x51), units({0xD835, 0xDC01}));
    EXPECT_EQ(map->lookup(0x41), units({0xD83D, 0xDFFF}));
    EXPECT_EQ(map->lookup(0x42), units({0xFFFD, 0xE000}));
}
