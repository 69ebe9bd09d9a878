/*
 * Checks how a page walks its resources, re-encodes its one-bit images, shortens font names and
 * drops images that are not drawn. The tests write small PDFs object by object and follow fixed
 * names such as /Im1, or the marker key /Id, to see what happened to a dictionary. For dropping
 * images, a table of cases feeds one document builder; each case checks the answer, what both
 * pages can still name, and, where the image went, undo and redo. The page's resources may be
 * inherited, referenced or shared, and the expected results turn on that.
 */
#include "codecs/CCITT.h"
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A failed open is recorded with the reader's message and null is returned; ASSERT_TRUE cannot be
// used here because it needs a function returning void.
std::shared_ptr<QBPDFDocument> open(const QByteArray &bytes)
{
    QString error;
    auto document = QBPDFDocument::initWithData(bytes, {}, &error);
    EXPECT_TRUE(document) << error.toStdString();
    return document;
}

// /Id is a marker these tests put into their resources dictionaries, so that the order of a walk
// can be compared as one string. A dictionary without it shows as "?".
QString idOf(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QBPDFObjectPtr id = dictionary->object(u"Id"_s);
    return id ? id->stringValue() : u"?"_s;
}

// Zlib data as a FlateDecode stream holds it.
QByteArray deflated(const QByteArray &plain)
{
    // qCompress puts the plain length in four bytes before the zlib data; a PDF stream must not
    // carry them.
    return qCompress(plain).mid(4);
}

QByteArray streamDictionaryText(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    QStringList keys = stream->dictionary()->dictionaryValue().keys();
    return keys.join(u' ').toUtf8();
}

} // namespace

TEST(PageResources, WalksGoThroughFormsAndAppearancesAndStopAtCycles)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The page inherits its resources from the page-tree node.
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 /Resources 10 0 R >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Annots [20 0 R] >>");
    pdf.setStream(5, "", "/Fa Do /Fb Do");
    pdf.set(10, "<< /Id /page /XObject << /Fa 11 0 R /Fb 12 0 R /Im 18 0 R >> >>");
    // Two forms share one resources dictionary, which names a form that draws itself.
    pdf.setStream(11, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 13 0 R", "/Fc Do");
    pdf.setStream(12, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 13 0 R", "/Fc Do");
    pdf.set(13, "<< /Id /shared /XObject << /Fc 14 0 R >> >>");
    pdf.setStream(14, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 15 0 R", "/Self Do");
    // /Self leads back to form 14, which uses this very dictionary: following it without a check
    // would never end.
    pdf.set(15, "<< /Id /inner /XObject << /Self 14 0 R >> >>");
    pdf.setStream(18, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  "\x80");
    pdf.set(20, "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AP << /N 21 0 R >> >>");
    pdf.setStream(21, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Id /appearance >>", "");
    const auto document = open(pdf.build());
    const auto page = document->pages().first();

    QStringList walked;
    for (const auto &resources : page->allResources())
        walked.append(idOf(resources));
    // /Fa gives shared and inner, then /Self is cut off; /Fb gives the same two again. A
    // dictionary may therefore be listed twice when two forms lead to it, and only a loop is
    // stopped. The image adds nothing, and the annotation's appearance comes last.
    EXPECT_EQ(walked.join(u' '), u"page shared inner shared inner appearance"_s);

    QStringList listed;
    for (const auto &resources : page->allResource(page->allResources().first()))
        listed.append(idOf(resources));
    // Starting from one dictionary follows only the forms it names, so the appearance, which
    // belongs to the annotation, is missing here.
    EXPECT_EQ(listed.join(u' '), u"page shared inner shared inner"_s);
}

TEST(PageResources, AnnotationsGivenDirectlyAreNotWalked)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    // The annotation is written inside the /Annots array, where the test above has a reference to
    // object 20. Its appearance has marked resources, so a walk that entered it would give two
    // entries.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Id /page >> /Contents 5 0 R "
               "/Annots [<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AP << /N 6 0 R >> >>] >>");
    pdf.setStream(5, "", "");
    pdf.setStream(6, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Id /appearance >>", "");
    const auto document = open(pdf.build());
    const auto resources = document->pages().first()->allResources();
    ASSERT_EQ(resources.size(), 1);
    EXPECT_EQ(idOf(resources.first()), u"page"_s);
}

TEST(PageResources, OneBitImagesAreGroup4EncodedInPlaceKeepingWhatTheirSamplesMean)
{
    // Nine pixels wide: two bytes a row. Rows for the PNG predictor start with their filter byte.
    const QByteArray rows("\xA5\x80\x5A\x00", 4);
    // Filter byte 0 leaves a row unchanged, so undoing the predictor must give back exactly the
    // four bytes of rows.
    const QByteArray predicted = QByteArray("\0", 1) + rows.left(2) + QByteArray("\0", 1) + rows.mid(2);
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << /XObject << "
               "/Im1 6 0 R /Im2 7 0 R /Im3 8 0 R /Im4 9 0 R /Im5 10 0 R /Im6 11 0 R /Fm 12 0 R >> >> >>");
    pdf.setStream(5, "", "");
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 9 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                     "/Decode [1 0] /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 9 /BitsPerComponent 1 >>",
                  deflated(predicted));
    pdf.setStream(7, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  "\x10\x20");
    // The data is not valid JBIG2, so it also shows that such a stream is left as stored.
    pdf.setStream(8, "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                     "/Filter /JBIG2Decode", "junk");
    pdf.setStream(9, "/Type /XObject /Subtype /Image /Width 8 /ColorSpace /DeviceGray /BitsPerComponent 1", "\xFF");
    // Truncated: four rows announced, one given.
    pdf.setStream(10, "/Type /XObject /Subtype /Image /Width 16 /Height 4 /ImageMask true /BitsPerComponent 1",
                  "\xF0\x0F");
    // Three components of one bit each are not a bi-level picture.
    pdf.setStream(11, "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 1",
                  "\x12\x34\x56");
    pdf.setStream(12, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "");
    const auto document = open(pdf.build());
    const auto page = document->pages().first();

    const auto images = page->imageXObjects();
    QList<quint32> numbers;
    for (const auto &image : images)
        numbers.append(image->objectNumber());
    // Object 9 has no /Height and object 12 is a form, so neither is listed. The positions used
    // below are therefore 0 for object 6 and 1 to 4 for objects 7, 8, 10 and 11.
    EXPECT_EQ(numbers, (QList<quint32>{6, 7, 8, 10, 11}));
    QList<QByteArray> before;
    for (const auto &image : images)
        before.append(image->storedBytes());

    // Works on the stream objects already held in images, so the checks below see the change
    // without fetching the list again.
    page->compressImageXObjects();
    const auto bilevel = images.at(0)->dictionary();
    EXPECT_EQ(bilevel->object(u"Filter"_s)->stringValue(), u"CCITTFaxDecode"_s);
    const auto parameters = bilevel->dictionaryFor(u"DecodeParms"_s);
    ASSERT_TRUE(parameters);
    // The old /Predictor and /BitsPerComponent described the Flate data and must go with it. A /K
    // of -1 stands for Group 4 coding.
    EXPECT_EQ(parameters->dictionaryValue().keys(), (QStringList{u"Columns"_s, u"K"_s}));
    EXPECT_EQ(parameters->object(u"Columns"_s)->longLongValue(), 9);
    EXPECT_EQ(parameters->object(u"K"_s)->longLongValue(), -1);
    // The samples are encoded as they were, not inverted, so /Decode [1 0] has to stay for the
    // picture to keep its colours.
    EXPECT_TRUE(bilevel->object(u"Decode"_s));
    EXPECT_EQ(bilevel->object(u"ColorSpace"_s)->stringValue(), u"DeviceGray"_s);
    // The expected bytes come from encoding the plain rows, so the match fails if filter bytes are
    // left among the samples.
    EXPECT_EQ(images.at(0)->storedBytes(), ccitt(rows, 9, 2, 1, 2, true));
    // The image keeps its number: the document's object under it is the encoded one.
    EXPECT_EQ(images.at(0)->objectNumber(), 6u);
    EXPECT_EQ(page->imageXObjects().first()->storedBytes(), images.at(0)->storedBytes());
    // The 8-bit, JBIG2, truncated and three-component images must keep their stored bytes.
    for (qsizetype index = 1; index < images.size(); ++index)
        EXPECT_EQ(images.at(index)->storedBytes(), before.at(index)) << streamDictionaryText(images.at(index)).constData();

    const QByteArray encoded = images.at(0)->storedBytes();
    // A second run finds the image already in CCITT form and must not encode it again.
    page->compressImageXObjects();
    EXPECT_EQ(images.at(0)->storedBytes(), encoded);
}

TEST(PageResources, FontDisplayNamesDropTheSubsetTagAndStyle)
{
    // With a tag, the name is cut after the plus and before the hyphen, then a space goes before
    // each later capital: ABCDEF+TimesNewRoman-Bold gives TimesNewRoman, then Times New Roman.
    // Without text before a plus the name stays whole, as Helvetica-Bold and +Arial do. The tag
    // need not have six letters, and a second plus ends the name: AB+CD+EF gives CD, then C D. A
    // lone hyphen after the tag is kept.
    const std::pair<QString, QString> cases[] = {
        {u"ABCDEF+TimesNewRoman-Bold"_s, u"Times New Roman"_s},
        {u"ABCDEF+Arial,Bold"_s, u"Arial, Bold"_s},
        {u"XYZABC+ArialMT"_s, u"Arial M T"_s},
        {u"Helvetica-Bold"_s, u"Helvetica-Bold"_s},
        {u"+Arial"_s, u"+Arial"_s},
        {u"ABCDEF+Times-Roman"_s, u"Times"_s},
        {u"ABCDEF+-"_s, u"-"_s},
        {u"AB+CD+EF"_s, u"C D"_s},
        {QString(), QString()},
    };
    for (const auto &[name, display] : cases)
        EXPECT_EQ(QBPDFPage::fontDisplayName(name), display) << name.toStdString();
}

namespace {

// Image 20 is /Im1 of resources the first page holds, or the page-tree node for both pages;
// form 21 (/Fm) draws it under the same name from resources of its own. The resources may hold
// more (soft-mask groups 22 without resources and 23 with its own, Type 3 font 24), may be
// object 40, and their XObjects may be object 30, which the first page's annotation appearance
// draws from too.
struct DropCase
{
    // The cases fill these fields by position, so their order must not change; the last three have
    // defaults and can be left off.
    const char *name;
    // True puts /Resources on the page-tree node, where both pages inherit it. False puts it on
    // the first page, and the second page then has none.
    bool inherited;
    QByteArray firstContent;
    QByteArray secondContent;
    // Whether the second page's content is read before the drop; an unread page cannot vouch that
    // it does not draw the image.
    bool secondRead;
    // Object number of the stream handed to dropUndrawnImage: 20 is the image, 21 the form.
    quint32 dropped;
    // The expected answer: true if the image leaves the first page's resources.
    bool goes;
    // PDF text added after the /XObject entry inside the resources dictionary.
    QByteArray moreResources = {};
    bool xObjectsSharedWithAnnotation = false;
    bool resourcesByReference = false;
};

std::shared_ptr<QBPDFDocument> twoPagesWithImageResources(const DropCase &test)
{
    const QByteArray xObjects = test.xObjectsSharedWithAnnotation ? "30 0 R" : "<< /Im1 20 0 R /Fm 21 0 R >>";
    const QByteArray entries = "<< /XObject " + xObjects + ' ' + test.moreResources + " >>";
    const QByteArray resources = "/Resources " + (test.resourcesByReference ? QByteArray("40 0 R") : entries);
    PdfBuilder pdf;
    // Objects 30 and 40 are written in every case, even when no page refers to them, so the check
    // on referenced resources can look at both each time.
    pdf.set(40, entries);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 " + (test.inherited ? resources : QByteArray()) + " >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Annots [31 0 R] "
                   + (test.inherited ? QByteArray() : resources) + " >>");
    // Without /Resources of its own, the group finds /Im1 through the page, so removing the name
    // would change what it draws. Group 23 below names image 20 itself and does not depend on the
    // page's entry.
    pdf.setStream(22, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >>", "/Im1 Do");
    pdf.setStream(23, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >> "
                      "/Resources << /XObject << /Im1 20 0 R >> >>", "/Im1 Do");
    pdf.set(24, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] "
                "/CharProcs << /a 25 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
                "/Widths [1] >>");
    // The glyph draws /Im1, and its font has no /Resources, so the name has to be found in the
    // page's.
    pdf.setStream(25, "", "1 0 0 0 1 1 d1 /Im1 Do");
    pdf.setStream(26, "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 9 9] /XStep 9 /YStep 9",
                  "/Im1 Do");
    pdf.set(30, "<< /Im1 20 0 R /Fm 21 0 R >>");
    pdf.set(31, "<< /Type /Annot /Subtype /Stamp /Rect [0 0 10 10] /AP << /N 32 0 R >> >>");
    // The appearance refers to object 30 in every case, but draws the image only when the page
    // shares that dictionary with it.
    pdf.setStream(32, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject 30 0 R >>",
                  test.xObjectsSharedWithAnnotation ? "/Im1 Do" : "");
    pdf.setStream(5, "", test.firstContent);
    // No /Resources here: what this page can name depends wholly on the page-tree node.
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 7 0 R >>");
    pdf.setStream(7, "", test.secondContent);
    pdf.setStream(20, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  "\x80");
    // The form names the image in resources of its own, yet drawing /Fm still counts as drawing
    // /Im1 in the case "drawn in a form".
    pdf.setStream(21, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Im1 20 0 R >> >>",
                  "/Im1 Do");
    return open(pdf.build());
}

bool namesXObject(const std::shared_ptr<QBPDFPage> &page, const QString &name)
{
    // Looks through the ancestors too, so inherited resources count. A page that finds none gives
    // false, as the second page does when the first holds the resources itself.
    const QBPDFObjectPtr value = page->pageDictionary()->objectFromAncestorsForKey(u"Resources"_s);
    const auto resources = value ? value->asDictionary() : nullptr;
    const QBPDFObjectPtr xObjects = resources ? resources->object(u"XObject"_s) : nullptr;
    return xObjects && xObjects->asDictionary()->object(name);
}

bool namesImage(const std::shared_ptr<QBPDFPage> &page)
{
    return namesXObject(page, u"Im1"_s);
}

// The page's own Resources entry as stored: none, written in place, or a reference to a number.
QString storedResources(const std::shared_ptr<QBPDFPage> &page)
{
    // Reads the raw entry: inherited resources must show as none, and a reference must not be
    // followed, or its number would be lost.
    const QBPDFObjectPtr value = page->pageDictionary()->dictionaryValue().value(u"Resources"_s);
    if (!value)
        return u"none"_s;
    return value->objectType() == QBPDFObjectTypeReference ? QString::number(value->objectNumber()) : u"direct"_s;
}

// Resources reached by reference are never changed: something else may draw from them.
void expectReferencedResourcesKeepTheImage(const std::shared_ptr<QBPDFDocument> &document)
{
    for (const quint32 number : {30u, 40u}) {
        const auto dictionary = document->objectWithNumber(number, 0, true)->asDictionary();
        // Object 40 is a whole resources dictionary and object 30 is already the XObject part, so
        // only 40 needs the extra step.
        const auto xObjects = number == 40 ? dictionary->dictionaryFor(u"XObject"_s) : dictionary;
        EXPECT_TRUE(xObjects && xObjects->object(u"Im1"_s)) << number;
    }
}

} // namespace

// An image leaves the resources only when neither the page nor another page drawing from the
// same resources (read already) draws its name, a form included; undo and redo alternate.
TEST(PageResources, AnImageLeavesTheResourcesOnlyWhenNoPageDrawsIt)
{
    // Some rows differ in one point. An unread second page keeps a shared image in place, but not
    // one reached by reference, since the first page then changes only its own copy; for the same
    // reason the image goes even when the other page draws it. With the Type 3 font among
    // referenced resources, the image stays although the content is empty. Mask group 22 keeps it
    // and group 23, with resources of its own, does not.
    const DropCase cases[] = {
        {"drawn by nothing", false, "0 0 1 1 re f", "", false, 20, true},
        {"drawn by the page", false, "q /Im1 Do Q", "", false, 20, false},
        {"drawn in a form", false, "/Fm Do", "", false, 20, false},
        {"a form, not an image", false, "", "", false, 21, false},
        {"shared, drawn by the other page", true, "", "/Im1 Do", true, 20, false},
        {"shared, the other page not read", true, "", "", false, 20, false},
        {"shared, drawn by no page", true, "", "0 0 1 1 re f", true, 20, true},
        {"XObjects shared with an annotation's appearance", false, "", "", false, 20, true, {}, true},
        {"resources by reference", false, "0 0 1 1 re f", "", false, 20, true, {}, false, true},
        {"resources by reference, drawn by the page", false, "/Im1 Do", "", false, 20, false, {}, false, true},
        {"shared resources by reference, drawn by the other page", true, "", "/Im1 Do", true, 20, true, {}, false,
         true},
        {"shared resources by reference, the other page not read", true, "", "", false, 20, true, {}, false, true},
        {"resources by reference with a Type 3 font without resources", false, "", "", false, 20, false,
         "/Font << /T3 24 0 R >>", false, true},
        {"drawn only in a soft-mask group", false, "/GS1 gs 0 0 1 1 re f", "", false, 20, false,
         "/ExtGState << /GS1 << /SMask << /S /Luminosity /G 22 0 R >> >> >>"},
        {"a soft-mask group drawing from resources of its own", false, "/GS1 gs 0 0 1 1 re f", "", false, 20, true,
         "/ExtGState << /GS1 << /SMask << /S /Luminosity /G 23 0 R >> >> >>"},
        {"drawn by a Type 3 font without resources", false, "BT /T3 9 Tf (a) Tj ET", "", false, 20, false,
         "/Font << /T3 24 0 R >>"},
        {"shared, drawn by a tiling pattern without resources", true, "", "/Pattern cs /P1 scn 0 0 9 9 re f", true,
         20, false, "/Pattern << /P1 26 0 R >>"},
    };
    for (const DropCase &test : cases) {
        SCOPED_TRACE(test.name);
        const auto document = twoPagesWithImageResources(test);
        const auto first = document->pageAtIndex(0);
        const auto second = document->pageAtIndex(1);
        if (test.secondRead) {
            // Reading the structure makes the second page's drawing known before the first page
            // decides.
            ASSERT_TRUE(second->streamStructure());
        }
        const auto stream = document->objectWithNumber(test.dropped, 0, true)->asStream();
        ASSERT_TRUE(stream);
        const QString resourcesBefore = storedResources(first);
        // Resources reached by reference stay whole: the page gets its own copy, which the other page
        // does not read from.
        const bool ownCopy = test.resourcesByReference || test.xObjectsSharedWithAnnotation;
        // Dropping the form, object 21, must return false and change nothing, even though the page
        // does not draw it.
        EXPECT_EQ(first->dropUndrawnImage(stream), test.goes);
        EXPECT_EQ(namesImage(first), !test.goes);
        // The second page names the image only if it inherits resources. It loses it when the
        // shared dictionary itself was changed, and keeps it when nothing went or the first page
        // took a copy: a referenced object 40 still holds /Im1 for it.
        EXPECT_EQ(namesImage(second), test.inherited && (!test.goes || ownCopy));
        // Only the one entry may go; the rest of the XObjects, copied or not, must survive.
        EXPECT_TRUE(namesXObject(first, u"Fm"_s));
        expectReferencedResourcesKeepTheImage(document);
        if (!test.goes)
            continue;
        // With /Resources 40 0 R the entry turns from 40 into direct. Without a copy it stays as
        // it was: none if inherited, direct if the page holds it.
        EXPECT_EQ(storedResources(first), ownCopy ? u"direct"_s : resourcesBefore);
        // The second round shows that a redo can be undone again, not just the first drop.
        for (int round = 0; round < 2; ++round) {
            first->undoManager().undo();
            EXPECT_TRUE(namesImage(first));
            // Undo has to bring back the reference itself, such as 40, and not merely put the
            // image into the page's copy.
            EXPECT_EQ(storedResources(first), resourcesBefore);
            first->undoManager().redo();
            EXPECT_FALSE(namesImage(first));
            EXPECT_TRUE(namesXObject(first, u"Fm"_s));
        }
    }
}
