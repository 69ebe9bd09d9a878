#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <memory>

class QBPDFDocument;
class QBPDFObjectDictionary;

namespace qbpdf {

class IndirectObjectHolder;

// What the layers below the document change in the document that stores their objects: new
// objects in its store and its bytes rebuilt. The document layer, above them, implements it and
// installs the one implementation when the library is loaded; callers hand in the document an
// object of theirs belongs to. Any thread; the document keeps its own lock order.
class DocumentStoreHost
{
public:
    virtual ~DocumentStoreHost() = default;

    // The installed implementation; there always is one once the library is loaded.
    static DocumentStoreHost &installed();
    // Called once by the document layer while the library is loaded.
    static void install(std::unique_ptr<DocumentStoreHost> host);

    // The document as the holder its objects are made with.
    virtual std::shared_ptr<IndirectObjectHolder> holder(const std::shared_ptr<QBPDFDocument> &document) = 0;
    // The number the next object added to the store gets.
    virtual quint32 objectCount(QBPDFDocument &document) = 0;
    // A number of the store no other object holds.
    virtual quint32 reserveObjectNumber(QBPDFDocument &document) = 0;
    // Stores the object under its own object number and generation.
    virtual void setObject(QBPDFDocument &document, const QBPDFObjectPtr &object) = 0;
    // Rebuilds the document's bytes from its store; may throw (std::bad_alloc when memory runs out).
    virtual void updateDocData(QBPDFDocument &document, bool resetPageContent = true) = 0;
    // The same rebuild, keeping the pages' content, left until the bytes are next read.
    virtual void updateDocDataLater(QBPDFDocument &document) = 0;
    // That rebuild, when one is pending and this thread asked for it.
    virtual void updateDocDataIfOutdated(QBPDFDocument &document) = 0;

    // A new document of one empty page, and the dictionary of that page.
    struct OnePageDocument
    {
        std::shared_ptr<QBPDFDocument> document;
        std::shared_ptr<QBPDFObjectDictionary> pageDictionary;
    };
    virtual OnePageDocument blankDocument() = 0;
    // The whole store written out, as a file of its own.
    virtual QByteArray changedDocData(QBPDFDocument &document) = 0;
};

} // namespace qbpdf
