#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <memory>

class QBPDFDataWriter;
class QBPDFObjectDictionary;
class QBPDFPage;

// The writer of one document. It writes the display copy: the document's current bytes followed
// by one incremental update in which every page dictionary that lists stored page objects the
// page has read is written again, under its own number, with a content that leaves out their streams (the
// application draws them itself). The page dictionaries are changed so in the document too.
// Every reference to a page stays good: links, destinations and the page tree need no
// re-pointing. Holds its document weakly; one write at a time, on the caller's thread.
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
    // The display copy as new bytes (the document's bytes are not replaced here); empty when
    // no page lists stored page objects.
    QByteArray displayCopyData();
    // Writes the display copy into the sink; nothing when no page lists stored page objects.
    void writeDisplayCopy(QBPDFDataWriter &sink);

private:
    // Takes the streams of the page's own stored page objects out of its content, in place;
    // false when the page lists none.
    static bool prepareDisplayPage(const QBPDFPage &page);
    QByteArray trailerText(quint32 highestNumber, qint64 startxref) const;
    // Whether the update is encrypted as the file is.
    bool encrypts() const;

    std::weak_ptr<QBPDFDocument> m_document;
};
