#include <QBPDFKit/document/QBPDFDocument.h>

// Arming replaces an identity armed before: the document holds one at most.
void QBPDFDocument::signDigitallyOnNextSaveWithIdentity(const std::shared_ptr<void> &identity,
                                                        const std::shared_ptr<QBPDFAnnotation> &signatureWidget)
{
    m_signingIdentity = identity;
    m_signatureWidget = signatureWidget;
}

void QBPDFDocument::clearAfterSigningDigitally()
{
    m_signingIdentity.reset();
    m_signatureWidget.reset();
}
