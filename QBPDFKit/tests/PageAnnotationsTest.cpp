/*
 * Builds one-page files with hand-written annotation dictionaries and checks what objects the page
 * makes of them. Reading goes through annotationImprints(), which keeps the order of the /Annots
 * array, picks a class by subtype and joins pop-ups to their parents. The tests then cast or
 * compare those objects, so the indexes they use depend on the order of the references in each
 * fixture.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/AnnotatedPdf.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList subtypes(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations)
{
    QStringList names;
    for (const auto &annotation : annotations)
        names.append(annotation->annotationTypeName());
    return names;
}

} // namespace

// The null entry and object 24, which has no /Subtype, are left out, while object 23 is kept
// although it lacks /Type. A subtype without a known type, such as RichMedia, still keeps its
// name.
TEST(PageAnnotations, EverySubtypeIsReadAndLinksAreTyped)
{
    const auto document = annotatedDocument(
        "[20 0 R 21 0 R 22 0 R 23 0 R 24 0 R null]",
        {{20, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [4 0 R /Fit] >>"},
         {21, "<< /Type /Annot /Subtype /Ink /Rect [0 0 10 10] >>"},
         {22, "<< /Type /Annot /Subtype /RichMedia /Rect [0 0 10 10] >>"},
         {23, "<< /Subtype /Highlight /Rect [0 0 10 10] >>"},
         {24, "<< /Foo /Bar >>"}});
    const auto page = document->pages().first();
    const auto annotations = page->annotationImprints();
    EXPECT_EQ(subtypes(annotations), QStringList({u"Link"_s, u"Ink"_s, u"RichMedia"_s, u"Highlight"_s}));
    EXPECT_TRUE(std::dynamic_pointer_cast<QBPDFAnnotationLink>(annotations.first()));
    EXPECT_EQ(annotations[2]->annotationType(), QBPDFAnnotationTypeUnknown);
    EXPECT_EQ(page->links().size(), 1);
    EXPECT_TRUE(page->processedAnnotations());
    // A second call must hand back the same objects, since others may hold pointers to them.
    EXPECT_EQ(page->annotationImprints().first(), annotations.first());
}

// An empty result still counts as processed, so "read and found none" differs from "not read yet".
TEST(PageAnnotations, PageWithoutAnnotsHasNone)
{
    const auto page = annotatedDocument({})->pages().first();
    EXPECT_TRUE(page->annotationImprints().isEmpty());
    EXPECT_TRUE(page->processedAnnotations());
}

// Each pair states its link on one side only: 21 names its /Parent, and 22 names its /Popup. After
// reading, both directions must be set for both pairs.
TEST(PageAnnotations, PopupsFindTheirParentsEitherWay)
{
    const auto document = annotatedDocument(
        "[20 0 R 21 0 R 22 0 R 23 0 R]",
        {{20, "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>"},
         {21, "<< /Type /Annot /Subtype /Popup /Rect [0 0 90 90] /Parent 20 0 R >>"},
         {22, "<< /Type /Annot /Subtype /Highlight /Rect [0 0 10 10] /Popup 23 0 R >>"},
         {23, "<< /Type /Annot /Subtype /Popup /Rect [0 0 90 90] >>"}});
    const auto annotations = document->pages().first()->annotationImprints();
    ASSERT_EQ(annotations.size(), 4);
    const auto first = std::dynamic_pointer_cast<QBPDFAnnotationPopup>(annotations[1]);
    const auto second = std::dynamic_pointer_cast<QBPDFAnnotationPopup>(annotations[3]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->parent(), annotations[0]);
    EXPECT_EQ(annotations[0]->popup(), first);
    EXPECT_EQ(second->parent(), annotations[2]);
    EXPECT_EQ(annotations[2]->popup(), second);
}

TEST(PageAnnotations, PopupWhoseParentIsGone)
{
    // The parent named by the pop-up is not on the page (nor in the file).
    const auto document = annotatedDocument(
        "[21 0 R]", {{21, "<< /Type /Annot /Subtype /Popup /Rect [0 0 90 90] /Parent 40 0 R /Open true >>"}});
    const auto annotations = document->pages().first()->annotationImprints();
    ASSERT_EQ(annotations.size(), 1);
    const auto popup = std::dynamic_pointer_cast<QBPDFAnnotationPopup>(annotations.first());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->parent(), nullptr);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(popup->annotationType(), QBPDFAnnotationTypePopup);

    // A parent that existed and was released.
    auto note = QBPDFAnnotation::annotationWithDictionary(
        QBPDFMakeDictionaryWithDocument({}, qbpdf::objectHolder(document)), document->pages().first());
    const auto held = QBPDFAnnotationPopup::annotationWithRect(QRectF(0, 0, 5, 5), 0, false, nullptr, note);
    // Undoes the note's side of the link before the test gives up its reference; a pop-up must not
    // keep its parent alive.
    note->setPopup(nullptr);
    note.reset();
    EXPECT_EQ(held->parent(), nullptr);
}
