/*
 * Checks how a painted drawing becomes the appearance of a highlight annotation, and how
 * annotations added to a page come through saving. A small PDF made with QPainter goes to the
 * markup through setDocument(), and update() then turns it into nested form streams under the AP
 * entry. Results are read back from the object dictionaries, or from a second document parsed out
 * of the saved bytes. The drawing has to be set before update(), which otherwise reports false.
 */
#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationMarkup.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "platform/PlatformPDFContext.h"
#include "support/AnnotatedPdf.h"

#include <QLinearGradient>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Paints one page of exactly the given size with its origin at (0, 0), then parses the bytes back
// into a document. The painter belongs to the open page, so paint runs between beginPage() and
// endPage(), and close() comes last because it yields the finished data.
std::shared_ptr<QBPDFDocument> drawing(const QSizeF &size, const std::function<void(QPainter &)> &paint)
{
    qbpdf::PlatformPDFContext context;
    paint(context.beginPage(QRectF(QPointF(0, 0), size)));
    context.endPage();
    return QBPDFDocument::initWithData(context.close());
}

// Looks the key up and resolves the value before asking for a stream, so a direct value and a
// reference are handled alike. A null holder, a missing key or an unresolved value all give null,
// which lets a test stop at its ASSERT instead of crashing.
std::shared_ptr<QBPDFObjectStream> formOf(const std::shared_ptr<QBPDFObjectDictionary> &holder, const QString &key)
{
    const QBPDFObjectPtr value = holder ? holder->object(key) : nullptr;
    const QBPDFObjectPtr resolved = value ? value->resolvedObject() : nullptr;
    return resolved ? resolved->asStream() : nullptr;
}

// A null stream gives an empty array, so a comparison fails with a readable message rather than a
// null dereference.
QByteArray decoded(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    return stream ? stream->decodedData()->data() : QByteArray();
}

// The document needs at least one page, because first() is taken without a check.
std::shared_ptr<QBPDFAnnotationMarkup> highlightAt(const QRectF &rect, const std::shared_ptr<QBPDFDocument> &document)
{
    return QBPDFAnnotationMarkup::annotationWithContents(u"note"_s, rect, u"Highlight"_s, u"me"_s,
                                                         document->pages().first(), QBPDFColor::yellowColor());
}

}

TEST(QBPDFAnnotationWithAppearance, WrapsTheDrawingInThreeFormsWithMultiply)
{
    const auto document = annotatedDocument({});
    const auto markup = highlightAt(QRectF(100.5, 200, 60, 20), document);
    // The drawing has the size of the annotation but starts at (0, 0); moving it to (100.5, 200)
    // is left to update().
    markup->setDocument(drawing(QSizeF(60, 20), [](QPainter &painter) { painter.fillRect(QRectF(0, 0, 60, 20), Qt::yellow); }));
    ASSERT_TRUE(markup->update());

    const auto top = formOf(markup->annotDict()->dictionaryFor(u"AP"_s), u"N"_s);
    ASSERT_TRUE(top);
    // The graphics state is set before the group is drawn, so Multiply blends the finished group
    // with the page as one object.
    EXPECT_EQ(decoded(top), "/R0 gs /MWFOForm Do ");
    const auto state = top->dictionaryFor(u"Resources"_s)->dictionaryFor(u"ExtGState"_s)->dictionaryFor(u"R0"_s);
    EXPECT_EQ(state->nameFor(u"BM"_s)->stringValue(), u"Multiply"_s);
    const auto group = formOf(top->dictionaryFor(u"Resources"_s)->dictionaryFor(u"XObject"_s), u"MWFOForm"_s);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->dictionaryFor(u"Group"_s)->nameFor(u"S"_s)->stringValue(), u"Transparency"_s);
    const auto content = formOf(group->dictionaryFor(u"Resources"_s)->dictionaryFor(u"XObject"_s), u"Form"_s);
    ASSERT_TRUE(content);
    // The box is the annotation's rectangle in page coordinates: 100.5 + 60 = 160.5 and 200 + 20 =
    // 220. The matrix moves its lower left corner back to the origin, undoing the translation that
    // the content stream starts with.
    EXPECT_EQ(written(content->object(u"BBox"_s)), u"[ 100.5 200 160.5 220 ]"_s);
    EXPECT_EQ(written(content->object(u"Matrix"_s)), u"[ 1 0 0 1 -100.5 -200 ]"_s);
    const QByteArray text = decoded(content);
    EXPECT_TRUE(text.startsWith("q 1 0 0 1 100.5 200 cm ")) << text.constData();
    EXPECT_TRUE(text.endsWith(" Q"));
    // Device colours only: the drawing's colour-space selections are gone.
    EXPECT_FALSE(text.contains(" cs")) << text.constData();
    // The content form and the group form, then the copied resources that are references.
    ASSERT_GE(markup->subobjects().size(), 2);
    // The order matters here: the content form comes first, and the pattern test below also finds
    // it through first().
    EXPECT_EQ(markup->subobjects().first()->resolvedObject(), content);
    EXPECT_EQ(markup->appearance(), markup->annotDict()->dictionaryFor(u"AP"_s));
}

TEST(QBPDFAnnotationWithAppearance, WithoutADrawingNothingChanges)
{
    const auto document = annotatedDocument({});
    const auto markup = highlightAt(QRectF(10, 10, 20, 20), document);
    // A refused update must leave no AP entry behind, not even an empty one.
    EXPECT_FALSE(markup->update());
    EXPECT_FALSE(markup->annotDict()->object(u"AP"_s));
}

TEST(QBPDFAnnotationWithAppearance, PatternsMoveWithTheContent)
{
    const auto document = annotatedDocument({});
    const auto markup = highlightAt(QRectF(50, 70, 40, 20), document);
    // A pattern's matrix maps to the initial space of the form that uses it and ignores later cm
    // operators. The translation put before the content therefore moves the filled rectangle but
    // not the gradient, whose own matrix has to take the same move.
    markup->setDocument(drawing(QSizeF(40, 20), [](QPainter &painter) {
        QLinearGradient gradient(0, 0, 40, 0);
        gradient.setColorAt(0, Qt::red);
        gradient.setColorAt(1, Qt::blue);
        painter.fillRect(QRectF(0, 0, 40, 20), gradient);
    }));
    ASSERT_TRUE(markup->update());
    const QBPDFObjectPtr contentReference = markup->subobjects().first();
    const auto content = contentReference->resolvedObject()->asStream();
    const auto patterns = content->dictionaryFor(u"Resources"_s)->dictionaryFor(u"Pattern"_s);
    ASSERT_TRUE(patterns);
    const auto pattern = patterns->dictionaryValue().first()->resolvedDictionary();
    ASSERT_TRUE(pattern);
    // The flip alone is [ 1 0 0 -1 0 20 ]; adding (50, 70) to its offset gives 50 and 90.
    const auto matrix = pattern->arrayFor(u"Matrix"_s);
    ASSERT_TRUE(matrix);
    // The writer's flip of a 20 point high page, then the move to (50, 70).
    EXPECT_EQ(written(matrix), u"[ 1 0 0 -1 50 90 ]"_s);
    EXPECT_TRUE(content->dictionaryFor(u"Resources"_s)->dictionaryFor(u"ColorSpace"_s));
}

TEST(QBPDFAnnotationWithAppearance, AnAnnotationAddedToAPageIsSavedWhetherOrNotItsAnnotationsWereRead)
{
    for (const bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "annotations read first" : "annotations never read");
        const auto document = annotatedDocument({});
        const auto page = document->pages().first();
        // Reading the annotations before the addition covers a page whose list has already been
        // asked for; that list must then show the very same markup object, not a copy.
        if (readFirst) {
            ASSERT_TRUE(page->annotationImprints().isEmpty());
        }
        const auto markup = highlightAt(QRectF(72, 72, 100, 30), document);
        qbpdf::addAnnotationToPage(markup, page);
        if (readFirst) {
            ASSERT_EQ(page->annotationImprints().size(), 1);
            EXPECT_EQ(page->annotationImprints().first(), markup);
        }
        const auto reread = QBPDFDocument::initWithData(document->dataRepresentationForUpdatedDocument());
        ASSERT_TRUE(reread);
        // Exactly one is expected in both passes, which catches an annotation that was lost as
        // well as one written twice.
        EXPECT_EQ(reread->pages().first()->annotationImprints().size(), 1);
    }
}

TEST(QBPDFAnnotationWithAppearance, StoredAnnotationsNumberTheirAppearanceObjects)
{
    const auto document = annotatedDocument({});
    const auto page = document->pages().first();
    const auto markup = highlightAt(QRectF(72, 72, 100, 30), document);
    markup->setDocument(drawing(QSizeF(100, 30), [](QPainter &painter) { painter.fillRect(QRectF(0, 0, 100, 30), Qt::yellow); }));
    ASSERT_TRUE(markup->update());
    qbpdf::addAnnotationToPage(markup, page);
    const auto reread = QBPDFDocument::initWithData(document->dataRepresentationForUpdatedDocument());
    ASSERT_TRUE(reread);
    const auto annotations = reread->pages().first()->annotationImprints();
    ASSERT_EQ(annotations.size(), 1);
    // The cast gives null if the saved annotation comes back as another class, so it is asserted
    // before use.
    const auto stored = std::dynamic_pointer_cast<QBPDFAnnotationMarkup>(annotations.first());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->quadPoints().size(), 4);
    const auto top = formOf(stored->annotDict()->dictionaryFor(u"AP"_s), u"N"_s);
    ASSERT_TRUE(top);
    // Object number 0 is reserved in a PDF for the head of the free list, so a nonzero number
    // shows that the form was stored as an indirect object.
    EXPECT_NE(top->objectNumber(), 0u);
}
