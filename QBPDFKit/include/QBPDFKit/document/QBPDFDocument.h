#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>
#include <QBPDFKit/objects/QBPDFObjectLock.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/support/CostLimitedCache.h>
#include <QBPDFKit/security/QBPDFStandardSecurityHandler.h>
#include <QBPDFKit/support/LogSink.h>

#include <QHash>
#include <QVariantMap>
#include <map>
#include <mutex>
#include <optional>
#include <set>

class QThreadPool;
class QBPDFTrailer;
class QBPDFXrefView;
class QPainter;
class QBPDFFont;
class QBPDFPage;
namespace qbpdf {
class DocumentDiagnostics;
class PlatformPDFDocument;
class PlatformPDFPage;
}

// Open options of QBPDFDocument::initWithData (boolean values; others are ignored).
// Keep the stored application page objects in the bytes (no display copy).
inline const QString QBPDFDocumentOptionNoRemoveImprintsKey = QStringLiteral("QBPDFDocumentOptionNoRemoveImprintsKey");
// Leave page rotation as the file has it.
inline const QString QBPDFDocumentOptionNoRemoveRotationKey = QStringLiteral("QBPDFDocumentOptionNoRemoveRotationKey");

// Pages whose text is prepared for selection, by page uuid.
using QBPDFPreparedPageCache = qbpdf::CostLimitedCache<QString, std::shared_ptr<QBPDFPage>>;

// A PDF document: its bytes, its object store and its doors into the lexer.
//
// This class holds what the object layer needs: the store of indirect objects by generation
// and number, the document's recursive lock, the line end its own lines use, the current file
// bytes, and the security handler whose state the string and reference readers consult
// (pastDecryption, encryptionStatus). Opening from bytes, the cross-reference chain, the trailer, pages and
// the rest of the document build on it.
//
// Lock order: an object's own lock first, then this document's lock. The document lock is
// held only around the store's tables; nothing is parsed or resolved while holding it.
class QBPDFKIT_EXPORT QBPDFDocument : public std::enable_shared_from_this<QBPDFDocument>
{
public:
    // An empty document (no bytes, empty store, line end LF).
    static std::shared_ptr<QBPDFDocument> create();
    // Use create(); documents live in std::shared_ptr.
    QBPDFDocument();
    ~QBPDFDocument();
    QBPDFDocument(const QBPDFDocument &) = delete;
    QBPDFDocument &operator=(const QBPDFDocument &) = delete;

    // The document's recursive lock (store, rendering copy, unlocking, rebuilding the bytes).
    std::recursive_mutex &lock() const { return m_lock; }

    // The current file bytes; references and unparsed containers read from them.
    QBPDFSharedBytes dataRepresentation() const;
    void setDataRepresentation(const QBPDFSharedBytes &data);
    // The standard security handler: the one copy of the document's security state. Callers
    // that change it hold the document lock.
    QBPDFStandardSecurityHandler &securityHandler() { return m_security; }
    const QBPDFStandardSecurityHandler &securityHandler() const { return m_security; }
    // YES once the bytes have been rebuilt without encryption (or never needed decryption).
    bool pastDecryption() const { return m_security.pastDecryption(); }
    void setPastDecryption(bool pastDecryption) { m_security.setPastDecryption(pastDecryption); }
    // 0 plain, 1 decrypt when first read, 2 encrypt with the object key when written.
    int encryptionStatus() const { return m_security.encryptionStatus(); }
    void setEncryptionStatus(int status) { m_security.setEncryptionStatus(quint8(status)); }
    // The object number of the trailer's Encrypt dictionary when it is an indirect object (0
    // otherwise): its strings are never decrypted nor encrypted.
    quint32 encryptObjectNumber() const { return m_encryptObjectNumber; }

    // The line end of the header line (LF, CR or CRLF); lines the document writes end with it.
    QByteArray EOL() const { return QByteArray(m_EOL, m_EOLLength); }
    int EOLLength() const { return m_EOLLength; }
    void setEOL(QByteArrayView eol);

    // Lexer entry points (see QBPDFLexer): the object at `offset` of `data`, read for this
    // document. Throw FolvexParseFailure without QBPDFParseOptionInline. Any thread.
    QBPDFObjectPtr objectAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options,
                                  quint32 objectNumber, quint32 generation);
    QBPDFObjectPtr numberAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options);

    // Object store.
    // Registers `object` under the number and generation (nothing for number 0): a reference
    // becomes the store's entry itself; any other object is owned by the store and gets an
    // entry made from it. Store entries are shared by everything that reads N G R, so set a
    // placeholder's flags before registering it. Takes the document lock.
    void setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation);
    // The store's entry (resolved NO) or its target (resolved YES, parsed on first use,
    // outside the document lock); nothing when the number is not registered.
    QBPDFObjectPtr objectWithNumber(quint32 objectNumber, quint32 generation, bool resolved);
    std::shared_ptr<QBPDFObjectReference> referenceWithNumber(quint32 objectNumber, quint32 generation) const;
    // The generation's entries or targets, by ascending number when `sorted`.
    QBPDFArrayList objectsWithGeneration(quint32 generation, bool sorted, bool resolved);
    // The newest-generation entry (or target) of every registered number.
    QBPDFArrayList allObjectsSorted(bool sorted, bool resolved);
    // The targets of allObjectsSorted by ascending number, and the entries as the store holds them.
    QBPDFArrayList allObjectsSortedAndResolved() { return allObjectsSorted(true, true); }
    QBPDFArrayList allObjectEntries() { return allObjectsSorted(false, false); }
    // The generations present, ascending.
    QList<quint32> generations() const;
    // One more than the highest number registered (0 when empty).
    quint32 objectCount() const;
    // Reloads the store after a save: a list starting at object 1 replaces the store; the
    // count becomes the last number + 1.
    void setObjects(const QBPDFArrayList &objects);
    // Empties the store (both tables back to generation 0 only, count 0).
    void resetObjectStore();
    // Raises the count of object numbers in use to at least `count`.
    void raiseObjectCount(quint32 count);
    // A new object number for an object about to be registered: the count, taken and raised
    // by one in a single step under the document lock, so two threads never get the same.
    quint32 reserveObjectNumber();
    // The store's entry, first registering the objects of its object stream when the
    // cross-reference data places it in one not read yet (parses; never under the lock).
    std::shared_ptr<QBPDFObjectReference> loadedReferenceWithNumber(quint32 objectNumber, quint32 generation);

    // Cross-reference chain (QBPDFDocument_CrossReference.cpp).
    // Finds the newest section from "startxref" (recovering a slightly wrong offset), reads
    // the chain and registers one placeholder per object; parses no object and decodes no
    // object stream. False when the newest section is a cross-reference stream that cannot
    // be read; throws FolvexParseFailure when no section can be found. Opening thread only.
    bool workTrailer();
    std::shared_ptr<QBPDFTrailer> trailer() const { return m_trailer; }
    void setTrailer(const std::shared_ptr<QBPDFTrailer> &trailer) { m_trailer = trailer; }
    // Offset of the newest section as finally used.
    quint64 startxref() const { return m_startxref; }
    // The newest cross-reference entry of every object; empty before workTrailer().
    const QBPDFXrefView &crossReferenceView() const;
    // Registers, once, the objects that the cross-reference data places in object stream
    // `streamNumber`. Any thread; decoding failures are logged.
    void readObjectStream(quint32 streamNumber);
    void addUnreadObjectStream(quint32 streamNumber);

    // The queue for `key`, made on first use.
    std::shared_ptr<QThreadPool> operationQueueForKey(const QString &key);

    // --- Pages prepared for selection (QBPDFDocument_SelectionCache.cpp) ---
    // Pages put here after selection preparation, costed by their cacheCost; at first the
    // total is bounded to 100 MiB. Any thread.
    QBPDFPreparedPageCache &preparedForSelectionCache() { return m_preparedForSelectionCache; }
    // Cost and uuid of the last page whose selection data an eviction dropped (0 and empty
    // before any).
    quint64 lastEvictedCost() const;
    QString lastEvictedUUID() const;
    // Called by the cache for each page it evicts, on the evicting thread: the page drops its
    // selection data, except the document's first page, which keeps it. A page that alone
    // exceeds the limit and is evicted a second time in a row raises the limit by 20 %.
    void cacheWillEvictObject(QBPDFPreparedPageCache &cache, const std::shared_ptr<QBPDFPage> &page);

    // --- Fonts shared by the pages (QBPDFDocument_Fonts.cpp) ---
    // Each takes the font list lock for its whole work; that lock is never taken while the
    // document lock is held. Any thread.
    // The first listed font whose dictionary equals `fontDictionary`, or none.
    std::shared_ptr<QBPDFFont> lookupFont(const QBPDFObjectPtr &fontDictionary) const;
    void addFont(const std::shared_ptr<QBPDFFont> &font);
    void removeFonts(const QList<std::shared_ptr<QBPDFFont>> &fonts);
    // The listed font for the dictionary, else one made on this thread and listed, in one step
    // so that two threads never make the same font twice. Throws what making the font throws.
    std::shared_ptr<QBPDFFont> fontForDictionary(const QBPDFObjectPtr &fontDictionary);

    // --- Opening (QBPDFDocument_Open.cpp) ---
    // Opens PDF bytes: header, cross-reference chain, catalog, pages and rendering copy. When
    // that raises, the bytes are repaired and opened again, and as a last attempt the pages are
    // redrawn by the platform renderer and opened. Nothing (with `error` set) when no attempt
    // gives a document with pages; an encrypted document that the empty password does not open
    // comes back locked, without pages. Calling thread; never throws.
    static std::shared_ptr<QBPDFDocument> initWithData(const QByteArray &data, const QVariantMap &options = {},
                                                       QString *error = nullptr);
    // The same for the whole file at `path`; fileURL is set on success.
    static std::shared_ptr<QBPDFDocument> initWithURL(const QString &path, const QVariantMap &options = {},
                                                      QString *error = nullptr);
    // A new one-page blank document, and a new empty portfolio, from the engine's templates.
    // Throw QBPDFKitException when a template cannot be read.
    static std::shared_ptr<QBPDFDocument> blankDocument();
    static std::shared_ptr<QBPDFDocument> blankPortfolio();
    // 16 fresh random bytes (a UUID).
    static QByteArray uuidData();

    // Finds the header, cuts off bytes before it, and reads the version and the line end.
    bool versionAndEOF();
    QString pdfVersion() const { return m_pdfVersion; }
    quint64 majorVersion() const { return m_majorVersion; }
    quint64 minorVersion() const { return m_minorVersion; }
    // Which attempt opened the document: 1 as given, 2 after repair, 3 after the redraw.
    int openAttempt() const { return m_secondTry ? 3 : m_repairTry ? 2 : 1; }
    bool repairTry() const { return m_repairTry; }
    bool secondTry() const { return m_secondTry; }
    // Opened from the renderer's redraw: annotations and form fields are gone.
    bool wasOpenedOnSecondTry() const { return m_wasOpenedOnSecondTry; }
    // Whether the bytes had to be repaired (or redrawn) before they opened; openAttempt() says which.
    bool wasRepaired() const { return openAttempt() > 1; }
    bool noRemoveImprints() const { return m_noRemoveImprints; }
    bool noRemoveRotation() const { return m_noRemoveRotation; }
    QString fileURL() const { return m_fileURL; }
    void setFileURL(const QString &fileURL) { m_fileURL = fileURL; }
    std::shared_ptr<QBPDFObjectDictionary> rootObject() const { return m_rootObject; }
    void setRootObject(const std::shared_ptr<QBPDFObjectDictionary> &root) { m_rootObject = root; }
    std::shared_ptr<QBPDFObjectArray> documentID() const { return m_documentID; }
    // The Encrypt dictionary of the newest trailer, when the file is encrypted.
    std::shared_ptr<QBPDFObjectDictionary> encryptDictionary() const { return m_encryptDictionary; }
    bool isEncrypted() const { return m_security.isEncrypted(); }
    bool isLocked() const { return m_security.isLocked(); }
    // The revision of the security handler in force (0 when none).
    int encryptionAlgorithm() const { return int(m_security.encryptionAlgorithm()); }

    // --- Security (QBPDFDocument_Security.cpp) ---
    // Reads the trailer's Encrypt dictionary into the security handler and tries the empty user
    // password; false when the document stays locked. Nothing for an unencrypted document.
    bool evaluateEncryption();
    // Unlocks with a user or owner password. A document opened locked then finishes opening
    // (pages and a rendering copy that remembers the password in memory). False for a wrong
    // password, an unsupported handler or a failed Perms check; nothing changes then.
    bool unlockWithPassword(const QString &password);
    // Reads every string and stream of the store so that each holds its plain bytes.
    void decryptAllObjects();
    // New passwords, permissions and scheme (see QBPDFStandardSecurityHandler::setUserPassword);
    // the trailers and the kept Encrypt dictionary follow the handler's dictionary.
    void setUserPassword(const std::optional<QString> &userPassword, const std::optional<QString> &ownerPassword,
                         quint32 permissions, quint32 encryptionType, bool changed,
                         const std::optional<QString> &oldOwnerPassword = std::nullopt);
    // New permissions for the user; the Encrypt dictionary follows.
    void setAccessPermissions(quint32 permissions);
    // A full rewrite as it is saved: encrypted with the document's current encryption (strings
    // and streams with their object keys, the Encrypt dictionary in the trailer), plain without.
    QByteArray dataRepresentationForUpdatedDocument();

    // Empties the store (the font list belongs to it too).
    void resetContent();
    // Re-reads the current bytes and rebinds the existing pages to the re-read dictionaries.
    void refreshDocData() { refreshDocDataWithResetPageContent(true); }
    void refreshDocDataWithResetPageContent(bool resetPageContent);

    // --- Repair (QBPDFDocument_Repair.cpp) ---
    // The bytes with a cross-reference section and trailer appended that list every object
    // header found in them and every object of the object streams found (through a
    // cross-reference stream the trailer names by XRefStm); the later definition of a number
    // wins. Never throws; a failure part-way sets repairTry.
    QByteArray repairPDFWithData(const QByteArray &data);
    // A new PDF of the bytes' pages as the platform renderer draws them (empty when it cannot
    // open them). Any thread.
    static QByteArray printPDFWithData(const QByteArray &data);
    // The Kids of an orphan Pages node that can replace a root Pages node that lost its Kids.
    std::optional<QBPDFArrayList> tryRepairingPages();

    // --- Diagnostics (QBPDFDocument.cpp) ---
    // What the engine logged while reading this document, in order, with the object number and
    // offset where known; for a repaired document also what made the earlier attempts fail.
    // Any thread.
    QList<qbpdf::Diagnostic> diagnostics() const;
    // The sink that the document's reading paths install with qbpdf::LogScope; it lives as long
    // as the document.
    qbpdf::LogSink *diagnosticsSink() const;

    // --- Page tree (QBPDFDocument_Pages.cpp) ---
    std::shared_ptr<QBPDFObjectDictionary> pagesObject() const { return m_pagesObject; }
    void setPagesObject(const std::shared_ptr<QBPDFObjectDictionary> &pagesObject);
    bool hadFormSubmitInstructionsOnOpen() const { return m_hadFormSubmitInstructionsOnOpen; }
    // Builds the page list from the root Pages node, flattening a tree whose Count is wrong.
    void prepPages();
    // Walks a Kids list depth first into the Pages nodes met and the page dictionaries.
    void processKids(const QBPDFArrayList &kids, QBPDFArrayList &pagesObjects,
                     QList<std::shared_ptr<QBPDFObjectDictionary>> &pageObjects);
    const QList<std::shared_ptr<QBPDFPage>> &pages() const { return m_pages; }
    // Stores the list and numbers its pages 0, 1, 2 ...
    void setPages(const QList<std::shared_ptr<QBPDFPage>> &pages);
    // Sets every page's rendering-copy index from the root's Kids (flat trees only).
    void updatePageIndexes();

    // --- Rendering copy (QBPDFDocument_RenderingCopy.cpp) ---
    // The copy of the current bytes that the platform renderer draws; pages are 1-based. A page
    // handed out for drawing holds its copy, so it stays drawable across a rebuild on another
    // thread. Any thread. The renderer loads the copy when it is first used (drawn, counted or
    // asked for), so opening a large file does not wait for it; its failures are logged then.
    void updateCGDocument(const std::optional<QString> &password);
    // Page `number` of the copy, without counting it.
    std::shared_ptr<qbpdf::PlatformPDFPage> CGPDFPageNumber(quint32 number);
    // Page `number` for drawing; the copy is rebuilt first when more than 100 other pages were
    // drawn since it was built. Hand it back with finishedDrawingPage.
    std::shared_ptr<qbpdf::PlatformPDFPage> CGPDFPageNumberForDrawing(quint32 number);
    void finishedDrawingPage(std::shared_ptr<qbpdf::PlatformPDFPage> &page);
    // Draws page `number` into the painter (one unit per point); false when nothing was drawn.
    bool CGPDFDrawPageNumber(quint32 number, QPainter &painter);
    bool hasCGPDFDocument() const;
    int CGPDFNumberOfPages() const;
    // The rendering copy itself (a snapshot: stays valid while held).
    std::shared_ptr<qbpdf::PlatformPDFDocument> renderingCopy() const;
    // The page numbers handed out for drawing since the copy was built.
    std::set<quint32> requestedCGPageIndexes() const;

    // --- Saving (QBPDFDocument_Save.cpp) ---
    // The whole store written out decrypted with one classic cross-reference table.
    QByteArray changedDocData();
    // Rebuilds the bytes from the store (flat rewrite), re-reads them and rebuilds the
    // rendering copy; nothing while skipRefreshingDocData is set. May throw.
    void updateDocData() { updateDocDataWithResetPageContent(true); }
    void updateDocDataWithResetPageContent(bool resetPageContent);
    // Rebuilds the bytes without encryption unless that was done already.
    void decryptDocDataIfNeeded();
    // Rewrites the root Pages node from the page list (Count and Kids).
    void updatePagesObject();
    bool skipRefreshingDocData() const { return m_skipRefreshingDocData; }
    void setSkipRefreshingDocData(bool skip) { m_skipRefreshingDocData = skip; }
    // How many times the bytes were rewritten as a whole since the document was made.
    int wholeFileRewrites() const { return m_wholeFileRewrites; }

private:
    template<typename Table>
    static void resetTable(Table &table);

    mutable std::recursive_mutex m_lock;
    QBPDFSharedBytes m_data;
    QBPDFStandardSecurityHandler m_security;
    quint32 m_encryptObjectNumber = 0;
    char m_EOL[3] = {'\n', '\0', '\0'};
    int m_EOLLength = 1;

    std::map<quint32, QHash<quint32, QBPDFObjectPtr>> m_objGenerations;
    std::map<quint32, QHash<quint32, std::shared_ptr<QBPDFObjectReference>>> m_refGenerations;
    quint32 m_objectCount = 0;
    std::map<QString, std::shared_ptr<QThreadPool>> m_operationQueues;
    mutable std::mutex m_fontLock;
    QList<std::shared_ptr<QBPDFFont>> m_docFonts;
    std::shared_ptr<QBPDFFont> listedFont(const QBPDFObjectPtr &fontDictionary) const;

    std::shared_ptr<QBPDFTrailer> m_trailer;
    quint64 m_startxref = 0;
    std::shared_ptr<QBPDFXrefView> m_crossReferenceView;
    // Serialises reading object streams; a lock that answers instead of closing a cycle.
    QBPDFObjectLock m_objectStreamLock;
    std::set<quint32> m_unreadObjectStreams;

    // Shared by the attempts of one open, so the document that opens keeps what made the
    // earlier ones fail.
    std::shared_ptr<qbpdf::DocumentDiagnostics> m_diagnostics;

    // Opening.
    bool openAttemptOnBytes(const QByteArray &data);
    void readIdentifiers();
    void syncEncryptDictionary();
    // The first ID string as the file has it, and as the writer puts it out.
    QByteArray firstIDString() const;
    QByteArray writtenFirstIDString() const;
    QByteArray fullRewrite(bool keepEncryption);
    void runSetupSteps(const std::optional<QString> &password);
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

    // Page tree.
    void flattenPageTree(const QList<std::shared_ptr<QBPDFObjectDictionary>> &pageObjects);
    void walkKids(const QBPDFArrayList &kids, QBPDFArrayList &pagesObjects,
                  QList<std::shared_ptr<QBPDFObjectDictionary>> &pageObjects, std::set<const void *> &visited, int depth);
    std::shared_ptr<QBPDFObjectDictionary> m_pagesObject;
    QList<std::shared_ptr<QBPDFPage>> m_pages;
    bool m_hadFormSubmitInstructionsOnOpen = false;

    // Rendering copy: the pointer is swapped under its own mutex so that readers take a
    // snapshot that a rebuild cannot free under them. A copy asked for is built on first use,
    // from the bytes and password it was asked for with.
    struct PendingRenderingCopy
    {
        QBPDFSharedBytes data;
        std::optional<QString> password;
    };
    static std::shared_ptr<qbpdf::PlatformPDFDocument> buildRenderingCopy(const PendingRenderingCopy &pending);
    // The copy, built first when one is pending; the caller holds m_renderingCopyMutex.
    std::shared_ptr<qbpdf::PlatformPDFDocument> currentRenderingCopy() const;
    mutable std::mutex m_renderingCopyMutex;
    mutable std::optional<PendingRenderingCopy> m_pendingRenderingCopy;
    mutable std::shared_ptr<qbpdf::PlatformPDFDocument> m_documentRef;
    std::set<quint32> m_requestedCGPageIndexes;
    std::optional<QString> m_lastPassword;

    // Saving.
    bool m_skipRefreshingDocData = false;
    int m_wholeFileRewrites = 0;

    // Selection cache. Declared last so that it is released first when the document goes.
    mutable std::mutex m_evictionLock;
    quint64 m_lastEvictedCost = 0;
    QString m_lastEvictedUUID;
    QBPDFPreparedPageCache m_preparedForSelectionCache;
};
