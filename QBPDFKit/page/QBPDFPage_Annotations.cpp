#include <QBPDFKit/page/QBPDFPage.h>

#include "page/PageAnnotations.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

// Annotations are read on first request, once per page.

void QBPDFPage::processAnnotations()
{
    std::lock_guard guard(m_imprintsLock);
    if (m_processedAnnotations)
        return;
    m_pageAnnotations = qbpdf::readPageAnnotations(shared_from_this());
    m_processedAnnotations = true;
}

QList<std::shared_ptr<QBPDFAnnotation>> QBPDFPage::annotationImprints()
{
    processAnnotations();
    std::lock_guard guard(m_imprintsLock);
    return m_pageAnnotations;
}

void QBPDFPage::appendAnnotation(const std::shared_ptr<QBPDFAnnotation> &annotation)
{
    processAnnotations();
    std::lock_guard guard(m_imprintsLock);
    m_pageAnnotations.append(annotation);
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
    std::lock_guard guard(m_imprintsLock);
    if (!m_measurements) {
        const QBPDFObjectPtr viewports = m_pageDictionary ? m_pageDictionary->object(QStringLiteral("VP")) : nullptr;
        m_measurements = viewports ? qbpdf::readPageMeasurements(viewports) : nullptr;
    }
    return *m_measurements;
}

void QBPDFPage::setMeasurements(const std::shared_ptr<QBPDFMeasurements> &measurements)
{
    std::lock_guard guard(m_imprintsLock);
    m_measurements = measurements;
}

std::shared_ptr<QBPDFAdditionalActions> QBPDFPage::actions() const
{
    return qbpdf::pageAdditionalActions(*this);
}
