#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>

class QBPDFDocument;

namespace qbpdf {

// Writes the objects a document has read, as they stand, in the compact layout of PDF 1.5:
// streams and objects of a later generation as indirect objects, every other object packed
// into Flate-compressed object streams, and a Flate-compressed cross-reference stream with
// the trailer's entries. For a plain (unencrypted) document only.
class ObjectStreamLayout
{
public:
    // Empty when the document has no catalog to name.
    static QByteArray write(QBPDFDocument &document);

    // Objects per object stream: readers decode a whole stream to reach one of its objects.
    static constexpr qsizetype kObjectsPerStream = 100;
};

} // namespace qbpdf
