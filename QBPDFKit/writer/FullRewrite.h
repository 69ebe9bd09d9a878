#pragma once

#include "writer/ObjectEmitter.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <functional>
#include <memory>
#include <optional>

class QBPDFDataWriter;

namespace qbpdf {

class ObjectCollection;

// The save's full rewrite of a document: every page written afresh (inherited attributes
// pushed down, its page objects stored, its annotations and pop-ups written and re-bound), the
// form's fields rebuilt from the widgets, the outline written from its item tree, the embedded
// files' names sorted, and everything the catalog reaches collected and numbered; then the
// objects, one classic cross-reference table and the trailer. Objects keep their numbers; new
// ones take numbers after the highest. One save, the caller's thread; the document must not
// change meanwhile.
class FullRewrite
{
public:
    explicit FullRewrite(std::shared_ptr<QBPDFDocument> document);
    ~FullRewrite();

    // The record's string (a signature's contents) is written as it stands, never encrypted,
    // and the places of it and its entry are written into the record, which outlives the
    // rewrite; its holder is numbered in the document when it has no number. Before prepare().
    void recordPlainString(PlainStringRecord &record) { m_plain = &record; }
    // Objects never parsed are written as their source text, which must be plain, as must the
    // output; objects() leaves them out. Before prepare().
    void copyUnparsedObjects() { m_copySources = true; }
    // Changes the document's objects in place for the output and collects them.
    void prepare();
    // The collected objects by ascending number (after prepare()).
    QBPDFArrayList objects() const;
    // Header, objects, table and trailer into the sink (after prepare()).
    void write(QBPDFDataWriter &sink, bool encrypt);
    // The same output to be put into a sink later, on any thread, any number of times, whatever
    // the document does meanwhile: the objects are serialised now, on this thread, and the
    // copies of unread objects, the table and the trailer are put together then. Not with a
    // recorded plain string, whose place only an immediate write knows (after prepare()).
    std::function<void(QBPDFDataWriter &)> writeLater(bool encrypt);
    // The trailer entries of the output: the document's, with Root, Info and ID of the output.
    QBPDFDictionaryMap trailerEntries() const;

private:
    void bringPagesIn();
    void writePages(const std::shared_ptr<QBPDFObjectDictionary> &pagesObject);
    void writeCatalog(const std::shared_ptr<QBPDFObjectDictionary> &pagesObject);
    // Sorts the names of the embedded files; a document with files that is no portfolio opens
    // with the files showing.
    void prepareEmbeddedFiles(QBPDFDictionaryMap &catalog);
    // Every portfolio folder names the folder it is listed under as its parent.
    void linkPortfolioFolders();
    std::shared_ptr<QBPDFObjectDictionary> filteredInfo();
    QByteArray header(bool encrypt) const;
    // The trailer's dictionary for an output whose highest object number is `highestNumber`.
    QByteArray trailerDictionary(quint32 highestNumber, bool encrypt) const;
    // Hands the objects written to `take` by ascending number, each with its serialised form
    // made ahead on a few threads, or empty for `take` to serialise it (the strings to encrypt,
    // the set-aside string, an object that failed).
    void serialiseInOrder(bool encrypt, const std::function<void(const QBPDFObjectPtr &, QByteArray &)> &take) const;

    std::shared_ptr<QBPDFDocument> m_document;
    std::unique_ptr<ObjectCollection> m_objects;
    std::shared_ptr<QBPDFObjectDictionary> m_catalog;
    std::shared_ptr<QBPDFObjectDictionary> m_info;
    PlainStringRecord *m_plain = nullptr;
    bool m_copySources = false;
};

}
