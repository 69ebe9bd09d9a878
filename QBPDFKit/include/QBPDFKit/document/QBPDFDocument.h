#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>
#include <QBPDFKit/objects/ObjectLock.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/support/Diagnostic.h>
#include <QBPDFKit/objects/IndirectObjectHolder.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>

#include <QHash>
#include <QVariantMap>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class QIODevice;
class QThreadPool;
class QBPDFTrailer;
namespace qbpdf {
class XrefView;
} // namespace qbpdf
class QPainter;
class QBPDFAnnotation;
class QBPDFDigitalSignature;
class QBPDFCollection;
class QBPDFFile;
class QBPDFFolder;
class QBPDFFont;
class QBPDFOutline;
class QBPDFPage;
namespace qbpdf {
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
}

// Open options of QBPDFDocument::initWithData (boolean values; others are ignored).
// Keep the stored application page objects in the bytes (no display copy).
inline const QString QBPDFDocumentOptionNoRemoveImprintsKey = QStringLiteral("QBPDFDocumentOptionNoRemoveImprintsKey");
// Leave page rotation as the file has it.
inline const QString QBPDFDocumentOptionNoRemoveRotationKey = QStringLiteral("QBPDFDocumentOptionNoRemoveRotationKey");

// Posted after each page a save writes, the document as sender; "QBPDFDocumentSavePercentage"
// holds the page's index divided by the page count.
inline const QString QBPDFDocumentSaveProgressNotification = QStringLiteral("QBPDFDocumentSaveProgress");

namespace qbpdf {
// Pages whose text is prepared for selection, by page uuid.
using PreparedForSelectionCache = qbpdf::CostLimitedCache<QString, std::shared_ptr<QBPDFPage>>;
} // namespace qbpdf

// A PDF document: a façade over the components that own its state, each under a lock of its
// own: the object store, the cross-reference chain, the security state, the rendering copy, the
// font list and the cache of pages prepared for selection. Objects reach the document as their
// IndirectObjectHolder. Opening, repair, saving and the page tree are the document's own steps
// over these components.
//
// Lock order: an object's own lock first, then a component's lock; components take no lock of
// another while they hold theirs, and nothing is parsed or resolved under a component's lock.
// Rebuilding the bytes and unlocking are serialised by the document's rebuild lock, which no
// object ever takes.
class QBPDFKIT_EXPORT QBPDFDocument : public std::enable_shared_from_this<QBPDFDocument>, public qbpdf::IndirectObjectHolder
{
public:
    // An empty document (no bytes, empty store, line end LF).
    static std::shared_ptr<QBPDFDocument> create();
    // Use create(); documents live in std::shared_ptr.
    QBPDFDocument();
    ~QBPDFDocument();
    QBPDFDocument(const QBPDFDocument &) = delete;
    QBPDFDocument &operator=(const QBPDFDocument &) = delete;

    // The current file bytes, all of them: a file opened from its path is read whole first
    // (FolvexParseFailure when it changed since it was opened).
    QBPDFSharedBytes dataRepresentation() const override;
    // The same bytes without reading them: references and unparsed containers load what they read.
    QBPDFSharedBytes sourceBytes() const override;
    void setDataRepresentation(const QBPDFSharedBytes &data);
    // The standard security handler, for reading its settled state (passwords, permissions);
    // the document's own operations change it, each under the security lock.
    const qbpdf::StandardSecurityHandler &securityHandler() const;
    // YES once the bytes have been rebuilt without encryption (or never needed decryption).
    bool pastDecryption() const;
    void setPastDecryption(bool pastDecryption);
    // 0 plain, 1 decrypt when first read, 2 encrypt with the object key when written.
    int encryptionStatus() const;
    void setEncryptionStatus(int status);
    // The object number of the trailer's Encrypt dictionary when it is an indirect object (0
    // otherwise): its strings are never decrypted nor encrypted.
    quint32 encryptObjectNumber() const;
    // The cipher of the strings and streams (the security component).
    qbpdf::ObjectCipher &objectCipher() const override;

    // The line end of the header line (LF, CR or CRLF); lines the document writes end with it.
    QByteArray EOL() const override { return QByteArray(m_EOL, m_EOLLength); }
    int EOLLength() const { return m_EOLLength; }
    void setEOL(QByteArrayView eol);

    // Lexer entry points (see qbpdf::Lexer): the object at `offset` of `data`, read for this
    // document. Throw FolvexParseFailure without QBPDFParseOptionInline. Any thread.
    QBPDFObjectPtr objectAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options,
                                  quint32 objectNumber, quint32 generation);
    QBPDFObjectPtr numberAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options);

    // Object store.
    // Registers `object` under the number and generation (nothing for number 0): a reference
    // becomes the store's entry itself; any other object is owned by the store and gets an
    // entry made from it. Store entries are shared by everything that reads N G R, so set a
    // placeholder's flags before registering it. Takes the store's lock.
    void setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation) override;
    // The store's entry (resolved NO) or its target (resolved YES, parsed on first use,
    // outside the store's lock); nothing when the number is not registered.
    QBPDFObjectPtr objectWithNumber(quint32 objectNumber, quint32 generation, bool resolved) override;
    std::shared_ptr<QBPDFObjectReference> referenceWithNumber(quint32 objectNumber, quint32 generation) const override;
    void setUnreadObject(quint32 objectNumber, quint32 generation, quint64 offset, const QBPDFSharedBytes &data,
                         quint8 flags) override;
    void setUnreadObjects(std::span<const qbpdf::UnreadPlacement> objects, const QBPDFSharedBytes &data, quint8 flags) override;
    void reserveUnreadObjects(quint32 count) override;
    bool hasObject(quint32 objectNumber, quint32 generation) const override;
    std::shared_ptr<QBPDFObjectReference> fullReferenceWithNumber(quint32 objectNumber, quint32 generation) const override;
    // The generation's entries or targets, by ascending number when `sorted`.
    QBPDFArrayList objectsWithGeneration(quint32 generation, bool sorted, bool resolved);
    // The newest-generation entry (or target) of every registered number.
    QBPDFArrayList allObjectsSorted(bool sorted, bool resolved);
    // The targets of allObjectsSorted by ascending number, and the entries as the store holds them.
    QBPDFArrayList allObjectsSortedAndResolved() { return allObjectsSorted(true, true); }
    QBPDFArrayList allObjectEntries() { return allObjectsSorted(false, false); }
    // How many entries allObjectEntries lists, without making an entry of each unread object.
    qsizetype objectEntryCount();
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
    // by one in a single step under the store's lock, so two threads never get the same.
    quint32 reserveObjectNumber() override;
    // The store's entry, first registering the objects of its object stream when the
    // cross-reference data places it in one not read yet (parses; never under the lock).
    std::shared_ptr<QBPDFObjectReference> loadedReferenceWithNumber(quint32 objectNumber, quint32 generation) override;
    // The source text of an object nobody asked for yet, scanned (its references appended to
    // `references`), without giving it an entry in the store (QBPDFDocument_SourceObjects.cpp);
    // none when it has an entry, lies in an object stream not read yet, or must be parsed.
    std::optional<qbpdf::SourceObject> unreadObjectSource(quint32 objectNumber, quint32 generation,
                                                          std::vector<std::pair<quint32, quint32>> *references);
    // Whether nobody asked for the object yet: its text is as the file has it.
    bool isUnreadObject(quint32 objectNumber, quint32 generation) const;

    // Cross-reference chain (QBPDFDocument_CrossReference.cpp).
    // Finds the newest section from "startxref" (recovering a slightly wrong offset), reads
    // the chain and registers one placeholder per object; parses no object and decodes no
    // object stream. False when the newest section is a cross-reference stream that cannot
    // be read; throws FolvexParseFailure when no section can be found. Opening thread only.
    bool workTrailer();
    std::shared_ptr<QBPDFTrailer> trailer() const;
    void setTrailer(const std::shared_ptr<QBPDFTrailer> &trailer);
    // Offset of the newest section as finally used.
    quint64 startxref() const;
    // The newest cross-reference entry of every object; empty before workTrailer().
    const qbpdf::XrefView &crossReferenceView() const;
    // Registers, once, the objects that the cross-reference data places in object stream
    // `streamNumber`. Any thread; decoding failures are logged.
    void readObjectStream(quint32 streamNumber) override;
    void addUnreadObjectStream(quint32 streamNumber) override;

    // The queue for `key`, made on first use.
    std::shared_ptr<QThreadPool> operationQueueForKey(const QString &key);

    // --- Pages prepared for selection (QBPDFDocument_SelectionCache.cpp) ---
    // Pages put here after selection preparation, costed by their cacheCost; at first the
    // total is bounded to 100 MiB. Any thread.
    qbpdf::PreparedForSelectionCache &preparedForSelectionCache();
    // Cost and uuid of the last page whose selection data an eviction dropped (0 and empty
    // before any).
    quint64 lastEvictedCost() const;
    QString lastEvictedUUID() const;
    // Called by the cache for each page it evicts, on the evicting thread: the page drops its
    // selection data, except the document's first page, which keeps it. A page that alone
    // exceeds the limit and is evicted a second time in a row raises the limit by 20 %.
    void cacheWillEvictObject(qbpdf::PreparedForSelectionCache &cache, const std::shared_ptr<QBPDFPage> &page);
    // Pages whose content is parsed and text built, bounded by the bytes their content models
    // hold (64 MiB at first); evicted pages let their models go. Any thread.
    qbpdf::ParsedPageCache &parsedPageCache();

    // --- Fonts shared by the pages (QBPDFDocument_Fonts.cpp) ---
    // Each takes the font list lock for its whole work; that lock is never taken while another
    // component's lock is held. Any thread.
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
    bool isEncrypted() const;
    bool isLocked() const;
    // The revision of the security handler in force (0 when none).
    int encryptionAlgorithm() const;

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
    // New passwords, permissions and scheme (see qbpdf::StandardSecurityHandler::setUserPassword);
    // the trailers and the kept Encrypt dictionary follow the handler's dictionary.
    void setUserPassword(const std::optional<QString> &userPassword, const std::optional<QString> &ownerPassword,
                         quint32 permissions, quint32 encryptionType, bool changed,
                         const std::optional<QString> &oldOwnerPassword = std::nullopt);
    // New permissions for the user; the Encrypt dictionary follows.
    void setAccessPermissions(quint32 permissions);

    // --- Permissions (QBPDFDocument_Permissions.cpp) ---
    // Every permission bit: what the owner has unless the permissions were changed.
    static constexpr quint32 kAllPermissions = 0xFFFFFFFC;
    bool isOwner() const;
    // False when the file's security handler is not supported.
    bool canUnlock() const;
    // The file key; empty when the document is not encrypted or has been decrypted.
    QByteArray encryptKey() const;
    // The permissions in force (all of them for the owner unless changed), and those stored.
    quint32 accessPermissions() const;
    quint32 userAccessPermissions() const;
    bool hasAccessForPermissionMasks(quint32 mask, bool userAccess) const;
    void setAccess(bool allowed, quint32 mask);
    bool canPrint() const;
    bool canModify() const;
    bool canCopy() const;
    bool canModifyAnnotations() const;
    bool canFillForm() const;
    bool canExtract() const;
    bool canAssembleDocument() const;
    bool canPrintFullResolution() const;
    bool canUserPrint() const;
    bool canUserModify() const;
    bool canUserCopy() const;
    bool canUserModifyAnnotations() const;
    bool canUserFillForm() const;
    bool canUserExtract() const;
    bool canUserAssembleDocument() const;
    bool canUserPrintFullResolution() const;
    // Each setter changes only its own bit (see setAccess).
    void setCanPrint(bool allowed);
    void setCanModify(bool allowed);
    void setCanCopy(bool allowed);
    void setCanModifyAnnotations(bool allowed);
    void setCanFillForm(bool allowed);
    void setCanExtract(bool allowed);
    void setCanAssembleDocument(bool allowed);
    void setCanPrintFullResolution(bool allowed);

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
    // A new PDF of the bytes' pages as the platform renderer draws them, in a helper process
    // under a time and memory limit; empty, with a log line, when the renderer cannot open
    // them, fails or is stopped. No GUI application needed. Any thread.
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
    qbpdf::LogSink *diagnosticsSink() const override;

    // --- Interactive form (QBPDFDocument_Forms.cpp) ---
    // Reads /AcroForm /Fields (none when it is no array); the accessors read it on first use.
    void checkForFormFields();
    std::shared_ptr<QBPDFObjectArray> acroFormFields();
    void setAcroFormFields(const std::shared_ptr<QBPDFObjectArray> &fields);
    // Fields listed, or else widgets on any page.
    bool hasFields();
    // The widget annotations of all pages, page by page.
    QList<std::shared_ptr<QBPDFAnnotation>> allWidgets();
    // The signatures of the signed signature fields of all pages, page by page.
    QList<std::shared_ptr<QBPDFDigitalSignature>> digitalSignatures();
    // The widgets of the fields of /AcroForm /CO in that order; computed once, then kept.
    QList<std::shared_ptr<QBPDFAnnotation>> acroFormCalculationOrder();
    // None makes the next request compute the order again.
    void setAcroFormCalculationOrder(const std::optional<QList<std::shared_ptr<QBPDFAnnotation>>> &order);

    // --- Page tree (QBPDFDocument_Pages.cpp) ---
    std::shared_ptr<QBPDFObjectDictionary> pagesObject() const { return m_pagesObject; }
    void setPagesObject(const std::shared_ptr<QBPDFObjectDictionary> &pagesObject);
    bool hadFormSubmitInstructionsOnOpen() const { return m_hadFormSubmitInstructionsOnOpen; }
    // Set by a save that put the instruction page in front: the document has it from then on.
    void setHadFormSubmitInstructionsOnOpen(bool had) { m_hadFormSubmitInstructionsOnOpen = had; }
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

    // --- Page list edits (QBPDFDocument_PageList.cpp) ---
    // Indexes are 0-based; an index at or past the end is refused, never taken for the last
    // page. Every change hands the operation that undoes it to the undo registrar. Pages of
    // other documents may stand in the list. Thread that edits the document.
    static constexpr quint64 kNotFound = 0x7FFFFFFFFFFFFFFF;
    quint64 pageCount() const { return quint64(m_pages.size()); }
    // None past the end and for kNotFound.
    std::shared_ptr<QBPDFPage> pageAtIndex(quint64 index) const;
    // The index of the first page equal to `page` (equal page dictionaries), else kNotFound.
    quint64 indexForPage(const std::shared_ptr<QBPDFPage> &page) const;
    // False (nothing changes) for an index past the count or the very page already there.
    bool insertPage(const std::shared_ptr<QBPDFPage> &page, quint64 index);
    // False (nothing changes) for an index at or past the end.
    bool removePageAtIndex(quint64 index);
    // Replaces the whole list (reordering, deleting several pages, pasting, undoing). Outline
    // items that lead to pages leaving the list are parked on those pages and come back with them.
    void setPagesFromArray(const QList<std::shared_ptr<QBPDFPage>> &pages);
    // The first page of the list that `reference` points to, or none.
    std::shared_ptr<QBPDFPage> pageForReference(const QBPDFObjectPtr &reference) const;
    // Receives, for every change of the page list, the operation that undoes it; none
    // registers nothing.
    void setPageListUndoRegistrar(std::function<void(std::function<void()> undo)> registrar);

    // --- Moving page objects between documents (QBPDFDocument_PageTransfer.cpp) ---
    // Copies into this document's store every object that the pages of other documents in
    // `pages` reach, under free numbers, and makes those pages this document's. References to
    // pages of their documents that are not in `pages`, and links to them, are dropped; no
    // reference to an object of another document is left. The root Pages node is rebuilt.
    void addObjectsForPages(const QList<std::shared_ptr<QBPDFPage>> &pages);
    // Replaces by null the objects of this document that only `pages` reach.
    void removeObjectsForPages(const QList<std::shared_ptr<QBPDFPage>> &pages);

    // --- Name trees, named destinations, embedded files, scripts (QBPDFDocument_Names.cpp) ---
    // Read on open; any thread may read the tables.
    // Named destinations: the catalog's /Dests, then the /Names /Dests tree, which wins on a name.
    void processDests();
    QMap<QString, QBPDFObjectPtr> destinations() const;
    // The explicit destination that an array, a dictionary (its /D), a name or a string stands
    // for; none for an unknown name.
    QBPDFObjectPtr resolveDestination(const QBPDFObjectPtr &destination) const;
    // The files of /Names /EmbeddedFiles in tree order; none until a read found that tree.
    void processEmbeddedFiles();
    std::optional<QList<std::shared_ptr<QBPDFFile>>> embeddedFiles() const;
    void setEmbeddedFiles(const std::optional<QList<std::shared_ptr<QBPDFFile>>> &files);
    QList<std::shared_ptr<QBPDFFile>> onlyAttachedFiles() const;
    // onlyAttachedFiles, then page by page the named files of file-attachment annotations
    // (reading each page's annotations). QBPDFDocument_AttachedFiles.cpp.
    QList<std::shared_ptr<QBPDFFile>> attachedFiles() const;
    // The /Names array of the /EmbeddedFiles tree's root, made (direct) where missing.
    std::shared_ptr<QBPDFObjectArray> embeddedFilesNamesArray();
    // Appends the file under its key to the root's /Names array and reads the files again. A
    // new (direct) specification and its embedded streams are stored under new numbers first.
    void addFileToEmbeddedFiles(const std::shared_ptr<QBPDFFile> &file);
    // Removes the file's key and value from the root's /Names array (only the root's is
    // searched); false, logged, when it is not there. The files are read again either way.
    bool removeFileFromEmbeddedFiles(const std::shared_ptr<QBPDFFile> &file);
    // The document scripts of /Names /JavaScript as one text, in tree order; none without them.
    void processEmbeddedJavaScript();
    std::optional<QString> embeddedJavaScriptCode() const;
    void setEmbeddedJavaScriptCode(const std::optional<QString> &code);
    // 1 when the catalog's /PageMode is UseAttachments, else 0.
    int pageMode() const;
    // A portfolio: the catalog has /Collection (it may have no page tree).
    bool isPortfolio() const;

    // --- Portfolio (QBPDFDocument_Collection.cpp) ---
    // Reads the embedded files, then makes the portfolio model when the catalog has
    // /Collection and there are embedded files.
    void processCollection();
    std::shared_ptr<QBPDFCollection> collection() const;
    // The portfolio folder with that ID at or below `start` (the root when none); none.
    std::shared_ptr<QBPDFFolder> folderWithId(quint64 folderId, const std::shared_ptr<QBPDFFolder> &start = nullptr) const;
    // Adds the file to the portfolio folder its key names and to the name tree; false, logged,
    // when there is no such folder or a child there has the file's name.
    bool addFile(const std::shared_ptr<QBPDFFile> &file);
    // Removes the file from its portfolio folder and from the name tree; false, logged, when
    // the folder is missing or the file is not in the tree's root /Names array.
    bool removeFile(const std::shared_ptr<QBPDFFile> &file);

    // --- Document identifiers (QBPDFDocument_Identifiers.cpp) ---
    // Makes an ID of two equal fresh strings when the document has none; false when it has one.
    bool addIDIfNecessary();
    // The newest trailer's ID string at `index`, first 16 bytes as upper-case hexadecimal;
    // empty without one. Read from the trailer as read or last rebuilt by saving.
    QString documentID(quint8 index) const;
    QString originalID() const { return documentID(0); }
    QString modifiedID() const { return documentID(1); }
    // All bytes of the first ID string as upper-case hexadecimal; none without an ID.
    std::optional<QString> permanentID() const;

    // --- Document information (QBPDFDocument_Information.cpp) ---
    // The /Info entries of the newest trailer that has /Info: strings as text, dates as
    // QDateTime, arrays as lists of their strings' texts; empty while awaiting a password.
    QVariantMap documentAttributes() const;
    // Replaces the whole /Info contents with `attributes` (QString, QDateTime, QStringList
    // values); with no /Info anywhere a new one is made. The newest trailer names the /Info
    // written, so that a rewrite keeps it. Ignored while awaiting a password.
    void setDocumentAttributes(const QVariantMap &attributes);
    // The newest trailer's FolvexVersion text; none without it.
    std::optional<QString> folvexVersion() const;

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

    // --- Stored page objects (QBPDFDocument_Imprints.cpp) ---
    // Every page reads its stored page objects (QBPDFPage::setupImprints); true when a page
    // read one. Nothing, false, for a document opened with QBPDFDocumentOptionNoRemoveImprintsKey.
    bool setupImprints();
    // Whether a page stores page objects.
    bool hasImprints();
    // Stores every page's page objects into the page's objects, as a save writes them
    // (replacing an earlier store on the page), ready for the document's rewrite.
    void storeImprintsInPages();
    // The display copy becomes the document's bytes when a page holds page objects and its
    // dictionary still lists their streams: the renderer then leaves them out, since the
    // application draws them itself. The pages' dictionaries change to match.
    void prepareDisplayCopy();


    // --- Saving (QBPDFDocument_Save.cpp) ---
    // The whole store written out decrypted with one classic cross-reference table.
    QByteArray changedDocData();
    // The same bytes written to `device` as they are made, never held whole; false when the
    // device refused some.
    bool writeChangedDocData(QIODevice &device);
    // Rebuilds the bytes from the store (flat rewrite), re-reads them and rebuilds the
    // rendering copy; nothing while skipRefreshingDocData is set. May throw.
    void updateDocData() { updateDocDataWithResetPageContent(true); }
    void updateDocDataWithResetPageContent(bool resetPageContent);
    // Rebuilds the bytes without encryption unless that was done already.
    void decryptDocDataIfNeeded();
    // The header version of a rewrite ("1.7").
    QByteArray writtenVersion(bool encrypted) const;
    // Puts the encryption dictionary in force and the ID its key needs into trailer entries.
    void addEncryptionToTrailer(QBPDFDictionaryMap &entries) const;

    // --- The application's save (QBPDFDocument_Writing.cpp) ---
    // Each writes the full rewrite (or an update) and then rebuilds the document's bytes from
    // what was written; an encrypted document stays encrypted with its key. Caller's thread;
    // nothing else may use the document meanwhile. While a signature is armed both full saves
    // sign it (and disarm); a signing that fails fails the save.
    // The full rewrite in memory; empty when nothing could be written.
    QByteArray dataRepresentationForUpdatedDocument();
    // The full rewrite saved to `path`: written to a temporary file in the target's folder,
    // checked, flushed and put in place of the target; a symbolic link is followed to its file.
    // False, with `error` set and the target as it was, when any step fails.
    bool writeToURL(const QString &path, QString *error = nullptr);
    // `original`, the bytes the document was opened from, followed by one update that holds
    // the objects the save changes or adds; empty, with `error` set, when the document was
    // repaired, is encrypted, or `original` is not its file.
    QByteArray dataRepresentationForIncrementalUpdate(const QByteArray &original, QString *error = nullptr);
    // The same saved to `path` as writeToURL saves.
    bool writeIncrementalUpdateToURL(const QString &path, const QByteArray &original, QString *error = nullptr);
    // Makes `bytes`, a save of this document's objects without encryption, its bytes: re-read
    // with the pages kept, and the rendering copy rebuilt.
    void adoptSavedData(const QBPDFSharedBytes &bytes);

    // --- Signing state (QBPDFDocument_Signing.cpp) ---
    // The identity to sign with at the next save (the signing engine's own object, held
    // opaque here) and the signature field to sign.
    void signDigitallyOnNextSaveWithIdentity(const std::shared_ptr<void> &identity,
                                             const std::shared_ptr<QBPDFAnnotation> &signatureWidget);
    void clearAfterSigningDigitally();
    bool shouldSignDigitallyOnNextSave() const { return m_signingIdentity != nullptr; }
    std::shared_ptr<void> signingIdentity() const { return m_signingIdentity; }
    void setSigningIdentity(const std::shared_ptr<void> &identity) { m_signingIdentity = identity; }
    std::shared_ptr<QBPDFAnnotation> signatureWidgetToSignDigitally() const { return m_signatureWidget; }
    void setSignatureWidgetToSignDigitally(const std::shared_ptr<QBPDFAnnotation> &widget) { m_signatureWidget = widget; }
    // Set by the save that applied a digital signature; the form then says it is signed.
    bool digitallySigned() const { return m_digitallySigned; }
    void setDigitallySigned(bool signedDocument) { m_digitallySigned = signedDocument; }

    // --- Passes over every page (QBPDFDocument_PagePasses.cpp) ---
    // Turns every page upright (its content drawn the same) and, when any page changed,
    // rebuilds and re-reads the bytes. Skipped when opened with the no-rotation option, above
    // 30,000 objects or above 1,000 pages.
    void removePagesRotation();
    // Every page recompresses its images, in page order.
    void compressImages();
    // Whether any page shows recognised text.
    bool containsOCRText();
    // --- Outline and user bookmarks (QBPDFDocument_Outline.cpp) ---
    // Read on open, after the pages, and again on unlocking. Main thread.
    // Replaces the outline root by one read from the catalog's /Outlines (empty without it);
    // the bookmarks item ("My Bookmarks") is put first, its bookmarks sorted by location.
    void processOutline();
    // Adds the items from `first` along /Next to `parent`; a second "My Bookmarks" at the top
    // level adds its children to the first. Stops on loops and at an unreasonable depth.
    void processOutlineLevel(const QBPDFObjectPtr &first, const std::shared_ptr<QBPDFOutline> &parent,
                             bool isBookmark, qint64 level);
    // The invisible root whose children are the top-level items; never none.
    std::shared_ptr<QBPDFOutline> outlineRoot() const;
    void setOutlineRoot(const std::shared_ptr<QBPDFOutline> &root) { m_outlineRoot = root; }
    std::shared_ptr<QBPDFOutline> bookmarksOutlineRoot() const { return m_bookmarksOutlineRoot; }
    void setBookmarksOutlineRoot(const std::shared_ptr<QBPDFOutline> &item) { m_bookmarksOutlineRoot = item; }
    // The children of the bookmarks item; none without one.
    std::optional<QList<std::shared_ptr<QBPDFOutline>>> bookmarks() const;
    // A new bookmarks item, first among the top-level items and the bookmarks item from now on.
    std::shared_ptr<QBPDFOutline> createBookmarksTopLevel();
    // Puts the outline items parked on `pages` back (see setPagesFromArray).
    void addTOCEntriesForPages(const QList<std::shared_ptr<QBPDFPage>> &pages);
    // Takes the items below `startingAt` that lead to one of `pages` out and parks them there.
    void removeTOCEntriesForPages(const QList<std::shared_ptr<QBPDFPage>> &pages, const std::shared_ptr<QBPDFOutline> &startingAt);

    // Rewrites the root Pages node from the page list (Count and Kids).
    void updatePagesObject();
    bool skipRefreshingDocData() const { return m_skipRefreshingDocData; }
    void setSkipRefreshingDocData(bool skip) { m_skipRefreshingDocData = skip; }
    // How many times the bytes were rewritten as a whole since the document was made.
    int wholeFileRewrites() const { return m_wholeFileRewrites; }

private:
    // Rebuilding the bytes, unlocking and refreshing the rendering copy, one at a time. Taken
    // before any component's lock and never by an object.
    mutable std::recursive_mutex m_rebuildLock;
    mutable std::mutex m_dataMutex;
    QBPDFSharedBytes m_data;
    char m_EOL[3] = {'\n', '\0', '\0'};
    int m_EOLLength = 1;

    std::unique_ptr<qbpdf::ObjectStore> m_store;
    std::unique_ptr<qbpdf::CrossReferenceChain> m_crossReference;
    std::unique_ptr<qbpdf::DocumentSecurity> m_security;
    std::unique_ptr<qbpdf::FontRegistry> m_fonts;
    std::unique_ptr<qbpdf::RenderingCopy> m_renderingCopy;
    std::unique_ptr<qbpdf::PageList> m_pageList;
    std::unique_ptr<qbpdf::PageReferenceIndex> m_pageReferences;
    std::unique_ptr<qbpdf::DocumentNames> m_names;
    std::shared_ptr<qbpdf::DocumentForms> m_forms;
    std::mutex m_operationQueuesMutex;
    std::map<QString, std::shared_ptr<QThreadPool>> m_operationQueues;

    // Shared by the attempts of one open, so the document that opens keeps what made the
    // earlier ones fail.
    std::shared_ptr<qbpdf::DocumentDiagnostics> m_diagnostics;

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
    // The rewrite handed to `sink` in parts, in order.
    void fullRewrite(bool keepEncryption, const std::function<void(QByteArrayView)> &sink);
    // Takes a rewrite of the store as the bytes and re-reads them.
    void adoptRewrite(const QBPDFSharedBytes &rewrite, bool resetPageContent);
    void runSetupSteps(const std::optional<QString> &password);
    // The catalog's /Version, when it differs, replaces the header's version text (the major
    // and minor numbers stay the header's).
    void adoptCatalogVersion();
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
    // Rewrites the page tree as one Kids array of the pages' dictionaries, in page order.
    void flattenPageTree();
    void walkKids(const QBPDFArrayList &kids, QBPDFArrayList &pagesObjects,
                  QList<std::shared_ptr<QBPDFObjectDictionary>> &pageObjects, std::set<const void *> &visited, int depth);
    // Parses the nodes of a large page tree on a few threads at once, ahead of its walk.
    void prefetchPageTree(const QBPDFObjectPtr &pages);
    // What the read-ahead found, by kid: the target of a kid parsed, when it is a page tree node
    // (else null; nothing for a kid left to the walk), and the page dictionaries.
    struct PrefetchedPage
    {
        std::shared_ptr<QBPDFObjectDictionary> dictionary;
        // Its text showed that it stores no page objects.
        bool storesNoImprints = false;
    };
    struct ReadAheadKids
    {
        std::vector<std::optional<QBPDFObjectPtr>> nodes;
        std::vector<PrefetchedPage> pages;
    };
    // Reads the object streams of many kids and parses them on a few threads at once; nothing
    // when there are too few of them in object streams for that.
    std::optional<ReadAheadKids> prefetchKids(const QBPDFArrayList &kids);
    // The page dictionaries the read-ahead found in a Kids array, by position, for the walk that
    // follows it (which then neither looks those kids up again nor reads their types); emptied
    // when that walk ends, however it ends. Found by the storage of the array's elements, which
    // the entry holds, so that no other list can take that storage while the entry is there.
    struct PrefetchedKids
    {
        QBPDFArrayList kids;
        std::vector<PrefetchedPage> pages;
    };
    QHash<const void *, PrefetchedKids> m_prefetchedPages;
    // By position among the pages the last walk found: the dictionary of a page read ahead that
    // stores no page objects (else null), for the open's look for stored page objects, which
    // takes it. Compared, never followed: the pages hold their dictionaries, and a walk that
    // rebinds them (the re-read after a rewrite) empties the list first.
    std::vector<const QBPDFObjectDictionary *> m_pagesStoringNoImprints;
    std::shared_ptr<QBPDFObjectDictionary> m_pagesObject;
    QList<std::shared_ptr<QBPDFPage>> m_pages;
    bool m_hadFormSubmitInstructionsOnOpen = false;

    // Outline.
    mutable std::shared_ptr<QBPDFOutline> m_outlineRoot;
    std::shared_ptr<QBPDFOutline> m_bookmarksOutlineRoot;

    // Saving.
    bool m_skipRefreshingDocData = false;
    std::shared_ptr<void> m_signingIdentity;
    std::shared_ptr<QBPDFAnnotation> m_signatureWidget;
    bool m_digitallySigned = false;
    int m_wholeFileRewrites = 0;

    // Declared last so that their pages are released first when the document goes.
    std::unique_ptr<qbpdf::ParsedPageCache> m_parsedPages;
    std::unique_ptr<qbpdf::PreparedPageCache> m_preparedPages;
};
