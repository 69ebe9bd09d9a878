/*
 * Builds small two-page PDFs in memory, runs the resource compactor over their page dictionaries,
 * and checks which object numbers it reports as replaced and where references point afterwards. A
 * test starts from twoPages, adds or overwrites objects, and only then calls open, since the
 * document is parsed from the bytes built at that moment. After compact, the helpers named and
 * entryNumber read the stored references. Duplicates mostly sit at 20 and up, their kept twins at
 * 10 and up, so {20, 21, 22} means that a whole chain of font, descriptor and font file was
 * merged.
 */
#include <QBPDFKit/page/QBPDFResourceCompactor.h>

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/ResourceCompaction.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Catalog 1, page tree 2, pages 4 and 6 (contents 5 and 7) with the given resources.
PdfBuilder twoPages(const QByteArray &firstResources, const QByteArray &secondResources)
{
    // The resource arguments are pasted in as raw text, key included, so an empty one gives a page
    // with no resources of its own. Both pages call their font F1, which lets a test map the same
    // name to different objects.
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R " + firstResources + " >>");
    pdf.setStream(5, "", "BT /F1 12 Tf 10 10 Td (One) Tj ET");
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 7 0 R " + secondResources + " >>");
    pdf.setStream(7, "", "BT /F1 12 Tf 10 10 Td (Two) Tj ET");
    return pdf;
}

std::shared_ptr<QBPDFDocument> open(const PdfBuilder &pdf)
{
    auto document = QBPDFDocument::initWithData(pdf.build());
    // An ASSERT cannot be used in a function that returns a value, so a failed parse is recorded
    // here and the pointer is still returned.
    EXPECT_TRUE(document);
    return document;
}

QBPDFArrayList pageDictionaries(const QBPDFDocument &document)
{
    // These are the document's own dictionaries, not copies: the tests look through the document
    // afterwards to see what the compactor rewrote.
    QBPDFArrayList dictionaries;
    for (const auto &page : document.pages())
        dictionaries.append(page->pageDictionary());
    return dictionaries;
}

std::set<quint32> compact(const QBPDFDocument &document)
{
    // Each call makes a new compactor. The test of a second run keeps its own object instead.
    return QBPDFResourceCompactor(pageDictionaries(document)).compactResources();
}

// The number the reference under `path` ("Font/F1") of the page's own resources names.
quint32 named(const QBPDFDocument &document, int page, const QString &category, const QString &name)
{
    const auto resources = document.pages().at(page)->pageDictionary()->dictionaryFor(u"Resources"_s);
    const auto entries = resources ? resources->dictionaryFor(category) : nullptr;
    // Takes the entry as stored, because the number wanted is that of the reference. A gap at any
    // step gives 0, which no real object uses.
    const QBPDFObjectPtr stored = entries ? entries->dictionaryValue().value(name) : nullptr;
    return stored ? stored->objectNumber() : 0;
}

quint32 entryNumber(const QBPDFDocument &document, quint32 object, const QString &key)
{
    // The lookup needs a non-const document, while the helpers take a const one. A resolved
    // dictionary serves for plain dictionaries such as 21 and for streams such as image 31.
    const auto dictionary = const_cast<QBPDFDocument &>(document).objectWithNumber(object, 0, true)->resolvedDictionary();
    const QBPDFObjectPtr stored = dictionary->dictionaryValue().value(key);
    return stored ? stored->objectNumber() : 0;
}

// Fonts 10 and 20 alike but for their descriptors 11 and 21, alike but for their font files
// 12 and 22, which are identical.
void addFontChains(PdfBuilder &pdf)
{
    // The chains run 10 to 11 to 12 and 20 to 21 to 22. Only the reference numbers differ, so
    // equality appears from the bottom up: once 22 is replaced by 12, object 21 reads like 11, and
    // after that 20 reads like 10.
    for (const quint32 base : {10u, 20u}) {
        pdf.set(base, "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sans /FontDescriptor "
                          + QByteArray::number(base + 1) + " 0 R >>");
        pdf.set(base + 1, "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 32 /FontFile2 "
                              + QByteArray::number(base + 2) + " 0 R >>");
        pdf.setStream(base + 2, "", "font program bytes");
    }
}

} // namespace

TEST(QBPDFResourceCompactor, KeepsOnlyPagesAndFindsNothingWithoutInlineCategories)
{
    // The first page has its fonts behind a reference, and the second has only a ProcSet array, so
    // neither offers an inline category to gather from.
    const auto document = open(twoPages("/Resources << /Font 30 0 R >>", "/Resources << /ProcSet [/PDF] >>"));
    EXPECT_TRUE(QBPDFResourceCompactor({}).compactResources().empty());
    QBPDFArrayList mixed = pageDictionaries(*document);
    // An empty dictionary and the catalog join the two pages. Of these four the compactor must
    // keep two.
    mixed.append(QBPDFMakeDictionary({}));
    mixed.append(document->objectWithNumber(1, 0, true));
    const QBPDFResourceCompactor compactor(mixed);
    EXPECT_EQ(compactor.pageDictionaries().size(), 2);
    EXPECT_EQ(compactor.resourceFieldsToCollect(), (QStringList{u"Font"_s, u"ColorSpace"_s}));
    EXPECT_TRUE(compact(*document).empty());
}

TEST(QBPDFResourceCompactor, IdenticalFontsSharingADescriptorBecomeOne)
{
    PdfBuilder pdf = twoPages("/Resources << /Font << /F1 10 0 R >> >>", "/Resources << /Font << /F1 20 0 R >> >>");
    pdf.set(10, "<< /Type /Font /Subtype /TrueType /BaseFont /Sans /FontDescriptor 11 0 R >>");
    pdf.set(20, "<< /Type /Font /Subtype /TrueType /BaseFont /Sans /FontDescriptor 11 0 R >>");
    pdf.set(11, "<< /Type /FontDescriptor /FontName /Sans /Flags 32 >>");
    const auto document = open(pdf);
    // The descriptor is one shared object, so the fonts are equal from the start and 20 alone is
    // replaced.
    EXPECT_EQ(compact(*document), (std::set<quint32>{20}));
    EXPECT_EQ(named(*document, 0, u"Font"_s, u"F1"_s), 10u);
    EXPECT_EQ(named(*document, 1, u"Font"_s, u"F1"_s), 10u);
}

TEST(QBPDFResourceCompactor, MergesLevelByLevelAndASecondRunReplacesNothing)
{
    PdfBuilder pdf = twoPages("/Resources << /Font << /F1 10 0 R >> >>", "/Resources << /Font << /F1 20 0 R >> >>");
    addFontChains(pdf);
    const auto document = open(pdf);
    // Kept in a variable so that the same compactor can run twice.
    QBPDFResourceCompactor compactor(pageDictionaries(*document));
    EXPECT_EQ(compactor.compactResources(), (std::set<quint32>{20, 21, 22}));
    EXPECT_EQ(named(*document, 1, u"Font"_s, u"F1"_s), 10u);
    // Object 21 is itself replaced by 11, yet its own reference was moved from 22 to 12 first.
    // That step is what makes the two descriptors equal.
    EXPECT_EQ(entryNumber(*document, 21, u"FontFile2"_s), 12u);
    EXPECT_TRUE(compactor.compactResources().empty());
}

TEST(QBPDFResourceCompactor, FontsMergeThroughIdenticalToUnicodeStreamsButNotDifferentOnes)
{
    // F1 leads to fonts whose ToUnicode streams are the same bytes, F2 to fonts whose streams
    // differ in one digit, 0043 against 0044. Streams 31 and 41 therefore stay apart, and with
    // them fonts 30 and 40, although all else in those fonts is alike.
    PdfBuilder pdf = twoPages("/Resources << /Font << /F1 10 0 R /F2 30 0 R >> >>",
                              "/Resources << /Font << /F1 20 0 R /F2 40 0 R >> >>");
    pdf.set(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Sans /ToUnicode 11 0 R >>");
    pdf.set(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Sans /ToUnicode 21 0 R >>");
    pdf.setStream(11, "", "begincmap 1 beginbfchar <01> <0041> endbfchar endcmap");
    pdf.setStream(21, "", "begincmap 1 beginbfchar <01> <0041> endbfchar endcmap");
    pdf.set(30, "<< /Type /Font /Subtype /Type1 /BaseFont /Serif /ToUnicode 31 0 R >>");
    pdf.set(40, "<< /Type /Font /Subtype /Type1 /BaseFont /Serif /ToUnicode 41 0 R >>");
    pdf.setStream(31, "", "begincmap 1 beginbfchar <01> <0043> endbfchar endcmap");
    pdf.setStream(41, "", "begincmap 1 beginbfchar <01> <0044> endbfchar endcmap");
    const auto document = open(pdf);
    EXPECT_EQ(compact(*document), (std::set<quint32>{20, 21}));
    EXPECT_EQ(named(*document, 1, u"Font"_s, u"F2"_s), 40u);
}

TEST(QBPDFResourceCompactor, ICCColourSpacesMergeAndImagesFollow)
{
    // The first page names both arrays, 10 as CS0 and 20 as CS2, so both are gathered from it
    // without help from the second page.
    PdfBuilder pdf = twoPages("/Resources << /ColorSpace << /CS0 10 0 R /CS2 20 0 R >> /XObject << /Im0 30 0 R >> >>",
                              "/Resources << /ColorSpace << /CS0 20 0 R /CS1 /DeviceRGB >> /XObject << /Im0 31 0 R >> >>");
    pdf.set(10, "[/ICCBased 11 0 R]");
    pdf.set(20, "[/ICCBased 21 0 R]");
    pdf.setStream(11, "/N 1", "profile");
    pdf.setStream(21, "/N 1", "profile");
    // The images hold different bytes, 0x80 and 0x40, so they must not merge with each other. Only
    // their colour space entries are expected to change.
    pdf.setStream(30, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace 10 0 R", "\x80");
    pdf.setStream(31, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace 20 0 R", "\x40");
    const auto document = open(pdf);
    EXPECT_EQ(compact(*document), (std::set<quint32>{20, 21}));
    // The second page's category dictionary names a device space by name: never gathered, yet
    // rewritten.
    EXPECT_EQ(named(*document, 1, u"ColorSpace"_s, u"CS0"_s), 10u);
    // An image's own colour space reference has to follow the merge too, or it would go on using
    // the replaced array.
    EXPECT_EQ(entryNumber(*document, 31, u"ColorSpace"_s), 10u);
}

TEST(QBPDFResourceCompactor, ReferencedCategoriesAreRewrittenAndInheritedOnesLeftAlone)
{
    // The first page names both fonts inline, which is enough to gather them. The second page
    // reaches font 20 through dictionary 50.
    PdfBuilder pdf = twoPages("/Resources << /Font << /F1 10 0 R /F2 20 0 R >> >>", "/Resources << /Font 50 0 R >>");
    addFontChains(pdf);
    pdf.set(50, "<< /F1 20 0 R >>");
    const auto document = open(pdf);
    EXPECT_EQ(compact(*document), (std::set<quint32>{20, 21, 22}));
    // The shared dictionary 50 is changed in place; the page goes on referring to it.
    EXPECT_EQ(entryNumber(*document, 50, u"F1"_s), 10u);

    // Every page's fonts behind a reference, as some writers give each page its own.
    PdfBuilder referencedOnly = twoPages("/Resources << /Font 40 0 R >>", "/Resources << /Font 50 0 R >>");
    addFontChains(referencedOnly);
    referencedOnly.set(40, "<< /F1 10 0 R >>");
    referencedOnly.set(50, "<< /F1 20 0 R >>");
    const auto both = open(referencedOnly);
    EXPECT_EQ(compact(*both), (std::set<quint32>{20, 21, 22}));
    EXPECT_EQ(entryNumber(*both, 50, u"F1"_s), 10u);

    // The second page has no resources and inherits them from the page tree node, set again below
    // with font 20 inside. That font is not gathered, so 10 has no twin and nothing is replaced.
    PdfBuilder inherited = twoPages("/Resources << /Font << /F1 10 0 R >> >>", "");
    addFontChains(inherited);
    inherited.set(2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 /Resources << /Font << /F1 20 0 R >> >> >>");
    EXPECT_TRUE(compact(*open(inherited)).empty());
}

// A widget's forms hold font object 20, the page's 10 over again: a check box's normal appearance
// as a dictionary of forms by state, or a push button's icon (under /MK /I).
TEST(QBPDFResourceCompactor, FontsOfWidgetStateAppearancesAndIconsMerge)
{
    // The check box reaches font 20 through its On form and through its pressed appearance, the
    // push button only through its icon form. Forms 32 and 33 are built in both cases but referred
    // to only in the first.
    const struct
    {
        const char *kind;
        QByteArray widget;
    } cases[] = {
        {"check box", "/AP << /N << /On 31 0 R /Off 32 0 R >> /D 33 0 R >>"},
        {"push button icon", "/FT /Btn /Ff 65536 /MK << /I 31 0 R >>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // The second page stays empty, so font 20 can be found only by way of the annotation on
        // the first.
        PdfBuilder pdf = twoPages("/Resources << /Font << /F1 10 0 R >> >> /Annots [30 0 R]", "");
        addFontChains(pdf);
        pdf.set(30, "<< /Type /Annot /Subtype /Widget /Rect [0 0 20 20] " + c.widget + " >>");
        pdf.setStream(31, "/Subtype /Form /BBox [0 0 20 20] /Resources 34 0 R", "BT /ZaDi 12 Tf (4) Tj ET");
        // The form's resources are an object of their own, so that the test can fetch them by
        // number and see the rewritten font.
        pdf.set(34, "<< /Font << /ZaDi 20 0 R >> >>");
        pdf.setStream(32, "/Subtype /Form /BBox [0 0 20 20]", "");
        pdf.setStream(33, "/Subtype /Form /BBox [0 0 20 20] /Resources << /Font << /ZaDi 20 0 R >> >>", "");
        const auto document = open(pdf);
        EXPECT_EQ(compact(*document), (std::set<quint32>{20, 21, 22}));
        const auto font = document->objectWithNumber(34, 0, true)->resolvedDictionary()->dictionaryFor(u"Font"_s);
        EXPECT_EQ(font->dictionaryValue().value(u"ZaDi"_s)->objectNumber(), 10u);
    }
}

TEST(QBPDFResourceCompactor, SelfUsingFormsEnd)
{
    PdfBuilder pdf = twoPages("/Resources << /XObject << /Fm 30 0 R >> >>", "/Resources << /Font << /F1 20 0 R >> >>");
    addFontChains(pdf);
    // Form 30 has resources 31, which name form 30 again. A walk that did not remember the forms
    // it had visited would never end. Font 10 is reachable only inside this loop, so the merge
    // also shows that the form's fonts were gathered.
    pdf.setStream(30, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 31 0 R", "/Fm Do");
    pdf.set(31, "<< /XObject << /Fm 30 0 R >> /Font << /F1 10 0 R >> >>");
    const auto document = open(pdf);
    EXPECT_EQ(compact(*document), (std::set<quint32>{20, 21, 22}));
    EXPECT_EQ(named(*document, 1, u"Font"_s, u"F1"_s), 10u);
}

TEST(QBPDFResourceCompactor, FontsReferringBackToThemselvesEnd)
{
    PdfBuilder pdf = twoPages("/Resources << /Font << /F1 10 0 R >> >>", "/Resources << /Font << /F1 20 0 R >> >>");
    for (const quint32 base : {10u, 20u}) {
        const QByteArray self = QByteArray::number(base);
        // The font refers to its descriptor and to itself; the descriptor refers back to the font
        // and, inside an array, to itself. The walk thus meets direct, mutual and nested cycles.
        pdf.set(base, "<< /Type /Font /Subtype /Type3 /FontDescriptor " + QByteArray::number(base + 1) + " 0 R /Me " + self
                          + " 0 R >>");
        pdf.set(base + 1, "<< /Type /FontDescriptor /Font " + self + " 0 R /Loop [" + QByteArray::number(base + 1) + " 0 R] >>");
    }
    const auto document = open(pdf);
    compact(*document);
    // Each copy names only itself, so no two serialise alike: nothing merges, and the walks end.
    EXPECT_EQ(named(*document, 1, u"Font"_s, u"F1"_s), 20u);
}

TEST(QBPDFResourceCompactor, DocumentCompactionDropsTheCopiesNothingUses)
{
    PdfBuilder pdf = twoPages("/Resources << /Font << /F1 10 0 R >> >>", "/Resources << /Font << /F1 20 0 R >> >>");
    addFontChains(pdf);
    // Something outside the pages still uses the second font's descriptor.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Kept 21 0 R >>");
    const auto document = open(pdf);
    // Takes the document alone and gathers the pages itself. Its result lists what was replaced,
    // which is not the same as what the saved file leaves out.
    EXPECT_EQ(qbpdf::compactResources(*document), (std::set<quint32>{20, 21, 22}));
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    // The line break before the number keeps a longer number that ends in 20 from matching.
    EXPECT_FALSE(saved.contains("\n20 0 obj"));
    // Descriptor 21 is saved because the catalog keeps it, but its font file entry now names 12,
    // so nothing needs 22 any more.
    EXPECT_FALSE(saved.contains("\n22 0 obj"));
    EXPECT_TRUE(saved.contains("\n21 0 obj"));
    EXPECT_TRUE(saved.contains("\n12 0 obj"));
}
