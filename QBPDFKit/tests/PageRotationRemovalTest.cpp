/*
 * Checks that removing a page's rotation moves the turn into its boxes, content and annotations. A
 * test fills in a Pages description, rotatedFixture builds a small PDF from it, and opened loads
 * that with removal on open switched off, so the test makes the first removePageRotation call
 * itself. Object numbers are fixed: 2 is the page tree node, 4 the page, 5 its content, 6 an
 * optional extra object and 9 the optional Info dictionary.
 */
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The defaults give one page turned by 90 degrees, and a test overrides what it needs. References
// in the strings must match the object numbers in rotatedFixture.
struct Pages
{
    QByteArray pagesNode = "<< /Type /Pages /Kids [4 0 R] /Count 1 >>";
    QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 5 0 R >>";
    QByteArray content = "0 0 1 rg 10 10 100 50 re f";
    QByteArray contentEntries;
    QByteArray producer;
    QByteArray extra;
};

QByteArray rotatedFixture(const Pages &pages)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, pages.pagesNode);
    pdf.set(4, pages.page);
    pdf.setStream(5, pages.contentEntries, pages.content);
    if (!pages.producer.isEmpty()) {
        pdf.set(9, "<< /Producer (" + pages.producer + ") >>");
        pdf.setTrailer("/Root 1 0 R /Info 9 0 R");
    }
    if (!pages.extra.isEmpty())
        pdf.set(6, pages.extra);
    return pdf.build();
}

std::shared_ptr<QBPDFDocument> opened(const QByteArray &bytes)
{
    // Opened as the file has it: the tests remove the rotation themselves.
    auto document = QBPDFDocument::initWithData(bytes, {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    // A document without pages also becomes null, so the callers' ASSERT_TRUE covers their later
    // use of the first page.
    return document && !document->pages().isEmpty() ? document : nullptr;
}

QRectF boxOf(const std::shared_ptr<QBPDFPage> &page, const QString &key)
{
    return qbpdf::CGRectFromPDFArray(page->pageDictionary()->object(key));
}

// The page's content streams' decoded bytes, joined as a reader joins them.
QByteArray contentOf(const std::shared_ptr<QBPDFPage> &page)
{
    QByteArray joined;
    // Contents must be an array here. The default page names a single stream, so it has an array
    // only after the removal.
    for (const auto &entry : page->pageDictionary()->object(u"Contents"_s)->asArray()->arrayValue())
        joined += entry->asStream()->decodedData()->data() + '\n';
    return joined;
}

} // namespace

TEST(PageRotationRemoval, AQuarterTurnIsBakedIntoBoxesAndContent)
{
    const auto document = opened(rotatedFixture({}));
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    ASSERT_TRUE(page->removePageRotation());
    // No parent sets Rotate in this file, so the key can go entirely instead of becoming 0.
    EXPECT_FALSE(page->pageDictionary()->object(u"Rotate"_s));
    // A quarter turn swaps the sides. The page had no CropBox, yet one equal to the new MediaBox
    // is expected afterwards.
    EXPECT_EQ(boxOf(page, u"MediaBox"_s), QRectF(0, 0, 792, 612));
    EXPECT_EQ(boxOf(page, u"CropBox"_s), QRectF(0, 0, 792, 612));
    const QByteArray content = contentOf(page);
    // The matrix sends (x, y) to (y, 612 - x), so the corner (612, 0) lands on the origin. The
    // line feed that contentOf adds after a stream makes the blank line.
    EXPECT_TRUE(content.startsWith("q\n0 -1 1 0 0 612 cm\n\n0 0 1 rg")) << content.constData();
    EXPECT_TRUE(content.endsWith("\nQ\n")) << content.constData();
    EXPECT_FALSE(page->removePageRotation()) << "upright at the origin now";
}

TEST(PageRotationRemoval, PagesThatNeedNoRewriteOrMustNotBeRewrittenAreLeftAlone)
{
    struct Case
    {
        const char *name;
        Pages pages;
    };
    Pages upright;
    upright.page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>";
    Pages uprightCropped = upright;
    uprightCropped.page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [0 0 300 300] /Rotate 0 "
                          "/Contents 5 0 R >>";
    // This page keeps the default 90 degree turn, so the producer alone must stop the removal.
    Pages creo;
    creo.producer = "Creo Normalizer JTP 3.1";
    Pages undecodable;
    undecodable.contentEntries = "/Filter /NoSuchDecode";
    Pages disjoint;
    disjoint.page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /CropBox [200 200 300 300] /Rotate 90 "
                    "/Contents 5 0 R >>";
    for (const Case &each : {Case{"no crop box, no rotation", upright}, Case{"Rotate 0 at the origin", uprightCropped},
                             Case{"producer", creo}, Case{"undecodable content", undecodable},
                             Case{"crop box outside the media box", disjoint}}) {
        const auto document = opened(rotatedFixture(each.pages));
        ASSERT_TRUE(document) << each.name;
        const auto page = document->pages().first();
        // Comparing the dictionary's bytes catches a removal that returns false after it has
        // already changed some entries.
        const QByteArray before = page->pageDictionary()->directObject();
        EXPECT_FALSE(page->removePageRotation()) << each.name;
        EXPECT_EQ(page->pageDictionary()->directObject(), before) << each.name;
    }
}

TEST(PageRotationRemoval, SharedStreamsAndInheritedRotationStayWithTheOtherPages)
{
    Pages shared;
    shared.pagesNode = "<< /Type /Pages /Kids [4 0 R 7 0 R] /Count 2 /Rotate -90 /MediaBox [0 0 200 100] >>";
    shared.page = "<< /Type /Page /Parent 2 0 R /Contents [5 0 R] >>";
    shared.extra = "<< /Type /Page /Parent 2 0 R /Contents [5 0 R] >>";
    QByteArray bytes = rotatedFixture(shared);
    // rotatedFixture stores the second page as object 6. The new text is as long as the old, so
    // byte offsets in the file still hold.
    bytes.replace("/Kids [4 0 R 7 0 R]", "/Kids [4 0 R 6 0 R]");
    const auto document = opened(bytes);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pages().size(), 2);
    const auto first = document->pages().at(0);
    const auto second = document->pages().at(1);
    const QByteArray sharedBytes = first->pageDictionary()->object(u"Contents"_s)->asArray()->arrayValue().first()
                                       ->asStream()->decodedData()->data();
    ASSERT_TRUE(first->removePageRotation());
    // -90 counts as 270; the second page still inherits it and the shared stream is untouched.
    EXPECT_EQ(boxOf(first, u"MediaBox"_s), QRectF(0, 0, 100, 200));
    // Deleting the key would let the parent's -90 apply again, so the page needs a 0 of its own.
    EXPECT_EQ(first->pageDictionary()->object(u"Rotate"_s)->asInteger(), 0);
    EXPECT_EQ(second->rotationAngle(), 270u);
    EXPECT_EQ(contentOf(first).count("cm"), 1);
    ASSERT_TRUE(second->removePageRotation());
    // Had the first removal edited stream 5 in place, the second page would now carry two
    // matrices.
    EXPECT_EQ(contentOf(second), contentOf(first));
    EXPECT_EQ(second->pageDictionary()->object(u"Contents"_s)->asArray()->arrayValue().at(1)->asStream()
                  ->decodedData()->data(),
              sharedBytes);
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, document->changedDocData())) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

TEST(PageRotationRemoval, AnnotationsTurnWithThePage)
{
    Pages annotated;
    annotated.page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 5 0 R "
                     "/Annots [6 0 R] >>";
    annotated.extra = "<< /Type /Annot /Subtype /Widget /Rect [10 20 110 40] /MK << /R 270 >> "
                      "/QuadPoints [10 40 110 40 10 20 110 20] >>";
    const auto document = opened(rotatedFixture(annotated));
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    ASSERT_TRUE(page->removePageRotation());
    const auto annotation = page->pageDictionary()->object(u"Annots"_s)->asArray()->object(0)->asDictionary();
    // (x, y) goes to (y, 612 - x).
    EXPECT_EQ(qbpdf::CGRectFromPDFArray(annotation->object(u"Rect"_s)), QRectF(20, 502, 20, 100));
    // Counter-clockwise angles: a widget upside down on the turned page stays upside down, and
    // an annotation upright in the page's own space now reads as the page did.
    EXPECT_EQ(annotation->object(u"MK"_s)->asDictionary()->object(u"R"_s)->asInteger(), 180);
    // A missing Rotate counts as 0, and 0 - 90 is 270 modulo 360, just as the widget's 270 became
    // 180.
    EXPECT_EQ(annotation->object(u"Rotate"_s)->asInteger(), 270);
    EXPECT_EQ(qbpdf::NSArrayFromPDFArrayPoints(annotation->object(u"QuadPoints"_s)).first(), QPointF(40, 602));
}
