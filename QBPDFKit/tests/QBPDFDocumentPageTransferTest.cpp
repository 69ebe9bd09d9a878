/*
 * Checks that pages moved between documents take along what they need and nothing that ties them
 * to the source. The steps are the same in each move: setPagesFromArray puts the pages into the
 * destination's list, then addObjectsForPages brings their objects into it. After that the tests
 * follow links, parents, fonts and annotations from the page dictionary and expect copies owned by
 * the destination. One test covers the opposite direction, where removeObjectsForPages clears
 * objects that no remaining page uses. Some results are also saved and looked at again as bytes.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "objects/ObjectTranslation.h"
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"
#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include <gtest/gtest.h>

namespace {

// Two pages (4 and 6, contents 5 and 7, font 3). Page 4 carries a link to page 6 (20), a link
// to itself (21) and a note whose /P points back to it (22); every annotation is indirect.
QByteArray linkedPages()
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    // Setting object 4 again replaces the builder's page, so its contents and font have to be
    // named here once more along with the annotations.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [20 0 R 21 0 R 22 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [6 0 R /Fit] /P 4 0 R >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /GoTo /D [4 0 R /Fit] >> >>");
    pdf.set(22, "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /P 4 0 R /Parent 30 0 R >>");
    // A form field that no page lists. It is reached only through the /Parent of note 22, so it
    // shows what happens to a parent that is not moved.
    pdf.set(30, "<< /FT /Tx /T (field) >>");
    return pdf.build();
}

// Every object reachable from `root` (not through P, Parent, Popup), through references.
QBPDFArrayList reachable(const QBPDFObjectPtr &root)
{
    qbpdf::ObjectTranslation::Table table;
    qbpdf::ObjectTranslation::Visited visited;
    // Following /Parent would climb from the page into the page tree and from there to other
    // pages, which are not part of what this page owns.
    const auto skip = [](const QVariant &key, const QBPDFObjectPtr &, bool &) { return key == u"Parent"_qs; };
    return qbpdf::ObjectTranslation::subobjects(root, table, visited, skip, {}).value_or(QBPDFArrayList());
}

// The index counts in the page's current /Annots. When a move drops a link, the ones after it
// shift down. Gives null when the page has no such array or the index is past its end.
std::shared_ptr<QBPDFObjectDictionary> annotation(const std::shared_ptr<QBPDFPage> &page, qsizetype index)
{
    const auto annotations = page->pageDictionary()->arrayFor(u"Annots"_qs);
    return annotations && index < annotations->count() ? annotations->arrayValue().at(index)->asDictionary() : nullptr;
}

}

TEST(QBPDFDocumentPageTransfer, APageMovedLeavesNoReferenceToItsSource)
{
    const auto destination = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    const auto source = QBPDFDocument::initWithData(linkedPages());
    ASSERT_TRUE(destination && source);
    const auto moved = source->pageAtIndex(0);
    // The destination's own page stays in the list, so the call below is given one page that
    // already belongs to it and one that does not.
    destination->setPagesFromArray({destination->pageAtIndex(0), moved});
    destination->addObjectsForPages(destination->pages());

    // The page object is the same one as before the move; it is bound to the new document and
    // given a new dictionary, not replaced by another page.
    EXPECT_EQ(moved->pageDocument(), destination);
    EXPECT_EQ(moved->pageDictionary()->document(), destination);
    for (const QBPDFObjectPtr &object : reachable(moved->pageDictionary()))
        EXPECT_EQ(object->document(), destination) << object->description().toStdString();
    // The link to the page not taken is gone; the one to the page itself leads to its copy;
    // the note's /P follows the page and its field parent, not taken, is dropped.
    ASSERT_EQ(moved->pageDictionary()->arrayFor(u"Annots"_qs)->count(), 2);
    // Link 20 was dropped, so index 0 is now the copy of 21 and index 1 the copy of note 22.
    const auto selfLink = annotation(moved, 0)->dictionaryFor(u"A"_qs)->arrayFor(u"D"_qs);
    EXPECT_EQ(selfLink->object(0), moved->pageDictionary());
    EXPECT_EQ(annotation(moved, 1)->object(u"P"_qs), moved->pageDictionary());
    EXPECT_FALSE(annotation(moved, 1)->object(u"Parent"_qs));
    EXPECT_EQ(moved->pageDictionary()->object(u"Parent"_qs), destination->pagesObject());
    EXPECT_EQ(destination->pagesObject()->arrayFor(u"Kids"_qs)->count(), 2);

    // Opening the written bytes shows that the new page and the enlarged page tree were saved, not
    // just changed in memory.
    const auto reread = QBPDFDocument::initWithData(destination->changedDocData());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->pageCount(), 2u);
}

TEST(QBPDFDocumentPageTransfer, LinksBetweenPagesTakenLeadToTheirCopiesAndFreeNumbersGoFirst)
{
    PdfBuilder withGap = PdfBuilder::withPages(1); // objects 1 to 5, then a gap up to 8
    // Nothing refers to object 9, yet it exists in the file, so its number must not be given away.
    withGap.set(9, "<< /Unused true >>");
    const auto destination = QBPDFDocument::initWithData(withGap.build());
    const auto source = QBPDFDocument::initWithData(linkedPages());
    ASSERT_TRUE(destination && source);
    const auto first = source->pageAtIndex(0);
    const auto second = source->pageAtIndex(1);
    destination->setPagesFromArray({first, second});
    destination->addObjectsForPages({first, second});

    EXPECT_EQ(first->objectNumber(), 6u); // 6, 7 and 8 were free; 9 is unused but kept
    EXPECT_EQ(second->objectNumber(), 7u);
    ASSERT_EQ(first->pageDictionary()->arrayFor(u"Annots"_qs)->count(), 3);
    // The link to the second page survives here, unlike in the test before, because both pages are
    // taken in the same call. It leads to the copy, object 7.
    EXPECT_EQ(annotation(first, 0)->arrayFor(u"Dest"_qs)->object(0), second->pageDictionary());
}

// Named destinations stay with their document's name trees: links and go-to actions that name
// one lead, once moved, to the copy of its page, or go with a page not taken.
TEST(QBPDFDocumentPageTransfer, NamedDestinationsOfLinksLeadToTheCopiesOfTheirPages)
{
    PdfBuilder pdf = PdfBuilder::withPages(3); // pages 4, 6 and 8
    // One name is defined in the catalog's /Dests and the other in the name tree, so both places
    // have to be searched.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Dests << /second [6 0 R /Fit] >> "
               "/Names << /Dests << /Names [(third) [8 0 R /XYZ 0 0 0]] >> >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
               "/Annots [20 0 R 21 0 R 22 0 R 23 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest /second >>");
    // The same destination is used by an action in an object of its own, 24, and by an inline one
    // in link 22, since the two are reached in different ways.
    pdf.set(21, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A 24 0 R >>");
    pdf.set(22, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /GoTo /D (third) >> >>");
    pdf.set(23, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest /unknown >>");
    pdf.set(24, "<< /S /GoTo /D (third) >>");
    for (const bool takeThird : {true, false}) {
        SCOPED_TRACE(takeThird ? "all pages" : "without the third");
        const auto destination = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
        const auto source = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(destination && source);
        QList<std::shared_ptr<QBPDFPage>> taken{source->pageAtIndex(0), source->pageAtIndex(1)};
        if (takeThird)
            taken.append(source->pageAtIndex(2));
        destination->setPagesFromArray(taken);
        destination->addObjectsForPages(taken);

        const auto first = taken.first();
        // Without the third page the links 21 and 22 go, which leaves the link to /second and the
        // unknown one. The unknown link therefore moves from index 3 to index 1.
        ASSERT_EQ(first->pageDictionary()->arrayFor(u"Annots"_qs)->count(), takeThird ? 4 : 2);
        // The name has been replaced by an explicit array, because the destination document has no
        // entry for it.
        EXPECT_EQ(annotation(first, 0)->arrayFor(u"Dest"_qs)->object(0), taken.at(1)->pageDictionary());
        if (takeThird) {
            EXPECT_EQ(annotation(first, 1)->dictionaryFor(u"A"_qs)->arrayFor(u"D"_qs)->object(0), taken.at(2)->pageDictionary());
            EXPECT_EQ(annotation(first, 2)->dictionaryFor(u"A"_qs)->arrayFor(u"D"_qs)->object(0), taken.at(2)->pageDictionary());
        }
        // A name the document does not know is left as it is.
        EXPECT_EQ(QBPDFStringValueOf(annotation(first, takeThird ? 3 : 1)->object(u"Dest"_qs)), u"unknown"_qs);
    }
}

TEST(QBPDFDocumentPageTransfer, RemovingPagesNullsOnlyWhatNoOtherPageReaches)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(3).build());
    ASSERT_TRUE(document);
    const auto pages = document->pages();
    // Page 1 is object 4 with content 5. Font 3 is used by the other two pages and 7 is the
    // content of the second, so both must stay.
    document->removeObjectsForPages({pages.at(0)});
    // The number remains known and gives the null object, which keeps references to it valid.
    EXPECT_EQ(document->objectWithNumber(5, 0, true)->objectType(), QBPDFObjectTypeNull); // its content
    EXPECT_EQ(document->objectWithNumber(3, 0, true)->objectType(), QBPDFObjectTypeDictionary); // shared font
    EXPECT_EQ(document->objectWithNumber(7, 0, true)->objectType(), QBPDFObjectTypeStream);

    // The list includes the page already handled. Now no page is left that uses the font, so it is
    // cleared too.
    document->removeObjectsForPages(pages);
    EXPECT_EQ(document->objectWithNumber(3, 0, true)->objectType(), QBPDFObjectTypeNull);
}

// Fonts, media box and rotation given by the page tree: the moved page carries them itself.
TEST(QBPDFDocumentPageTransfer, APageTakesWhatItInheritedFromItsTreeAlong)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The media box, rotation and font are given only here. A page moved without this node would
    // lose them, so they have to be written into its own dictionary.
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 /MediaBox [0 0 300 200] /Rotate 90 "
               "/Resources << /Font << /F1 3 0 R >> >> >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    pdf.setStream(5, "", "BT /F1 12 Tf 20 20 Td (First) Tj ET");
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /CropBox [0 0 150 100] >>");
    pdf.setStream(7, "", "BT /F1 12 Tf 20 20 Td (Second) Tj ET");
    const auto source = QBPDFDocument::initWithData(pdf.build(), {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    const auto assembled = QBPDFDocument::blankDocument();
    ASSERT_TRUE(source && assembled);
    // Kept before setPagesFromArray replaces the list; afterwards the document no longer lists the
    // blank pages and their objects could not be named for removal.
    const auto blank = assembled->pages();
    const auto moved = source->pageAtIndex(1);
    assembled->setPagesFromArray({moved});
    assembled->addObjectsForPages({moved});
    assembled->removeObjectsForPages(blank);

    const auto dictionary = moved->pageDictionary();
    const auto font = dictionary->dictionaryFor(u"Resources"_qs)->dictionaryFor(u"Font"_qs)->dictionaryFor(u"F1"_qs);
    ASSERT_TRUE(font);
    // It is not enough that the font is found: it must be the destination's copy, or saving would
    // refer to an object of the source.
    EXPECT_EQ(font->document(), assembled);
    EXPECT_EQ(dictionary->arrayFor(u"MediaBox"_qs)->count(), 4);
    EXPECT_EQ(dictionary->integerFor(u"Rotate"_qs), 90);
    EXPECT_EQ(dictionary->arrayFor(u"CropBox"_qs)->count(), 4) << "its own entry stays";

    const QByteArray saved = assembled->dataRepresentationForUpdatedDocument();
    // The text is checked only if the tool gives a result. The "-" makes pdftotext write to its
    // standard output, where the moved page's text must appear.
    if (const auto text = runTool(u"pdftotext"_qs, {u"{in}"_qs, u"-"_qs}, saved)) {
        EXPECT_TRUE(text->output.contains("Second")) << text->output.constData();
        EXPECT_FALSE(text->output.contains("Unknown font tag")) << text->output.constData();
    }
}

// Annotations read before the move are bound to the copies, so that saving writes each once.
TEST(QBPDFDocumentPageTransfer, AnnotationsReadBeforeTheMoveLeadToTheCopies)
{
    const auto destination = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    const auto source = QBPDFDocument::initWithData(linkedPages());
    ASSERT_TRUE(destination && source);
    const auto moved = source->pageAtIndex(0);
    // Reading them now makes annotation objects bound to the source's dictionaries, and this list
    // keeps them alive through the move.
    const auto read = moved->annotationImprints();
    ASSERT_EQ(read.size(), 3);
    destination->setPagesFromArray({destination->pageAtIndex(0), moved});
    destination->addObjectsForPages(destination->pages());

    for (const auto &annotation : moved->annotationImprints()) {
        EXPECT_EQ(annotation->annotDict()->document(), destination);
        for (const QBPDFObjectPtr &object : reachable(annotation->annotDict()))
            EXPECT_EQ(object->document(), destination) << object->description().toStdString();
    }
    const QByteArray saved = destination->dataRepresentationForUpdatedDocument();
    // An annotation still bound to its old dictionary could be written next to the copy, and the
    // count would then be 2.
    EXPECT_EQ(saved.count("/Subtype /Text"), 1) << saved.constData();
}
