#pragma once

#include "writer/ObjectEmitter.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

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

    // The string under `key` of `dictionary` (a signature's contents) is written as it stands,
    // never encrypted, and its place in the output recorded, with that of the entry `entryKey`
    // when given. Before prepare().
    void recordStringPlacement(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key,
                               const QString &entryKey = {});
    // Changes the document's objects in place for the output and collects them.
    void prepare();
    // The collected objects by ascending number (after prepare()).
    QBPDFArrayList objects() const;
    // Header, objects, table and trailer into the sink (after prepare()).
    void write(QBPDFDataWriter &sink, bool encrypt);
    // The trailer entries of the output: the document's, with Root, Info and ID of the output.
    QBPDFDictionaryMap trailerEntries() const;
    std::optional<StringPlacement> placement() const { return m_placement; }
    std::optional<StringPlacement> entryPlacement() const { return m_entryPlacement; }

private:
    void bringPagesIn();
    void writePages(const std::shared_ptr<QBPDFObjectDictionary> &pagesObject);
    void writeCatalog(const std::shared_ptr<QBPDFObjectDictionary> &pagesObject);
    void sortEmbeddedFileNames(const QBPDFDictionaryMap &catalog);
    std::shared_ptr<QBPDFObjectDictionary> filteredInfo();

    std::shared_ptr<QBPDFDocument> m_document;
    std::unique_ptr<ObjectCollection> m_objects;
    std::shared_ptr<QBPDFObjectDictionary> m_catalog;
    std::shared_ptr<QBPDFObjectDictionary> m_info;
    std::shared_ptr<QBPDFObjectDictionary> m_plainStringHolder;
    QString m_plainStringKey;
    QString m_entryKey;
    std::optional<StringPlacement> m_placement;
    std::optional<StringPlacement> m_entryPlacement;
};

}
