#pragma once

#include "images/DocumentStoreHost.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace qbpdf {
class PlatformPDFPage;
}
class QBPDFDocument;
class QBPDFFont;
class QBPDFObjectReference;
class QBPDFPage;

namespace qbpdf {

class LogSink;

// What a page needs of the document that holds it, besides storing objects: its place among the
// pages, the document's diagnostics, its shared fonts, its cache of pages prepared for selection
// and its rendering copy. The document layer, above the page, implements it and installs the one
// implementation when the library is loaded (it then serves as the DocumentStoreHost too). Any
// thread.
class PageHost : public DocumentStoreHost
{
public:
    // The installed implementation; there always is one once the library is loaded.
    static PageHost &installed();
    // Called once by the document layer while the library is loaded; installs the host as the
    // DocumentStoreHost as well.
    static void install(std::unique_ptr<PageHost> host);

    // A new empty document, for reading the content of a page that has none.
    virtual std::shared_ptr<QBPDFDocument> emptyDocument() = 0;
    // A document opened from bytes together with its first page, which holds it only weakly;
    // none when the bytes open no document with a page.
    struct OpenedPage
    {
        std::shared_ptr<QBPDFDocument> document;
        std::shared_ptr<QBPDFPage> page;
    };
    virtual std::optional<OpenedPage> openFirstPage(const QByteArray &bytes) = 0;
    // The page's position in the document's page list; none when it is not among them.
    virtual std::optional<quint32> positionOfPage(QBPDFDocument &document, const QBPDFPage &page) = 0;
    // The document's pages in order.
    virtual QList<std::shared_ptr<QBPDFPage>> pagesOf(QBPDFDocument &document) = 0;
    // The document's diagnostics sink, or none.
    virtual LogSink *diagnosticsSink(QBPDFDocument &document) = 0;
    // The Producer of the document's information dictionary; empty when it has none.
    virtual QString producer(QBPDFDocument &document) = 0;

    // The document's one font for the font dictionary (made now when new); may throw.
    virtual std::shared_ptr<QBPDFFont> fontForDictionary(QBPDFDocument &document, const QBPDFObjectPtr &font) = 0;
    // Hands the fonts of a page that dropped its text back for removal.
    virtual void removeFonts(QBPDFDocument &document, const QList<std::shared_ptr<QBPDFFont>> &fonts) = 0;

    // The document's copy of another document's object with everything below it (see
    // SubtreeCopy): the one made before while the source lives and the copy is still stored,
    // so that a drawing stamped on many pages stores its resources once. None for a cycle.
    virtual std::shared_ptr<QBPDFObjectReference> sharedCopy(const std::shared_ptr<QBPDFDocument> &document,
                                                             const QBPDFObjectPtr &object) = 0;

    // The document's cache of pages prepared for selection: a page leaves it before it is
    // prepared again and enters it with its cost afterwards (which may evict pages, this one too).
    virtual void forgetPreparedPage(QBPDFDocument &document, const QString &uuid) = 0;
    virtual void keepPreparedPage(QBPDFDocument &document, const std::shared_ptr<QBPDFPage> &page, quint64 cost) = 0;
    // The document's cache of parsed pages: a page enters it with its cost each time its text is
    // built; evicted pages let their content model go.
    virtual void keepParsedPage(QBPDFDocument &document, const std::shared_ptr<QBPDFPage> &page, quint64 cost) = 0;

    // Page `number` (from 1) of the rendering copy for drawing, or none; handed back with
    // finishedDrawingPage.
    virtual std::shared_ptr<qbpdf::PlatformPDFPage> pageForDrawing(QBPDFDocument &document, quint32 number) = 0;
    virtual void finishedDrawingPage(QBPDFDocument &document, std::shared_ptr<qbpdf::PlatformPDFPage> &page) = 0;
    // The document's current bytes; none when it has none.
    virtual QBPDFSharedBytes currentBytes(QBPDFDocument &document) = 0;
};

} // namespace qbpdf
