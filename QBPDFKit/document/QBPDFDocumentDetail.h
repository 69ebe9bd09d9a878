#pragma once

// The engine's side of QBPDFDocument: what the library's own code reaches and the application
// never sees. QBPDFDocumentPrivate is the document's IndirectObjectHolder (objects hold it as an
// aliasing pointer into the document's own control block, so holder() and QBPDFObject::document()
// share the document's lifetime); it owns the document's components and the steps of opening,
// repair and saving. Outside callers read the cross-reference entries through
// qbpdf::crossReferenceEntries (QBPDFKit/document/CrossReferenceListing.h).
//
// Lock order: an object's own lock first, then a component's lock; components take no lock of
// another while they hold theirs, and nothing is parsed or resolved under a component's lock.
// Rebuilding the bytes and unlocking are serialised by the rebuild lock, which no object takes.

#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/SavedBytes.h"
#include "objects/IndirectObjectHolder.h"

#include <QHash>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <QBPDFKit/document/QBPDFDocDataRebuild.h>
#include <thread>
#include <vector>

class QBPDFTrailer;

namespace qbpdf {

class XrefView;
class SourceObject;
class StandardSecurityHandler;
template<typename Key, typename Value>
class CostLimitedCache;
class CrossReferenceChain;
class DocumentDiagnostics;
class DocumentForms;
class DocumentNames;
class DocumentSecurity;
class FontRegistry;
class ObjectStore;
class PageList;
class PageReferenceIndex;
class PlatformPDFDocument;
class PlatformPDFPage;
class PreparedPageCache;
class ParsedPageCache;
class RenderingCopy;

// Pages whose text is prepared for selection, by page uuid.
using PreparedForSelectionCache = CostLimitedCache<QString, std::shared_ptr<QBPDFPage>>;

class QBPDFDocumentPrivate final : public IndirectObjectHolder
{
public:
    explicit QBPDFDocumentPrivate(QBPDFDocument &document);
    ~QBPDFDocumentPrivate();

    static QBPDFDocumentPrivate &of(QBPDFDocument &document) { return *document.d; }
    static const QBPDFDocumentPrivate &of(const QBPDFDocument &document) { return *document.d; }

    // The document as its objects hold it: an aliasing pointer that owns the document.
    std::shared_ptr<IndirectObjectHolder> holder() { return {q.shared_from_this(), this}; }

    // IndirectObjectHolder.
    QBPDFSharedBytes dataRepresentation() const override;
    // The bytes without reading them: references and unparsed containers load what they read.
    QBPDFSharedBytes sourceBytes() const override;
    QByteArray EOL() const override { return QByteArray(m_EOL, m_EOLLength); }
    void setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation) override;
    // The count, taken and raised by one in a single step under the store's lock.
    quint32 reserveObjectNumber() override;
    QBPDFObjectPtr objectWithNumber(quint32 objectNumber, quint32 generation, bool resolved) override;
    std::shared_ptr<QBPDFObjectReference> referenceWithNumber(quint32 objectNumber, quint32 generation) const override;
    void setUnreadObject(quint32 objectNumber, quint32 generation, quint64 offset, const QBPDFSharedBytes &data,
                         quint8 flags) override;
    void setUnreadObjects(std::span<const UnreadPlacement> objects, const QBPDFSharedBytes &data, quint8 flags) override;
    void reserveUnreadObjects(quint32 count) override;
    std::shared_ptr<QBPDFObjectReference> fullReferenceWithNumber(quint32 objectNumber, quint32 generation) const override;
    bool hasObject(quint32 objectNumber, quint32 generation) const override;
    // First registers the objects of the entry's object stream when the cross-reference data
    // places it in one not read yet (parses; never under the lock).
    std::shared_ptr<QBPDFObjectReference> loadedReferenceWithNumber(quint32 objectNumber, quint32 generation) override;
    // Registers, once, the objects that the cross-reference data places in object stream
    // `streamNumber`. Any thread; decoding failures are logged.
    void readObjectStream(quint32 streamNumber) override;
    void addUnreadObjectStream(quint32 streamNumber) override;
    // The cipher of the strings and streams (the security component).
    ObjectCipher &objectCipher() const override;
    // The sink that the document's reading paths install with LogScope; it lives as long as
    // the document.
    LogSink *diagnosticsSink() const override;

    // --- Store ---
    // Raises the count of object numbers in use to at least `count`.
    void raiseObjectCount(quint32 count);
    // The source text of an object nobody asked for yet, scanned (its references appended to
    // `references`), without giving it an entry in the store; none when it has an entry, lies in
    // an object stream not read yet, or must be parsed.
    std::optional<SourceObject> unreadObjectSource(quint32 objectNumber, quint32 generation,
                                                   std::vector<std::pair<quint32, quint32>> *references);
    // Whether nobody asked for the object yet: its text is as the file has it.
    bool isUnreadObject(quint32 objectNumber, quint32 generation) const;

    // --- Cross-reference chain ---
    std::shared_ptr<QBPDFTrailer> trailer() const;
    // The catalog the trailer's /Root names; none without a trailer or a readable catalog.
    std::shared_ptr<QBPDFObjectDictionary> trailerRoot() const;
    void setTrailer(const std::shared_ptr<QBPDFTrailer> &trailer);
    // The newest cross-reference entry of every object; empty before workTrailer().
    const XrefView &crossReferenceView() const;
    // workTrailer() for a document given the bytes `source` holds: `source`'s entries are taken
    // over where they are those of the same sections, not read again.
    bool workTrailerAlike(const QBPDFDocumentPrivate &source);

    // --- Security ---
    // The standard security handler, for reading its settled state (passwords, permissions);
    // the document's own operations change it, each under the security lock.
    const StandardSecurityHandler &securityHandler() const;
    void setPastDecryption(bool pastDecryption);
    // The object number of the trailer's Encrypt dictionary when it is an indirect object (0
    // otherwise): its strings are never decrypted nor encrypted.
    quint32 encryptObjectNumber() const;
    // Puts the encryption dictionary in force and the ID its key needs into trailer entries.
    void addEncryptionToTrailer(QBPDFDictionaryMap &entries) const;

    // --- Caches and fonts ---
    // Pages put here after selection preparation, costed by their cacheCost; at first the
    // total is bounded to 100 MiB. Any thread.
    PreparedForSelectionCache &preparedForSelectionCache();
    // Called by the cache for each page it evicts, on the evicting thread: the page drops its
    // selection data, except the document's first page, which keeps it. A page that alone
    // exceeds the limit and is evicted a second time in a row raises the limit by 20 %.
    void cacheWillEvictObject(PreparedForSelectionCache &cache, const std::shared_ptr<QBPDFPage> &page);
    // Pages whose content is parsed and text built, bounded by the bytes their content models
    // hold (64 MiB at first); evicted pages let their models go. Any thread.
    ParsedPageCache &parsedPageCache();

    // --- Rendering copy ---
    // The rendering copy itself (a snapshot: stays valid while held).
    std::shared_ptr<PlatformPDFDocument> renderingCopy() const;
    // Page `number` of the copy, without counting it.
    std::shared_ptr<PlatformPDFPage> CGPDFPageNumber(quint32 number);
    // Page `number` for drawing; the copy is rebuilt first when more than 100 other pages were
    // drawn since it was built. A page handed out holds its copy, so it stays drawable across a
    // rebuild on another thread. Hand it back with finishedDrawingPage.
    std::shared_ptr<PlatformPDFPage> CGPDFPageNumberForDrawing(quint32 number);
    void finishedDrawingPage(std::shared_ptr<PlatformPDFPage> &page);

    // --- Opening ---
    // Which attempt opened the document: 1 as given, 2 after repair, 3 after the redraw.
    int openAttempt() const { return m_secondTry ? 3 : m_repairTry ? 2 : 1; }
    // Whether the bytes had to be repaired (or redrawn) before they opened.
    bool wasRepaired() const { return openAttempt() > 1; }
    void setEOL(QByteArrayView eol);
    // Set by a save that put the instruction page in front: the document has it from then on.
    void setHadFormSubmitInstructionsOnOpen(bool had) { m_hadFormSubmitInstructionsOnOpen = had; }
    void setOutlineRoot(const std::shared_ptr<QBPDFOutline> &root)
    {
        std::lock_guard guard(m_outlineRootLock);
        m_outlineRoot = root;
    }

    // --- Stored page objects ---
    // Stores every page's page objects into the page's objects, as a save writes them
    // (replacing an earlier store on the page), ready for the document's rewrite.
    void storeImprintsInPages();
    // The display copy becomes the document's bytes when a page holds page objects and its
    // dictionary still lists their streams: the renderer then leaves them out, since the
    // application draws them itself. The pages' dictionaries change to match.
    void prepareDisplayCopy();

    // --- Saving ---
    // The header version of a rewrite ("1.7").
    QByteArray writtenVersion(bool encrypted) const;
    // Makes `bytes`, a save of this document's objects without encryption, its bytes: re-read
    // with the pages and their parsed content kept (the save wrote the content they parsed),
    // and the rendering copy rebuilt; an update is taken in without reading the file again
    // where it can be (adoptAppendedUpdate).
    void adoptSavedData(const QBPDFSharedBytes &bytes, SavedBytes saved = SavedBytes::rewrite);
    // Makes `fresh`, these very bytes with an update appended, the document's bytes without reading
    // the file again: what the update leaves alone keeps its parse, pages and place; what it
    // defines anew is read from it, objects parsed already brought up to date in place.
    // `fromThisDocument`: the update was written from this document's objects, so a number new
    // to the file that the document holds is the object written. False when the update cannot
    // be taken so (repaired bytes, encrypted ones the document no longer reads as the file
    // has them or whose update changed the encryption, compressed or unreadable entries, a
    // stream or a changed kind of object parsed already): the caller then reads the whole file.
    bool adoptAppendedUpdate(const QBPDFSharedBytes &fresh, bool fromThisDocument);
    // An object the update defines anew: where its body starts in the new bytes and, when the
    // document holds its parse, the update's reading of it.
    struct Relocation
    {
        quint32 number;
        quint32 generation;
        quint64 body;
        QBPDFObjectPtr read;
    };
    // What taking in the update whose entries are `after` asks of the objects; nothing when
    // it cannot be taken in.
    std::optional<std::vector<Relocation>> relocationsFor(const XrefView &after, const XrefView &before,
                                                          const QBPDFSharedBytes &fresh, bool fromThisDocument);
    // Makes `fresh`, with its chain `read`, the document's bytes; nothing here can refuse.
    void takeInUpdate(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh, CrossReferenceChain &&read,
                      const std::vector<Relocation> &relocations);
    // Takes in `fresh`, the document's encrypted file with an update appended from another
    // reading of it, as adoptAppendedUpdate does; false when it cannot.
    bool adoptEncryptedUpdate(const QBPDFSharedBytes &fresh);
    // Reads `fresh`, the encrypted file read through a decrypted rewrite (m_fileBeforeDecryption)
    // with an update appended, as that file is read when opened; false when the document does
    // not read its file so.
    bool readEncryptedFileAgain(const QBPDFSharedBytes &fresh);
    // The bytes of the file an update can follow: the document's own while they are a file's
    // (as opened or saved), or those of the file it reads through a decrypted rewrite while
    // nothing rewrote it since; none otherwise.
    QBPDFSharedBytes fileToExtend() const;

    // Opening.
    static std::shared_ptr<QBPDFDocument> initWithSharedData(QBPDFSharedBytes bytes, const QVariantMap &options, QString *error);
    bool openAttemptOnBytes(const QBPDFSharedBytes &data);
    static void loadHeaderBytes(const QBPDFSharedBytes &data);
    bool readsAsHeaderlessFile(QByteArrayView bytes);
    bool adoptLineEndAfter(QByteArrayView bytes, qsizetype position);
    void readIdentifiers();
    void syncEncryptDictionary();
    // The first ID string as the file has it, and as the writer puts it out.
    QByteArray firstIDString() const;
    QByteArray writtenFirstIDString() const;
    QByteArray fullRewrite(bool keepEncryption);
    // The plain full rewrite as the document's new bytes; a large one is read from a temporary file.
    QBPDFSharedBytes rewrittenBytes();
    // The rewrite handed to `sink` in parts, in order.
    void fullRewrite(bool keepEncryption, const std::function<void(QByteArrayView)> &sink);
    // The plain rewrite with the objects in memory serialised now and everything else left to
    // the answer, which makes the bytes on any thread.
    std::function<QBPDFSharedBytes()> plainRewriteLater();
    // A rewrite's header, each of its objects by ascending number (with whether the table lists
    // it, and its never-parsed source text or else the object) and its trailer dictionary,
    // handed over in that order.
    using RewrittenObject = std::function<void(quint32 number, quint32 generation, bool listed, const SourceObject *source,
                                               const QBPDFObjectPtr &object)>;
    void listRewrite(bool keepEncryption, const std::function<void(const QByteArray &)> &header, const RewrittenObject &take,
                     const std::function<void(const QByteArray &)> &trailerText);
    // Takes a rewrite of the store as the bytes and re-reads them.
    void adoptRewrite(const QBPDFSharedBytes &rewrite, bool resetPageContent);
    void runSetupSteps(const std::optional<QString> &password);
    // The catalog's /Version, when it differs, replaces the header's version text (the major
    // and minor numbers stay the header's).
    void adoptCatalogVersion();

    // Page tree.
    // Rewrites the page tree as one Kids array of the pages' dictionaries, in page order.
    void flattenPageTree();
    // A page the walk found: its dictionary when the walk read it (or made one in its place),
    // else the reference that finds it, for a page that looks its dictionary up on first use;
    // and whether its text showed that it stores no page objects, and neither a Rotate nor a
    // CropBox entry.
    struct FoundPage
    {
        std::shared_ptr<QBPDFObjectDictionary> dictionary;
        QBPDFObjectPtr reference;
        bool storesNoImprints = false;
        bool showsNoRotateOrCropBox = false;
    };
    // Walks the Kids list from the root node depth first into the Pages nodes met and the pages.
    std::vector<FoundPage> findPages(const QBPDFArrayList &kids, QBPDFArrayList &pagesObjects);
    void walkKids(const QBPDFArrayList &kids, QBPDFArrayList &pagesObjects, std::vector<FoundPage> &pages,
                  std::set<const void *> &visited, int depth);
    // A kid that is a page, when the text of an object nobody read yet shows one: the page is
    // then found without reading the object into the store. Nothing when only reading it tells.
    std::optional<FoundPage> glanceAtUnreadPage(const QBPDFObjectPtr &kid);
    // The Kids entry of a page tree node, a reference to it followed but its elements not
    // resolved: resolving the array would read every page it lists.
    static QBPDFObjectPtr storedKids(const std::shared_ptr<QBPDFObjectDictionary> &node);
    // Parses the nodes of a large page tree on a few threads at once, ahead of its walk.
    void prefetchPageTree(const QBPDFObjectPtr &pages);
    // Whether the open turns the pages of a document of that many pages upright.
    bool removesRotationOf(qint64 pageCount) const;
    // What the read-ahead found, by kid: the target of a kid parsed, when it is a page tree node
    // (else null; nothing for a kid left to the walk), and which kids are pages. A page is not
    // kept: its dictionary is read when the page is first used.
    struct PrefetchedPage
    {
        bool isPage = false;
        // Its text showed that it stores no page objects.
        bool storesNoImprints = false;
        // Its text showed neither a Rotate nor a CropBox entry.
        bool showsNoRotateOrCropBox = false;
    };
    struct ReadAheadKids
    {
        std::vector<std::optional<QBPDFObjectPtr>> nodes;
        std::vector<PrefetchedPage> pages;
    };
    // Reads the object streams of many kids and parses them on a few threads at once; nothing
    // when there are too few of them in object streams for that.
    std::optional<ReadAheadKids> prefetchKids(const QBPDFArrayList &kids);
    // Reads ahead the kids at `packed` of `kids`, held in `streams`, into `found`.
    void readAheadBatch(const QBPDFArrayList &kids, const std::vector<quint32> &streams, const std::vector<qsizetype> &packed,
                        ReadAheadKids &found);
    // The page dictionaries the read-ahead found in a Kids array, by position, for the walk that
    // follows it (which then neither looks those kids up again nor reads their types); emptied
    // when that walk ends, however it ends. Found by the storage of the array's elements, which
    // the entry holds, so that no other list can take that storage while the entry is there.
    struct PrefetchedKids
    {
        QBPDFArrayList kids;
        std::vector<PrefetchedPage> pages;
    };

    // The public side, which owns this part.
    QBPDFDocument &q;

    // Rebuilding the bytes, unlocking and refreshing the rendering copy, one at a time. Taken
    // before any component's lock and never by an object.
    mutable std::recursive_mutex m_rebuildLock;
    mutable std::mutex m_dataMutex;
    QBPDFSharedBytes m_data;
    char m_EOL[3] = {'\n', '\0', '\0'};
    int m_EOLLength = 1;

    std::unique_ptr<ObjectStore> m_store;
    std::unique_ptr<CrossReferenceChain> m_crossReference;
    std::unique_ptr<DocumentSecurity> m_security;
    std::unique_ptr<FontRegistry> m_fonts;
    std::unique_ptr<RenderingCopy> m_renderingCopy;
    std::unique_ptr<PageList> m_pageList;
    std::unique_ptr<PageReferenceIndex> m_pageReferences;
    std::unique_ptr<DocumentNames> m_names;
    std::shared_ptr<DocumentForms> m_forms;
    std::mutex m_operationQueuesMutex;
    std::map<QString, std::shared_ptr<QThreadPool>> m_operationQueues;

    // Shared by the attempts of one open, so the document that opens keeps what made the
    // earlier ones fail.
    std::shared_ptr<DocumentDiagnostics> m_diagnostics;

    QString m_pdfVersion;
    quint64 m_majorVersion = 0;
    quint64 m_minorVersion = 0;
    QString m_fileURL;
    bool m_noRemoveImprints = false;
    bool m_noRemoveRotation = false;
    bool m_repairTry = false;
    bool m_secondTry = false;
    bool m_wasOpenedOnSecondTry = false;
    std::shared_ptr<QBPDFObjectDictionary> m_rootObject;
    std::shared_ptr<QBPDFObjectArray> m_documentID;
    std::shared_ptr<QBPDFObjectDictionary> m_encryptDictionary;
    // Set while the opening waits for a password: unlocking then runs the setup steps.
    bool m_awaitingSetup = false;

    QHash<const void *, PrefetchedKids> m_prefetchedPages;
    // By position among the pages the open made: whether the page's text showed that it stores
    // no page objects, for the open's look for stored page objects, which takes it.
    std::vector<bool> m_pagesStoringNoImprints;
    // By position among the pages the open made: whether the page is known upright and uncropped
    // (its text and the page tree nodes show neither a Rotate nor a CropBox entry), for the
    // open's rotation removal, which takes it.
    std::vector<bool> m_pagesKnownUpright;
    // Whether the page tree's walk glances at the pages' Rotate and CropBox entries: only for an
    // open whose rotation removal runs.
    bool m_glancesAtRotation = false;
    std::shared_ptr<QBPDFObjectDictionary> m_pagesObject;
    QList<std::shared_ptr<QBPDFPage>> m_pages;
    bool m_hadFormSubmitInstructionsOnOpen = false;

    // Outline. The root is made on first request, which may come from any thread.
    mutable std::mutex m_outlineRootLock;
    mutable std::shared_ptr<QBPDFOutline> m_outlineRoot;
    std::shared_ptr<QBPDFOutline> m_bookmarksOutlineRoot;

    // Saving.
    bool m_skipRefreshingDocData = false;
    // A rebuild of the bytes asked for and not made yet, and the thread that asked.
    std::atomic<bool> m_docDataOutdated = false;
    std::atomic<std::thread::id> m_docDataOutdatedOn;
    // Whether a full rewrite must make that rebuild first (see updateDocDataForReadersLater).
    bool m_rebuildBeforeSave = false;
    // How many times the bytes were marked out of date.
    std::atomic<quint64> m_docDataOutdatedMarks = 0;
    // The last rebuild made ahead (without its work), which readers wait for while it is current.
    std::optional<QBPDFDocDataRebuild> m_rebuildAhead;
    // The count of object changes when a rewrite the caller stores first was made, until it is
    // read (writer/DocumentSave.cpp).
    std::optional<quint64> m_changesAtStoredRewrite;
    QBPDFDocument::SaveProgressHandler m_saveProgressHandler;
    std::shared_ptr<void> m_signingIdentity;
    std::shared_ptr<QBPDFAnnotation> m_signatureWidget;
    bool m_digitallySigned = false;
    int m_wholeFileRewrites = 0;
    // The rewrite count when the bytes were last those of a save as it was written: while it
    // equals m_wholeFileRewrites the bytes are a file's own (as opened, or as just saved).
    int m_rewritesAtSavedBytes = 0;
    // A file whose encryption the renderer cannot open is read through a decrypted rewrite: the
    // file's own bytes while they were held when it was made, and the rewrite count it made.
    QBPDFSharedBytes m_fileBeforeDecryption;
    int m_rewritesAtDecryption = -1;

    // Copies of other documents' objects (see PageHost::sharedCopy), by their source.
    struct SharedCopy
    {
        std::weak_ptr<QBPDFObjectProtocol> source;
        std::shared_ptr<QBPDFObjectReference> copy;
    };
    std::mutex m_sharedCopiesMutex;
    std::map<const QBPDFObjectProtocol *, SharedCopy> m_sharedCopies;

    // Declared last so that their pages are released first when the document goes.
    std::unique_ptr<ParsedPageCache> m_parsedPages;
    std::unique_ptr<PreparedPageCache> m_preparedPages;
};

// The engine's side of `document`.
inline QBPDFDocumentPrivate &documentDetail(QBPDFDocument &document)
{
    return QBPDFDocumentPrivate::of(document);
}
inline const QBPDFDocumentPrivate &documentDetail(const QBPDFDocument &document)
{
    return QBPDFDocumentPrivate::of(document);
}
// The document as the holder its objects are made with; none for none.
inline std::shared_ptr<IndirectObjectHolder> objectHolder(const std::shared_ptr<QBPDFDocument> &document)
{
    return document ? std::shared_ptr<IndirectObjectHolder>(document, &documentDetail(*document)) : nullptr;
}

} // namespace qbpdf
