#include <QBPDFKit/document/QBPDFDocument.h>

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/support/QBPDFLog.h>
#include "support/LogScope.h"
#include "xref/QBPDFTrailer.h"
#include "xref/QBPDFXrefScanner.h"
#include <QBPDFKit/xref/QBPDFXrefView.h>

bool QBPDFDocument::workTrailer()
{
    const QBPDFSharedBytes data = dataRepresentation();
    const QByteArrayView bytes = data ? QByteArrayView(*data) : QByteArrayView();
    const qsizetype keyword = QBPDFXrefScanner::findStartxref(bytes);
    if (keyword <= 0)
        throw qbpdf::FolvexParseFailure(QStringLiteral("Document does not contain any cross reference table."));
    const auto offset = QBPDFXrefScanner::startxrefValue(bytes, keyword);
    if (!offset || *offset >= quint64(bytes.size()))
        throw qbpdf::FolvexParseFailure(QStringLiteral("Document has invalid cross reference table offset."));
    m_startxref = *offset;
    const qsizetype position = qbpdf::skipWhitespace(bytes, qsizetype(*offset));
    if (!QBPDFXrefScanner::objectHeaderAt(bytes, position) && !QBPDFXrefScanner::xrefKeywordAt(bytes, position)) {
        // A startxref a few bytes off: the nearest table before it, else after it.
        qsizetype found = QBPDFXrefScanner::findXrefBackward(bytes, qsizetype(*offset));
        if (found < 0)
            found = QBPDFXrefScanner::findXrefForward(bytes, qsizetype(*offset));
        if (found < 0)
            throw qbpdf::FolvexParseFailure(QStringLiteral("Document does not contain a valid cross reference table."));
        m_startxref = quint64(found);
    }

    m_trailer = QBPDFTrailer::trailerWithOffset(m_startxref, shared_from_this(), true);
    if (!m_trailer)
        return false;
    auto view = std::make_shared<QBPDFXrefView>();
    quint32 maxObjectNumber = 0;
    for (auto section = m_trailer; section; section = section->previous()) {
        section->setupObjects(*view);
        maxObjectNumber = std::max(maxObjectNumber, section->maxObjectNumber());
    }
    m_crossReferenceView = view;

    const QBPDFObjectPtr size = m_trailer->trailerDictionary() ? m_trailer->trailerDictionary()->object(QStringLiteral("Size"))
                                                               : nullptr;
    if (size && size->objectType() == QBPDFObjectTypeInteger && size->longLongValue() > 0)
        raiseObjectCount(quint32(std::min<qint64>(size->longLongValue(), std::numeric_limits<quint32>::max())));
    if (maxObjectNumber > objectCount()) {
        QBPDFLog(QStringLiteral("Document object count mismatch; reported: %1, actual: %2").arg(objectCount()).arg(maxObjectNumber));
        raiseObjectCount(maxObjectNumber);
    }
    return true;
}

const QBPDFXrefView &QBPDFDocument::crossReferenceView() const
{
    static const QBPDFXrefView empty;
    return m_crossReferenceView ? *m_crossReferenceView : empty;
}

void QBPDFDocument::addUnreadObjectStream(quint32 streamNumber)
{
    QBPDFObjectLocker locker(m_objectStreamLock);
    if (locker)
        m_unreadObjectStreams.insert(streamNumber);
}

std::shared_ptr<QBPDFObjectReference> QBPDFDocument::loadedReferenceWithNumber(quint32 objectNumber, quint32 generation)
{
    if (auto entry = referenceWithNumber(objectNumber, generation))
        return entry;
    const auto placed = generation == 0 && m_crossReferenceView ? m_crossReferenceView->entry(objectNumber, 0) : std::nullopt;
    if (!placed || !placed->compressed)
        return nullptr;
    readObjectStream(placed->objectStream);
    return referenceWithNumber(objectNumber, generation);
}

void QBPDFDocument::readObjectStream(quint32 streamNumber)
{
    // Waiting here could close a cycle with a thread that holds an object this stream needs;
    // the lock then answers at once and the objects stay unregistered for this request.
    QBPDFObjectLocker locker(m_objectStreamLock);
    if (!locker || m_unreadObjectStreams.erase(streamNumber) == 0)
        return; // read before, or being read further up this thread
    const qbpdf::LogScope logScope(diagnosticsSink(), {.objectNumber = streamNumber});
    const QBPDFObjectPtr object = objectWithNumber(streamNumber, 0, true);
    const auto stream = object ? std::dynamic_pointer_cast<QBPDFObjectStream>(object) : nullptr;
    try {
        QBPDFTrailer::handleObjectStream(stream, streamNumber, crossReferenceView());
    } catch (const qbpdf::NamedException &exception) {
        QBPDFLog(exception.reason());
    }
}
