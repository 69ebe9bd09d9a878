/*
 * Builds and maintains the appearance of a signature form field. A drawing held as a one-page PDF
 * document is lifted into nested form XObjects, which become the widget's normal appearance.
 * renderSignatureAppearance() records painter calls into such a document and stores it, then
 * update() lifts it and updateAppearance() wraps it. Loading goes the other way: setAnnotDict()
 * reads the field's /V and attaches a signature model to it. m_subs collects references to the
 * objects made along the way, so it is cleared before each rebuild.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>

#include "annotations/DrawingLift.h"
#include "annotations/FieldSignature.h"
#include "platform/PlatformPDFContext.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QPainter>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

QBPDFDictionaryMap formResources(const QBPDFDictionaryMap &xobjects)
{
    QBPDFDictionaryMap resources{{u"ProcSet"_s, QBPDFMakeArray({QBPDFMakeName(u"PDF"_s)})}};
    if (!xobjects.isEmpty())
        resources.insert(u"XObject"_s, QBPDFMakeDictionary(xobjects));
    return resources;
}

// The drawing's resources as a form's: the painter's output names graphics states (transparency,
// line joins) beside its XObjects.
QBPDFDictionaryMap drawingResources(const QBPDFDictionaryMap &used)
{
    // Starts from the form's own /ProcSet and skips the drawing's in the loop, so the lifted
    // resources cannot replace it.
    QBPDFDictionaryMap resources = formResources({});
    for (auto entry = used.cbegin(); entry != used.cend(); ++entry)
        if (entry.key() != u"ProcSet"_s)
            resources.insert(entry.key(), entry.value());
    return resources;
}

}

std::shared_ptr<QBPDFAnnotationWidgetSignature> QBPDFAnnotationWidgetSignature::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationWidgetSignature>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotationWidgetSignature> QBPDFAnnotationWidgetSignature::init()
{
    return make<QBPDFAnnotationWidgetSignature>(newFieldWidgetDictionary(u"Sig"_s), nullptr);
}

std::shared_ptr<QBPDFAnnotationWidgetSignature> QBPDFAnnotationWidgetSignature::initWithData(
    const QByteArray &data, const QRectF &rect, const std::shared_ptr<QBPDFPage> &page)
{
    // Shared by the whole process and atomic, so calls on different threads get different numbers.
    // The first field is named Signature1.
    static std::atomic<int> counter = 0;
    return makeDrawn<QBPDFAnnotationWidgetSignature>(data, rect, u"Signature%1"_s.arg(++counter), page);
}

void QBPDFAnnotationWidgetSignature::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotationWidget::setAnnotDict(dictionary);
    if (!dictionary)
        return;
    // A value on the widget itself wins; the parent's /V is read only when the widget has none.
    QBPDFObjectPtr signatureValue = dictionary->object(u"V"_s);
    if (!signatureValue && parentDictionary())
        signatureValue = parentDictionary()->object(u"V"_s);
    if (!signatureValue)
        return;
    // The model validates against the bytes of the document the field belongs to, so it is
    // bound to that document (a field read from a file has no drawing of its own).
    if (const auto signatureDictionary = signatureValue->asDictionary())
        m_digitalSignature = qbpdf::fieldSignatureFunctions().signatureOfFieldValue(signatureDictionary, pdfDocument());
    // Runs for a /V of another type too, in which case no signature model is attached.
    setValue(signatureValue);
}

void QBPDFAnnotationWidgetSignature::renderSignatureAppearance(const std::function<void(QPainter &)> &draw)
{
    // A null `draw` or an empty size leaves `data` empty, which drops the document and makes
    // update() clear the appearance.
    const QRectF area(QPointF(0, 0), size());
    QByteArray data;
    if (draw && !area.isEmpty()) {
        qbpdf::PlatformPDFContext context;
        QPainter &painter = context.beginPage(area);
        // Lets `draw` work in page coordinates while the recorded page starts at the origin: with
        // the widget at (100, 50), a point drawn at (110, 60) lands at (10, 10).
        painter.setTransform(QTransform::fromTranslate(-location().x(), -location().y()));
        draw(painter);
        context.endPage();
        data = context.close();
    }
    // Has to come before update(), which lifts from document().
    setDocument(data.isEmpty() ? nullptr : QBPDFDocument::initWithData(data));
    update();
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationWidgetSignature::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationWidgetSignature);
}

QBPDFDictionaryMap QBPDFAnnotationWidgetSignature::makeField() const
{
    QBPDFDictionaryMap field = QBPDFAnnotationWidget::makeField();
    field.insert(u"FT"_s, QBPDFMakeName(u"Sig"_s));
    return field;
}

void QBPDFAnnotationWidgetSignature::update()
{
    // Cleared before the lift is tested, so a widget that loses its drawing keeps no references
    // from the previous one.
    m_subs.clear();
    const auto lift = qbpdf::DrawingLift::liftFirstPage(document(), location());
    if (!lift || lift->content.isEmpty()) {
        updateAppearance(std::nullopt, {});
        return;
    }
    // Appends its own form references to m_subs first; the copies made by the lift follow them.
    updateAppearance(lift->content, lift->resources);
    m_subs += lift->referenceCopies();
}

void QBPDFAnnotationWidgetSignature::updateAppearance(const std::optional<QByteArray> &content,
                                                      const QBPDFDictionaryMap &used)
{
    if (!content) {
        annotDict()->setObject(u"AP"_s, nullptr);
        setAppearance(nullptr);
        dropCachedAppearancePDF();
        return;
    }
    const QRectF box = rect();
    const QRectF unitBox(QPointF(0, 0), box.size());
    const QBPDFDictionaryMap resources = drawingResources(used);
    // The lifted content is already placed at the location.
    const auto n2 = qbpdf::makeFormXObject(QBPDFAnnotationWidgetText::reducedColorOperators(*content), box,
                                           QTransform::fromTranslate(-box.x(), -box.y()), resources);
    // The content is only a PDF comment, so this layer paints nothing.
    const auto n0 = qbpdf::makeFormXObject("% DSBlank", QRectF(0, 0, 100, 100), QTransform(), resources);
    const auto n2Reference = QBPDFMakeReference(n2);
    // Paints n0 and then n2. The names in the content must match the resource keys below, or the
    // viewer finds no form to paint.
    const auto frame = qbpdf::makeFormXObject(
        "q 1 0 0 1 0 0 cm /n0 Do Q\n q 1 0 0 1 0 0 cm /n2 Do Q", unitBox, QTransform(),
        formResources({{u"n0"_s, QBPDFMakeReference(n0)}, {u"n2"_s, n2Reference}}));
    m_subs.append(n2Reference);
    const auto frameReference = QBPDFMakeReference(frame);
    const auto top = qbpdf::makeFormXObject("q 1 0 0 1 0 0 cm /FRM Do Q", unitBox, QTransform(),
                                            formResources({{u"FRM"_s, frameReference}}));
    m_subs.append(frameReference);
    installNormalAppearance(top);
}
