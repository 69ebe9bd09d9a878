#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

// Arming replaces an identity armed before: the document holds one at most.
void QBPDFDocument::signDigitallyOnNextSaveWithIdentity(const std::shared_ptr<void> &identity,
                                                        const std::shared_ptr<QBPDFAnnotation> &signatureWidget)
{
    d->m_signingIdentity = identity;
    d->m_signatureWidget = signatureWidget;
}

void QBPDFDocument::clearAfterSigningDigitally()
{
    d->m_signingIdentity.reset();
    d->m_signatureWidget.reset();
}
