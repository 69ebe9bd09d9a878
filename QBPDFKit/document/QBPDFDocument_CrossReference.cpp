#include <QBPDFKit/document/QBPDFDocument.h>

#include "objects/ObjectStore.h"
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include "support/LogScope.h"
#include "xref/QBPDFTrailer.h"
#include "xref/XrefScanner.h"
#include "xref/XrefView.h"
#include "xref/CrossReferenceChain.h"

bool QBPDFDocument::workTrailer()
{
    const auto found = m_crossReference->read(shared_from_this(), sourceBytes());
    if (!found)
        return false;
    if (found->size > 0)
        raiseObjectCount(found->size);
    if (found->maxObjectNumber > objectCount()) {
        qbpdf::logLine(QStringLiteral("Document object count mismatch; reported: %1, actual: %2").arg(objectCount()).arg(found->maxObjectNumber));
        raiseObjectCount(found->maxObjectNumber);
    }
    return true;
}

std::shared_ptr<QBPDFTrailer> QBPDFDocument::trailer() const
{
    return m_crossReference->trailer();
}

void QBPDFDocument::setTrailer(const std::shared_ptr<QBPDFTrailer> &trailer)
{
    m_crossReference->setTrailer(trailer);
}

quint64 QBPDFDocument::startxref() const
{
    return m_crossReference->startxref();
}

const qbpdf::XrefView &QBPDFDocument::crossReferenceView() const
{
    return m_crossReference->view();
}

void QBPDFDocument::addUnreadObjectStream(quint32 streamNumber)
{
    m_crossReference->addUnreadObjectStream(streamNumber);
}

std::shared_ptr<QBPDFObjectReference> QBPDFDocument::loadedReferenceWithNumber(quint32 objectNumber, quint32 generation)
{
    if (auto entry = referenceWithNumber(objectNumber, generation))
        return entry;
    const auto objectStream = m_crossReference->objectStreamHolding(objectNumber, generation);
    if (!objectStream)
        return nullptr;
    readObjectStream(*objectStream);
    return referenceWithNumber(objectNumber, generation);
}

void QBPDFDocument::readObjectStream(quint32 streamNumber)
{
    const qbpdf::LogScope logScope(diagnosticsSink(), {.objectNumber = streamNumber});
    m_crossReference->readObjectStream(*this, streamNumber);
}
