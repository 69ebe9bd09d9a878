/*
 * Reads a page's annotations once and answers questions about them by type. The results live in
 * the seldom-used page state: processAnnotations fills the object list under imprintsLock, and
 * links, widgets, attachments and signatures are filtered from that list on each call.
 * Measurements are looked up on demand and remembered under the same lock. Reading and filtering
 * are delegated to the functions behind pageAnnotationFunctions().
 */
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include "page/PageAnnotations.h"
#include "page/PageSeldomState.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

// Annotations are read on first request, once per page.

namespace {

// Annotation type numbers of the kinds the page lists.
constexpr quint8 kLinkType = 2;
constexpr quint8 kFileAttachmentType = 17;
constexpr quint8 kWidgetType = 20;

} // namespace

bool QBPDFPage::processedAnnotations() const
{
    // Asked through seldomIfMade so that the question alone does not create the state; a page
    // without it has processed nothing.
    const qbpdf::PageSeldomState *seldom = d->seldomIfMade();
    return seldom && seldom->processedAnnotations;
}

void QBPDFPage::setProcessedAnnotations(bool done)
{
    d->seldom().processedAnnotations = done;
}

bool QBPDFPage::jsOpenPageActionWasPerformed() const
{
    const qbpdf::PageSeldomState *seldom = d->seldomIfMade();
    return seldom && seldom->jsOpenPageActionWasPerformed;
}

void QBPDFPage::setJsOpenPageActionWasPerformed(bool performed)
{
    d->seldom().jsOpenPageActionWasPerformed = performed;
}

void QBPDFPage::processAnnotations()
{
    qbpdf::PageSeldomState &seldom = d->seldom();
    // Held across the whole read: a second thread waits here, then finds the flag set and does not
    // append the annotations twice.
    std::lock_guard guard(seldom.imprintsLock);
    if (seldom.processedAnnotations)
        return;
    seldom.imprints.append(qbpdf::pageAnnotationFunctions().readPageAnnotations(shared_from_this()));
    // Set after the append, so a read that throws leaves the flag unset and the next call tries
    // again.
    seldom.processedAnnotations = true;
}

QList<std::shared_ptr<QBPDFAnnotation>> QBPDFPage::annotationImprints()
{
    return qbpdf::pageAnnotationFunctions().annotationsAmong(imprints());
}

QList<std::shared_ptr<QBPDFAnnotation>> QBPDFPage::links()
{
    return qbpdf::pageAnnotationFunctions().annotationsOfType(annotationImprints(), kLinkType);
}

QList<std::shared_ptr<QBPDFAnnotation>> QBPDFPage::widgets()
{
    return qbpdf::pageAnnotationFunctions().annotationsOfType(annotationImprints(), kWidgetType);
}

QList<std::shared_ptr<QBPDFAnnotation>> QBPDFPage::attachments()
{
    return qbpdf::pageAnnotationFunctions().annotationsOfType(annotationImprints(), kFileAttachmentType);
}

bool QBPDFPage::hasFields() const
{
    // Judges by the objects already in the list and does not call processAnnotations, so a page
    // whose annotations were not read yet can answer false.
    qbpdf::PageSeldomState *seldom = d->seldomIfMade();
    if (!seldom)
        return false;
    QList<std::shared_ptr<QBPDFImprint>> imprints;
    {
        // The list is copied under the lock and examined after its release, so the filtering below
        // does not keep other threads waiting.
        std::lock_guard guard(seldom->imprintsLock);
        imprints = seldom->imprints;
    }
    return qbpdf::pageAnnotationFunctions().hasFormWidget(qbpdf::pageAnnotationFunctions().annotationsAmong(imprints));
}

QList<std::shared_ptr<QBPDFDigitalSignature>> QBPDFPage::digitalSignatures()
{
    return qbpdf::pageAnnotationFunctions().widgetSignatures(annotationImprints());
}

std::shared_ptr<QBPDFMeasurements> QBPDFPage::measurements()
{
    qbpdf::PageSeldomState &seldom = d->seldom();
    std::lock_guard guard(seldom.imprintsLock);
    // Tests whether a lookup was made, not whether it found something: a page without VP stores a
    // null pointer, which counts as an answer and spares later calls the lookup.
    if (!seldom.measurements) {
        const auto dictionary = pageDictionary();
        const QBPDFObjectPtr viewports = dictionary ? dictionary->object(QStringLiteral("VP")) : nullptr;
        seldom.measurements = viewports ? qbpdf::pageAnnotationFunctions().readPageMeasurements(viewports) : nullptr;
    }
    return *seldom.measurements;
}

void QBPDFPage::setMeasurements(const std::shared_ptr<QBPDFMeasurements> &measurements)
{
    std::lock_guard guard(d->seldom().imprintsLock);
    // Storing null also counts as an answer: measurements() then returns null and does not read VP
    // again.
    d->seldom().measurements = measurements;
}

std::shared_ptr<QBPDFAdditionalActions> QBPDFPage::actions() const
{
    return qbpdf::pageAnnotationFunctions().pageAdditionalActions(*this);
}
