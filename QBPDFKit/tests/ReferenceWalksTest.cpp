/*
 * Exercises the walks that remove or replace references throughout a graph of PDF objects. Such
 * graphs contain cycles, since pages point to their parent and annotations to their page, and
 * shared objects, such as a font named twice. The tests therefore check what was changed, how
 * often an entry was visited and that the walk ends at all. Changes are read back from the
 * document's own dictionaries and arrays.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "objects/ReferenceWalks.h"
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

namespace {

// Page 4 whose resources name the font (3) twice, with metadata (20) and an annotation (21)
// whose /P points back to the page.
std::shared_ptr<QBPDFDocument> pageWithMetadata()
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // Takes the place of the builder's own page 4. Object 20 is reachable by two ways, from the
    // page as /Metadata and from the annotation as /Thumb.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Metadata 20 0 R "
               "/Resources << /Font << /F1 3 0 R /F2 3 0 R >> >> /Annots [21 0 R] >>");
    pdf.setStream(20, "/Type /Metadata /Subtype /XML", "<x/>");
    pdf.set(21, "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /P 4 0 R /Thumb 20 0 R >>");
    return QBPDFDocument::initWithData(pdf.build());
}

}

TEST(ReferenceWalks, RemovalSeesEveryEntryOnceAndNeverClimbsUp)
{
    const auto document = pageWithMetadata();
    ASSERT_TRUE(document);
    const auto page = document->pageAtIndex(0)->pageDictionary();
    QMap<QString, int> offered;
    // The callback is offered each entry by key and answers true to have it removed; counting the
    // calls by key shows which paths were walked and how often.
    qbpdf::ReferenceWalks::removeReferencesToObjectsPassing(page, [&](const QString &key, const QBPDFObjectPtr &) {
        ++offered[key];
        return key == u"Metadata" || key == u"Thumb";
    });
    EXPECT_FALSE(page->object(u"Metadata"_qs));
    EXPECT_FALSE(page->arrayFor(u"Annots"_qs)->object(0)->asDictionary()->object(u"Thumb"_qs));
    EXPECT_EQ(offered.value(u"P"_qs), 1);        // offered, not descended: the page is walked once
    EXPECT_EQ(offered.value(u"BaseFont"_qs), 1); // the font reached twice is walked once
    EXPECT_EQ(offered.value(u"Kids"_qs), 0);     // Parent is not followed
    // Only the entries pointing to the stream are gone; object 20 itself stays in the document.
    EXPECT_EQ(document->objectWithNumber(20, 0, true)->objectType(), QBPDFObjectTypeStream);
}

TEST(ReferenceWalks, ReplacementEndsOnCyclesAndSkipsIdentityEntries)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(2).build());
    ASSERT_TRUE(document);
    const auto root = document->rootObject();
    const auto font = qbpdf::documentDetail(*document).referenceWithNumber(3, 0);
    // Object 7 is the content of the second page and 5 that of the first, so after the replacement
    // both pages share one stream.
    const auto content = qbpdf::documentDetail(*document).referenceWithNumber(7, 0);
    const auto otherContent = QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 5, 0);
    // Kids lead to pages whose Parent leads back: the walk must still end.
    const QSet<quint32> replaced = qbpdf::ReferenceWalks::replaceReferencesWith(
        root, {{content, otherContent}, {font, QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 3, 0)}});
    // The result holds the numbers of the objects whose references were replaced. Mapping 3 to 3
    // changes nothing, so the font is not among them although both pages may use it.
    EXPECT_EQ(replaced, QSet<quint32>{7});
    EXPECT_EQ(document->pageAtIndex(1)->pageDictionary()->object(u"Contents"_qs)->objectNumber(), 5u);
    // A name has nothing to walk into, so the result is empty.
    EXPECT_TRUE(qbpdf::ReferenceWalks::replaceReferencesWith(QBPDFMakeName(u"x"_qs), {}).isEmpty());
}

TEST(ReferenceWalks, ReplacingOneReferenceReplacesEveryOccurrenceInItsContainer)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    const auto reference = QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 3, 0);
    // Object 3 is named by two references made separately, object 5 by one that must survive.
    const auto array = QBPDFMakeArray({reference, QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 3, 0), QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 5, 0)});
    // Only the reference is passed, without its array: the container is found from the reference
    // itself, and then both mentions of object 3 in it are replaced.
    qbpdf::ReferenceWalks::replaceReference(array->arrayValue().first(), QBPDFMakeName(u"Gone"_qs));
    EXPECT_EQ(array->directObject(), QByteArray("[ /Gone /Gone 5 0 R ]"));
    qbpdf::ReferenceWalks::replaceReference(QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 3, 0), QBPDFMakeName(u"x"_qs)); // no container
}
