/*
 * Checks annotation behaviour by parsing PDF source text, acting on the resulting object and
 * comparing both what the getters answer and what the dictionary would write. Tests on plain
 * entries start from a bare dictionary through annotation() or FullAnnotation::with(), while tests
 * that need streams, pages or references build a small document and fetch its annotation with
 * firstAnnotation(). Appearance data is mostly reopened as a PDF of its own, so page box,
 * resources and content can be inspected. Where a log line matters, the LogCapture is created
 * before the annotation, so messages from loading are caught too.
 */
#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/AnnotatedPdf.h"
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The cast is unchecked, so the text must parse to a dictionary; text for an array or a number
// would give a pointer of the wrong type.
std::shared_ptr<QBPDFObjectDictionary> dictionary(const char *text)
{
    return std::static_pointer_cast<QBPDFObjectDictionary>(parseText(sharedBytes(text), QBPDFParseOptionInline));
}

std::shared_ptr<QBPDFAnnotation> annotation(const char *text)
{
    return QBPDFAnnotation::annotationWithDictionary(dictionary(text), nullptr);
}

// An annotation class that carries every text and colour entry.
class FullAnnotation : public QBPDFAnnotation
{
public:
    // The leading :: selects the helper above even where class scope has a member called
    // dictionary.
    static std::shared_ptr<FullAnnotation> with(const char *text) { return make<FullAnnotation>(::dictionary(text), nullptr); }
    bool supportsColor() const override { return true; }
    bool supportsFillColor() const override { return true; }
    bool supportsContents() const override { return true; }
    bool supportsTitle() const override { return true; }

protected:
    // Friendship lets code in the base class reach the protected constructor, which outside
    // callers cannot use; they go through with().
    friend class QBPDFAnnotation;
    FullAnnotation() = default;
};

// The first annotation of page 1 of a document whose page holds the one annotation object 20.
std::shared_ptr<QBPDFAnnotation> firstAnnotation(const std::shared_ptr<QBPDFDocument> &document)
{
    // The document must be non-null and have at least one page, because first() is called
    // unguarded. Only a page without annotations gives null.
    const auto annotations = document->pages().first()->annotationImprints();
    return annotations.isEmpty() ? nullptr : annotations.first();
}

} // namespace

TEST(QBPDFAnnotation, ReversedRectIsNormalisedAndWrittenBack)
{
    const auto note = annotation("<< /Subtype /Square /Rect [100 200 50 150] >>");
    // The corners (100, 200) and (50, 150) are sorted: the origin is (50, 150), the width 100 - 50
    // and the height 200 - 150.
    EXPECT_EQ(note->rect(), QRectF(50, 150, 50, 50));
    // The dictionary holds two corners, not origin and size, so the same rectangle is written as
    // 50 150 100 200. The stored entry itself is put in order, not just the returned value.
    EXPECT_EQ(written(note->annotDict()->object(u"Rect"_s)), u"[ 50 150 100 200 ]"_s);
}

TEST(QBPDFAnnotation, MalformedRectGivesTheEmptyRectangleAndALogLine)
{
    LogCapture log;
    const auto note = annotation("<< /Subtype /Square /Rect [1 2 3] >>");
    // Three numbers cannot describe two corners, so no partial rectangle is built from them.
    EXPECT_EQ(note->rect(), QRectF());
    EXPECT_TRUE(log.contains(u"found badly formed link Rect: [ 1 2 3 ]"_s)) << log.lines().join(u'\n').toStdString();
}

TEST(QBPDFAnnotation, FlagsAreWrittenOnlyWhenTheyChange)
{
    const auto note = annotation("<< /Subtype /Square >>");
    note->setFlagPrint(true);
    EXPECT_EQ(written(note->annotDict()->object(u"F"_s)), u"4"_s);
    // Keeping this pointer also keeps the old number object alive, so a replacement could not
    // reuse its address and pass the comparison below by chance.
    const auto before = note->annotDict()->object(u"F"_s);
    note->setFlag(QBPDFAnnotation::kFlagPrint, true);
    // This compares pointers, not values: a rewrite with an equal number would fail here. Setting
    // a flag to the state it already has must leave the dictionary untouched.
    EXPECT_EQ(note->annotDict()->object(u"F"_s), before);
    // Locking must add its bit to the existing value. Overwriting "F" would lose the print bit
    // that is checked again two lines down.
    note->setFlag(QBPDFAnnotation::kFlagLocked, true);
    EXPECT_TRUE(note->isLocked());
    EXPECT_TRUE(note->flagPrint());
    EXPECT_FALSE(note->isHidden());
}

TEST(QBPDFAnnotation, HalfAlphaThenOpaqueKeepsTheOpacity)
{
    const auto note = FullAnnotation::with("<< /Subtype /Square >>");
    note->setColor(QBPDFColor::colorWithRed(1, 0, 0, 0.5));
    // "C" has room for colour components only, so the alpha of 0.5 goes into "CA" instead.
    EXPECT_EQ(written(note->annotDict()->object(u"C"_s)), u"[ 1 0 0 ]"_s);
    EXPECT_EQ(note->annotDict()->numberFor(u"CA"_s), 0.5);
    // An opaque colour does not reset "CA" to 1. The getter then joins the new blue from "C" with
    // the old 0.5, so the colour read back differs from the colour that was set.
    note->setColor(QBPDFColor::blueColor());
    EXPECT_EQ(note->annotDict()->numberFor(u"CA"_s), 0.5);
    EXPECT_EQ(note->color(), QBPDFColor::colorWithRed(0, 0, 1, 0.5));
    // Passing no colour removes "C" but leaves "CA", and the getter falls back to black at the
    // remaining opacity.
    note->setColor(std::nullopt);
    EXPECT_EQ(note->annotDict()->object(u"C"_s), nullptr);
    EXPECT_EQ(note->color(), QBPDFColor::colorWithRed(0, 0, 0, 0.5));
}

// Three cases are told apart: neither "IC" nor "CA" gives no colour, "CA" alone gives black at
// that opacity, and "IC" alone gives an opaque fill.
TEST(QBPDFAnnotation, FillColourFollowsOpacity)
{
    EXPECT_EQ(FullAnnotation::with("<< /Subtype /Square >>")->fillColor(), std::nullopt);
    const auto faint = FullAnnotation::with("<< /Subtype /Square /CA 0.3 >>")->fillColor();
    ASSERT_TRUE(faint);
    EXPECT_EQ(faint->components(), QBPDFColor::blackColor().components());
    // A tolerance is used because 0.3 has no exact binary form and may be rounded on its way from
    // text to alpha.
    EXPECT_NEAR(faint->alpha(), 0.3, 1e-6);
    EXPECT_EQ(FullAnnotation::with("<< /Subtype /Square /IC [0 1 0] >>")->fillColor(), QBPDFColor::greenColor());
}

TEST(QBPDFAnnotation, UnsupportedEntriesAnswerEmptyAndAreNotWritten)
{
    // The class made for this dictionary does not support contents or colour, although the entries
    // are in the file. Reading must not expose them and writing must not damage them.
    const auto generic = annotation("<< /Subtype /Square /Contents (kept) /C [1 0 0] >>");
    EXPECT_EQ(generic->contents(), u""_s);
    // The null state carries meaning: unsupported contents are empty but not null, while a
    // supporting class without the entry answers null, as checked for the full annotation below.
    EXPECT_FALSE(generic->contents().isNull());
    EXPECT_EQ(generic->color(), QBPDFColor::blackColor());
    generic->setContents(u"new"_s);
    EXPECT_EQ(written(generic->annotDict()->object(u"Contents"_s)), u"(kept)"_s);

    const auto full = FullAnnotation::with("<< /Subtype /Square >>");
    EXPECT_TRUE(full->contents().isNull());
    // The parentheses are delimiters in PDF string syntax, so this text shows that the value
    // survives being stored and read back.
    full->setContents(u"note (1)"_s);
    EXPECT_EQ(full->contents(), u"note (1)"_s);
    // A null string removes the entry instead of storing an empty one.
    full->setContents(QString());
    EXPECT_EQ(full->annotDict()->object(u"Contents"_s), nullptr);
}

TEST(QBPDFAnnotation, TypeIsLookedUpExactly)
{
    EXPECT_EQ(annotation("<< /Subtype /PolyLine >>")->annotationType(), QBPDFAnnotationTypePolyLine);
    // Only the case of one letter differs from the line above, which is enough to make the type
    // unknown.
    EXPECT_EQ(annotation("<< /Subtype /Polyline >>")->annotationType(), QBPDFAnnotationTypeUnknown);
    EXPECT_EQ(annotation("<< /Subtype /3D >>")->annotationType(), QBPDFAnnotationType3D);
    // Comparing with QString() accepts a null and an empty string alike, so only the absence of
    // text is checked here.
    EXPECT_EQ(annotation("<< >>")->annotationTypeName(), QString());
}

TEST(QBPDFAnnotation, RotationLivesInTheAppearanceCharacteristics)
{
    const auto widget = annotation("<< /Subtype /Widget >>");
    EXPECT_FALSE(widget->hasRotation());
    // The widget starts without "MK", so the setter has to create that dictionary before it can
    // store the angle under "R".
    widget->setRotation(90);
    EXPECT_EQ(written(widget->annotDict()->object(u"MK"_s)), u"<< /R 90>>"_s);
    EXPECT_EQ(widget->rotation(), 90u);
}

TEST(QBPDFAnnotation, DefaultPopupIsLinkedBothWays)
{
    const auto note = FullAnnotation::with("<< /Subtype /Text /T (Ann) /Contents (Hello) >>");
    const auto popup = note->createDefaultPopupWithRect(QRectF(10, 20, 100, 50));
    EXPECT_EQ(note->popup(), popup);
    // A second call returns the existing popup and does not apply the empty rectangle; the "Rect"
    // check below still finds the first one.
    EXPECT_EQ(note->createDefaultPopupWithRect(QRectF()), popup);
    EXPECT_EQ(popup->parent(), note);
    // 28 is 4 + 8 + 16, the print, no-zoom and no-rotate bits of the PDF annotation flags.
    EXPECT_EQ(written(popup->annotDict()->object(u"F"_s)), u"28"_s);
    EXPECT_FALSE(popup->isOpen());
    // Origin and size turn into corners: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_EQ(written(popup->annotDict()->object(u"Rect"_s)), u"[ 10 20 110 70 ]"_s);
    EXPECT_EQ(note->tooltip(), u"Ann\n\nHello"_s);
    // The tooltip joins title and contents with a blank line, but only while the popup is closed.
    // Once it is open the answer is null.
    popup->setOpen(true);
    EXPECT_TRUE(note->tooltip().isNull());
}

TEST(QBPDFAnnotationPopup, ParentLinksAndRefusals)
{
    LogCapture log;
    const auto note = FullAnnotation::with("<< /Subtype /Text >>");
    auto popup = QBPDFAnnotationPopup::annotationWithDictionary(dictionary("<< /Subtype /Popup >>"), nullptr);
    popup->setParent(note);
    EXPECT_EQ(note->popup(), popup);
    EXPECT_NE(popup->annotDict()->object(u"Parent"_s), nullptr);
    // Clearing the parent works on the popup's side only: "Parent" goes from its dictionary, while
    // the note still returns this popup. Code that needs both ends cut has to clear the note's
    // side as well.
    popup->setParent(nullptr);
    EXPECT_EQ(popup->annotDict()->object(u"Parent"_s), nullptr);
    EXPECT_EQ(note->popup(), popup);

    // A popup refuses a popup of its own. The call logs the refusal and leaves the dictionary
    // without a "Popup" entry.
    popup->setPopup(popup);
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"cannot be linked to other popup"_s));
    EXPECT_EQ(popup->annotDict()->object(u"Popup"_s), nullptr);
}

TEST(QBPDFAnnotation, AppearancePdfIsOnePageOfTheFormAndCached)
{
    // Object 22 refers to itself through "Self", so copying the form's resources ends only if
    // objects already visited are recognised. "CA" in the same object later proves that the copy
    // kept its content.
    const auto document = annotatedDocument(
        "[20 0 R]", {{20, "<< /Type /Annot /Subtype /Square /Rect [0 0 50 40] /AP << /N 21 0 R >> >>"},
                     {21, "<< /Type /XObject /Subtype /Form /BBox [0 0 50 40] /Resources << /ExtGState << /G 22 0 R >> >> "
                          "/Length 27 >>\nstream\nq 1 0 0 rg 0 0 50 40 re f Q\nendstream"},
                     {22, "<< /Type /ExtGState /CA 0.5 /Self 22 0 R >>"}});
    ASSERT_TRUE(document);
    const auto square = firstAnnotation(document);
    ASSERT_TRUE(square);
    const QByteArray normal = square->pdfDataForAppearance(u"N"_s);
    ASSERT_FALSE(normal.isEmpty());
    EXPECT_EQ(square->pdfDataForAppearance(u"N"_s), normal);
    // A missing appearance is not replaced by the normal one, even though that one has just been
    // made.
    EXPECT_TRUE(square->pdfDataForAppearance(u"D"_s).isEmpty()) << "the file has no down appearance";
    const auto onePage = QBPDFDocument::initWithData(normal);
    ASSERT_TRUE(onePage);
    ASSERT_EQ(onePage->pages().size(), 1);
    // The form's box becomes the page's media box.
    EXPECT_EQ(onePage->pages().first()->mediaBox(), QRectF(0, 0, 50, 40));
    const auto state = onePage->pages().first()->pageDictionary()->dictionaryFor(u"Resources"_s)->dictionaryFor(
        u"ExtGState"_s)->dictionaryFor(u"G"_s);
    ASSERT_TRUE(state);
    EXPECT_NEAR(state->numberFor(u"CA"_s).value_or(0), 0.5, 1e-6);

    QBPDFDictionaryMap entries = square->annotDict()->dictionaryValue();
    // The entry is taken out of the map handed in, here a local variable.
    square->resetAppearance(entries);
    EXPECT_FALSE(entries.contains(u"AP"_s));
}

TEST(QBPDFAnnotation, AppearancesThatDrawNothingGiveNoPdf)
{
    struct Case
    {
        const char *name;
        QByteArray form;
    };
    // In each case the normal appearance entry exists but shows nothing: balanced q and Q with
    // mixed white space, a box without area, and a plain dictionary with no stream data.
    const Case cases[] = {
        {"only q and Q", "<< /BBox [0 0 10 10] /Length 9 >>\nstream\nq\nq Q\n Q\nendstream"},
        {"empty box", "<< /BBox [0 0 0 0] /Length 11 >>\nstream\n0 0 1 1 re f\nendstream"},
        {"no stream", "<< /BBox [0 0 10 10] >>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = annotatedDocument(
            "[20 0 R]", {{20, "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AP << /N 21 0 R >> >>"}, {21, c.form}});
        EXPECT_TRUE(firstAnnotation(document)->pdfDataForAppearance(u"N"_s).isEmpty());
    }
}

// A button's states without "AS": the field's value names the state, else "Off", else the only
// state; a valid file never logs a fault for them.
TEST(QBPDFAnnotation, ButtonStatesWithoutASArePickedByTheFieldValue)
{
    // The two looks differ in side length and paint operator, so the page content alone tells
    // which state was chosen.
    const QByteArray yes = "<< /BBox [0 0 10 10] /Length 12 >>\nstream\n0 0 5 5 re f\nendstream";
    const QByteArray off = "<< /BBox [0 0 10 10] /Length 12 >>\nstream\n0 0 9 9 re S\nendstream";
    struct Case { const char *name; QByteArray widget; QByteArray parent; QByteArray drawn; };
    // In "value that is no state", /Other matches neither key, so /Off is drawn. In "state named
    // by AS", /Off wins over the value /Yes. With only /A and /B and no value nothing can be
    // chosen, and the result is empty.
    const Case cases[] = {
        {"value on the widget", "/V /Yes /AP << /N << /Yes 21 0 R /Off 22 0 R >> >>", "", "0 0 5 5 re f"},
        {"value on the parent", "/Parent 30 0 R /AP << /N << /Yes 21 0 R /Off 22 0 R >> >>", "/V /Yes", "0 0 5 5 re f"},
        {"value that is no state", "/V /Other /AP << /N << /Yes 21 0 R /Off 22 0 R >> >>", "", "0 0 9 9 re S"},
        {"no value", "/AP << /N << /Yes 21 0 R /Off 22 0 R >> >>", "", "0 0 9 9 re S"},
        {"one state", "/AP << /N << /Yes 21 0 R >> >>", "", "0 0 5 5 re f"},
        {"state named by AS", "/AS /Off /V /Yes /AP << /N << /Yes 21 0 R /Off 22 0 R >> >>", "", "0 0 9 9 re S"},
        {"two states, neither Off", "/AP << /N << /A 21 0 R /B 22 0 R >> >>", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture in each round keeps one case's log lines out of the next, and it exists
        // before the document is loaded.
        LogCapture log;
        // Object 30 is present in each case, but only the case with "Parent" links the widget to
        // it.
        const auto document = annotatedDocument(
            "[20 0 R]", {{20, "<< /Type /Annot /Subtype /Widget /FT /Btn /Rect [0 0 10 10] " + c.widget + " >>"},
                         {21, yes}, {22, off}, {30, "<< /FT /Btn /Kids [20 0 R] " + c.parent + " >>"}});
        const QByteArray data = firstAnnotation(document)->pdfDataForAppearance(u"N"_s);
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
        if (c.drawn.isEmpty()) {
            EXPECT_TRUE(data.isEmpty());
            continue;
        }
        const auto onePage = QBPDFDocument::initWithData(data);
        ASSERT_TRUE(onePage);
        const auto contents = onePage->pages().first()->pageDictionary()->streamFor(u"Contents"_s);
        ASSERT_TRUE(contents);
        // Only containment is checked, so other operators may surround the form's own drawing.
        EXPECT_TRUE(contents->decodedData()->data().contains(c.drawn));
    }
}

// Widgets without "AP" get a look made for display from their value; none is stored.
TEST(QBPDFAnnotation, WidgetsWithoutAppearanceGetALookForDisplayOnly)
{
    struct Case { const char *name; QByteArray widget; QByteArray drawn; };
    // <4869> is "Hi" in hexadecimal, H being 48 and i being 69. 65536 is the push-button bit of
    // "Ff"; that button, having no caption, gives no look, just as the text field without a value
    // gives none.
    const Case cases[] = {
        {"text field", "/FT /Tx /V (Hi) /DA (/Helv 10 Tf 1 0 0 rg)", "<4869> Tj"},
        {"check box", "/FT /Btn /V /Yes", " re"},
        {"empty text field", "/FT /Tx /DA (/Helv 10 Tf 0 g)", ""},
        {"push button", "/FT /Btn /Ff 65536", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = annotatedDocument(
            "[20 0 R]", {{20, "<< /Type /Annot /Subtype /Widget /Rect [0 0 100 20] " + c.widget + " >>"}});
        const auto widget = firstAnnotation(document);
        const QByteArray data = widget->pdfDataForAppearance(u"N"_s);
        // Asking for the look must not change the file's data, so "AP" is still absent after the
        // call.
        EXPECT_FALSE(widget->annotDict()->object(u"AP"_s));
        if (c.drawn.isEmpty()) {
            EXPECT_TRUE(data.isEmpty());
            continue;
        }
        const auto onePage = QBPDFDocument::initWithData(data);
        ASSERT_TRUE(onePage);
        const auto contents = onePage->pages().first()->pageDictionary()->streamFor(u"Contents"_s);
        ASSERT_TRUE(contents);
        EXPECT_TRUE(contents->decodedData()->data().contains(c.drawn)) << contents->decodedData()->data().toStdString();
    }
}

TEST(QBPDFAnnotation, ResourceCopyCopiesEachObjectOnce)
{
    // The font points back to the resource dictionary twice, which makes a loop: 20 to 21 and back
    // to 20. A copy that followed each reference anew would never end.
    const auto document = annotatedDocument(
        "[]", {{20, "<< /Font << /F1 21 0 R >> >>"}, {21, "<< /Type /Font /Parent 20 0 R /Again 20 0 R >>"}});
    const QBPDFObjectPtr resources = QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 20, 0);
    QSet<quint32> numbers;
    const QBPDFObjectPtr copy = QBPDFAnnotation::copyResourcesFor(resources, nullptr, numbers);
    ASSERT_TRUE(copy);
    // The set passed in collects the numbers of the objects visited, each once despite the two
    // references back.
    EXPECT_EQ(numbers, QSet<quint32>({20, 21}));
    const auto font = copy->resolvedObject()->asDictionary()->dictionaryFor(u"Font"_s)->dictionaryFor(u"F1"_s);
    ASSERT_TRUE(font);
    // The value is read from the raw map, so it is still a reference. The link back remains a
    // reference to 20 and is not expanded in place.
    EXPECT_EQ(font->dictionaryValue().value(u"Again"_s)->objectNumber(), 20u);
    EXPECT_EQ(font->document(), nullptr);
}

TEST(QBPDFAnnotation, CopyHasItsOwnDictionaryOnTheSamePage)
{
    const auto document = annotatedDocument("[20 0 R]", {{20, "<< /Type /Annot /Subtype /Square /Rect [1 2 3 4] >>"}});
    const auto original = firstAnnotation(document);
    const auto copy = original->copy();
    // The copy is a new object and does not carry on the number 20 of its source.
    EXPECT_EQ(copy->originalObjectNumber(), 0u);
    EXPECT_EQ(copy->rect(), original->rect());
    EXPECT_NE(copy->annotDict(), original->annotDict());
    EXPECT_EQ(copy->page(), document->pages().first());
    // The source has no "P" entry, so copying has to write one. It is read from the raw map
    // because the page is matched by reference.
    EXPECT_TRUE(document->pages().first()->matchesPageReference(copy->annotDict()->dictionaryValue().value(u"P"_s)));
}

// A copy (a move to another page is one) keeps its source's name, and one whose source has
// none, or an empty one, gets a unique name of its own: never an empty /NM.
TEST(QBPDFAnnotation, ACopyIsNeverNameless)
{
    const struct
    {
        // Several subtypes are used so that the naming rule is tested through more than one kind
        // of annotation. The quadrilateral in the shared template below is there for the
        // highlight.
        const char *subtype, *name;
    } cases[] = {{"Square", ""}, {"Square", "/NM ()"}, {"Square", "/NM (Kept)"}, {"Highlight", ""},
                 {"Highlight", "/NM ()"}, {"FreeText", ""}, {"Ink", "/NM (Kept)"}};
    for (const auto &each : cases) {
        const auto document = annotatedDocument(
            "[20 0 R]", {{20, QByteArray("<< /Type /Annot /Subtype /") + each.subtype
                                  + " /Rect [1 2 30 40] /QuadPoints [1 40 30 40 1 2 30 2] " + each.name + " >>"}});
        const auto original = firstAnnotation(document);
        ASSERT_TRUE(original) << each.subtype;
        // A generated name cannot be known in advance, so only its length of 36 is checked; a kept
        // name is compared as text.
        const QString name = original->copy()->name();
        if (QByteArray(each.name).contains("Kept"))
            EXPECT_EQ(name, u"Kept"_s) << each.subtype;
        else
            EXPECT_EQ(name.size(), 36) << each.subtype << " " << each.name << ": " << qPrintable(name);
    }
}

// Each appearance is made and kept under its own name: asking for the down look after the
// normal one gives the down look, and the normal one stays as it was.
TEST(QBPDFAnnotation, AppearancesAreKeptPerName)
{
    // The length is computed from the content, so the stream stays well formed for any side. The
    // side also sets the box, which lets the page width identify the appearance.
    const auto form = [](int side) {
        const QByteArray content = "0 0 " + QByteArray::number(side) + " " + QByteArray::number(side) + " re f";
        return "<< /Type /XObject /Subtype /Form /BBox [0 0 " + QByteArray::number(side) + " " + QByteArray::number(side)
               + "] /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    };
    const auto document = annotatedDocument(
        "[20 0 R]", {{20, "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AP << /N 21 0 R /D 22 0 R >> >>"},
                     {21, form(10)},
                     {22, form(20)}});
    const auto square = firstAnnotation(document);
    ASSERT_TRUE(square);
    const auto width = [&square](const QString &state) {
        const auto look = QBPDFDocument::initWithData(square->pdfDataForAppearance(state));
        // -1 stands for no document and cannot be mistaken for a real width. The "R" check below
        // relies on it, since the file has no such appearance.
        return look ? look->pageAtIndex(0)->mediaBox().width() : -1.0;
    };
    EXPECT_EQ(width(u"N"_s), 10);
    EXPECT_EQ(width(u"D"_s), 20);
    EXPECT_EQ(width(u"N"_s), 10);
    EXPECT_EQ(width(u"R"_s), -1);
}
