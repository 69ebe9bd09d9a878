/*
 * Turns an annotation's drawing into a normal appearance that multiplies with the page beneath it.
 * update() lifts the drawing's first page, and updateAppearance() nests it in three form XObjects:
 * the content, a transparency group around it, and a top form that sets the blend mode. References
 * to the inner forms and the lift's copies gather in m_subs.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationWithAppearance.h>

#include "annotations/DrawingLift.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

using namespace Qt::StringLiterals;

namespace {

QBPDFDictionaryMap resourcesWith(QBPDFDictionaryMap resources)
{
    // Replaces any /ProcSet that came with the lifted resources.
    resources.insert(u"ProcSet"_s, QBPDFMakeArray({QBPDFMakeName(u"PDF"_s)}));
    return resources;
}

QBPDFDictionaryMap xobjectResource(const QString &name, const QBPDFObjectPtr &form)
{
    return resourcesWith({{u"XObject"_s, QBPDFMakeDictionary({{name, form}})}});
}

}

bool QBPDFAnnotationWithAppearance::update()
{
    const auto lift = qbpdf::DrawingLift::liftFirstPage(document(), location());
    // Leaving before m_subs is cleared keeps the previous appearance and its references intact.
    if (!lift)
        return false;
    m_subs.clear();
    updateAppearance(lift->content, lift->resources);
    m_subs += lift->referenceCopies();
    return true;
}

void QBPDFAnnotationWithAppearance::updateAppearance(const QByteArray &content, const QBPDFDictionaryMap &resources)
{
    const QRectF box = rect();
    const QRectF unitBox(QPointF(0, 0), box.size());
    // The lifted content sits at its page position; the matrix shifts it so that a box at (100,
    // 200) starts at (0, 0), inside unitBox.
    const auto contentForm = qbpdf::makeFormXObject(content, box, QTransform::fromTranslate(-box.x(), -box.y()),
                                                    resourcesWith(resources));
    const auto contentReference = QBPDFMakeReference(contentForm);
    // As a group the content is composited first and blended as one result, so Multiply is not
    // applied to its strokes one by one.
    const auto group = QBPDFMakeDictionary({{u"S"_s, QBPDFMakeName(u"Transparency"_s)}});
    const auto groupForm = qbpdf::makeFormXObject("/Form Do ", unitBox, QTransform(),
                                                  xobjectResource(u"Form"_s, contentReference), {{u"Group"_s, group}});
    m_subs.append(contentReference);
    const auto groupReference = QBPDFMakeReference(groupForm);
    const auto multiply = QBPDFMakeDictionary({{u"AIS"_s, QBPDFMakeBoolean(false)},
                                               {u"BM"_s, QBPDFMakeName(u"Multiply"_s)},
                                               {u"Type"_s, QBPDFMakeName(u"ExtGState"_s)}});
    QBPDFDictionaryMap topResources = xobjectResource(u"MWFOForm"_s, groupReference);
    topResources.insert(u"ExtGState"_s, QBPDFMakeDictionary({{u"R0"_s, multiply}}));
    // The graphics state must be set before the form is painted, since it affects only what
    // follows it.
    const auto topForm = qbpdf::makeFormXObject("/R0 gs /MWFOForm Do ", unitBox, QTransform(), topResources);
    m_subs.append(groupReference);
    const auto appearance = QBPDFMakeDictionary({{u"N"_s, QBPDFMakeReference(topForm)}});
    annotDict()->setObject(u"AP"_s, appearance);
    // The dictionary stored under /AP is also the one kept as the current appearance, so both
    // describe the same form.
    setAppearance(appearance);
    dropCachedAppearancePDF();
}
