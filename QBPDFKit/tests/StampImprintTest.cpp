/*
 * Takes the appearance of a stamp annotation as an imprint and embeds it into a page of a second
 * document, judging the result by counting dark pixels in a rendering of the saved file. Both
 * tests build their one-page source through the same helper, with or without an appearance stream.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include "annotations/StampImprint.h"
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/AnnotatedPdf.h"
#include "support/RenderedPage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The document travels with the stamp, so it is still alive while a test takes the imprint.
struct StampOnPage
{
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFAnnotationStamp> stamp;
};

// A stamp over [100 600 200 640] whose appearance, when it has one, is a black bar filling it.
StampOnPage stampOnPage(bool withAppearance)
{
    const QByteArray appearance = withAppearance ? " /AP << /N 21 0 R >>" : "";
    const auto document = annotatedDocument(
        "[20 0 R]", {{20, "<< /Type /Annot /Subtype /Stamp /Rect [100 600 200 640] /Name /Approved" + appearance + " >>"},
                     {21, "<< /Type /XObject /Subtype /Form /BBox [0 0 100 40] /Length 19 >>\nstream\n"
                          "0 g 0 0 100 40 re f\nendstream"}});
    const auto annotations = document ? document->pages().first()->annotationImprints() : QList<std::shared_ptr<QBPDFAnnotation>>();
    return {document, annotations.isEmpty() ? nullptr : std::dynamic_pointer_cast<QBPDFAnnotationStamp>(annotations.first())};
}

} // namespace

TEST(StampImprint, AStampsAppearanceIsStampedIntoAnotherPageAtTheStampsPlace)
{
    const auto [document, stamp] = stampOnPage(true);
    ASSERT_TRUE(stamp);
    const auto imprint = qbpdf::imprintOfStamp(*stamp);
    ASSERT_TRUE(imprint);
    EXPECT_EQ(imprint->location(), QPointF(100, 600));

    const auto target = QBPDFDocument::initWithData(PdfBuilder::withPages({PdfBuilder::Page{612, 792, ""}}).build());
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->pages().first()->embed(*imprint, false, std::nullopt, 1, u"Stamp"_s, std::nullopt, false));
    const auto image = renderedFirstPage(target->dataRepresentationForUpdatedDocument());
    if (!image)
        GTEST_SKIP() << "pdftoppm is not installed";
    // PDF heights run upwards and image rows downwards: the stamp's top edge at 640 on a 792 high
    // page becomes row 152.
    const QRect bar(100, 792 - 640, 100, 40);
    EXPECT_EQ(darkPixels(*image, bar.adjusted(1, 1, -1, -1)), 98 * 38);
    // Equal counts for the whole image and for the bar mean nothing dark was drawn elsewhere on
    // the page.
    EXPECT_EQ(darkPixels(*image, image->rect()), darkPixels(*image, bar));
}

TEST(StampImprint, AStampWithoutAppearanceGivesNoImprint)
{
    const auto [document, stamp] = stampOnPage(false);
    ASSERT_TRUE(stamp);
    EXPECT_FALSE(qbpdf::imprintOfStamp(*stamp));
}
