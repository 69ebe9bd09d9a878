#include <QBPDFKit/page/QBPDFPage.h>

#include "page/PageAnnotations.h"
#include "page/PageSeldomState.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

// Annotations are read on first request, once per page.

std::mutex &QBPDFPage::imprintsLock() const
{
    return m_seldom->imprintsLock;
}

bool QBPDFPage::processedAnnotations() const
{
    const qbpdf::PageSeldomState *seldom = m_seldom.ifMade();
    return seldom && seldom->processedAnnotations;
}

void QBPDFPage::setProcessedAnnotations(bool done)
{
    m_seldom->processedAnnotations = done;
}

bool QBPDFPage::jsOpenPageActionWasPerformed() const
{
    const qbpdf::PageSeldomState *seldom = m_seldom.ifMade();
    return seldom && seldom->jsOpenPageActionWasPerformed;
}

void QBPDFPage::setJsOpenPageActionWasPerformed(bool performed)
{
    m_seldom->jsOpenPageActionWasPerformed = performed;
}

void QBPDFPage::processAnnotations()
{
    qbpdf::PageSeldomState &seldom = *m_seldom;
    std::lock_guard guard(seldom.imprintsLock);
    if (seldom.processedAnnotations)
        return;
    seldom.annotations = qbpdf::readPageAnnotations(shared_from_this());
    seldom.processedAnnotations = true;
}

QList<std::shared_ptr<QBPDFAnnotation>> QBPDFPage::annotationImprints()
{
    processAnnotations();
    std::lock_guard guard(m_seldom->imprintsLock);
    return m_seldom->annotations;
}

void QBPDFPage::appendAnnotation(const std::shared_ptr<QBPDFAnnotation> &annotation)
{
    processAnnotations();
    std::lock_guard guard(m_seldom->imprintsLock);
    m_seldom->annotations.append(annotation);
}

QList<std::shared_ptr<QBPDFAnnotation>> QBPDFPage::links()
{
    // Link annotations are type 2.
    constexpr quint8 kLinkType = 2;
    return qbpdf::annotationsOfType(annotationImprints(), kLinkType);
}

QList<std::shared_ptr<QBPDFDigitalSignature>> QBPDFPage::digitalSignatures()
{
    return qbpdf::widgetSignatures(annotationImprints());
}

std::shared_ptr<QBPDFMeasurements> QBPDFPage::measurements()
{
    qbpdf::PageSeldomState &seldom = *m_seldom;
    std::lock_guard guard(seldom.imprintsLock);
    if (!seldom.measurements) {
        const QBPDFObjectPtr viewports = m_pageDictionary ? m_pageDictionary->object(QStringLiteral("VP")) : nullptr;
        seldom.measurements = viewports ? qbpdf::readPageMeasurements(viewports) : nullptr;
    }
    return *seldom.measurements;
}

void QBPDFPage::setMeasurements(const std::shared_ptr<QBPDFMeasurements> &measurements)
{
    std::lock_guard guard(m_seldom->imprintsLock);
    m_seldom->measurements = measurements;
}

std::shared_ptr<QBPDFAdditionalActions> QBPDFPage::actions() const
{
    return qbpdf::pageAdditionalActions(*this);
}
