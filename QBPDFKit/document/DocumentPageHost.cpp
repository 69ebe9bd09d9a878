/*
 * Lets the page and image layers use a document through the abstract PageHost, so they need not
 * depend on the document's own classes. The host keeps no state: what a call reads or changes
 * belongs to the document passed in, or to one made in the call. Most calls forward at once to the
 * document or its private part. The others look something up first, and sharedCopy also keeps a
 * table in the private part, under a mutex, so that repeated requests for one object can share a
 * copy.
 */
#include "page/PageHost.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectProtocol.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "document/FontRegistry.h"
#include "images/SubtreeCopy.h"
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "document/ParsedPageCache.h"
#include "support/CostLimitedCache.h"
#include "xref/QBPDFTrailer.h"

#include <algorithm>

namespace qbpdf {

namespace {

// The document's side of the seam the page and image layers reach it through: each call is
// the member of that name of the document or of its private part.
class DocumentPageHost final : public PageHost
{
public:
    std::shared_ptr<IndirectObjectHolder> holder(const std::shared_ptr<QBPDFDocument> &document) override
    {
        return objectHolder(document);
    }
    quint32 objectCount(QBPDFDocument &document) override { return document.objectCount(); }
    quint32 reserveObjectNumber(QBPDFDocument &document) override { return documentDetail(document).reserveObjectNumber(); }
    // The object is stored under the number and generation it already carries, so it needs these
    // before the call.
    void setObject(QBPDFDocument &document, const QBPDFObjectPtr &object) override
    {
        document.setObject(object, object->objectNumber(), object->generation());
    }
    void updateDocData(QBPDFDocument &document, bool resetPageContent) override
    {
        document.updateDocDataWithResetPageContent(resetPageContent);
    }
    void updateDocDataLater(QBPDFDocument &document) override { document.updateDocDataLater(); }
    void updateDocDataIfOutdated(QBPDFDocument &document) override { document.updateDocDataIfOutdated(); }
    OnePageDocument blankDocument() override
    {
        const auto document = QBPDFDocument::blankDocument();
        // The document goes back along with the dictionary, so the caller holds both.
        return {document, document->pages().first()->pageDictionary()};
    }
    QByteArray changedDocData(QBPDFDocument &document) override { return document.changedDocData(); }

    std::shared_ptr<QBPDFDocument> emptyDocument() override { return QBPDFDocument::create(); }
    std::optional<OpenedPage> openFirstPage(const QByteArray &bytes) override
    {
        const auto document = QBPDFDocument::initWithData(bytes);
        // A failed open becomes an empty list, so the one test below covers both no document and
        // no pages.
        const auto &pages = document ? document->pages() : QList<std::shared_ptr<QBPDFPage>>();
        if (pages.isEmpty())
            return std::nullopt;
        return OpenedPage{document, pages.first()};
    }
    std::optional<quint32> positionOfPage(QBPDFDocument &document, const QBPDFPage &page) override
    {
        const auto &pages = document.pages();
        // Pages are matched by address, so another object with the same content is not found.
        const auto found =
            std::find_if(pages.cbegin(), pages.cend(), [&page](const auto &each) { return each.get() == &page; });
        // Positions count from 0: for the third page the iterators differ by 2.
        return found == pages.cend() ? std::nullopt : std::optional(quint32(found - pages.cbegin()));
    }
    LogSink *diagnosticsSink(QBPDFDocument &document) override { return documentDetail(document).diagnosticsSink(); }
    QString producer(QBPDFDocument &document) override
    {
        const auto trailer = documentDetail(document).trailer();
        const auto info = trailer ? trailer->info() : nullptr;
        // Without a trailer or an info dictionary the answer is an empty string.
        return info ? QBPDFStringValueOf(info->object(QStringLiteral("Producer"))) : QString();
    }
    QList<std::shared_ptr<QBPDFPage>> pagesOf(QBPDFDocument &document) override { return document.pages(); }

    // Fonts come from the document's registry, so equal dictionaries share one font; a miss makes
    // the font and lists it.
    std::shared_ptr<QBPDFFont> fontForDictionary(QBPDFDocument &document, const QBPDFObjectPtr &font) override
    {
        return documentDetail(document).m_fonts->fontForDictionary(font);
    }
    void removeFonts(QBPDFDocument &document, const QList<std::shared_ptr<QBPDFFont>> &fonts) override
    {
        document.removeFonts(fonts);
    }

    std::shared_ptr<QBPDFObjectReference> sharedCopy(const std::shared_ptr<QBPDFDocument> &document,
                                                     const QBPDFObjectPtr &object) override
    {
        QBPDFDocumentPrivate &detail = documentDetail(*document);
        {
            const std::lock_guard guard(detail.m_sharedCopiesMutex);
            const auto found = detail.m_sharedCopies.find(object.get());
            // The table is keyed by address, which a new object can take over once the old one is
            // gone. The weak source shows whether the entry was made for this very object.
            if (found != detail.m_sharedCopies.end() && found->second.source.lock() == object) {
                const QBPDFObjectPtr stored = found->second.copy->resolvedObject();
                // The copy is reused only while the document still holds that same object under
                // its number; otherwise the reference could lead to something else, and a new copy
                // is made.
                if (stored && document->objectWithNumber(stored->objectNumber(), stored->generation(), true) == stored)
                    return found->second.copy;
            }
        }
        // Copying runs with the mutex released. Two threads that both miss each make a copy, and
        // the one stored last stays in the table.
        const auto copy = SubtreeCopy::intoDocument(object, document);
        // A failed copy is not recorded, so the next request tries again.
        if (copy) {
            const std::lock_guard guard(detail.m_sharedCopiesMutex);
            // Drawings that are gone need their copies no longer.
            std::erase_if(detail.m_sharedCopies, [](const auto &entry) { return entry.second.source.expired(); });
            detail.m_sharedCopies[object.get()] = {object, copy};
        }
        return copy;
    }

    void forgetPreparedPage(QBPDFDocument &document, const QString &uuid) override
    {
        documentDetail(document).preparedForSelectionCache().remove(uuid);
    }
    void keepPreparedPage(QBPDFDocument &document, const std::shared_ptr<QBPDFPage> &page, quint64 cost) override
    {
        // Stored under the page's uuid, the key forgetPreparedPage removes it by.
        documentDetail(document).preparedForSelectionCache().insert(page->uuid(), page, cost);
    }
    void keepParsedPage(QBPDFDocument &document, const std::shared_ptr<QBPDFPage> &page, quint64 cost) override
    {
        documentDetail(document).parsedPageCache().keep(page, cost);
    }

    std::shared_ptr<qbpdf::PlatformPDFPage> pageForDrawing(QBPDFDocument &document, quint32 number) override
    {
        return documentDetail(document).CGPDFPageNumberForDrawing(number);
    }
    // Takes back a page that pageForDrawing gave out; the pointer is passed by non-const
    // reference, so the call can change the caller's own.
    void finishedDrawingPage(QBPDFDocument &document, std::shared_ptr<qbpdf::PlatformPDFPage> &page) override
    {
        documentDetail(document).finishedDrawingPage(page);
    }
    QBPDFSharedBytes currentBytes(QBPDFDocument &document) override { return document.dataRepresentation(); }
};

// Installed while the library is loaded, before any document or page is made.
[[maybe_unused]] const bool installed = [] {
    // PageHost takes ownership of the one instance. The lambda runs as the initializer of the
    // constant, which exists only for that.
    PageHost::install(std::make_unique<DocumentPageHost>());
    return true;
}();

} // namespace

} // namespace qbpdf
