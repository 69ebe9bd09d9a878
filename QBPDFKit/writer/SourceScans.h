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
class SourceScans
{
public:
    explicit SourceScans(std::shared_ptr<QBPDFDocument> document);
    ~SourceScans();

    // Scans every unread object of generation 0; the file is read whole for it first.
    void scanAll();
    // As unparsedSource(), from the scan made before where there is one.
    std::optional<SourceObject> source(SourceObject::Identity identity, std::vector<SourceObject::Identity> *references);

private:
    struct Scan
    {
        quint32 number;
        SourceObject text;
        std::vector<SourceObject::Identity> references;
    };

    std::shared_ptr<QBPDFDocument> m_document;
    // By ascending number.
    std::vector<Scan> m_scans;
};

}
