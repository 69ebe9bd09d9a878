/*
 * Tests how a font dictionary turns character codes into text, widths and names. The helpers parse
 * a dictionary from inline text, attach a /ToUnicode stream where one is given and make the font
 * from it, so a case is little more than a PDF snippet with its expected result. Text can come
 * from the character map, from /Differences, from a base or built-in encoding, or through CIDs of
 * a published CMap, and many cases settle which of these wins. Widths are compared in text space,
 * so 500 in a /Widths array is 0.5.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "fonts/QBPDFCMap.h"
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A font dictionary written inline, with an optional /ToUnicode stream of the given bytes
// (Flate-compressed when `flate`).
std::shared_ptr<QBPDFObjectDictionary> fontDictionary(const char *text, const QByteArray &toUnicode = {}, bool flate = false)
{
    const auto data = std::make_shared<const QByteArray>(text);
    // The text is parsed as an inline object at offset 0 of its own buffer; the blank document is
    // there just to run the parser.
    const QBPDFObjectPtr object = QBPDFDocument::create()->objectAtOffset(0, data, QBPDFParseOptionInline, 0, 0);
    auto dictionary = object->resolvedDictionary();
    if (!toUnicode.isEmpty()) {
        // qCompress puts a four-byte length in front of the zlib data. FlateDecode expects the
        // bare zlib stream, so those four bytes are cut off.
        const auto bytes = std::make_shared<const QByteArray>(flate ? qCompress(toUnicode).mid(4) : toUnicode);
        auto streamDictionary = QBPDFMakeDictionary({{QStringLiteral("Length"), QBPDFMakeInteger(bytes->size())}});
        if (flate)
            streamDictionary->setObject(QStringLiteral("Filter"), QBPDFMakeName(QStringLiteral("FlateDecode")));
        // The range covers the whole buffer, because these bytes hold nothing but the stream's
        // data.
        dictionary->setObject(QStringLiteral("ToUnicode"),
                              std::make_shared<QBPDFObjectStream>(streamDictionary, bytes,
                                                                  QBPDFObjectStream::Range{0, quint64(bytes->size())}));
    }
    return dictionary;
}

std::shared_ptr<QBPDFFont> font(const char *text, const QByteArray &toUnicode = {})
{
    return QBPDFFont::fontWithFontDictionary(fontDictionary(text, toUnicode));
}

// Gives the reason of a parse failure, or an empty string when the font is made. Exceptions of
// other types pass through and fail the test.
QString failureReason(const char *text, const QByteArray &toUnicode = {})
{
    try {
        font(text, toUnicode);
    } catch (const qbpdf::FolvexParseFailure &failure) {
        return failure.reason();
    }
    return {};
}

// Maps 0003 to H and 0004 to i, and the range 0010 to 0012 to U+4E00 and up, so 0011 gives U+4E01.
// Other codes are left out on purpose, for the tests of the fallback.
const QByteArray identityMap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                               "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                               "2 beginbfchar\n<0003> <0048>\n<0004> <0069>\nendbfchar\n"
                               "1 beginbfrange\n<0010> <0012> <4E00>\nendbfrange\nendcmap\n";

} // namespace

TEST(QBPDFFont, SimpleEncodingsDecodeOneByteCodes)
{
    struct Case { const char *dictionary; QByteArray data; QString text; };
    // A code the encoding leaves undefined, such as 81 in WinAnsi, gives U+0000, which is why that
    // text needs an explicit length. Differences count up from the last number: from 250 on, f
    // lands on 255 and g falls off the end. In the case with the huge start, counting past the
    // largest 64-bit integer must do no harm, and the run from -1 puts b on code 0.
    const Case cases[] = {
        {"<< /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding >>", "\x80\x81\x41", QString::fromUtf16(u"\u20AC\u0000A", 3)},
        {"<< /Subtype /Type1 /BaseFont /Times-Roman /Encoding /MacRomanEncoding >>", "\xDB\xF0", QString::fromUtf16(u"\u20AC\uF8FF")},
        {"<< /Subtype /Type1 /BaseFont /Helvetica >>", "It\x27s", QString::fromUtf16(u"It\u2019s")},
        {"<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /B] >> >>", "AC", QStringLiteral("BC")},
        {"<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /Euro /C66 /uni00E9 /u00E8] >> >>",
         "ABCD\x80", QString::fromUtf16(u"\u20AC\u0042\u00E9\u00E8\u20AC")},
        {"<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [250 /a /b /c /d /e /f /g] >> >>",
         "\xFA\xFF", QStringLiteral("af")},
        {"<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [9223372036854775807 /a /b -1 /a /b] >> >>",
         QByteArray(1, '\0'), QStringLiteral("b")},
        // A TrueType font without an encoding reads its codes as Windows text.
        {"<< /Subtype /TrueType /BaseFont /Arial >>", "\xE4\x27\x80", QString::fromUtf16(u"\u00E4'\u20AC")},
        // Symbol and ZapfDingbats read through their own encodings unless another is named;
        // Differences change that encoding.
        {"<< /Subtype /Type1 /BaseFont /Symbol >>", "ap\xB7", QString::fromUtf16(u"\u03B1\u03C0\u2022")},
        {"<< /Subtype /Type1 /BaseFont /ZapfDingbats >>", "48l", QString::fromUtf16(u"\u2714\u2718\u25CF")},
        {"<< /Subtype /Type1 /BaseFont /ZaDb /Encoding << /Differences [65 /a20] >> >>", "A4", QString::fromUtf16(u"\u2714\u2714")},
        {"<< /Subtype /Type1 /BaseFont /Symbol /Encoding /WinAnsiEncoding >>", "a", QStringLiteral("a")},
        // Latin ligatures read as their letters.
        {"<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /fi /ffl /uniFB06 /uniFB13] >> >>", "ABCD",
         QString::fromUtf16(u"fifflst\uFB13")},
    };
    for (const Case &c : cases) {
        const auto f = font(c.dictionary);
        EXPECT_FALSE(f->isTwoByte()) << c.dictionary;
        EXPECT_EQ(f->stringForData(c.data), c.text) << c.dictionary;
    }
}

// Dingbat glyph names mean dingbats only in a dingbats font; a Type 3 font that names its
// glyphs so at the codes of accented letters shows those letters, as its codes mean in Latin.
TEST(QBPDFFont, DingbatNamesOutsideADingbatsFontKeepTheCodesLetters)
{
    struct Case { const char *dictionary; QByteArray data; QString text; };
    // In the first font E0 is named a192 but reads as the letter that E0 has in Latin text. The
    // second shows that the named base encoding decides: 88 is that same letter in MacRoman. The
    // last two are dingbats fonts, one with a subset prefix and a longer name, and there a192
    // keeps its own meaning.
    const Case cases[] = {
        {"<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 65 /LastChar 65 /Widths [500] "
         "/Encoding << /Differences [65 /A 192 /a194 224 /a192 231 /a195] >> >>",
         "A\xE0\xC0\xE7", QString::fromUtf16(u"A\u00E0\u00C0\u00E7")},
        {"<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 65 /LastChar 65 /Widths [500] "
         "/Encoding << /BaseEncoding /MacRomanEncoding /Differences [136 /a192] >> >>",
         "\x88", QString::fromUtf16(u"\u00E0")},
        {"<< /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding << /Differences [224 /a192] >> >>", "\xE0",
         QString::fromUtf16(u"\u279A")},
        {"<< /Subtype /Type1 /BaseFont /ABCDEF+ITCZapfDingbats /FontDescriptor << /FontName /ABCDEF+ITCZapfDingbats /Flags 4 >> "
         "/Encoding << /Differences [224 /a192] >> >>",
         "\xE0", QString::fromUtf16(u"\u279A")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(font(c.dictionary)->stringForData(c.data), c.text) << c.dictionary;
}

TEST(QBPDFFont, EmbeddedType1ProgramsWithoutAnEncodingEntryBringTheirOwn)
{
    // Puts a Type 1 program into the font descriptor as /FontFile. The descriptor is changed in
    // place, so this has to happen before the font is made from the dictionary.
    const auto programFont = [](const QByteArray &program) {
        auto dictionary = fontDictionary("<< /Subtype /Type1 /BaseFont /CMR10 /FontDescriptor << /FontName /CMR10 >> >>");
        const auto bytes = std::make_shared<const QByteArray>(program);
        const auto file = std::make_shared<QBPDFObjectStream>(
            QBPDFMakeDictionary({{QStringLiteral("Length"), QBPDFMakeInteger(bytes->size())}}), bytes,
            QBPDFObjectStream::Range{0, quint64(bytes->size())});
        dictionary->object(QStringLiteral("FontDescriptor"))->resolvedDictionary()->setObject(QStringLiteral("FontFile"), file);
        return QBPDFFont::fontWithFontDictionary(dictionary);
    };
    // The program fills its array with .notdef and then names codes 12 and 65. The line after
    // eexec belongs to the encrypted part and must not count, or code 66 would read as C.
    const auto tex = programFont("%!PS-AdobeFont-1.0: CMR10\n/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
                                 "dup 12 /fi put\ndup 65 /B put\nreadonly def\ncurrentfile eexec\ndup 66 /C put");
    // The literal is split because \x0CAB would be read as one long hex escape. 0C gives fi as two
    // letters, A gives B by the program's entry, and B stays B.
    EXPECT_EQ(tex->stringForData("\x0C" "AB"), QStringLiteral("fiBB"));
    // An encoding found in the font program is not reported as /Differences, which stands for the
    // dictionary entry alone.
    EXPECT_FALSE(tex->hasDifferences());
    // StandardEncoding is taken as it is, so the dup line after it changes nothing: A stays A, and
    // 27 is the curly quote.
    const auto standard = programFont("/Encoding StandardEncoding def\ndup 65 /B put\ncurrentfile eexec");
    EXPECT_EQ(standard->stringForData("A\x27"), QString::fromUtf16(u"A\u2019"));
}

TEST(QBPDFFont, DifferencesBeatTheFallbackOfTheCharacterMap)
{
    // A map that names a ligature character keeps it; a ligature's glyph name gives its letters.
    EXPECT_EQ(font("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /fi] >> >>",
                   "1 beginbfchar\n<42> <FB03>\nendbfchar\n")->stringForData("AB"),
              QString::fromUtf16(u"fi\uFB03"));
    // The map covers code 42 alone. For 41 the Differences entry is asked before the plain
    // encoding, which gives B in the first font and A in the second.
    const QByteArray map = "1 beginbfchar\n<42> <0078>\nendbfchar\n";
    EXPECT_EQ(font("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /B] >> >>", map)->stringForData("AB"),
              QStringLiteral("Bx"));
    EXPECT_EQ(font("<< /Subtype /Type1 /BaseFont /Helvetica >>", map)->stringForData("AB"), QStringLiteral("Ax"));
}

TEST(QBPDFFont, GlyphNamesThatGiveNothingLog)
{
    LogCapture capture;
    // A name repeated for many codes is logged once for the font.
    const auto f = font("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /xyz /.notdef /xyz /xyz] >> >>");
    // Four codes still give four characters, U+0000 for each, so text positions keep step with the
    // codes. The .notdef at 66 is silent, and xyz at 65, 67 and 68 logs once.
    EXPECT_EQ(f->stringForData("ABCD"), QString(4, QChar(0)));
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("Name: xyz not found among font glyph names")});
    EXPECT_TRUE(f->hasDifferences());

    capture.clear();
    EXPECT_EQ(font("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding /MacExpertEncoding >>")->stringForData("\xDB"),
              QString(QChar(0x20AC)));
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("TBI: MacExpertEncoding")});
}

TEST(QBPDFFont, Type0FontsDecodeTwoByteCodes)
{
    const char *identity = "<< /Subtype /Type0 /BaseFont /ABC /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 >>] >>";
    const auto noMap = font(identity);
    EXPECT_TRUE(noMap->isTwoByte());
    // The length is passed because the data contains zero bytes. 0003 has no mapping and gives
    // U+0000, and the odd byte at the end gives no character.
    EXPECT_EQ(noMap->stringForData(QByteArray("\x00\x03\x00", 3)), QString(QChar(0)));
    EXPECT_EQ(noMap->dataForGlyph(3), std::nullopt);

    const auto withMap = QBPDFFont::fontWithFontDictionary(fontDictionary(identity, identityMap, true));
    EXPECT_TRUE(withMap->isTwoByte());
    // 0003, 0004 and 0011 go through the map; 0041 is not in it and falls back to the character
    // with the same number.
    EXPECT_EQ(withMap->stringForData(QByteArray("\x00\x03\x00\x04\x00\x11\x00\x41", 8)), QString::fromUtf16(u"Hi\u4E01\u0041"));
    // The data is the text of the glyph in big-endian UTF-16, not its code: 11 gives 4E01, while
    // the unmapped 41 gives 0041.
    EXPECT_EQ(withMap->dataForGlyph(0x11), QByteArray("\x4E\x01", 2));
    EXPECT_EQ(withMap->dataForGlyph(0x41), QByteArray("\x00\x41", 2));

    // Four-digit codes below 256 that map to Latin-1 leave the map one-byte, yet the font
    // without an encoding table still reads two bytes per code.
    const auto latin = font(identity, "2 beginbfchar\n<0041> <0041>\n<0042> <0042>\nendbfchar\n");
    // isTwoByte follows the map here, so it cannot be taken as the number of bytes that
    // stringForData reads per code.
    EXPECT_FALSE(latin->isTwoByte());
    EXPECT_EQ(latin->stringForData(QByteArray("\x00\x41\x00\x42", 4)), QStringLiteral("AB"));

    const auto vertical = font("<< /Subtype /Type0 /Encoding /Identity-V >>");
    EXPECT_TRUE(vertical->isVerticalMode());
}

TEST(QBPDFFont, CharacterMapsDecodeEmptyAndSupplementaryDestinations)
{
    // Code 41 maps to nothing and must vanish from the text instead of falling back to A. Code 4B
    // maps to two surrogate pairs, so one byte gives two characters outside the basic plane, or
    // four UTF-16 units.
    const auto f = font("<< /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 126 >>",
                        "3 beginbfchar\n<41> <>\n<42> <0062>\n<4B> <D83CDDEED83CDDE9>\nendbfchar\n");
    EXPECT_EQ(f->stringForData("ABA"), QStringLiteral("b"));
    EXPECT_EQ(f->stringForData("K"), QString::fromUtf8("\U0001F1EE\U0001F1E9"));
}

TEST(QBPDFFont, Type0FontsWithAnEmbeddedOrNamedCMapReadTwoByteCodes)
{
    // An embedded CMap is a stream, not a name: its codes are still two bytes, never a byte
    // at a time through a one-byte table (which put a U+0000 before every character).
    const QByteArray data("\x00\x29\x00\x46", 4);
    const char *descendant = "/DescendantFonts [<< /Subtype /CIDFontType0 "
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (CNS1) /Supplement 0 >> >>]";
    // The joined text is a temporary that lives until the end of this statement. That is long
    // enough, since fontDictionary copies it into its own buffer.
    auto embedded = fontDictionary(QByteArray("<< /Subtype /Type0 /BaseFont /F ").append(descendant).append(" >>").constData());
    // The CMap leads codes 00 to FF to the CIDs of the same number, and the descendant's CNS1
    // collection then turns CIDs 29 and 46 (hex) into H and e.
    const QByteArray cmap = "1 begincodespacerange\n<0000> <44FF>\nendcodespacerange\n1 begincidrange\n<0000> <00ff> 0\nendcidrange\n";
    embedded->setObject(QStringLiteral("Encoding"), QBPDFObjectStream::streamByDeflatingData(cmap));
    const auto fromStream = QBPDFFont::fontWithFontDictionary(embedded);
    EXPECT_TRUE(fromStream->isTwoByte());
    EXPECT_EQ(fromStream->stringForData(data), QStringLiteral("He"));

    const auto named = font(QByteArray("<< /Subtype /Type0 /BaseFont /F /Encoding /UniCNS-UCS2-V ").append(descendant).append(" >>").constData());
    EXPECT_TRUE(named->isTwoByte());
    EXPECT_TRUE(named->isVerticalMode());
    // Just the length is checked: four bytes must give two characters, whatever this CMap makes of
    // them.
    EXPECT_EQ(named->stringForData(data).size(), 2);
}

TEST(QBPDFFont, PredefinedMapsComeFromTheDescendantsCollection)
{
    // The encoding is the horizontal one, so the vertical mode has to come from /WMode 1 in the
    // descendant font. The codes are CIDs of the Japan1 collection: 0022 is its A.
    const auto japanese = font("<< /Subtype /Type0 /BaseFont /KozMinPro-Regular-Identity-H /Encoding /Identity-H "
                               "/DescendantFonts [<< /Subtype /CIDFontType0 /WMode 1 "
                               "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> >>] >>");
    EXPECT_EQ(japanese->stringForData(QByteArray("\x00\x22\x03\x4B", 4)), QString::fromUtf16(u"A\u3042"));
    EXPECT_TRUE(japanese->isVerticalMode());

    // An ordering without a table leaves the code itself as the character, so 0041 still reads as
    // A.
    const auto unknown = font("<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType0 "
                              "/CIDSystemInfo << /Registry (Adobe) /Ordering (Unknown9) >> >>] >>");
    EXPECT_EQ(unknown->stringForData(QByteArray("\x00\x41", 2)), QStringLiteral("A"));
}

// Published CJK CMaps lead codes of one or two bytes to CIDs, and the collection's table leads
// those to Unicode; /W is keyed by CID, not by code.
TEST(QBPDFFont, PublishedCMapsLeadCodesThroughCidsToUnicode)
{
    // %1 takes the name of the CMap. The one width given, 600, is for CID 1841, and the other CIDs
    // fall under /DW.
    const QByteArray song = "<< /Subtype /Type0 /BaseFont /STSong /Encoding /%1 /DescendantFonts [<< /Subtype /CIDFontType0 "
                            "/DW 1000 /W [1841 [600]] /CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> >>] >>";
    const auto gbk = font(QString::fromLatin1(song).arg(u"GBK-EUC-H"_s).toLatin1().constData());
    // The codes are two bytes, one byte and two bytes long. The single-byte A leads to a
    // full-width letter in the collection, so the text has U+FF21.
    EXPECT_EQ(gbk->stringForData("\xB9\xD8" "A" "\xB9\xD8"), QString::fromUtf16(u"\u5173\uFF21\u5173"));
    // B9D8 leads to CID 1841 and so to 600. The next code, B9D9, has no entry in /W and takes the
    // default of 1000.
    EXPECT_DOUBLE_EQ(gbk->widthForGlyph(0xB9D8), 0.6);
    EXPECT_DOUBLE_EQ(gbk->widthForGlyph(0xB9D9), 1.0);
    EXPECT_FALSE(gbk->isVerticalMode());

    // The vertical CMap takes its parent's codes and gives some its own vertical forms.
    const auto vertical = font(QString::fromLatin1(song).arg(u"GBK-EUC-V"_s).toLatin1().constData());
    EXPECT_TRUE(vertical->isVerticalMode());
    // B9D8 is found through the horizontal parent, while A1A2 gets the vertical form of its comma.
    EXPECT_EQ(vertical->stringForData("\xB9\xD8\xA1\xA2"), QString::fromUtf16(u"\u5173\uFE11"));

    // A CMap that is not there (or a name that is no plain file name): the codes read two bytes
    // at a time as without it, with one log line however many fonts name it.
    for (const QString name : {u"NoSuch-CJK-H"_s, u"..#2F..#2Fetc#2Fpasswd"_s}) {
        // A new capture for each name keeps the counts apart; the two fonts made below share the
        // one line.
        LogCapture capture;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(font(QString::fromLatin1(song).arg(name).toLatin1().constData())->stringForData("\xB9\xD8"), QString(QChar(0xB9D8)));
        EXPECT_EQ(capture.lines().size(), 1) << capture.lines().join(u'\n').toStdString();
    }
}

// A /ToUnicode map beside a published CMap gives the text of the codes it maps; the CMap still
// splits the codes (one byte or two) and leads them to the CIDs that /W is keyed by.
TEST(QBPDFFont, ToUnicodeBesideAPublishedCMapGivesTheTextAndTheCMapTheCodes)
{
    // The code space of the /ToUnicode map covers one-byte codes alone, although it maps B9D8. If
    // it were used to split the string, B9D8 would fall apart into two codes.
    const auto f = font("<< /Subtype /Type0 /BaseFont /STSong /Encoding /GBK-EUC-H /DescendantFonts [<< /Subtype "
                        "/CIDFontType0 /DW 1000 /W [846 [500] 1841 [600]] /CIDSystemInfo << /Registry (Adobe) "
                        "/Ordering (GB1) /Supplement 2 >> >>] >>",
                        "1 begincodespacerange\n<00> <80>\nendcodespacerange\n"
                        "2 beginbfchar\n<B9D8> <4E00>\n<41> <0061>\nendbfchar\n");
    ASSERT_TRUE(f->readsCodeSpace());
    // 41 and B9D8 through the map, 42 (not in it) through the collection: a full-width B.
    EXPECT_EQ(f->stringForData("A\xB9\xD8" "B"), QString::fromUtf16(u"a\u4E00\uFF22"));
    const QByteArray codes("A\xB9\xD8" "B");
    // The offsets are the starts of the codes: A at 0, B9D8 at 1 and B at 3. An offset in the
    // middle of a code is not covered.
    const std::vector<qsizetype> lengths = {f->codeLengthAt(codes, 0), f->codeLengthAt(codes, 1), f->codeLengthAt(codes, 3)};
    EXPECT_EQ(lengths, (std::vector<qsizetype>{1, 2, 1}));
    // The width of A comes from CID 846, although the map gives the code another text. B leads to
    // a CID without an entry and takes /DW.
    EXPECT_DOUBLE_EQ(f->widthForGlyph('A'), 0.5);
    EXPECT_DOUBLE_EQ(f->widthForGlyph(0xB9D8), 0.6);
    EXPECT_DOUBLE_EQ(f->widthForGlyph('B'), 1.0);

    // Fonts without a published CMap keep their fixed code lengths.
    EXPECT_FALSE(font("<< /Subtype /Type0 /Encoding /Identity-H >>", identityMap)->readsCodeSpace());
    // The same two bytes are one code in a Type 0 font and two codes in a simple font.
    EXPECT_EQ(font("<< /Subtype /Type0 /Encoding /Identity-H >>", identityMap)->codeLengthAt("\x41\x42", 0), 2);
    EXPECT_EQ(font("<< /Subtype /Type1 /BaseFont /Helvetica >>")->codeLengthAt("\x41\x42", 0), 1);
}

TEST(QBPDFFont, SimpleFontsKeepOneByteCodesWithAFourDigitMap)
{
    const auto f = font("<< /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 126 >>",
                        "2 beginbfchar\n<0027> <2019>\n<0041> <0041>\nendbfchar\n");
    // The map writes its codes with four digits, but a simple font still has one-byte codes. Read
    // in pairs, the two bytes below would be the single code 2741, which the map does not have.
    EXPECT_FALSE(f->isTwoByte());
    EXPECT_EQ(f->stringForData("'A"), QString::fromUtf16(u"\u2019A"));
}

TEST(QBPDFFont, MalformedCharacterMapsAndMissingWidthsRaise)
{
    // The range 20 to 21 has two codes but three replacements, so making the font must raise
    // instead of dropping one.
    EXPECT_EQ(failureReason("<< /Subtype /Type0 /Encoding /Identity-H >>", "1 beginbfrange\n<20> <21> [<0041> <0042> <0043>]\nendbfrange\n"),
              QStringLiteral("Encountered more replacements than were expected for a range in a CMap beginbfrange operator."));
    LogCapture capture;
    EXPECT_EQ(failureReason("<< /Subtype /TrueType >>"), QStringLiteral("Encountered a font with no width data and no name."));
    // Two lines are logged before the exception is raised.
    EXPECT_EQ(capture.lines().size(), 2);
    // The same gap raises nothing for a Type 0 font, which takes its widths from the descendant
    // font or the default.
    EXPECT_EQ(failureReason("<< /Subtype /Type0 >>"), QString());
}

TEST(QBPDFFont, SimpleWidthsFollowFirstCharAndWidths)
{
    // Two widths for three codes: 33 is the second entry. 31 and 35 lie outside the range and give
    // 0.25, while 34 lies inside it without an entry and is measured.
    const auto f = font("<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 34 /Widths [250 300] >>");
    EXPECT_DOUBLE_EQ(f->widthForGlyph(33), 0.3);
    EXPECT_DOUBLE_EQ(f->widthForGlyph(35), 0.25);
    EXPECT_DOUBLE_EQ(f->widthForGlyph(31), 0.25);
    EXPECT_NEAR(f->widthForGlyph(34), 0.355, 0.01); // measured: '"' in the installed Helvetica twin

    // The LastChar does not fit a signed 32-bit integer. Without /Widths the result is 0, even
    // though Helvetica has a standard table.
    const auto noWidths = font("<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 4000000000 >>");
    EXPECT_EQ(noWidths->widthForGlyph(100), 0);

    // The string in first place counts as 0 but keeps its place, so 500 still belongs to code 1.
    const auto wrongKinds = font("<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 0 /LastChar 1 /Widths [(x) 500] >>");
    EXPECT_EQ(wrongKinds->widthForGlyph(0), 0);
    EXPECT_DOUBLE_EQ(wrongKinds->widthForGlyph(1), 0.5);
}

TEST(QBPDFFont, StandardFontsUseTheirTablesOnlyUnderTheExactName)
{
    const auto helvetica = font("<< /Subtype /Type1 /BaseFont /Helvetica >>");
    // The expected value is divided as a float and then widened, because the comparison is exact;
    // the double 0.667 is a slightly different number.
    EXPECT_EQ(helvetica->widthForGlyph(0x41), double(667.0f / 1000.0f));
    EXPECT_EQ(helvetica->widthForGlyph(0x2D), double(584.0f / 1000.0f));
    // Code 141 (hex) is above 255, outside the one-byte codes, and gives 0.
    EXPECT_EQ(helvetica->widthForGlyph(0x141), double(0.0f));

    const auto symbol = font("<< /Subtype /Type1 /BaseFont /Symbol >>");
    EXPECT_EQ(symbol->widthForGlyph(0xB7), double(460.0f / 1000.0f)); // the bullet

    const auto arial = font("<< /Subtype /TrueType /BaseFont /Arial >>");
    // Arial is measured, not looked up: its A is near 0.667 but not equal to Helvetica's table
    // value. Sending Arial to the table would break this line.
    EXPECT_NE(arial->widthForGlyph(0x41), helvetica->widthForGlyph(0x41));
    EXPECT_NEAR(arial->widthForGlyph(0x41), 0.667, 0.005);

    // With /Differences the glyph at a code can change, so the table by code no longer applies.
    const auto differences = font("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /B] >> >>");
    EXPECT_NEAR(differences->widthForGlyph(0x41), 0.667, 0.005); // measured as B
}

TEST(QBPDFFont, Type0WidthsWalkBothFormsOfW)
{
    // /W mixes a start with a list (1 and 2) and a first, last and width triple (10 to 20). The /x
    // stands where a number should be, and 50 60 ends without a width, so both must be passed over
    // without reading beyond the array. Code 40 gives 1.0 either way, as its entry equals the
    // default.
    const auto f = font("<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 "
                        "/W [1 [500 600] 10 20 750 30 /x 40 [1000] 50 60] >>] >>");
    struct Case { quint32 code; double width; };
    for (const Case &c : {Case{1, 0.5}, Case{2, 0.6}, Case{10, 0.75}, Case{15, 0.75}, Case{20, 0.75},
                          Case{3, 1.0}, Case{21, 1.0}, Case{40, 1.0}, Case{50, 1.0}})
        EXPECT_DOUBLE_EQ(f->widthForGlyph(c.code), c.width) << c.code;

    // The list starts one below the largest 64-bit integer, so its third entry would overflow when
    // counted, and the range after it is negative. Code 5 is in neither and keeps the default.
    const auto extreme = font("<< /Subtype /Type0 /DescendantFonts [<< /W [9223372036854775806 [100 200 300] "
                              "-9223372036854775807 -9223372036854775806 400] >>] >>");
    EXPECT_DOUBLE_EQ(extreme->widthForGlyph(5), 1.0);

    // /DW replaces the default of 1000 for the codes that /W leaves out, such as 2.
    const auto withDW = font("<< /Subtype /Type0 /DescendantFonts [<< /DW 300 /W [1 [500]] >>] >>");
    EXPECT_DOUBLE_EQ(withDW->widthForGlyph(1), 0.5);
    EXPECT_DOUBLE_EQ(withDW->widthForGlyph(2), 0.3);
}

TEST(QBPDFFont, Type3WidthsGoThroughTheFontMatrix)
{
    // The matrix takes the place of the usual division by 1000: 1000 times 0.001 is 1.
    const auto f = font("<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 65 /LastChar 66 "
                        "/Widths [1000 500] /Encoding << /Differences [65 /filledbox /circle] >> /CharProcs << >> >>");
    EXPECT_NEAR(f->widthForGlyph(65), 1.0, 1e-6);
    EXPECT_NEAR(f->widthForGlyph(66), 0.5, 1e-6);
    EXPECT_EQ(f->stringForData("AB"), QString::fromUtf16(u"\u25A0\u25CB"));
    EXPECT_EQ(f->fontType(), QBPDFFontTypeType3);

    // 50 times 0.01 is 0.5; dividing by 1000 instead would give 0.05.
    const auto scaled = font("<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FirstChar 0 /LastChar 0 /Widths [50] >>");
    EXPECT_NEAR(scaled->widthForGlyph(0), 0.5, 1e-6);
    // A matrix needs six numbers, and one with three is replaced by the identity.
    const auto badMatrix = font("<< /Subtype /Type3 /Name /F /FontMatrix [1 2 3] /FirstChar 0 /LastChar 0 /Widths [50] >>");
    EXPECT_TRUE(badMatrix->fontMatrix().isIdentity());
}

TEST(QBPDFFont, AscentAndDescentComeFromTheDescriptor)
{
    // Ascent and Descent of 0 count as not given, so the top and bottom of /FontBBox are used: 900
    // and -200.
    const auto box = font("<< /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /FontName /Helvetica /Flags 32 "
                          "/Ascent 0 /Descent 0 /FontBBox [0 -200 1000 900] >> >>");
    EXPECT_DOUBLE_EQ(box->ascent(), 0.9);
    EXPECT_DOUBLE_EQ(box->descent(), -0.2);
    EXPECT_EQ(box->descriptorFlags(), 32u);

    // A Type 0 font keeps its descriptor in the descendant font. The missing Ascent becomes 1.0,
    // while the given Descent of -120 is used.
    const auto type0 = font("<< /Subtype /Type0 /DescendantFonts [<< /FontDescriptor << /Descent -120 >> >>] >>");
    EXPECT_DOUBLE_EQ(type0->ascent(), 1.0);
    EXPECT_DOUBLE_EQ(type0->descent(), -0.12);
    EXPECT_EQ(type0->descriptorFlags(), 0u);

    // Without a descriptor both values are measured. The descent then has the opposite sign from
    // the one in a descriptor, which callers have to allow for.
    const auto measured = font("<< /Subtype /Type1 /BaseFont /Helvetica >>");
    EXPECT_GT(measured->ascent(), 0.5);
    EXPECT_GT(measured->descent(), 0.1); // the platform's positive distance
}

TEST(QBPDFFont, NamesKindsAndIdentity)
{
    struct Case { const char *subtype; quint8 type; };
    // MMType1 counts as Type1, and a subtype that is not known, such as OpenType here, gives 0.
    for (const Case &c : {Case{"Type0", 1}, Case{"Type1", 2}, Case{"MMType1", 2}, Case{"Type3", 3},
                          Case{"TrueType", 4}, Case{"CIDFontType2", 5}, Case{"OpenType", 0}}) {
        const QByteArray text = QByteArray("<< /Subtype /") + c.subtype + " /BaseFont /Helvetica /FirstChar 0 >>";
        EXPECT_EQ(font(text.constData())->fontType(), c.type) << c.subtype;
    }
    // The descriptor's name wins over /BaseFont, and the subset prefix stays on it.
    const auto described = font("<< /Subtype /TrueType /BaseFont /Arial /FontDescriptor << /FontName /ABCDEF+Arial >> >>");
    EXPECT_EQ(described->fontName(), QStringLiteral("ABCDEF+Arial"));
    EXPECT_EQ(described->description(), QStringLiteral("ABCDEF+Arial TrueType"));
    // A descriptor without its /FontName leaves the /BaseFont, so the font is still made.
    EXPECT_EQ(font("<< /Subtype /TrueType /BaseFont /Arial /FontDescriptor << /Flags 32 >> >>")->fontName(), QStringLiteral("Arial"));
    const auto dictionary = fontDictionary("<< /Subtype /Type1 /BaseFont /Courier >>");
    // Two fonts are equal when they are made from the same dictionary object. A second dictionary
    // with the same text gives a font that is not equal.
    EXPECT_TRUE(QBPDFFont::fontWithFontDictionary(dictionary)->isEqual(*QBPDFFont::fontWithFontDictionary(dictionary)));
    EXPECT_FALSE(QBPDFFont::fontWithFontDictionary(dictionary)->isEqual(*font("<< /Subtype /Type1 /BaseFont /Courier >>")));

    const auto displayFont = qbpdf::PlatformFont::fontWithName(QStringLiteral("Courier"), 12);
    // A font set from outside is handed back as it is and replaces the one worked out from the
    // dictionary.
    described->setCTFont(displayFont);
    EXPECT_EQ(described->CTFont(), displayFont);
}

TEST(QBPDFFont, NameServicesAndCreatedFonts)
{
    // The comma style of the Windows names and the short form names both lead to the standard
    // PostScript names.
    EXPECT_EQ(QBPDFFont::normalizedFontName(QStringLiteral("Arial,BoldItalic")), QStringLiteral("Helvetica-BoldOblique"));
    EXPECT_EQ(QBPDFFont::normalizedFontName(QStringLiteral("Helv")), QStringLiteral("Helvetica"));
    EXPECT_EQ(QBPDFFont::regularName(QStringLiteral("CoBO")), QStringLiteral("Courier-BoldOblique"));

    const auto platformFont = qbpdf::PlatformFont::fontWithName(QStringLiteral("Helvetica"), 12);
    ASSERT_TRUE(platformFont.has_value());
    // The abbreviated name is the PostScript name with its spaces taken out.
    EXPECT_EQ(QBPDFFont::abbreviatedNameForFont(*platformFont)->stringValue(), QString(platformFont->postScriptName()).remove(u' '));

    const auto first = QBPDFFont::fontWithName(QStringLiteral("F1"), QStringLiteral("Helvetica"));
    const auto second = QBPDFFont::fontWithName(QStringLiteral("F2"), QStringLiteral("Times-Roman"));
    // Both dictionaries hold the very same encoding object, so changing it through one font would
    // change the other as well.
    EXPECT_EQ(first->object(QStringLiteral("Encoding")), second->object(QStringLiteral("Encoding")));
    EXPECT_EQ(first->object(QStringLiteral("BaseFont"))->stringValue(), QStringLiteral("Helvetica"));
    EXPECT_EQ(first->object(QStringLiteral("Subtype"))->stringValue(), QStringLiteral("Type1"));
    const auto encoding = QBPDFFont::encodingObject();
    EXPECT_EQ(encoding->object(QStringLiteral("Type"))->stringValue(), QStringLiteral("Encoding"));
    const QBPDFArrayList differences = encoding->object(QStringLiteral("Differences"))->arrayValue();
    // The size counts the code numbers along with the glyph names, since /Differences keeps both
    // in one array.
    EXPECT_EQ(differences.size(), 140);

    // The created font decodes with PDFDocEncoding: 0x80 is a bullet, 0xA0 the euro sign.
    const auto created = QBPDFFont::fontWithFontDictionary(first);
    EXPECT_EQ(created->stringForData("\x80\xA0\x27\xE9"), QString::fromUtf16(u"\u2022\u20AC'\u00E9"));
}
