#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <memory>

class QBPDFDataWriter;
class QBPDFDocumentObjectTracker;
class QBPDFPage;

// The writer of one document. It writes the display copy: the document's current bytes followed
// by one incremental update in which every page dictionary is replaced by one whose content
// leaves out the application's stored page-object streams (which the application draws itself),
// under a new Pages node and catalog. Afterwards the document reads its pages, catalog and
// newest section from that update. Holds its document weakly; one write at a time, on the
// caller's thread.
class QBPDFDocumentHelper
{
public:
    static std::shared_ptr<QBPDFDocumentHelper> documentHelperWithDocument(const std::shared_ptr<QBPDFDocument> &document);
    explicit QBPDFDocumentHelper(const std::shared_ptr<QBPDFDocument> &document);
    ~QBPDFDocumentHelper();

    // The writer in either mode: `imprints` YES writes the full rewrite the application saves
    // (the document's objects prepared for it in place, its bytes not replaced), NO the
    // display copy.
    QByteArray currentDataWithImprints(bool imprints);
    void currentDataWithImprints(bool imprints, QBPDFDataWriter &sink);
    // The display copy as new bytes (the document's bytes are not replaced here).
    QByteArray displayCopyData();
    // Writes the display copy into the sink.
    void writeDisplayCopy(QBPDFDataWriter &sink);

private:
    // Makes the page's display dictionary, tracks it, and rebinds the page to it.
    void prepareDisplayPage(const std::shared_ptr<QBPDFPage> &page);
    QBPDFDictionaryMap catalogEntries() const;
    QByteArray trailerText(quint32 highestNumber, qint64 startxref) const;

    std::weak_ptr<QBPDFDocument> m_document;
    std::unique_ptr<QBPDFDocumentObjectTracker> m_tracker;
    QBPDFArrayList m_kidsArray;
};
