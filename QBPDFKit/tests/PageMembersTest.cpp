/*
 * Checks which annotations a page copy carries over, and how long a page keeps the objects it
 * reads from its dictionary. Each test builds a small PDF in memory, opens it and works on its
 * first page. Actions and measurements come from the page dictionary, so swapping that dictionary
 * shows whether a kept result is given up.
 */
#include "support/PdfBuilder.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFMeasurements.h>
#include <QBPDFKit/navigation/QBPDFAdditionalActions.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PageMembers, ACopyLeavesOutLinksToPagesOfTheDocumentAndCopiesOtherAnnotations)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [10 0 R 11 0 R 12 0 R] >>");
    pdf.set(10, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [4 0 R /Fit] >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Link /Rect [20 0 30 10] /A << /S /URI /URI (https://example.org/) >> >>");
    pdf.set(12, "<< /Type /Annot /Subtype /Square /Rect [40 0 50 10] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    const auto originals = page->annotationImprints();
    ASSERT_EQ(originals.size(), 3);

    const auto copies = page->copy()->annotationImprints();
    // Three become two: link 10 leads to page object 4 and stays out, while link 11 opens a URI
    // and is kept. The rest move up, so copies[0] belongs to originals[1].
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0]->annotationTypeName(), u"Link"_s);
    EXPECT_EQ(copies[0]->rect(), originals[1]->rect());
    EXPECT_EQ(copies[1]->annotationTypeName(), u"Square"_s);
    EXPECT_NE(copies[1], originals[2]);
}

TEST(PageMembers, ActionsAreReadAnewAndMeasurementsUntilTheDictionaryChanges)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /AA << /O << /S /JavaScript /JS (1) >> >> "
               "/VP [<< /Type /Viewport /BBox [0 0 100 100] >>] >>");
    pdf.set(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    ASSERT_TRUE(page->actions());
    // Both results live until the end of the statement, so differing pointers mean two objects and
    // not one address used twice.
    EXPECT_NE(page->actions(), page->actions());
    const auto measurements = page->measurements();
    ASSERT_TRUE(measurements);
    EXPECT_EQ(measurements->viewports().size(), 1);
    EXPECT_EQ(page->measurements(), measurements);
    // Page object 5 has neither /AA nor /VP, so null results below show that nothing is left over
    // from the old dictionary.
    page->setPageDictionary(document->pages().last()->pageDictionary());
    EXPECT_FALSE(page->measurements());
    EXPECT_FALSE(page->actions());
}
