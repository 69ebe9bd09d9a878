#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <memory>

class QBPDFDocument;

// Content that writes its own bytes into a content stream (text blobs, imprints).
class QBPDFKIT_EXPORT QBPDFStreamable
{
public:
    virtual ~QBPDFStreamable() = default;

    // The bytes to write for the object.
    virtual QByteArray dataForStream() const = 0;
    virtual bool drawsInStream() const = 0;
    // The document the object draws from, when it draws one of its own.
    virtual std::shared_ptr<QBPDFDocument> streamDocument() const = 0;
};
