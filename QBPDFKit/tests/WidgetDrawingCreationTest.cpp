/*
 * Checks form widgets from two sides: text and signature fields created in code, whose drawing
 * must end up in the /AP appearance, and signature fields read from PDFs built object by object.
 * The creation tests look into the annotation dictionary and its nested form streams, and one also
 * renders the saved page and counts dark pixels. The reading tests follow a field's /V value to
 * its signature, first for single widgets, then for the pages and the whole document.
 */
#include "support/AnnotatedPdf.h"
#include "support/RenderedPage.h"
#include "platform/PlatformPDFContext.h"

#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Returns a one-page PDF of the given size as bytes. The painter comes from the context, so
// drawing stands between beginPage() and endPage(), and close() then hands over the data. The text
// starts 2 units in from the left edge.
QByteArray drawnText(QSizeF size, const QString &text)
{
    qbpdf::PlatformPDFContext context;
    QPainter &painter = context.beginPage(QRectF(QPointF(0, 0), size));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(QPointF(2, 0), size), Qt::AlignLeft | Qt::AlignVCenter, text);
    context.endPage();
    return context.close();
}

// Looks at the first annotation of the first page and no further. The result is null when the page
// has no annotations or when the first one is not a signature widget.
std::shared_ptr<QBPDFAnnotationWidgetSignature> firstSignatureWidget(const std::shared_ptr<QBPDFDocument> &document)
{
    const auto annotations = document->pages().first()->annotationImprints();
    return annotations.isEmpty() ? nullptr
                                 : std::dynamic_pointer_cast<QBPDFAnnotationWidgetSignature>(annotations.first());
}

// /ByteRange holds two pairs of offset and length, so its second range starts at 20, which a test
// below relies on.
const QByteArray kSignatureDictionary =
    "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Contents <3082> /ByteRange [0 10 20 30] >>";

} // namespace

TEST(QBPDFAnnotationWidgetText, DrawnWidgetsAreNumberedAndTheirDrawingBecomesTheAppearance)
{
    const auto document = annotatedDocument({});
    const auto page = document->pages().first();
    const auto first = QBPDFAnnotationWidgetText::imprintWithData(drawnText(QSizeF(120, 20), u"Hi"_s), QPointF(50, 60), page);
    // Without data or a page the widget still takes the next number, but it has no document.
    const auto second = QBPDFAnnotationWidgetText::initWithData({}, QPointF(0, 0), nullptr);
    ASSERT_TRUE(first->fieldName().startsWith(u"TextField"_s));
    // "TextField" has nine characters, so mid(9) leaves the digits. The first number is taken as
    // found, and the second field must be one higher.
    const int number = first->fieldName().mid(9).toInt();
    EXPECT_EQ(second->fieldName(), u"TextField%1"_s.arg(number + 1));
    // The point serves as both corners, so the rectangle has no area until setSize() gives it one.
    EXPECT_EQ(written(first->annotDict()->object(u"Rect"_s)), u"[ 50 60 50 60 ]"_s);
    EXPECT_EQ(written(first->annotDict()->object(u"F"_s)), u"4"_s);
    EXPECT_EQ(first->page(), page);
    EXPECT_FALSE(second->document());

    ASSERT_TRUE(first->document());
    first->setSize(QSizeF(120, 20));
    ASSERT_TRUE(first->updateWithString(u"Hi"_s));
    const auto normal = first->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    ASSERT_TRUE(normal);
    // PDF marks the variable text of a field as content tagged /Tx.
    EXPECT_TRUE(normal->decodedData()->data().startsWith("/Tx BMC"));
    EXPECT_EQ(written(first->makeField().value(u"T"_s)), u"(TextField%1)"_s.arg(number));
}

TEST(QBPDFAnnotationWidgetSignature, DrawnSignatureIsPlacedInTheFieldWithItsTopLeftAsOrigin)
{
    const auto document = annotatedDocument({});
    const auto page = document->pages().first();
    const auto first = QBPDFAnnotationWidgetSignature::initWithData({}, QRectF(100, 200, 150, 40), page);
    const auto second = QBPDFAnnotationWidgetSignature::initWithData({}, QRectF(0, 0, 10, 10), nullptr);
    // "Signature" is nine characters long too, so the digits again start at index 9.
    const int number = first->fieldName().mid(9).toInt();
    EXPECT_EQ(second->fieldName(), u"Signature%1"_s.arg(number + 1));
    EXPECT_EQ(written(QBPDFAnnotationWidgetSignature::init()->annotDict()->object(u"FT"_s)), u"/Sig"_s);

    // A bar across the upper half of the field, drawn from its top-left corner downward.
    first->renderSignatureAppearance([](QPainter &painter) { painter.fillRect(QRectF(100, 200, 150, 15), Qt::black); });
    ASSERT_TRUE(first->document());
    const auto top = first->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    ASSERT_TRUE(top);
    // The drawing sits two forms deep: the normal appearance names FRM in its resources, and FRM
    // names n2, whose content holds the ink.
    const auto frame = top->dictionaryFor(u"Resources"_s)->dictionaryFor(u"XObject"_s)->streamFor(u"FRM"_s);
    const auto n2 = frame->dictionaryFor(u"Resources"_s)->dictionaryFor(u"XObject"_s)->streamFor(u"n2"_s);
    ASSERT_TRUE(n2);
    // The content first moves its origin to the field's lower-left corner, 100 200.
    EXPECT_TRUE(n2->decodedData()->data().startsWith("q 1 0 0 1 100 200 cm")) << n2->decodedData()->data().constData();

    qbpdf::addAnnotationToPage(first, page);
    const auto image = renderedFirstPage(document->dataRepresentationForUpdatedDocument());
    // No result at all skips the rest of this test, the transparency checks included; a result
    // that is a null image fails it.
    if (!image)
        GTEST_SKIP() << "pdftoppm missing";
    ASSERT_FALSE(image->isNull());
    // The field spans page y 200 to 240; images run down from page y 792.
    EXPECT_GT(darkPixels(*image, QRect(110, 792 - 238, 130, 10)), 1000);
    // The bar is 15 high and fills page y 225 to 240. The first probe covers y 228 to 238, 1300
    // pixels inside the bar; this one covers y 205 to 220, below it, and must stay empty.
    EXPECT_EQ(darkPixels(*image, QRect(110, 792 - 220, 130, 15)), 0);

    // Ink drawn with transparency names graphics states: the drawing's form carries them.
    first->renderSignatureAppearance([](QPainter &painter) {
        painter.setOpacity(0.5);
        painter.fillRect(QRectF(110, 210, 100, 10), Qt::blue);
    });
    // The streams are fetched anew, since the second drawing has replaced the appearance.
    const auto inked = first->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    const auto inkedFrame = inked->dictionaryFor(u"Resources"_s)->dictionaryFor(u"XObject"_s)->streamFor(u"FRM"_s);
    const auto ink = inkedFrame->dictionaryFor(u"Resources"_s)->dictionaryFor(u"XObject"_s)->streamFor(u"n2"_s);
    ASSERT_TRUE(ink);
    const QByteArray content = ink->decodedData()->data();
    static const QRegularExpression namedState(u"/(\\S+)\\s+gs"_s);
    auto states = namedState.globalMatch(QString::fromLatin1(content));
    // Without this check, content that names no state would pass the loop below untested.
    ASSERT_TRUE(states.hasNext()) << content.constData();
    const auto stateDictionary = ink->dictionaryFor(u"Resources"_s)->dictionaryFor(u"ExtGState"_s);
    ASSERT_TRUE(stateDictionary);
    while (states.hasNext()) {
        const QString name = states.next().captured(1);
        EXPECT_TRUE(stateDictionary->object(name)) << name.toStdString();
    }

    // A null callback removes the drawing and the appearance together.
    first->renderSignatureAppearance(nullptr);
    EXPECT_FALSE(first->document());
    EXPECT_FALSE(first->annotDict()->object(u"AP"_s));
}

TEST(QBPDFAnnotationWidgetSignature, ReadFieldCarriesTheSignatureOfItsOwnOrItsParentsValue)
{
    const struct {
        const char *name;
        std::map<quint32, QByteArray> objects;
        bool signedField;
    } cases[] = {
        {"own value",
         {{20, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (S) /Rect [0 0 10 10] /V 21 0 R >>"}, {21, kSignatureDictionary}},
         true},
        {"parent's value",
         {{20, "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /Parent 22 0 R >>"},
          {21, kSignatureDictionary},
          {22, "<< /FT /Sig /T (P) /V 21 0 R /Kids [20 0 R] >>"}},
         true},
        {"unsigned", {{20, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (S) /Rect [0 0 10 10] >>"}}, false},
        {"damaged value", {{20, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (S) /Rect [0 0 10 10] /V 7 >>"}}, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // Object 20 is the page's one annotation, so each case has to define its widget under that
        // number.
        const auto document = annotatedDocument("[20 0 R]", test.objects);
        const auto widget = firstSignatureWidget(document);
        // The unsigned and damaged fields must still be read as signature widgets; what they lack
        // is the signature. In the damaged case /V is a number instead of a dictionary.
        ASSERT_TRUE(widget);
        const auto signature = widget->digitalSignature();
        ASSERT_EQ(bool(signature), test.signedField);
        if (!signature)
            continue;
        // Bound to the document whose bytes it signs, not to a drawing.
        EXPECT_EQ(signature->pdfDocument(), document);
        EXPECT_EQ(signature->subfilter(), u"adbe.pkcs7.detached"_s);
        EXPECT_EQ(signature->secondRange().location, 20u);
        // This holds for the second case as well, where /V stands in the parent, object 22, and
        // not in the widget.
        EXPECT_TRUE(widget->value());
    }
}

TEST(QBPDFDocumentForms, DigitalSignaturesAreThoseOfTheSignedFieldsPageByPage)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    // Objects 4 and 6 are written as the two pages to give them annotations: fields 20 and 21 on
    // the first, field 22 on the second.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R 21 0 R] >>");
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R /Annots [22 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (unsigned) /Rect [0 0 10 10] >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (first) /Rect [0 0 10 10] /V 30 0 R >>");
    pdf.set(22, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (second) /Rect [0 0 10 10] /V 31 0 R >>");
    pdf.set(30, kSignatureDictionary);
    // A different /SubFilter tells this signature from the first, so the list below shows their
    // order.
    pdf.set(31, "<< /Type /Sig /SubFilter /ETSI.CAdES.detached /Contents <3082> /ByteRange [0 1 2 3] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    // Field 20 has no /V and does not count, which leaves field 21.
    EXPECT_EQ(document->pages().first()->digitalSignatures().size(), 1);
    QStringList subfilters;
    for (const auto &signature : document->digitalSignatures())
        subfilters << signature->subfilter();
    EXPECT_EQ(subfilters, (QStringList{u"adbe.pkcs7.detached"_s, u"ETSI.CAdES.detached"_s}));
}
