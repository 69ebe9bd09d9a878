/*
 * Stamps a small drawing onto pages built in memory and reads back what was written: the content,
 * the resource names and the form holding the drawing. Tests open bytes from PdfBuilder, call
 * embed() or removeArtifacts() on a page, and use the helpers at the top to read the outcome.
 * Finding and removing a stamp rely on the marked content written around a typed one, and the
 * page's undo manager takes both kinds of edit back.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include "support/PdfBuilder.h"

#include <QRegularExpression>
#include <set>

#include <gtest/gtest.h>

namespace {

// A parse failure is recorded with the reader's own message, and the caller then gets null.
std::shared_ptr<QBPDFDocument> open(const QByteArray &bytes)
{
    QString error;
    auto document = QBPDFDocument::initWithData(bytes, {}, &error);
    EXPECT_TRUE(document) << error.toStdString();
    return document;
}

std::shared_ptr<QBPDFDocument> imprintDocument()
{
    return open(PdfBuilder::withPages({{200, 50, "BT /F1 12 Tf 10 20 Td (Draft) Tj ET"}}).build());
}

// Names are joined in key order, not in the order of stamping: Footer is listed before Watermark
// although it was added second. Missing resources or a missing category give an empty string.
QString resourceNames(const std::shared_ptr<QBPDFPage> &page, const QString &category)
{
    const auto resources = page->pageDictionary()->dictionaryFor(u"Resources"_qs);
    const auto names = resources ? resources->dictionaryFor(category) : nullptr;
    return names ? names->dictionaryValue().keys().join(u' ') : QString();
}

QString xObjectNames(const std::shared_ptr<QBPDFPage> &page)
{
    return resourceNames(page, u"XObject"_qs);
}

// A 200 x 200 page drawing `content`, with a gray image Im1 and the font F1.
QByteArray imagePage(const QByteArray &content)
{
    // Objects 1 to 4 are the catalog, page tree, font and page; 5 is the content and 6 the image.
    // An image fills the unit square of the matrix in force, so `content` alone decides how much
    // of the page its single pixel covers.
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> "
               "/XObject << /Im1 6 0 R >> >> /Contents 5 0 R >>");
    pdf.setStream(5, "", content);
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  "\x80");
    return pdf.build();
}

// The page's content as written back (one stream, or the streams of its array joined).
QByteArray pageContent(const std::shared_ptr<QBPDFPage> &page)
{
    const QBPDFObjectPtr contents = page->pageDictionary()->object(u"Contents"_qs);
    QList<QBPDFObjectPtr> streams{contents};
    if (const auto array = contents->asArray())
        streams = array->arrayValue();
    // The newline added after each stream keeps the last token of one from running into the first
    // of the next.
    QByteArray joined;
    for (const QBPDFObjectPtr &stream : streams)
        joined += stream->asStream()->decodedData()->data() + '\n';
    return joined;
}

// The page must have /Resources by now; a missing /XObject category or name gives null.
std::shared_ptr<QBPDFObjectStream> xObject(const std::shared_ptr<QBPDFPage> &page, const QString &name)
{
    const auto xObjects = page->pageDictionary()->dictionaryFor(u"Resources"_qs)->dictionaryFor(u"XObject"_qs);
    const QBPDFObjectPtr found = xObjects ? xObjects->object(name) : nullptr;
    return found ? found->asStream() : nullptr;
}

using Subtype = QBPDFArtifactType::PaginationSubtype;

// The first flag, true here, asks for a place beneath the page's text; the footer, header and
// untyped stamps pass false.
bool embedWatermark(const std::shared_ptr<QBPDFPage> &page, double opacity = 0.5)
{
    return page->embed(QBPDFImprint(imprintDocument(), QPointF(0, 0)), true,
                       QBPDFArtifactType::pagination(Subtype::watermark), opacity, u"Watermark"_qs, std::nullopt, true);
}

} // namespace

TEST(PageArtifacts, StampedWatermarksAreFoundRemovedAndUndone)
{
    const auto document = open(PdfBuilder::withPages(1).build());
    const auto page = document->pages().first();
    const QBPDFImprint imprint(imprintDocument(), QPointF(100, 300));
    using Subtype = QBPDFArtifactType::PaginationSubtype;
    ASSERT_TRUE(page->embed(imprint, true, QBPDFArtifactType::pagination(Subtype::watermark), 0.5, u"Watermark"_qs,
                            std::nullopt, true));
    ASSERT_TRUE(page->embed(imprint, false, QBPDFArtifactType::pagination(Subtype::footer), 1, u"Footer"_qs,
                            std::nullopt, true));
    EXPECT_TRUE(page->hasArtifacts(u"Watermark"_qs));
    EXPECT_TRUE(page->hasArtifactsWithSubtype(u"Footer"_qs));
    EXPECT_FALSE(page->hasArtifacts(u"Header"_qs));
    EXPECT_EQ(xObjectNames(page), u"Footer Watermark"_qs);

    EXPECT_TRUE(page->removeArtifacts(u"Watermark"_qs, true));
    EXPECT_FALSE(page->hasArtifacts(u"Watermark"_qs));
    EXPECT_TRUE(page->hasArtifacts(u"Footer"_qs));
    EXPECT_EQ(xObjectNames(page), u"Footer"_qs);
    // Nothing is left to remove, so the answer is false. The failed call must not add an undo step
    // either: the undo below has to take back the removal that succeeded.
    EXPECT_FALSE(page->removeArtifacts(u"Watermark"_qs, true));

    page->undoManager().undo();
    EXPECT_TRUE(page->hasArtifacts(u"Watermark"_qs));
    EXPECT_EQ(xObjectNames(page), u"Footer Watermark"_qs);
}

TEST(PageArtifacts, AnImprintWithoutDocumentIsRefused)
{
    const auto document = open(PdfBuilder::withPages(1).build());
    const auto page = document->pages().first();
    EXPECT_FALSE(page->embed(QBPDFImprint(nullptr, {}), true, std::nullopt, 1, u"Watermark"_qs, std::nullopt, true));
}

// In the first case 190 x 190 = 36,100 covers, so the stamp goes between picture and text. In the
// second 160 x 200 is exactly 32,000, so it opens the content. The third picture covers with
// 40,000 but follows the text, and the stamp must stay before BT. A filled rectangle counts like a
// picture: 195 x 195 = 38,025 covers, 20 x 20 = 400 does not.
TEST(PageArtifacts, AWatermarkGoesAfterTheLastCoveringPictureBeforeTheFirstText)
{
    struct Case
    {
        const char *content;
        const char *after;  // what the watermark follows; nothing when it opens the content
        const char *before; // what it precedes
    };
    // Threshold: 80 % of 200 x 200 = 32,000; exactly that does not cover.
    for (const Case &c : {Case{"q 190 0 0 190 5 5 cm /Im1 Do Q BT /F1 12 Tf 10 10 Td (Hi) Tj ET", "/Im1 Do", "BT"},
                          Case{"q 160 0 0 200 0 0 cm /Im1 Do Q BT /F1 12 Tf 10 10 Td (Hi) Tj ET", nullptr, "160 0"},
                          Case{"BT /F1 12 Tf 10 10 Td (Hi) Tj ET q 200 0 0 200 0 0 cm /Im1 Do Q", nullptr, "BT"},
                          Case{"0 0 1 rg 0 0 195 195 re f 1 0 0 rg 10 10 20 20 re f", "195 195 re", "1 0 0 rg"},
                          Case{"0 0 1 rg 10 10 20 20 re f", nullptr, "0 0 1 rg"}}) {
        const auto document = open(imagePage(c.content));
        const auto page = document->pages().first();
        ASSERT_TRUE(embedWatermark(page));
        const QByteArray content = pageContent(page);
        const qsizetype stamp = content.indexOf("/Watermark Do");
        ASSERT_GE(stamp, 0) << content.constData();
        // indexOf() gives -1 for missing text, which fails here too, as the stamp's position is at
        // least 0.
        EXPECT_LT(stamp, content.indexOf(c.before)) << c.content << "\n" << content.constData();
        if (c.after) {
            EXPECT_LT(content.indexOf(c.after), stamp) << c.content << "\n" << content.constData();
        } else {
            EXPECT_TRUE(content.startsWith("q")) << c.content << "\n" << content.constData();
        }
        // Nothing transforms the top level where these stamps go.
        EXPECT_TRUE(content.contains("1 0 0 1 0 0 cm")) << content.constData();
    }
}

// No q and Q surround the doubling matrix, so it is still in force at the end of the content,
// where the footer is added. The stamp needs the inverse, 1 / 2 = 0.5 on both axes, to keep its
// own size.
TEST(PageArtifacts, AFooterAfterAScalingInForceIsDrawnUnscaled)
{
    const auto document = open(imagePage("2 0 0 2 0 0 cm 0 0 1 rg 10 10 20 20 re f"));
    const auto page = document->pages().first();
    ASSERT_TRUE(page->embed(QBPDFImprint(imprintDocument(), QPointF(0, 0)), false,
                            QBPDFArtifactType::pagination(Subtype::footer), 1, u"Footer"_qs, std::nullopt, true));
    const QByteArray content = pageContent(page);
    EXPECT_TRUE(content.contains("0.5 0 0 0.5 0 0 cm")) << content.constData();
    EXPECT_TRUE(QString::fromLatin1(content).contains(QRegularExpression(u"/Subtype\\s*/Footer"_qs))) << content.constData();
    EXPECT_FALSE(content.contains(" gs")) << content.constData();
    const auto form = xObject(page, u"Footer"_qs);
    ASSERT_TRUE(form);
    // The piece info says Header for a footer as well; only the /Subtype checked above tells the
    // two apart.
    const auto compound = form->dictionary()->dictionaryFor(u"PieceInfo"_qs)->dictionaryFor(u"ADBE_CompoundType"_qs);
    EXPECT_EQ(compound->object(u"Private"_qs)->stringValue(), u"Header"_qs);
    EXPECT_FALSE(form->dictionary()->object(u"Group"_qs));
    EXPECT_TRUE(page->hasArtifactsWithSubtype(u"Footer"_qs));
}

TEST(PageArtifacts, RepeatedStampsTakeNumberedNamesAndOnlyOpacityBelowOneMakesAState)
{
    const auto document = open(imagePage("0 0 1 rg 10 10 20 20 re f"));
    const auto page = document->pages().first();
    ASSERT_TRUE(embedWatermark(page, 0.5));
    ASSERT_TRUE(embedWatermark(page, 0.25));
    EXPECT_EQ(xObjectNames(page), u"Im1 Watermark Watermark1"_qs);
    EXPECT_EQ(resourceNames(page, u"ExtGState"_qs), u"GS GS1"_qs);
    EXPECT_TRUE(xObject(page, u"Watermark1"_qs)->dictionary()->object(u"Group"_qs));

    // 0 draws the stamp invisible; only full opacity and values outside 0 to 1 draw it plain.
    const auto invisibleDocument = open(imagePage("0 0 1 rg 10 10 20 20 re f"));
    const auto invisible = invisibleDocument->pages().first();
    ASSERT_TRUE(embedWatermark(invisible, 0.0));
    EXPECT_TRUE(pageContent(invisible).contains(" gs"));
    // Values outside the range are not clamped: -0.5 is drawn plain, not invisible as 0 is.
    for (const double opacity : {1.0, 1.5, -0.5}) {
        const auto plainDocument = open(imagePage("0 0 1 rg 10 10 20 20 re f"));
        const auto plain = plainDocument->pages().first();
        ASSERT_TRUE(embedWatermark(plain, opacity));
        EXPECT_FALSE(pageContent(plain).contains(" gs")) << opacity;
        EXPECT_TRUE(resourceNames(plain, u"ExtGState"_qs).isEmpty()) << opacity;
        EXPECT_FALSE(xObject(plain, u"Watermark"_qs)->dictionary()->object(u"Group"_qs)) << opacity;
    }
}

// Without a type no BDC is written around the stamp, so nothing marks it as an artifact of any
// subtype, and it has to survive all three removal attempts.
TEST(PageArtifacts, AnUntypedStampIsNeitherFoundNorRemoved)
{
    const auto document = open(imagePage("0 0 1 rg 10 10 20 20 re f"));
    const auto page = document->pages().first();
    ASSERT_TRUE(page->embed(QBPDFImprint(imprintDocument(), QPointF(0, 0)), false, std::nullopt, 1, u"Stamp"_qs,
                            std::nullopt, true));
    const QByteArray content = pageContent(page);
    EXPECT_TRUE(content.contains("/Stamp Do")) << content.constData();
    EXPECT_FALSE(content.contains("BDC"));
    for (const QString &subtype : {u"Watermark"_qs, u"Header"_qs, u"Footer"_qs}) {
        EXPECT_FALSE(page->hasArtifacts(subtype));
        EXPECT_FALSE(page->removeArtifacts(subtype, true));
    }
    EXPECT_TRUE(pageContent(page).contains("/Stamp Do"));
}

TEST(PageArtifacts, UndoingAnEmbeddingTakesItOutAndRedoPutsItBackUnderItsName)
{
    const auto document = open(imagePage("0 0 1 rg 10 10 20 20 re f"));
    const auto page = document->pages().first();
    ASSERT_TRUE(page->embed(QBPDFImprint(imprintDocument(), QPointF(0, 150)), false,
                            QBPDFArtifactType::pagination(Subtype::header), 1, u"Header"_qs, std::nullopt, true));
    page->undoManager().undo();
    EXPECT_FALSE(page->hasArtifacts(u"Header"_qs));
    // The fixture lists Im1 but never draws it, so any Do here would belong to the stamp.
    EXPECT_FALSE(pageContent(page).contains("Do"));
    EXPECT_EQ(xObjectNames(page), u"Im1"_qs);
    ASSERT_TRUE(page->undoManager().canRedo());
    page->undoManager().redo();
    EXPECT_TRUE(page->hasArtifacts(u"Header"_qs));
    // The undo freed the name, so the redone stamp is Header again and not Header1.
    EXPECT_EQ(xObjectNames(page), u"Header Im1"_qs);
}

TEST(PageArtifacts, RemovingFromResourcesAnotherPageInheritsKeepsTheName)
{
    // Both pages draw the same watermark form by one name: the first page names the resources
    // itself, the second inherits them.
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // Object 3 is reached directly by page 4 and, through this node, by page 6, which names no
    // resources.
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 /Resources 3 0 R >>");
    pdf.set(3, "<< /XObject << /Fm0 8 0 R >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 3 0 R /Contents 5 0 R >>");
    pdf.setStream(5, "", "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC /Fm0 Do EMC");
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 7 0 R >>");
    pdf.setStream(7, "", "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC /Fm0 Do EMC");
    pdf.setStream(8, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 1 rg 0 0 10 10 re f");
    const auto document = open(pdf.build());
    const auto first = document->pages().at(0);
    ASSERT_TRUE(first->removeArtifacts(u"Watermark"_qs, true));
    EXPECT_FALSE(first->hasArtifacts(u"Watermark"_qs));
    // This page no longer uses Fm0, but dropping it from object 3 would leave the second page's Do
    // without its form.
    EXPECT_EQ(xObjectNames(first), u"Fm0"_qs);
    EXPECT_TRUE(document->pages().at(1)->hasArtifacts(u"Watermark"_qs));
}

TEST(PageArtifacts, APageWithoutResourcesGetsItsOwnForTheStamp)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    // Neither the page nor its parent has /Resources, so there is nothing to inherit or extend,
    // and embed() has to add a dictionary before the content can name the stamp.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>");
    pdf.setStream(5, "", "0 0 1 rg 10 10 20 20 re f");
    const auto document = open(pdf.build());
    const auto page = document->pages().first();
    ASSERT_TRUE(embedWatermark(page, 1));
    EXPECT_EQ(xObjectNames(page), u"Watermark"_qs);
}

TEST(PageArtifacts, OneDrawingStampedOnManyPagesStoresItsResourcesOnce)
{
    const auto document = open(PdfBuilder::withPages(3).build());
    // Made once, outside the loop, so that all three pages stamp from the same source document.
    const QBPDFImprint imprint(imprintDocument(), QPointF(0, 0));
    std::set<quint32> resourceNumbers;
    for (const auto &page : document->pages()) {
        ASSERT_TRUE(page->embed(imprint, false, QBPDFArtifactType::pagination(Subtype::footer), 1, u"Footer"_qs,
                                std::nullopt, false));
        const QBPDFObjectPtr resources = xObject(page, u"Footer"_qs)->dictionary()->object(u"Resources"_qs);
        resourceNumbers.insert(resources->objectNumber());
    }
    EXPECT_EQ(resourceNumbers.size(), 1u);
    // Object 0 is never a live object in a PDF, so a common number proves sharing only when it is
    // not 0.
    EXPECT_NE(*resourceNumbers.begin(), 0u);
}
