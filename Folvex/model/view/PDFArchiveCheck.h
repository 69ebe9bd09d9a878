#pragma once

#include <QByteArray>
#include <QString>

class QBPDFDocument;

// Whether a document says in its XMP metadata that it conforms to PDF/A: some element of the
// catalog's metadata packet declares the namespace of the PDF/A identification schema.
// Any thread.
class PDFArchiveCheck
{
public:
    // Larger packets are not read.
    static constexpr qsizetype kLargestMetadata = 4 * 1024 * 1024;
    // The identification schema's namespace; its https form counts too.
    static constexpr QStringView kIdentificationNamespace = u"http://www.aiim.org/pdfa/ns/id/";

    // No for text that is not UTF-8 or not well-formed XML, for a packet past the size limit and
    // for one with a document type declaration (entities are never expanded or fetched).
    static bool declaresPDFArchive(const QByteArray &xmp);
    // The same for the catalog's Metadata stream; no without one.
    static bool documentDeclaresPDFArchive(const QBPDFDocument &document);
};
