#include <QBPDFKit/page/QBPDFPage.h>

#include "page/PageAnnotations.h"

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

QList<std::shared_ptr<QBPDFAnnotation>> QBPDFPage::links()
{
    // Link annotations are type 2.
    constexpr quint8 kLinkType = 2;
    return qbpdf::annotationsOfType(annotationImprints(), kLinkType);
}

std::shared_ptr<QBPDFAdditionalActions> QBPDFPage::actions() const
{
    return qbpdf::pageAdditionalActions(*this);
}

std::shared_ptr<QBPDFMeasurements> QBPDFPage::measurements()
{
    if (!m_measurements)
        m_measurements = qbpdf::pageMeasurements(*this);
    return m_measurements;
}
