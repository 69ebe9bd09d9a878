/*
 * Reads the document's cross-reference data through m_crossReference and answers for what follows
 * from it: the trailer, the root dictionary, startxref and objects held in object streams. Both
 * ways of reading end in takeCrossReference, which raises the object count to cover the numbers
 * found. Object streams are read on demand, when loadedReferenceWithNumber finds no reference for
 * a number.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "objects/ObjectStore.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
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

namespace {
// Makes room for the numbers a reading of the chain found; false when it found nothing.
bool takeCrossReference(QBPDFDocument &document, qbpdf::QBPDFDocumentPrivate &detail,
                        const std::optional<qbpdf::CrossReferenceChain::Found> &found)
{
    if (!found)
        return false;
    // The reported size is taken first, so that the comparison below is made against it. With size
    // 10 and highest number 14, a count standing at 10 after this step is logged as a mismatch and
    // raised to 14.
    if (found->size > 0)
        detail.raiseObjectCount(found->size);
    if (found->maxObjectNumber > document.objectCount()) {
        qbpdf::logLine(QStringLiteral("Document object count mismatch; reported: %1, actual: %2").arg(document.objectCount()).arg(found->maxObjectNumber));
        detail.raiseObjectCount(found->maxObjectNumber);
    }
    return true;
}
}

bool QBPDFDocument::workTrailer()
{
    return takeCrossReference(*this, *d, d->m_crossReference->read(d->holder(), d->sourceBytes()));
}

bool qbpdf::QBPDFDocumentPrivate::workTrailerAlike(const QBPDFDocumentPrivate &source)
{
    const QBPDFSharedBytes bytes = sourceBytes();
    // The other document's reading is reused only when both hold the same bytes; without bytes, or
    // with different ones, this document reads its own chain.
    if (!bytes || bytes != source.sourceBytes())
        return q.workTrailer();
    return takeCrossReference(q, *this, m_crossReference->readAlike(holder(), bytes, *source.m_crossReference));
}

std::shared_ptr<QBPDFTrailer> qbpdf::QBPDFDocumentPrivate::trailer() const
{
    return m_crossReference->trailer();
}

std::shared_ptr<QBPDFObjectDictionary> qbpdf::QBPDFDocumentPrivate::trailerRoot() const
{
    // A missing trailer, trailer dictionary or Root each ends in null. Root may be a reference, so
    // it is resolved before it is returned as a dictionary.
    const auto trailerDictionary = trailer() ? trailer()->trailerDictionary() : nullptr;
    const auto root = trailerDictionary ? trailerDictionary->object(QStringLiteral("Root")) : nullptr;
    return root ? root->resolvedDictionary() : nullptr;
}

void qbpdf::QBPDFDocumentPrivate::setTrailer(const std::shared_ptr<QBPDFTrailer> &trailer)
{
    m_crossReference->setTrailer(trailer);
}

quint64 QBPDFDocument::startxref() const
{
    return d->m_crossReference->startxref();
}

const qbpdf::XrefView &qbpdf::QBPDFDocumentPrivate::crossReferenceView() const
{
    return m_crossReference->view();
}

void qbpdf::QBPDFDocumentPrivate::addUnreadObjectStream(quint32 streamNumber)
{
    m_crossReference->addUnreadObjectStream(streamNumber);
}

std::shared_ptr<QBPDFObjectReference> qbpdf::QBPDFDocumentPrivate::loadedReferenceWithNumber(quint32 objectNumber, quint32 generation)
{
    if (auto entry = referenceWithNumber(objectNumber, generation))
        return entry;
    // No reference is known yet, but the object may sit in an object stream that is still unread.
    // That stream is read and the same lookup repeated, which can still give null.
    const auto objectStream = m_crossReference->objectStreamHolding(objectNumber, generation);
    if (!objectStream)
        return nullptr;
    readObjectStream(*objectStream);
    return referenceWithNumber(objectNumber, generation);
}

void qbpdf::QBPDFDocumentPrivate::readObjectStream(quint32 streamNumber)
{
    // The scope has a name so that it lasts until the stream has been read; an unnamed one would
    // end on this line.
    const qbpdf::LogScope logScope(diagnosticsSink(), {.objectNumber = streamNumber});
    m_crossReference->readObjectStream(*this, streamNumber);
}
