/*
 * Builds a one-page PDF with an image and four annotations, selects everything on the page and
 * checks which kinds of object come out of the buffer as copies. The same buffer is then filled
 * again from a selection with nothing to copy, so the second half depends on the first having left
 * items and a document behind.
 */
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/CopyBuffer.h"
#include "model/view/editing/ObjectSelection.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Text markup, carets and the highlighter's stamps stay with the page; an image of the content
// is copied as a picture; a later copy with nothing copyable empties the buffer.
TEST(CopyBuffer, CopiesWhatThePageSavesExceptMarksOnItsText)
{
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Resources << /XObject << /Im1 5 0 R >> >> "
                                            "/Annots [6 0 R 7 0 R 8 0 R 9 0 R]",
                                            "q 100 0 0 50 100 100 cm /Im1 Do Q");
    // Two pixels of one 8-bit component need two bytes. The length is passed explicitly because
    // the leading zero byte would otherwise end the string.
    pdf.setStream(5, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  QByteArray("\x00\xff", 2));
    pdf.set(6, "<< /Type /Annot /Subtype /Highlight /Rect [72 700 200 720] /QuadPoints [72 720 200 720 72 700 200 700] >>");
    pdf.set(7, "<< /Type /Annot /Subtype /Caret /Rect [72 600 80 610] >>");
    pdf.set(8, "<< /Type /Annot /Subtype /Stamp /Subj (Highlight) /Rect [300 600 400 650] >>");
    pdf.set(9, "<< /Type /Annot /Subtype /Square /Rect [300 300 400 350] >>");
    const auto document = ModelFixtures::opened(pdf.build());
    const auto page = document->pageAtIndex(0);
    page->processEmbeddedImages();
    ObjectSelection selection;
    selection.select(*page->imprints());
    // One image plus four annotations. The count also guards the index taken from this list
    // further down.
    ASSERT_EQ(page->imprints()->size(), 5);

    CopyBuffer buffer;
    ASSERT_TRUE(buffer.copyObjects(*page, selection, document));
    QStringList kinds;
    for (const auto &item : buffer.items()) {
        EXPECT_FALSE(page->imprints()->contains(item)) << "copies, never the page's own objects";
        kinds.append(item->className());
    }
    EXPECT_EQ(kinds, (QStringList{u"RZPDFImprint"_s, u"RZPDFAnnotationShape"_s}));
    EXPECT_EQ(buffer.copyDocument(), document);

    // The image is at index 0 and the annotations follow in /Annots order, so index 1 is the
    // highlight.
    selection.select(ObjectSelection::Items{page->imprints()->at(1)});
    EXPECT_FALSE(buffer.copyObjects(*page, selection, document));
    EXPECT_TRUE(buffer.items().isEmpty());
    EXPECT_EQ(buffer.copyDocument(), nullptr) << "an empty buffer keeps no document";
}
