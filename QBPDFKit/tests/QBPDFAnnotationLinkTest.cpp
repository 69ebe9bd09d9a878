/*
 * Tests link annotations with web, page and remote file targets, both newly created and read from
 * PDF data. Each kind is checked on two sides: the entries written to the annotation dictionary,
 * and what the destination object, contents and tooltip report from them. The remaining tests
 * cover a save and reload, border width edits and the link between a copy and its destination.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/AnnotatedPdf.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Returns null when the first page has no links, so callers assert the result before using it.
std::shared_ptr<QBPDFAnnotationLink> firstLink(const std::shared_ptr<QBPDFDocument> &document)
{
    const auto links = document->pages().first()->links();
    return links.isEmpty() ? nullptr : std::static_pointer_cast<QBPDFAnnotationLink>(links.first());
}

} // namespace

TEST(QBPDFAnnotationLink, WebLinkIsStandardisedAndBorderless)
{
    const auto document = annotatedDocument({});
    const auto link = QBPDFAnnotationLink::annotationWithRectDestinationURL(QRectF(10, 10, 100, 20), u"http://a/b/../c"_s,
                                                                           document->pages().first());
    const auto action = link->annotDict()->dictionaryFor(u"A"_s);
    ASSERT_TRUE(action);
    EXPECT_EQ(written(action->dictionaryValue().value(u"URI"_s)), u"(http://a/c)"_s);
    // The third number in Border is the line width, so three zeros mean that no frame is drawn
    // around the link.
    EXPECT_EQ(written(link->annotDict()->object(u"Border"_s)), u"[ 0 0 0 ]"_s);
    EXPECT_EQ(written(link->annotDict()->object(u"Rect"_s)), u"[ 10 10 110 30 ]"_s);
    EXPECT_EQ(link->destination()->type(), QBPDFDestinationTypeURL);
    EXPECT_EQ(link->contents(), u"http://a/c"_s);
    EXPECT_EQ(link->tooltip(), u"http://a/c"_s);
}

TEST(QBPDFAnnotationLink, PageLinkSavedAndReadBackGoesToItsPage)
{
    const auto document = annotatedDocument({}, {}, 4);
    const auto first = document->pages().first();
    // Page index 2 is shown to the reader as 3, because the tooltip and contents count from one,
    // while pageNumber() counts from zero and gives 2 after the reload.
    const auto link = QBPDFAnnotationLink::annotationWithRectDestinationPage(QRectF(0, 0, 50, 50), document->pages()[2], first);
    EXPECT_EQ(link->tooltip(), u"\u2192 3"_s);
    EXPECT_EQ(link->contents(), u"3"_s);
    // The link's dictionary is put into Annots directly, so that the written document lists it on
    // the first page.
    first->pageDictionary()->setObject(u"Annots"_s, QBPDFMakeArray({link->annotDict()}));

    const auto reread = QBPDFDocument::initWithData(document->dataRepresentationForUpdatedDocument());
    ASSERT_TRUE(reread);
    const auto saved = firstLink(reread);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->destination()->type(), QBPDFDestinationTypePage);
    // The page is asserted before its number is read, since a target that was not resolved on
    // reading would otherwise be dereferenced.
    ASSERT_TRUE(saved->destination()->page());
    EXPECT_EQ(saved->destination()->page()->pageNumber(), 2u);
    EXPECT_EQ(saved->destination()->fit(), QBPDFFitModeFit);
}

TEST(QBPDFAnnotationLink, FileLinkIsARemoteGoTo)
{
    const auto document = annotatedDocument({});
    const auto link = QBPDFAnnotationLink::annotationWithRectDestinationFile(QRectF(0, 0, 5, 5), u"other.pdf"_s,
                                                                            document->pages().first());
    EXPECT_EQ(link->destination()->type(), QBPDFDestinationTypeRemotePage);
    EXPECT_EQ(link->destination()->fileDestinationPageNumber(), 0);
    // The relative path stays as it was given, while URL() returns a longer location that ends in
    // the same file name.
    EXPECT_EQ(link->destination()->relativePath(), u"other.pdf"_s);
    EXPECT_TRUE(link->destination()->URL().endsWith(u"/other.pdf"_s));
    EXPECT_EQ(link->tooltip(), u"other.pdf"_s);
    // Unlike a web link, a file link gets no Border entry at all.
    EXPECT_EQ(link->annotDict()->object(u"Border"_s), nullptr);
}

TEST(QBPDFAnnotationLink, BorderWidthReplacesOnlyTheWidth)
{
    // The Border array holds two corner radii, the width and a dash pattern. Setting the width to
    // 2 must change the third entry alone and keep [3 2].
    const auto document = annotatedDocument(
        "[20 0 R]", {{20, "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] /Border [0 0 1 [3 2]] /Contents (x) "
                          "/A << /S /URI /URI (http://x/) >> >>"}});
    const auto link = firstLink(document);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->borderWidth(), 1.0);
    link->setBorderWidth(2);
    EXPECT_EQ(written(link->annotDict()->object(u"Border"_s)), u"[ 0 0 2 [ 3 2 ] ]"_s);
    // Setting the width it already has must leave the same array object in place, so the object is
    // compared and not its text.
    const auto before = link->annotDict()->object(u"Border"_s);
    link->setBorderWidth(2);
    EXPECT_EQ(link->annotDict()->object(u"Border"_s), before);
    // The stored contents are "x", but contents() answers with the link's address.
    EXPECT_EQ(link->contents(), u"http://x/"_s);

    // A link without a Border entry gets a new array with zero radii and no dash pattern.
    const auto bare = QBPDFAnnotationLink::annotationWithRectDestinationPage(QRectF(), document->pages().first(),
                                                                           document->pages().first());
    bare->setBorderWidth(2);
    EXPECT_EQ(written(bare->annotDict()->object(u"Border"_s)), u"[ 0 0 2 ]"_s);
}

TEST(QBPDFAnnotationLink, CopyHasItsOwnDestination)
{
    const auto document = annotatedDocument({}, {}, 2);
    const auto link = QBPDFAnnotationLink::annotationWithRectDestinationPage(QRectF(0, 0, 5, 5), document->pages()[1],
                                                                           document->pages().first());
    const auto copy = std::static_pointer_cast<QBPDFAnnotationLink>(link->copy());
    EXPECT_NE(copy->destination(), link->destination());
    // The copied destination must work on the copy's own dictionary; if it kept the original's,
    // edits through the copy would change the original link. The target page is still the same
    // page object, not a duplicate.
    EXPECT_EQ(copy->destination()->destDict(), copy->annotDict());
    EXPECT_EQ(copy->destination()->page(), document->pages()[1]);
}
