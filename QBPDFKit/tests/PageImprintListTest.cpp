#include "support/PdfBuilder.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Imprints = QList<std::shared_ptr<QBPDFImprint>>;

// A one-page document whose page holds a square (10) and a text note (11).
std::shared_ptr<QBPDFDocument> twoAnnotationDocument()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [10 0 R 11 0 R] >>");
    pdf.set(10, "<< /Type /Annot /Subtype /Square /Rect [40 30 50 45] /F 4 >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Text /Rect [60 0 80 20] /Contents (note) >>");
    return QBPDFDocument::initWithData(pdf.build());
}

} // namespace

TEST(PageImprintList, AnnotationsAreImprintsOfTheSecondKindInOneListWithStoredObjects)
{
    const auto document = twoAnnotationDocument();
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    const auto stored = std::make_shared<QBPDFImprint>(nullptr, QPointF(5, 5));
    page->addImprint(stored);

    const Imprints imprints = page->imprints();
    ASSERT_EQ(imprints.size(), 3);
    EXPECT_EQ(imprints[0]->imprintType(), 2);
    EXPECT_EQ(imprints[1]->imprintType(), 2);
    EXPECT_EQ(imprints[2], stored);
    EXPECT_EQ(imprints[2]->imprintType(), 1);

    // Held as a page object, an annotation answers as one: its place is its Rect, its print
    // flag its own.
    const std::shared_ptr<QBPDFImprint> square = imprints[0];
    EXPECT_EQ(square->rect(), QRectF(40, 30, 10, 15));
    EXPECT_TRUE(square->flagPrint());
    EXPECT_FALSE(imprints[1]->flagPrint());
    EXPECT_FALSE(imprints[1]->isWatermarkable());
    ASSERT_TRUE(std::dynamic_pointer_cast<QBPDFAnnotationShape>(square));
    square->setLocation(QPointF(100, 100));
    EXPECT_EQ(std::dynamic_pointer_cast<QBPDFAnnotation>(square)->dictionaryRect(), QRectF(100, 100, 10, 15));

    // A copy made through the page-object interface is an annotation copy.
    const std::shared_ptr<QBPDFImprint> copied = square->copy();
    EXPECT_NE(copied, square);
    EXPECT_TRUE(std::dynamic_pointer_cast<QBPDFAnnotationShape>(copied));
    EXPECT_EQ(copied->rect(), square->rect());

    EXPECT_EQ(page->contentImprints(), Imprints{stored});
    EXPECT_EQ(page->annotationImprints().size(), 2);
    EXPECT_EQ(page->annotationImprints().first(), square);
}

TEST(PageImprintList, ReadersGetCopiesThatLaterEditsLeaveAlone)
{
    const auto document = twoAnnotationDocument();
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    const auto stored = std::make_shared<QBPDFImprint>(nullptr, QPointF(5, 5));
    page->addImprint(stored);
    const Imprints content = page->contentImprints();
    const Imprints all = page->imprints();
    page->removeImprint(stored);
    page->removeImprintAtIndex(0);
    EXPECT_EQ(content, Imprints{stored});
    EXPECT_EQ(all.size(), 3);
    EXPECT_TRUE(page->contentImprints().isEmpty());
    EXPECT_EQ(page->imprints().size(), 1);
}
