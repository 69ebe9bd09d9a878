#pragma once

#include "objects/SourceObject.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <memory>
#include <optional>
#include <vector>

namespace qbpdf {

// The save's scans of the objects nobody asked for (see unparsedSource): scanAll() scans every
// one of generation 0 on a few threads at once, before the save's passes ask for them one by
// one, and the form survey and the collection then find each object scanned once instead of
// scanning it on their way. A scan is answered only while its object is still unread, so an
// object parsed (and perhaps changed) since is never taken for its old text. One save, one
// thread (scanAll() uses helpers of its own).
//
// The scans can be made ahead, on another thread, while the document is still in use
// (scanAhead()): the next scanAll() of the document takes them when the document's bytes are
// still those they were made from, and scans only when there are none.
class SourceScans
{
public:
    explicit SourceScans(std::shared_ptr<QBPDFDocument> document);
    ~SourceScans();

    // Scans every unread object of generation 0; the file is read whole for it first.
    void scanAll();
    // The same for the document's next scanAll(), on any thread; kept for that one save only,
    // and at most one set for each document.
    static void scanAhead(const std::shared_ptr<QBPDFDocument> &document);
    // As unparsedSource(), from the scan made before where there is one.
    std::optional<SourceObject> source(SourceObject::Identity identity, std::vector<SourceObject::Identity> *references);

private:
    struct Scan
    {
        quint32 number;
        SourceObject text;
        std::vector<SourceObject::Identity> references;
    };

    struct Made;

    // The scans of every unread object of generation 0 of the document, by ascending number.
    static std::shared_ptr<const std::vector<Scan>> scanned(QBPDFDocument &document);
    // The scans scanAhead() made of the document's current bytes, handed over; none when
    // there are none.
    static std::shared_ptr<const std::vector<Scan>> takeMadeAhead(const QBPDFDocument &document);
    static std::vector<Made> &madeAhead();

    std::shared_ptr<QBPDFDocument> m_document;
    std::shared_ptr<const std::vector<Scan>> m_scans;
};

}
