/*
 * Builds small PDFs in memory and checks how the page objects stored in a page, called imprints,
 * are read, shown and written again. A test composes bytes with StoredPage or PdfBuilder, opens
 * them through QBPDFDocument, often adds imprints, saves, and opens the result again. Opened in
 * the default way, a page hands its stored objects over as contentImprints(); opened with
 * keepStored, it leaves the raw resources and content streams in view, so many tests open one file
 * both ways. reopenedPage() keeps the documents it opens in a static list, because the pages it
 * returns do not keep them alive. Checks that run qpdf or pdftotext are left out when the tool is
 * absent.
 */
#include "codecs/KeyedArchiveWriter.h"
#include "document/QBPDFDocumentDetail.h"
#include "page/ImprintPagePDF.h"
#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Pages hold their documents weakly: the documents a test opens stay open until it ends. Pages
// keep their rotation, so that what was stored is read as it was written. A page opened to keep
// its stored page objects shows them as the file has them (no display copy).
std::shared_ptr<QBPDFPage> reopenedPage(const QByteArray &bytes, bool keepStored = false)
{
    // Static and only appended to, so a document outlives the call that opened it and lives on
    // until the process exits. Tests that go back through page->document() depend on this.
    static QList<std::shared_ptr<QBPDFDocument>> openDocuments;
    const auto document = QBPDFDocument::initWithData(
        bytes, {{QBPDFDocumentOptionNoRemoveRotationKey, true}, {QBPDFDocumentOptionNoRemoveImprintsKey, keepStored}});
    // Null means the bytes did not open or held no page. Tests that dereference the result at once
    // count on the open having succeeded; the others assert on it first.
    if (!document || !document->pageCount())
        return nullptr;
    // The document has to be in the list before the page is handed out: the local pointer ends
    // with this call, and the page alone would not hold the document.
    openDocuments.append(document);
    return document->pages().first();
}

// A one-page document (page 4, content 5, Helvetica 3) whose page has `pageEntries` besides
// its standard ones; objects from 10 are the caller's.
struct StoredPage
{
    // Open to the tests, which add objects from 10 up and may set a number again to change a
    // standard one, as is done with the catalog (1) and the font (3), before build() is called.
    PdfBuilder pdf;

    // `contents` is pasted in as the value of /Contents, so a test can pass an array such as "[5 0
    // R 13 0 R 14 0 R]" to give the page further streams after its own text.
    explicit StoredPage(const QByteArray &pageEntries, const QByteArray &contents = "5 0 R")
    {
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
        pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // No /Resources entry is written here, so it has to come from `pageEntries`. A test that
        // reads the page text by way of /F1 must name font 3 there.
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents " + contents + " " + pageEntries + " >>");
        // Tests compare this stream byte for byte and hit its text by position, so changing the
        // words, the font size or the start point (20, 20) breaks them.
        pdf.setStream(5, "", "BT /F1 12 Tf 20 20 Td (Page text) Tj ET");
    }
    // A form drawing a word at the origin, with `entries` besides BBox and Resources.
    void setForm(quint32 number, const QByteArray &entries, const QByteArray &resources = "<< /Font << /F1 3 0 R >> >>")
    {
        // The form has no /BBox unless `entries` gives one. The default resources make the form
        // independent of the page's font entry; replacing them is how a test makes a form refer to
        // itself.
        pdf.setStream(number, "/Type /XObject /Subtype /Form /FormType 1 /Resources " + resources + " " + entries,
                      "BT /F1 10 Tf 0 2 Td (Stored) Tj ET");
    }
    // The page of the opened document, which stays open while the test runs.
    std::shared_ptr<QBPDFPage> openedPage() const { return reopenedPage(pdf.build()); }
};

// Null stands both for a missing entry and for one that is not an array. contentData() uses this
// to tell a list of streams from a single stream.
std::shared_ptr<QBPDFObjectArray> arrayOf(const QBPDFObjectDictionary &dictionary, const QString &key)
{
    const QBPDFObjectPtr value = dictionary.object(key);
    return value ? value->asArray() : nullptr;
}

// A page without resources, or whose resources hold no XObject entry, gives an empty list rather
// than a failure.
QStringList xObjectNames(const QBPDFPage &page)
{
    const auto resources = page.pageDictionary()->dictionaryFor(u"Resources"_s);
    const auto xObjects = resources ? resources->dictionaryFor(u"XObject"_s) : nullptr;
    return xObjects ? xObjects->dictionaryValue().keys() : QStringList();
}

// Gives the decoded bytes of the page's content streams, one entry per stream in drawing order, so
// that tests can check both the number of streams and their positions.
QList<QByteArray> contentData(const QBPDFPage &page)
{
    QList<QByteArray> data;
    const auto contents = arrayOf(*page.pageDictionary(), u"Contents"_s);
    // /Contents may be one stream or an array of them; a single value is wrapped into a list of
    // one. Something that is no stream leaves "(no stream)" in its place, so the entries after it
    // keep their index, and a page with no /Contents gives one such entry.
    for (const QBPDFObjectPtr &element : contents ? contents->arrayValue() : QBPDFArrayList{page.pageDictionary()->object(u"Contents"_s)})
        data.append(element && element->asStream() ? element->asStream()->decodedData()->data() : QByteArray("(no stream)"));
    return data;
}

// A one-page PDF of 100 by 50 points at media box origin (10, 20) showing "Imprint".
std::shared_ptr<QBPDFImprint> drawnImprint(QPointF location)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The box starts at (10, 20) and not at zero, so a writer that forgot to subtract the box
    // origin would be caught: at location (100, 200) the stored translation has to be 90 180.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [10 20 110 70] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R >>");
    pdf.setStream(5, "", "BT /F1 12 Tf 15 30 Td (Imprint) Tj ET");
    auto imprint = QBPDFImprint::imprintWithData(pdf.build(), location);
    // The size equals that of the media box, 110 - 10 by 70 - 20, so no scaling enters the
    // placement the tests expect.
    imprint->setSize(QSizeF(100, 50));
    return imprint;
}

// A page object of 100 by 50 points filled red.
std::shared_ptr<QBPDFImprint> redImprint(QPointF location)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Resources << >> /Contents 4 0 R >>");
    // The fill covers the whole box, so any point inside the placed imprint must render red. At
    // location (100, 200) that is x from 100 to 200 and y from 200 to 250.
    pdf.setStream(4, "", "1 0 0 rg 0 0 100 50 re f");
    auto imprint = QBPDFImprint::imprintWithData(pdf.build(), location);
    imprint->setSize(QSizeF(100, 50));
    return imprint;
}

// The colour the document's rendering copy shows at a point of its first page (PDF space).
QColor renderedAt(const QBPDFDocument &document, QPointF point)
{
    // Goes through the rendering copy and not the document's own page, since what is drawn from
    // the bytes the document holds is the thing under test.
    const auto copy = qbpdf::documentDetail(document).renderingCopy();
    const auto page = copy ? copy->page(1) : nullptr;
    // The invalid colour returned here equals neither red nor white, so a copy that could not be
    // made fails the comparison in the caller.
    if (!page)
        return {};
    const QImage image = page->image(72);
    // One pixel stands for one point, and image rows count down from the top: on a page 400 high,
    // y = 225 is read from row 175. Points need a y of at least 1, as y = 0 would ask for the row
    // below the image.
    return image.pixelColor(int(point.x()), image.height() - int(point.y()));
}

// The document saved as the tools save it now: page objects stored, the store rewritten.
QByteArray saved(QBPDFDocument &document)
{
    return document.dataRepresentationForUpdatedDocument();
}

} // namespace

// The number in the name decides the order: FolvexImprint2 comes before FolvexImprint10, although
// comparing the names as text would put 10 first. The flattened form is not among the imprints
// read.
TEST(StoredImprints, ImprintFormsAreReadInNumericNameOrderAndFlattenedOnesAreLeft)
{
    // An empty /FolvexImprints list is enough for the page to count as storing page objects; the
    // forms are found through their resource names.
    StoredPage page("/Resources << /XObject << /FolvexImprint10 10 0 R /FolvexImprint2 11 0 R /FolvexFlattened1 12 0 R >> "
                    "/Font << /F1 3 0 R >> >> /FolvexImprints []");
    page.setForm(10, "/BBox [0 0 60 20] /FolvexLocation [10 20]");
    page.setForm(11, "/BBox [100 100 50 50] /FolvexLocation [30 40] /FolvexMatrix [0 1 -1 0 5 6] "
                     "/Group << /S /Transparency >>");
    page.setForm(12, "/BBox [0 0 10 10] /FolvexLocation [1 1]");
    const auto opened = page.openedPage();
    ASSERT_TRUE(opened);
    const auto &imprints = opened->contentImprints();
    ASSERT_EQ(imprints.size(), 2);
    EXPECT_EQ(imprints[0]->location(), QPointF(30, 40));
    // The size is taken from the box corners as written, 50 - 100 in both directions, and is not
    // normalised. A negative size therefore survives reading.
    EXPECT_EQ(imprints[0]->size(), QSizeF(-50, -50));
    EXPECT_EQ(imprints[0]->matrix(), QTransform(0, 1, -1, 0, 5, 6));
    EXPECT_EQ(imprints[1]->location(), QPointF(10, 20));
    EXPECT_EQ(imprints[1]->size(), QSizeF(60, 20));
    EXPECT_TRUE(imprints[1]->matrix().isIdentity());
    // A form that carries no property entry gives no dictionary at all, which differs from the
    // empty map that an unreadable one gives in
    // PropertiesAreReadWithColoursAndWithoutALocalFileName.
    EXPECT_FALSE(imprints[1]->dictionary());
    EXPECT_FALSE(opened->hasImprints()) << "the page shown lists none: the application draws them";
    // The page itself has no /Group entry; the transparency group is on the form of the first
    // imprint.
    EXPECT_TRUE(opened->hasTransparencyGroup());

    // Each imprint's own page draws the form.
    const auto imprintPage = imprints[1]->document()->pages().first();
    imprintPage->prepareForSearch();
    EXPECT_EQ(imprintPage->pageString().trimmed(), u"Stored"_s);
    // The box of the imprint's page comes from the form's /BBox, not from its place on the outer
    // page, so it starts at zero here although the location is (10, 20).
    EXPECT_EQ(imprintPage->mediaBox(), QRectF(0, 0, 60, 20));
}

// With the option set the stored objects stay part of the page: hasImprints() reports them, while
// contentImprints() is empty and setupImprints() has nothing to do. Opened without it, a page
// answers the other way round, as the test above shows.
TEST(StoredImprints, ADocumentOpenedToKeepItsStoredObjectsReadsNone)
{
    StoredPage page("/Resources << /XObject << /FolvexImprint1 10 0 R >> >> /FolvexImprints []");
    page.setForm(10, "/BBox [0 0 10 10] /FolvexLocation [1 1]");
    const auto kept = QBPDFDocument::initWithData(page.pdf.build(), {{QBPDFDocumentOptionNoRemoveImprintsKey, true}});
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->pages().first()->contentImprints().isEmpty());
    EXPECT_FALSE(kept->setupImprints());
    EXPECT_TRUE(kept->hasImprints());
}

// A page needs both a /FolvexImprints entry and a form whose resource name starts with
// FolvexImprint. Each of the two pages here has just one of these marks.
TEST(StoredImprints, PagesWithoutBothMarksReadNothing)
{
    const QByteArray form = "/BBox [0 0 10 10] /FolvexLocation [1 1]";
    StoredPage listOnly("/Resources << /XObject << /Fm1 10 0 R >> >> /FolvexImprints []");
    listOnly.setForm(10, form);
    StoredPage formsOnly("/Resources << /XObject << /FolvexImprint1 10 0 R >> >>");
    formsOnly.setForm(10, form);
    for (const StoredPage *page : {&listOnly, &formsOnly}) {
        const auto opened = page->openedPage();
        ASSERT_TRUE(opened);
        EXPECT_FALSE(opened->hasImprints());
        EXPECT_TRUE(opened->contentImprints().isEmpty());
        EXPECT_FALSE(opened->setupImprints());
    }
}

// Checks the one-page PDF made from a form. Objects reached from the form's resources are numbered
// before the resources themselves, and four more objects follow, the catalog last.
TEST(StoredImprints, ImprintPagePDFNumbersWhatTheResourcesReachFirst)
{
    StoredPage page("/Resources << >>");
    PdfBuilder &pdf = page.pdf;
    // The font gets an indirect /Widths array so that the resources reach an object at second
    // hand, which must be carried over and numbered too.
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Widths 6 0 R >>");
    pdf.set(6, "[500 500]");
    pdf.setStream(10, "/Type /XObject /Subtype /Form /BBox [0 0 60 20] /FolvexLocation [1 2] /FormType 1 "
                      "/Resources << /Font << /F1 3 0 R >> >> /FolvexMatrix [1 0 0 1 0 0]",
                  "BT /F1 10 Tf (A) Tj ET");
    pdf.setStream(11, "/Type /XObject /Subtype /Form /BBox [0 0 60 20]", "0 0 10 10 re f");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);

    const QByteArray withResources =
        qbpdf::ImprintPagePDF::dataForForm(document->objectWithNumber(10, 0, true)->asStream());
    EXPECT_TRUE(withResources.startsWith("%PDF-1.3\n1 0 obj"));
    // Seven objects, counted from 1: the font takes 1 and the resources 3, which leaves 2 for the
    // widths, and then come the four fixed objects 4 to 7. /Size is one more than the highest
    // number, hence 8, and the root is 7.
    EXPECT_TRUE(withResources.contains("xref\n1 7\n"));
    EXPECT_TRUE(withResources.contains("/Size 8"));
    EXPECT_TRUE(withResources.contains("/Root 7 0 R"));
    EXPECT_TRUE(withResources.contains("3 0 obj\n<< /Font << /F1 1 0 R"));
    // The location says where the form sits on the outer page and is left out of the imprint's own
    // PDF, while the matrix entry is carried along.
    EXPECT_FALSE(withResources.contains("FolvexLocation"));
    EXPECT_TRUE(withResources.contains("FolvexMatrix"));
    const auto opened = QBPDFDocument::initWithData(withResources);
    ASSERT_TRUE(opened && opened->pageCount() == 1);
    EXPECT_EQ(opened->pages().first()->mediaBox(), QRectF(0, 0, 60, 20));

    const QByteArray bare = qbpdf::ImprintPagePDF::dataForForm(document->objectWithNumber(11, 0, true)->asStream());
    // Form 11 has no resources, so an empty dictionary is written as object 1. With the four fixed
    // objects that makes five, numbered 1 to 5, and a /Size of 6.
    EXPECT_TRUE(bare.contains("xref\n1 5\n"));
    EXPECT_TRUE(bare.contains("/Size 6"));
    // Either spacing inside the empty dictionary is accepted.
    EXPECT_TRUE(bare.contains("1 0 obj\n<<  >>") || bare.contains("1 0 obj\n<< >>")) << bare.constData();
}

// A form whose resources lead back to itself must not be followed without end. It is reported by
// name and dropped, and the sound imprint beside it is still read.
TEST(StoredImprints, FormsThatReachThemselvesAreLoggedAndTakenOffThePage)
{
    StoredPage page("/Resources << /XObject << /FolvexImprint1 10 0 R /FolvexImprint2 11 0 R >> >> "
                    "/FolvexImprints [13 0 R 14 0 R]",
                    "[5 0 R 13 0 R 14 0 R]");
    // /Again points back at form 10 itself, which is the shortest possible circle.
    page.setForm(10, "/BBox [0 0 10 10]", "<< /XObject << /Again 10 0 R >> >>");
    page.setForm(11, "/BBox [0 0 10 10] /FolvexLocation [5 5]");
    // Streams 13 and 14 are tied to their forms by /FolvexImprint and stand both in the page's
    // content array and in its /FolvexImprints list.
    page.pdf.setStream(13, "/FolvexImprint 10 0 R", "q /FolvexImprint1 Do Q");
    page.pdf.setStream(14, "/FolvexImprint 11 0 R", "q /FolvexImprint2 Do Q");
    // Created before the file is opened, because the message is logged while the page is being
    // read.
    const LogCapture log;
    const auto opened = page.openedPage();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(log.contains(u"The following imprints contained illegal circular references and will be removed: "
                             "FolvexImprint1"_s));
    ASSERT_EQ(opened->contentImprints().size(), 1);
    EXPECT_EQ(opened->contentImprints().first()->location(), QPointF(5, 5));
    // Just the circular form leaves the resources. The form that was read keeps its entry there,
    // although it is no longer drawn by the page.
    EXPECT_EQ(xObjectNames(*opened), QStringList{u"FolvexImprint2"_s});
    // Both drawing streams are gone: 13 because its form was removed, 14 because its imprint is
    // now handed over as a page object. Only the page's own text is left.
    EXPECT_EQ(contentData(*opened), QList<QByteArray>{"BT /F1 12 Tf 20 20 Td (Page text) Tj ET"});
}

TEST(StoredImprints, PropertiesAreReadWithColoursAndWithoutALocalFileName)
{
    // In the archive a colour is a list of a name and its components, which must come back as a
    // QBPDFColor. The empty list under "path" makes sure that an empty value is kept and not taken
    // for a missing one.
    const QByteArray keyed = qbpdf::KeyedArchiveWriter::dataWithRootDictionary(
        {{u"color"_s, QVariantList{u"RGBA"_s, 1.0, 0.0, 0.0, 0.5}},
         {u"filename"_s, u"/home/someone/private.jpg"_s},
         {u"locked"_s, true},
         {u"path"_s, QVariantList()}});
    StoredPage page("/Resources << /XObject << /FolvexImprint1 10 0 R /FolvexImprint2 11 0 R >> >> /FolvexImprints []");
    page.setForm(10, "/BBox [0 0 10 10] /FolvexKeyedDictionary 12 0 R");
    page.setForm(11, "/BBox [0 0 10 10] /FolvexDictionary 13 0 R");
    page.pdf.setStream(12, "", keyed);
    page.pdf.setStream(13, "", QByteArray("\x04\x0bstreamtyped\x81\xe8\x03", 15));
    const LogCapture log;
    const auto opened = page.openedPage();
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->contentImprints().size(), 2);
    const auto properties = opened->contentImprints()[0]->dictionary();
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->value(u"color"_s).value<QBPDFColor>(), QBPDFColor::colorWithRed(1, 0, 0, 0.5));
    EXPECT_EQ(properties->value(u"locked"_s), QVariant(true));
    EXPECT_EQ(properties->value(u"path"_s), QVariant(QVariantList()));
    // A file name that comes out of a document is dropped on reading, unlike one set on the
    // imprint during the session.
    EXPECT_FALSE(properties->contains(u"filename"_s));
    // Properties in the legacy form give an empty map and a log message. The imprint itself is
    // still read, so the page has two.
    EXPECT_EQ(opened->contentImprints()[1]->dictionary(), QVariantMap());
    EXPECT_TRUE(log.contains(u"Page object properties in the legacy archive form are not read"_s));
}

// The first file name set wins: the second setDictionary() replaces "locked" but cannot change
// "filename". Only removeFileName() takes it away.
TEST(StoredImprints, AFileNameSetInThisSessionOutlivesDictionaryReplacementsUntilRemoved)
{
    // No document is needed here, because the calls under test touch nothing but the imprint's own
    // values.
    QBPDFImprint imprint(nullptr, QPointF(1, 2));
    imprint.setDictionary({{u"filename"_s, u"/pictures/a.jpg"_s}, {u"locked"_s, false}});
    imprint.setDictionary({{u"locked"_s, true}, {u"filename"_s, u"/pictures/other.jpg"_s}});
    EXPECT_EQ(imprint.dictionary(), (QVariantMap{{u"filename"_s, u"/pictures/a.jpg"_s}, {u"locked"_s, true}}));
    imprint.removeFileName();
    EXPECT_EQ(imprint.dictionary(), (QVariantMap{{u"locked"_s, true}}));

    imprint.setFlatten(true);
    imprint.setWatermark(true);
    imprint.setMatrix(QTransform::fromTranslate(3, 4));
    const auto copy = imprint.copy();
    EXPECT_EQ(copy->location(), QPointF(1, 2));
    EXPECT_EQ(copy->matrix(), QTransform::fromTranslate(3, 4));
    EXPECT_EQ(copy->dictionary(), imprint.dictionary());
    // A copy takes over location, matrix and dictionary, but starts without the flatten and
    // watermark marks set on the original.
    EXPECT_FALSE(copy->flatten());
    EXPECT_FALSE(copy->isWatermark());
}

TEST(StoredImprints, PageListEditsKeepOrderAndAppendPastTheEnd)
{
    StoredPage page("/Resources << >>");
    const auto opened = page.openedPage();
    ASSERT_TRUE(opened);
    const auto a = std::make_shared<QBPDFImprint>(nullptr, QPointF(1, 0));
    const auto b = std::make_shared<QBPDFImprint>(nullptr, QPointF(2, 0));
    const auto c = std::make_shared<QBPDFImprint>(nullptr, QPointF(3, 0));
    const auto d = std::make_shared<QBPDFImprint>(nullptr, QPointF(4, 0));
    opened->addImprint(a);
    opened->addImprint(c);
    opened->insertImprint(b, 1);
    // Index 5 lies past the end of the three entries a, b, c, so d is appended. Removing c and
    // then index 0 leaves b and d.
    opened->insertImprint(d, 5);
    // The lists compare shared pointers, so this checks that the very same imprints are held, in
    // this order, and not merely equal ones.
    EXPECT_EQ(opened->contentImprints(), (QList<std::shared_ptr<QBPDFImprint>>{a, b, c, d}));
    opened->removeImprint(c);
    opened->removeImprintAtIndex(0);
    EXPECT_EQ(opened->contentImprints(), (QList<std::shared_ptr<QBPDFImprint>>{b, d}));
    const auto copied = opened->copy();
    ASSERT_EQ(copied->contentImprints().size(), 2);
    // Copying a page copies its imprints as well: the entry is a different object with the same
    // location, so changing one page's imprint leaves the other page's alone.
    EXPECT_NE(copied->contentImprints().first(), b);
    EXPECT_EQ(copied->contentImprints().first()->location(), b->location());
}

// Saves, reads back and saves once more. The first round checks that place, size and properties
// survive; the second checks that the markers around the page's own content are not wrapped a
// second time.
TEST(StoredImprints, StoredImprintsComeBackInPlaceAndASecondSaveKeepsOneMarkerPair)
{
    StoredPage page("/Resources << /Font << /F1 3 0 R >> >>");
    const auto document = QBPDFDocument::initWithData(page.pdf.build());
    ASSERT_TRUE(document);
    const auto imprint = drawnImprint(QPointF(100, 200));
    const QBPDFColor translucent = QBPDFColor::colorWithRed(0, 0, 1, 0.5);
    imprint->setDictionary({{u"textData"_s, QByteArray("{\\rtf1 Imprint}")},
                            {u"color"_s, QVariant::fromValue(translucent)},
                            {u"filename"_s, u"/home/someone/picture.jpg"_s}});
    document->pages().first()->addImprint(imprint);

    const QByteArray first = saved(*document);
    // Looks at the raw bytes of the saved file, because reading drops a stored file name and would
    // therefore hide one that had been written.
    EXPECT_FALSE(first.contains("picture.jpg"));
    const auto reopened = reopenedPage(first);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->contentImprints().size(), 1);
    const auto read = reopened->contentImprints().first();
    EXPECT_EQ(read->location(), QPointF(100, 200));
    EXPECT_EQ(read->size(), QSizeF(100, 50));
    EXPECT_EQ(read->dictionary(), (QVariantMap{{u"textData"_s, QByteArray("{\\rtf1 Imprint}")},
                                               {u"color"_s, QVariant::fromValue(translucent)}}));
    // Opened to keep what is stored, since the default way of opening takes the imprint's stream
    // off the page. The four streams are the opening marker "q", the page text, the closing marker
    // "Q" and the imprint.
    const QList<QByteArray> contents = contentData(*reopenedPage(first, true));
    ASSERT_EQ(contents.size(), 4);
    EXPECT_EQ(contents[0], "q");
    EXPECT_EQ(contents[2], "Q");
    // The last translation is the location less the origin of the imprint's media box: 100 - 10 =
    // 90 and 200 - 20 = 180.
    EXPECT_EQ(contents[3], "q\n1 0 0 1 0 0 cm\n1.000000 0.000000 0.000000 1.000000 0.000000 0.000000 cm\n"
                           "1 0 0 1 90.000000 180.000000 cm\n /FolvexImprint0GS gs /FolvexImprint0 Do\nQ");
    const auto graphicsStates = reopened->pageDictionary()->dictionaryFor(u"Resources"_s)->dictionaryFor(u"ExtGState"_s);
    ASSERT_TRUE(graphicsStates);
    // The colour's alpha of 0.5 is stored in a graphics state named after the imprint, for strokes
    // (CA) as well as fills (ca). The drawing stream selects it just before the form.
    const auto translucentState = graphicsStates->dictionaryFor(u"FolvexImprint0GS"_s);
    ASSERT_TRUE(translucentState);
    EXPECT_NEAR(translucentState->numberFor(u"CA"_s).value_or(0), 0.5, 1e-6);
    EXPECT_NEAR(translucentState->numberFor(u"ca"_s).value_or(0), 0.5, 1e-6);
    reopened->prepareForSearch();
    // The imprint's own word is missing from the page text, because a page object that has been
    // read no longer belongs to the page content.
    EXPECT_EQ(reopened->pageString().trimmed(), u"Page text"_s);

    const QByteArray second = saved(*reopened->document());
    const auto again = reopenedPage(second);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->contentImprints().size(), 1);
    EXPECT_EQ(again->contentImprints().first()->location(), QPointF(100, 200));
    const auto stored = reopenedPage(second, true);
    const QList<QByteArray> secondContents = contentData(*stored);
    // One "q" and one "Q" show that the second save put the existing pair to use again. A new pair
    // at every save would make the content grow each time.
    EXPECT_EQ(secondContents.count("q"), 1);
    EXPECT_EQ(secondContents.count("Q"), 1);
    EXPECT_EQ(secondContents.size(), 4);
    // The imprint gets index 0 again and replaces its earlier form, so no leftover form and no
    // second list entry builds up.
    EXPECT_EQ(xObjectNames(*stored), QStringList{u"FolvexImprint0"_s});
    EXPECT_EQ(arrayOf(*stored->pageDictionary(), u"FolvexImprints"_s)->arrayValue().size(), 1);
}

// Flattening turns an imprint into plain page content when it is saved: it is no longer read back
// as a page object, but later saves have to carry its stream along.
TEST(StoredImprints, AFlattenedImprintBecomesPageContentThatLaterSavesKeep)
{
    StoredPage page("/Resources << /Font << /F1 3 0 R >> >>");
    const auto document = QBPDFDocument::initWithData(page.pdf.build());
    ASSERT_TRUE(document);
    const auto flat = drawnImprint(QPointF(50, 50));
    flat->setFlatten(true);
    flat->setDictionary({{u"locked"_s, true}});
    document->pages().first()->addImprint(flat);
    document->pages().first()->addImprint(drawnImprint(QPointF(200, 200)));

    const auto reopened = reopenedPage(saved(*document));
    ASSERT_TRUE(reopened);
    // The number follows the position in the page's list and is shared by both kinds, which is why
    // the second imprint is stored as 1 although it is the only one not flattened.
    EXPECT_EQ(xObjectNames(*reopened), (QStringList{u"FolvexFlattened0"_s, u"FolvexImprint1"_s}));
    ASSERT_EQ(reopened->contentImprints().size(), 1);
    EXPECT_EQ(reopened->contentImprints().first()->location(), QPointF(200, 200));
    reopened->prepareForSearch();
    // The word can only come from the flattened form here, since the other imprint's stream was
    // taken off the page on reading.
    EXPECT_TRUE(reopened->pageString().contains(u"Imprint"_s));
    EXPECT_TRUE(reopened->pageString().contains(u"Page text"_s));

    // The flattened stream stays page content, listed first and drawn after the page's own
    // content as before; the page object is stored again after it.
    const auto again = reopenedPage(saved(*reopened->document()), true);
    ASSERT_TRUE(again);
    EXPECT_EQ(xObjectNames(*again), (QStringList{u"FolvexFlattened0"_s, u"FolvexImprint1"_s}));
    // The /FolvexImprints list still names the flattened stream beside the new one, so it has two
    // entries although one imprint was read.
    EXPECT_EQ(arrayOf(*again->pageDictionary(), u"FolvexImprints"_s)->arrayValue().size(), 2);
    const QList<QByteArray> contents = contentData(*again);
    ASSERT_EQ(contents.size(), 5);
    EXPECT_EQ(contents[0], "q");
    EXPECT_EQ(contents[2], "Q");
    EXPECT_TRUE(contents[3].contains("/FolvexFlattened0 Do"));
    EXPECT_TRUE(contents[4].contains("/FolvexImprint1 Do"));
}

namespace {

// Stream 9 draws the page object of form 10 ("Stored"). Stream 11 names a form the page keeps
// under another name ("Foreign"), stream 13 names none ("Plain"): neither is read back as a page
// object.
QByteArray pageWithForeignListedStreams()
{
    // All three extra streams stand in the content array and in the /FolvexImprints list, so being
    // listed does not tell them apart. What counts is the form a stream names and the resource
    // name under which the page keeps that form.
    StoredPage page("/Resources << /Font << /F1 3 0 R >> /XObject << /FolvexImprint1 10 0 R /Fm1 12 0 R >> >> "
                    "/FolvexImprints [9 0 R 11 0 R 13 0 R]",
                    "[5 0 R 9 0 R 11 0 R 13 0 R]");
    page.setForm(10, "/BBox [0 0 60 20] /FolvexLocation [10 300]");
    page.pdf.setStream(9, "/FolvexImprint 10 0 R", "q 1 0 0 1 10 300 cm /FolvexImprint1 Do Q");
    // Carries the same /FolvexImprint key as a real page object; the difference is that the page
    // knows form 12 as Fm1.
    page.pdf.setStream(11, "/FolvexImprint 12 0 R", "q 1 0 0 1 10 200 cm /Fm1 Do Q");
    page.pdf.setStream(12, "/Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /F1 3 0 R >> >>",
                       "BT /F1 10 Tf 0 2 Td (Foreign) Tj ET");
    page.pdf.setStream(13, "", "BT /F1 10 Tf 10 100 Td (Plain) Tj ET");
    return page.pdf.build();
}

// How often each word shows in the text pdftotext reads; nothing without pdftotext.
std::optional<QMap<QByteArray, qsizetype>> wordCounts(const QByteArray &pdf, const QList<QByteArray> &words)
{
    // {in} stands for the given bytes. Without the tool there is no result, and callers then skip
    // the check instead of failing.
    const auto text = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, pdf);
    if (!text)
        return std::nullopt;
    QMap<QByteArray, qsizetype> counts;
    // Counts plain substrings, so no word passed in may be part of another. A word that does not
    // occur is entered with 0, which lets a caller compare the whole map.
    for (const QByteArray &word : words)
        counts.insert(word, text->output.count(word));
    return counts;
}

}

// Runs the same file through both ways of opening and two saves each. Whatever is not recognised
// as a page object must be neither lost nor doubled.
TEST(StoredImprints, ListedStreamsThatAreNoPageObjectOfThePageOutliveSaves)
{
    const QByteArray file = pageWithForeignListedStreams();
    for (const bool keepStored : {false, true}) {
        SCOPED_TRACE(keepStored ? "opened keeping what it stores" : "opened as the application opens");
        const auto opened = reopenedPage(file, keepStored);
        ASSERT_TRUE(opened);
        // With keepStored the stored object is not read into the list, yet both ways end with two
        // imprints in the saved file: the one that was there and the one added here.
        ASSERT_EQ(opened->contentImprints().size(), keepStored ? 0 : 1);
        opened->addImprint(drawnImprint(QPointF(200, 200)));
        const QByteArray first = saved(*opened->document());
        // The second save starts from the first file opened in the default way, so it also covers
        // a file these saves wrote themselves.
        const QByteArray second = saved(*reopenedPage(first)->document());
        for (const QByteArray &bytes : {first, second}) {
            if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, bytes)) {
                EXPECT_EQ(check->exitCode, 0) << check->output.constData();
            }
            // Each word must show exactly once: 0 would mean a stream was dropped, 2 that it was
            // kept and written again.
            if (const auto counts = wordCounts(bytes, {"Page text", "Stored", "Foreign", "Plain", "Imprint"})) {
                for (const auto &[word, count] : counts->asKeyValueRange())
                    EXPECT_EQ(count, 1) << word.constData();
            }
            const auto read = reopenedPage(bytes);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->contentImprints().size(), 2);
            // As the file had them: listed, after the closing marker, in their order.
            const auto stored = reopenedPage(bytes, true);
            const QList<QByteArray> contents = contentData(*stored);
            // Three entries for the marker pair with the page text between them, then four for the
            // stored imprint, the foreign stream, the plain stream and the added imprint.
            ASSERT_EQ(contents.size(), 7);
            EXPECT_EQ(contents.mid(0, 3), (QList<QByteArray>{"q", "BT /F1 12 Tf 20 20 Td (Page text) Tj ET", "Q"}));
            const qsizetype foreign = contents.indexOf("q 1 0 0 1 10 200 cm /Fm1 Do Q");
            // Index 2 is the closing "Q", so anything greater lies behind the marker pair.
            EXPECT_GT(foreign, 2);
            EXPECT_GT(contents.indexOf("BT /F1 10 Tf 10 100 Td (Plain) Tj ET"), foreign);
            // The same four streams are listed: two page objects and the two that are not read as
            // such.
            EXPECT_EQ(arrayOf(*stored->pageDictionary(), u"FolvexImprints"_s)->arrayValue().size(), 4);
        }
    }
}

TEST(StoredImprints, AnEditedPageKeepsTheStreamsItsContentWasNotReadFrom)
{
    const auto page = reopenedPage(pageWithForeignListedStreams());
    ASSERT_TRUE(page);
    // The text starts at (20, 20) in 12 point, so a point 5 to the right of the start and 2 above
    // the baseline falls on its first letter.
    const auto hit = page->interactable(QPointF(25, 22));
    ASSERT_TRUE(hit);
    page->remove(hit);
    const QByteArray bytes = saved(*page->document());
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, bytes)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
    if (const auto counts = wordCounts(bytes, {"Page text", "Stored", "Foreign", "Plain"})) {
        // Just the removed text may disappear. "Stored" and "Foreign" come from forms drawn by
        // streams outside the edited content, and "Plain" must survive the rewriting of that
        // content.
        EXPECT_EQ(*counts, (QMap<QByteArray, qsizetype>{{"Page text", 0}, {"Stored", 1}, {"Foreign", 1}, {"Plain", 1}}));
    }
    // The stream without a form is page content, read into the edited content.
    const QList<QByteArray> contents = contentData(*reopenedPage(bytes, true));
    // One stream fewer than the unedited layout would have: the plain stream has merged into the
    // rewritten content at index 1, while the foreign and the imprint streams stay separate behind
    // "Q".
    ASSERT_EQ(contents.size(), 5);
    EXPECT_EQ(contents[0], "q");
    EXPECT_TRUE(contents[1].contains("(Plain)"));
    EXPECT_EQ(contents[2], "Q");
    // Still the same bytes as in the original file, so the edit did not rewrite this stream.
    EXPECT_EQ(contents[3], "q 1 0 0 1 10 200 cm /Fm1 Do Q");
}

TEST(StoredImprints, TheDisplayCopyTakesThePlaceOfTheBytesItWasMadeFrom)
{
    // A page object, a dictionary only the catalog reaches and a stream nothing parsed yet.
    StoredPage page("/Resources << /Font << /F1 3 0 R >> >>");
    // Sets the catalog again to add two entries that no page refers to, so opening the page does
    // not by itself bring them in.
    page.pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Extra 6 0 R /Note 7 0 R >>");
    page.pdf.set(6, "<< /Kind /Extra /Values [1 2 3] >>");
    page.pdf.setStream(7, "", "note text");
    const auto document = QBPDFDocument::initWithData(page.pdf.build());
    ASSERT_TRUE(document);
    document->pages().first()->addImprint(redImprint(QPointF(100, 200)));
    const QByteArray bytes = saved(*document);
    // Declared before the document that reads from it, so the folder and its file are removed only
    // after that document is gone.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"stored.pdf"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is still buffered; the document opened next must find the complete
    // file.
    file.close();

    // Read from the file on demand; the extra dictionary is looked up but not read before the
    // display copy replaces the bytes, which are let go then.
    const auto opened = QBPDFDocument::initWithURL(path, {{QBPDFDocumentOptionNoRemoveImprintsKey, true}});
    ASSERT_TRUE(opened);
    const auto extraEntry = opened->rootObject()->dictionaryValue().value(u"Extra"_s);
    ASSERT_TRUE(extraEntry);
    const auto extra = extraEntry->resolvedObject();
    // The document was opened to keep its stored objects, so the page is asked here to read them.
    // That lets the test look up the extra entry first and choose the moment when the bytes are
    // replaced.
    opened->pages().first()->setupImprints();
    qbpdf::documentDetail(*opened).prepareDisplayCopy();
    // The display copy is the old bytes with an update appended. Offsets taken from the file
    // therefore stay valid for objects that have not been read yet.
    ASSERT_TRUE(qbpdf::documentDetail(*opened).sourceBytes()->startsWith(bytes));
    ASSERT_GT(qbpdf::documentDetail(*opened).sourceBytes()->size(), bytes.size());

    // This is the first look at the object's content, so it has to come from the replaced bytes
    // although the object was looked up before.
    ASSERT_TRUE(extra->asDictionary());
    EXPECT_EQ(QBPDFStringValueOf(extra->asDictionary()->object(u"Kind"_s)), u"Extra"_s);
    const auto note = opened->rootObject()->dictionaryValue().value(u"Note"_s)->asStream();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->decodedData()->data(), "note text");
    // A save copies what it never read from the bytes the document holds now.
    const auto written = QBPDFDocument::initWithData(saved(*opened));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->rootObject()->dictionaryFor(u"Extra"_s)->arrayFor(u"Values"_s)->count(), 3);
    ASSERT_EQ(written->pages().first()->contentImprints().size(), 1);
}

TEST(StoredImprints, OnARotatedPageTheImprintIsDrawnThroughThePageRotation)
{
    StoredPage page("/Rotate 90 /Resources << >>");
    // Opened so that the page keeps its /Rotate entry; the rotation must still be there when the
    // imprint is written.
    const auto document = QBPDFDocument::initWithData(page.pdf.build(), {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    ASSERT_TRUE(document);
    const auto dpage = document->pages().first();
    dpage->addImprint(drawnImprint(QPointF(0, 0)));
    const QTransform rotation = QBPDFPage::pageTransformForRotation(90, dpage->pageBounds(), dpage->pageCroppedBounds());
    // Guards the test itself: with an identity matrix the search below would also match the output
    // for an unrotated page.
    ASSERT_FALSE(rotation.isIdentity());
    const auto reopened = reopenedPage(saved(*document), true);
    ASSERT_TRUE(reopened);
    const QList<QByteArray> contents = contentData(*reopened);
    ASSERT_EQ(contents.size(), 4);
    // Formats the first three matrix values with six decimals, as the content stream has them, and
    // looks for them side by side.
    EXPECT_TRUE(contents[3].contains(QByteArray::number(rotation.m11(), 'f', 6) + ' ' + QByteArray::number(rotation.m12(), 'f', 6)
                                     + ' ' + QByteArray::number(rotation.m21(), 'f', 6)))
        << contents[3].constData();
}

// Saves the same drawing twice, first with a file name that exists and then with one that does
// not, and checks which image data ends up in the stored form.
TEST(StoredImprints, APictureFileNamedInThisSessionIsStoredAsItsOwnJPEGData)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"picture.jpg"_s);
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path, "JPEG"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray jpeg = file.readAll();

    PdfBuilder drawn;
    drawn.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    drawn.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    drawn.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Resources << /XObject << /Im1 6 0 R >> >> "
                 "/Contents 5 0 R >>");
    drawn.setStream(5, "", "q 20 0 0 20 0 0 cm /Im1 Do Q");
    // Twelve bytes are the full raw data of a 2 by 2 image with three one-byte components. The
    // grey value differs from the red JPEG, so the source of the stored bytes can be told.
    drawn.setStream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                    QByteArray(12, '\x7f'));
    StoredPage page("/Resources << >>");
    const auto document = QBPDFDocument::initWithData(page.pdf.build());
    ASSERT_TRUE(document);
    for (const QString &fileName : {path, folder.filePath(u"missing.jpg"_s)}) {
        const auto imprint = QBPDFImprint::imprintWithData(drawn.build(), QPointF(10, 10));
        imprint->setDictionary({{u"filename"_s, fileName}});
        // Replaces the page's list instead of adding to it, so each pass saves a single imprint
        // and the first XObject name below is its form.
        document->pages().first()->setPageImprints({imprint});

        const auto reopened = reopenedPage(saved(*document));
        ASSERT_TRUE(reopened);
        const auto form = reopened->pageDictionary()->dictionaryFor(u"Resources"_s)->dictionaryFor(u"XObject"_s)
                              ->streamFor(xObjectNames(*reopened).first());
        ASSERT_TRUE(form);
        const auto image = form->dictionaryFor(u"Resources"_s)->dictionaryFor(u"XObject"_s)->streamFor(u"Im1"_s);
        ASSERT_TRUE(image);
        if (fileName == path) {
            EXPECT_EQ(QBPDFStringValueOf(image->object(u"Filter"_s)), u"DCTDecode"_s);
            // The stored bytes equal the file's bytes, so the picture is taken over as it is and
            // not decoded and compressed anew.
            EXPECT_EQ(image->storedBytes(), jpeg);
        } else {
            // With the file missing, the imprint falls back on the image in its own PDF,
            // unfiltered and unchanged, and the save still succeeds.
            EXPECT_FALSE(image->object(u"Filter"_s));
            EXPECT_EQ(image->storedBytes(), QByteArray(12, '\x7f'));
        }
    }
}

// One infinite coordinate resets the whole point: the finite y of 5 is given up too, and the
// location becomes (0, 0).
TEST(StoredImprints, AnInfiniteLocationIsStoredAsTheOrigin)
{
    StoredPage page("/Resources << >>");
    const auto document = QBPDFDocument::initWithData(page.pdf.build());
    ASSERT_TRUE(document);
    document->pages().first()->addImprint(drawnImprint(QPointF(qInf(), 5)));
    const LogCapture log;
    const QByteArray bytes = saved(*document);
    const auto reopened = reopenedPage(bytes);
    EXPECT_TRUE(log.contains(u"fixing writing infinite imprint coordinate in output"_s));
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->contentImprints().size(), 1);
    EXPECT_EQ(reopened->contentImprints().first()->location(), QPointF(0, 0));
    // From the origin the translation is just the negated corner of the imprint's media box, 0 -
    // 10 and 0 - 20.
    EXPECT_TRUE(contentData(*reopenedPage(bytes, true)).last().contains("1 0 0 1 -10.000000 -20.000000 cm"));
}

TEST(StoredImprints, TheRenderingCopyLeavesOutStoredPageObjectsWhichThePageKeepsAsItsOwn)
{
    StoredPage page("/Resources << /Font << /F1 3 0 R >> >>");
    const QByteArray plain = page.pdf.build();
    const auto document = QBPDFDocument::initWithData(plain);
    ASSERT_TRUE(document);
    EXPECT_EQ(*document->dataRepresentation(), plain) << "a file without page objects is read as it is";
    document->pages().first()->addImprint(redImprint(QPointF(100, 200)));
    const QByteArray bytes = saved(*document);
    // The centre of the red imprint, which covers (100, 200) to (200, 250), well away from edges
    // that could be blended with the background.
    const QPointF inside(150, 225);

    const auto kept = QBPDFDocument::initWithData(bytes, {{QBPDFDocumentOptionNoRemoveImprintsKey, true}});
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept->dataRepresentation(), bytes);
    EXPECT_EQ(renderedAt(*kept, inside), QColor(Qt::red)) << "the saved file draws the page object";

    const auto opened = QBPDFDocument::initWithData(bytes);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->pages().first()->contentImprints().size(), 1);
    EXPECT_EQ(opened->pages().first()->contentImprints().first()->location(), QPointF(100, 200));
    // Reading the stored object appends an update to the original bytes, so the file's content
    // stays unchanged at the front.
    EXPECT_TRUE(opened->dataRepresentation()->startsWith(bytes));
    // White, because the page no longer draws the object and leaves that to the application. Red
    // here would mean it is shown twice on screen.
    EXPECT_EQ(renderedAt(*opened, inside), QColor(Qt::white));
    opened->pages().first()->prepareForSearch();
    EXPECT_EQ(opened->pages().first()->pageString().trimmed(), u"Page text"_s);

    // A save stores the page object again; the document reads and shows it the same way.
    const QByteArray second = saved(*opened);
    EXPECT_EQ(renderedAt(*QBPDFDocument::initWithData(second, {{QBPDFDocumentOptionNoRemoveImprintsKey, true}}), inside),
              QColor(Qt::red));
    // Saving must not alter what the open document shows: the object goes into the written bytes,
    // while its own rendering copy still leaves it out.
    EXPECT_EQ(renderedAt(*opened, inside), QColor(Qt::white));
    EXPECT_EQ(opened->pages().first()->contentImprints().size(), 1);
}

TEST(StoredImprints, AnEncryptedFilesDisplayCopyIsEncryptedAsTheFileIs)
{
    // The /Label string serves as a marker: it has to be unreadable in the part appended to the
    // encrypted file and readable again after decryption.
    StoredPage page("/Resources << /Font << /F1 3 0 R >> >> /Label (page one)");
    const auto document = QBPDFDocument::initWithData(page.pdf.build());
    ASSERT_TRUE(document);
    document->pages().first()->addImprint(redImprint(QPointF(100, 200)));
    const auto encrypted = runTool(u"qpdf"_s, {u"--encrypt"_s, u""_s, u"o"_s, u"128"_s, u"--use-aes=y"_s, u"--"_s,
                                               u"{in}"_s, u"{out}"_s},
                                   saved(*document));
    if (!encrypted)
        GTEST_SKIP() << "qpdf is not installed";
    ASSERT_EQ(encrypted->exitCode, 0) << encrypted->output.constData();

    const auto opened = QBPDFDocument::initWithData(encrypted->outputFile);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->pages().first()->contentImprints().size(), 1);
    const QByteArray copy = *opened->dataRepresentation();
    ASSERT_TRUE(copy.startsWith(encrypted->outputFile));
    // Looks just at the bytes behind the original file. A page dictionary written there without
    // encryption would show the label as plain text.
    EXPECT_FALSE(copy.mid(encrypted->outputFile.size()).contains("(page one)"));
    EXPECT_EQ(renderedAt(*opened, QPointF(150, 225)), QColor(Qt::white));
    const auto decrypted = runTool(u"qpdf"_s, {u"--decrypt"_s, u"{in}"_s, u"{out}"_s}, copy);
    // No skip here: qpdf was there to encrypt the file, so a missing result counts as a failure.
    ASSERT_TRUE(decrypted);
    EXPECT_EQ(decrypted->exitCode, 0) << decrypted->output.constData();
    EXPECT_TRUE(decrypted->outputFile.contains("/Label (page one)"));
}

TEST(StoredImprints, InADocumentOfManyPagesOnlyThePageThatStoresOneReadsIt)
{
    constexpr int kPages = 80;
    constexpr int kStoring = 70;
    PdfBuilder pdf = PdfBuilder::withPages(kPages);
    // The page at index i is object 4 + 2 * i and its content the number after it, so index 70 is
    // object 144 with content 145. The test replaces that page dictionary.
    const quint32 storing = 4 + 2 * kStoring;
    pdf.set(storing, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents " + QByteArray::number(storing + 1)
                         + " 0 R /Resources << /Font << /F1 3 0 R >> /XObject << /FolvexImprint1 300 0 R >> >> /FolvexImprints [] >>");
    // Number 300 lies well above the last content stream of the 80 pages, 4 + 2 * 79 + 1 = 163, so
    // it collides with none of them.
    pdf.setStream(300, "/Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 60 20] /FolvexLocation [10 20] "
                       "/Resources << /Font << /F1 3 0 R >> >>",
                  "BT /F1 10 Tf 0 2 Td (Stored) Tj ET");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pageCount(), kPages);
    // Looks at every page, so an object credited to a neighbouring page shows up as well as one
    // that was not read.
    for (int index = 0; index < kPages; ++index)
        EXPECT_EQ(document->pages().at(index)->contentImprints().size(), index == kStoring ? 1 : 0) << index;
}

// Pages read ahead from object streams after a nested node of pages in the file: the read-ahead's
// look at each page for stored page objects reaches the page it was made for.
TEST(StoredImprints, PagesReadAheadFromObjectStreamsReadTheStoredObjectsOfTheirOwnPage)
{
    constexpr int kNested = 3;
    constexpr int kPacked = 80;
    constexpr int kStoring = 40;
    PdfBuilder pdf;
    // Objects inside object streams can be located only through a cross-reference stream, so the
    // packed pages below need this form.
    pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // Three pages below their own node come first. They shift the packed pages, so a page's place
    // among the packed ones differs from its index in the document.
    pdf.set(5, "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R 8 0 R] /Count 3 >>");
    for (quint32 number = 6; number <= 8; ++number)
        pdf.set(number, "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 400 400] >>");
    QByteArray kids = "5 0 R";
    for (int index = 0; index < kPacked; ++index) {
        const QByteArray stored = index == kStoring
            ? " /Resources << /Font << /F1 3 0 R >> /XObject << /FolvexImprint1 300 0 R >> >> /FolvexImprints []" : "";
        // The packed pages are objects 10 to 89, and the one that stores an imprint is object 50.
        pdf.setCompressed(10 + index, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400]" + stored + " >>");
        kids += ' ' + QByteArray::number(10 + index) + " 0 R";
    }
    // Written after the loop because its /Kids list is gathered there; the count is 3 + 80 = 83.
    pdf.set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(kNested + kPacked) + " >>");
    pdf.setStream(300, "/Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 60 20] /FolvexLocation [10 20] "
                       "/Resources << /Font << /F1 3 0 R >> >>",
                  "BT /F1 10 Tf 0 2 Td (Stored) Tj ET");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pageCount(), kNested + kPacked);
    // The storing page is expected at index 3 + 40 = 43. An index that left out the nested pages
    // would put the imprint on page 40 instead.
    for (int index = 0; index < kNested + kPacked; ++index)
        EXPECT_EQ(document->pages().at(index)->contentImprints().size(), index == kNested + kStoring ? 1 : 0) << index;
}
