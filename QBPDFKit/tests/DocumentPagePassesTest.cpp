/*
 * Checks the work a document does over its pages: turning /Rotate into page geometry, finding text
 * from recognition, recompressing images, and keeping each page's list of prepared images. Each
 * test builds a small PDF in memory with PdfBuilder, opens it through QBPDFDocument::initWithData
 * and asks the pages or objects for the outcome. The first test also opens the resulting bytes a
 * second time, so a change held only by the live objects would not pass.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/NotificationCenter.h>

#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Pages of `pageCount`; page 1 turned by 90 degrees, holds a one-bit image and draws `content`.
QByteArray passFixture(int pageCount, const QByteArray &content)
{
    PdfBuilder pdf = PdfBuilder::withPages(pageCount);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 5 0 R "
               "/Resources << /Font << /F1 3 0 R >> /XObject << /Im0 900 0 R >> >> >>");
    pdf.setStream(5, "", content);
    // Eight pixels at one bit fill one byte, so the two rows take exactly the two bytes given.
    // There is no /Filter here; one found later was put there by the document.
    pdf.setStream(900, "/Type /XObject /Subtype /Image /Width 8 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1",
                  QByteArray("\xF0\x0F", 2));
    return pdf.build();
}

const QByteArray kVisibleText = "q 10 0 0 10 0 0 cm /Im0 Do Q BT /F1 12 Tf 72 72 Td (Seen) Tj ET";
// "3 Tr" selects the text rendering mode that paints nothing, which is how recognised text is laid
// over a scan. kVisibleText stays in the default mode, which fills the glyphs.
const QByteArray kRecognisedText = "BT /F1 12 Tf 3 Tr 72 72 Td (Recognised) Tj ET";

}

TEST(DocumentPagePasses, RotationIsBakedIntoThePagesUnlessAskedNotToOrTooLarge)
{
    const struct {
        const char *name;
        int pageCount;
        // Given at both opens: without it the second open could bake in a turn that the first was
        // told to keep.
        QVariantMap options;
        quint64 rotationAfter;
    } cases[] = {
        {"turned upright", 2, {}, 0},
        {"asked to keep", 2, {{QBPDFDocumentOptionNoRemoveRotationKey, true}}, 90},
        {"over a thousand pages", 1001, {}, 90},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const auto document = QBPDFDocument::initWithData(passFixture(test.pageCount, kVisibleText), test.options);
        ASSERT_TRUE(document);
        document->removePagesRotation();
        // The modulo lets a full turn count as upright.
        EXPECT_EQ(document->pages().first()->rotationAngle() % 360, test.rotationAfter);
        // The turn reaches the bytes the document now stands on.
        const auto reread = QBPDFDocument::initWithData(*document->dataRepresentation(), test.options);
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->pages().first()->rotationAngle() % 360, test.rotationAfter);
        EXPECT_EQ(reread->pages().size(), test.pageCount);
    }
}

// A turn the pages take from the page tree, not from their own text, is baked in as well: the
// open leaves unread only pages that neither they nor their nodes turn.
TEST(DocumentPagePasses, RotationInheritedFromThePageTreeIsBakedIntoThePages)
{
    const struct {
        const char *name;
        QByteArray rootEntry;
        QByteArray nodeEntry;
        QByteArray secondPageEntry;
        // An upright page is 612 wide and 792 high. A quarter turn baked in, by 90 or 270, swaps
        // the sides, so 792 means turned and 612 untouched.
        qreal firstWidth;
        qreal secondWidth;
    } cases[] = {
        {"from the root", "/Rotate 90", "", "", 792, 792},
        {"from an inner node", "", "/Rotate 270", "", 792, 792},
        {"a page of its own", "", "", "/Rotate 90", 612, 792},
        {"none", "", "", "", 612, 612},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        PdfBuilder pdf = PdfBuilder::withPages(2);
        pdf.set(2, "<< /Type /Pages /Kids [50 0 R] /Count 2 " + test.rootEntry + " >>");
        // The extra node gives the pages two ancestors, 50 and then 2, so a turn can come from
        // either level.
        pdf.set(50, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 6 0 R] /Count 2 " + test.nodeEntry + " >>");
        pdf.set(4, "<< /Type /Page /Parent 50 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>");
        pdf.set(6, "<< /Type /Page /Parent 50 0 R /MediaBox [0 0 612 792] /Contents 7 0 R " + test.secondPageEntry + " >>");
        const auto document = QBPDFDocument::initWithData(pdf.build(), {});
        ASSERT_TRUE(document);
        ASSERT_EQ(document->pages().size(), 2);
        // Zero is expected in the "none" row too, so the angle alone can't tell a turn baked in
        // from one dropped; the widths below do.
        for (const auto &page : document->pages())
            EXPECT_EQ(page->rotationAngle() % 360, 0u);
        EXPECT_EQ(document->pages().at(0)->mediaBox().width(), test.firstWidth);
        EXPECT_EQ(document->pages().at(1)->mediaBox().width(), test.secondWidth);
    }
}

TEST(DocumentPagePasses, OCRTextIsFoundOnAnyPageAndPageImagesAreRecompressed)
{
    const auto plain = QBPDFDocument::initWithData(passFixture(2, kVisibleText));
    const auto recognised = QBPDFDocument::initWithData(passFixture(2, kRecognisedText));
    ASSERT_TRUE(plain && recognised);
    EXPECT_FALSE(plain->containsOCRText());
    EXPECT_TRUE(recognised->containsOCRText());

    plain->compressImages();
    const auto image = plain->objectWithNumber(900, 0, true);
    ASSERT_TRUE(image && image->asStream());
    EXPECT_EQ(QBPDFStringValueOf(image->asStream()->dictionary()->object(u"Filter"_s)), u"CCITTFaxDecode"_s);
}

TEST(QBPDFPage, ImagesWithoutPrepAreWhatTheLastPreparationLeftAndReplacingThemIsAnnounced)
{
    const auto document = QBPDFDocument::initWithData(passFixture(1, kVisibleText));
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    // Asked before images(), which does the preparing; the other order would find the list already
    // filled.
    EXPECT_TRUE(page->imagesWithoutPrep().isEmpty());
    EXPECT_EQ(page->images().size(), 1);
    EXPECT_EQ(page->imagesWithoutPrep(), page->pageImages());

    int announced = 0;
    // Registered after images() has run, so only the replacement is counted. The callback holds a
    // reference to the local counter and has to be removed before that goes out of scope.
    const auto observer = qbpdf::NotificationCenter::defaultCenter().addObserver(
        u"images"_s, page.get(), [&announced](const qbpdf::Notification &) { ++announced; });
    page->setPageImages({});
    qbpdf::NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_TRUE(page->imagesWithoutPrep().isEmpty());
    EXPECT_EQ(announced, 1);
}
