#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/support/Diagnostic.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>
#include <QBPDFKit/security/QBPDFPermissions.h>

#include <QList>
#include <QMap>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QIODevice;
class QPainter;
class QThreadPool;
class QBPDFAnnotation;
class QBPDFDigitalSignature;
class QBPDFCollection;
class QBPDFFile;
class QBPDFFolder;
class QBPDFFont;
class QBPDFOutline;
class QBPDFPage;
class QBPDFRenderingCopy;
namespace qbpdf {
class QBPDFDocumentPrivate;
}

// Open options of QBPDFDocument::initWithData (boolean values; others are ignored).
// Keep the stored application page objects in the bytes (no display copy).
inline const QString QBPDFDocumentOptionNoRemoveImprintsKey = QStringLiteral("QBPDFDocumentOptionNoRemoveImprintsKey");
// Leave page rotation as the file has it.
inline const QString QBPDFDocumentOptionNoRemoveRotationKey = QStringLiteral("QBPDFDocumentOptionNoRemoveRotationKey");

// Posted after each page a save writes, the document as sender; "QBPDFDocumentSavePercentage"
// holds the page's index divided by the page count.
inline const QString QBPDFDocumentSaveProgressNotification = QStringLiteral("QBPDFDocumentSaveProgress");

// A PDF document: its bytes, its store of indirect objects and what is read from them (pages,
// outline, names, form, security), and the saves that write it back. Documents live in
// std::shared_ptr; objects, pages and outline items hold their document weakly. Members say
// where a thread or a thrown exception matters.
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

    // The current file bytes, all of them: a file opened from its path is read whole first
    // (FolvexParseFailure when it changed since it was opened).
    QBPDFSharedBytes dataRepresentation() const;
    // The size of those bytes, without reading a file opened from its path.
    qsizetype dataSize() const;
    void setDataRepresentation(const QBPDFSharedBytes &data);
    // YES once the bytes have been rebuilt without encryption (or never needed decryption).
    bool pastDecryption() const;
    // 0 plain, 1 decrypt when first read, 2 encrypt with the object key when written.
    int encryptionStatus() const;
    void setEncryptionStatus(int status);

    // The line end of the header line (LF, CR or CRLF); lines the document writes end with it.
    QByteArray EOL() const;
    int EOLLength() const;

    // This document as the handle that objects made for it take (QBPDFMakeDictionaryWithID(map,
    // document->objectHolder(), number, generation), copyWithDocument(), setDocument()); it shares
    // the document's ownership, so the document must live in a std::shared_ptr. Any thread.
    std::shared_ptr<qbpdf::IndirectObjectHolder> objectHolder();

    // For a document that is read and never changed (a text extraction, say): frees the
    // objects parsed so far that nothing outside the document holds; they are read again from
    // the bytes when next asked for, so memory stays bounded by what is in use. Does nothing
    // once an object of the document was changed. How many were freed. Main thread, with no
    // other call on the document running.
    qsizetype releaseUnheldObjects();

    // Lexer entry points: the object at `offset` of `data`, read for this document. Throw
    // FolvexParseFailure without QBPDFParseOptionInline. Any thread.
    QBPDFObjectPtr objectAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options,
                                  quint32 objectNumber, quint32 generation);
    QBPDFObjectPtr numberAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options);

    // --- Object store ---
    // Registers `object` under the number and generation (nothing for number 0): a reference
    // becomes the store's entry itself; any other object is owned by the store and gets an
    // entry made from it. Store entries are shared by everything that reads N G R, so set a
    // placeholder's flags before registering it. Takes the store's lock.
    void setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation);
    // The store's entry (resolved NO) or its target (resolved YES, parsed on first use,
    // outside the store's lock); nothing when the number is not registered.
    QBPDFObjectPtr objectWithNumber(quint32 objectNumber, quint32 generation, bool resolved);
    // The generation's entries or targets, by ascending number when `sorted`.
    QBPDFArrayList objectsWithGeneration(quint32 generation, bool sorted, bool resolved);
    // The newest-generation entry (or target) of every registered number.
    QBPDFArrayList allObjectsSorted(bool sorted, bool resolved);
    // How many entries allObjectsSorted lists, without making an entry of each unread object.
    qsizetype objectEntryCount();
    // The generations present, ascending.
    QList<quint32> generations() const;
    // One more than the highest number registered (0 when empty).
    quint32 objectCount() const;
    // Reloads the store after a save: a list starting at object 1 replaces the store; the
    // count becomes the last number + 1.
    void setObjects(const QBPDFArrayList &objects);

    // --- Cross-reference chain ---
    // Finds the newest section from "startxref" (recovering a slightly wrong offset), reads
    // the chain and registers one placeholder per object; parses no object and decodes no
    // object stream. False when the newest section is a cross-reference stream that cannot
    // be read; throws FolvexParseFailure when no section can be found. Opening thread only.
    bool workTrailer();
    // Offset of the newest section as finally used (its entries: qbpdf::crossReferenceEntries).
    quint64 startxref() const;

    // The queue for `key`, made on first use.
    std::shared_ptr<QThreadPool> operationQueueForKey(const QString &key);

    // --- Pages prepared for selection ---
    // Cost and uuid of the last page whose selection data an eviction dropped (0 and empty
    // before any).
    quint64 lastEvictedCost() const;
    QString lastEvictedUUID() const;

    // --- Fonts shared by the pages ---
    // Each takes the font list lock for its whole work. Any thread.
    // The first listed font whose dictionary equals `fontDictionary`, or none.
    std::shared_ptr<QBPDFFont> lookupFont(const QBPDFObjectPtr &fontDictionary) const;
    void addFont(const std::shared_ptr<QBPDFFont> &font);
    void removeFonts(const QList<std::shared_ptr<QBPDFFont>> &fonts);

    // --- Opening ---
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
    QString pdfVersion() const;
    quint64 majorVersion() const;
    quint64 minorVersion() const;
    // Whether the open needed the repaired attempt, and the renderer's redraw.
    bool repairTry() const;
    bool secondTry() const;
    // Opened from the renderer's redraw: annotations and form fields are gone.
    bool wasOpenedOnSecondTry() const;
    bool noRemoveImprints() const;
    bool noRemoveRotation() const;
    QString fileURL() const;
    void setFileURL(const QString &fileURL);
    std::shared_ptr<QBPDFObjectDictionary> rootObject() const;
    void setRootObject(const std::shared_ptr<QBPDFObjectDictionary> &root);
    std::shared_ptr<QBPDFObjectArray> documentID() const;
    // The Encrypt dictionary of the newest trailer, when the file is encrypted.
    std::shared_ptr<QBPDFObjectDictionary> encryptDictionary() const;
    bool isEncrypted() const;
    bool isLocked() const;
    // The file is encrypted and no password has opened it yet (isLocked).
    bool awaitingPassword() const { return isLocked(); }
    // The revision of the security handler in force (0 when none).
    int encryptionAlgorithm() const;

    // --- Security ---
    // Reads the trailer's Encrypt dictionary into the security handler and tries the empty user
    // password; false when the document stays locked. Nothing for an unencrypted document. For a
    // document read with workTrailer() alone; opening calls it itself.
    bool evaluateEncryption();
    // Unlocks with a user or owner password. A document opened locked then finishes opening
    // (pages and a rendering copy that remembers the password in memory). False for a wrong
    // password, an unsupported handler or a failed Perms check; nothing changes then.
    bool unlockWithPassword(const QString &password);
    // Reads every string and stream of the store so that each holds its plain bytes.
    void decryptAllObjects();
    // New passwords, permissions and scheme (a QBPDFEncryptionType); `changed` says the
    // permissions were edited. The trailers and the kept Encrypt dictionary follow the new
    // encryption dictionary.
    void setUserPassword(const std::optional<QString> &userPassword, const std::optional<QString> &ownerPassword,
                         quint32 permissions, quint32 encryptionType, bool changed,
                         const std::optional<QString> &oldOwnerPassword = std::nullopt);
    // New permissions for the user; the Encrypt dictionary follows.
    void setAccessPermissions(quint32 permissions);

    // --- Permissions ---
    // Every permission bit: what the owner has unless the permissions were changed.
    static constexpr quint32 kAllPermissions = QBPDFPermissions::kAllPermissions;
    bool isOwner() const;
    // False when the file's security handler is not supported.
    bool canUnlock() const;
    // The file key; empty when the document is not encrypted or has been decrypted.
    QByteArray encryptKey() const;
    // The permissions in force (all of them for the owner unless changed), and those stored.
    quint32 accessPermissions() const;
    quint32 userAccessPermissions() const;
    bool hasAccessForPermissionMasks(quint32 mask, bool userAccess) const;
    // The same two as values, read as the security handler's revision reads them.
    QBPDFPermissions permissions() const;
    QBPDFPermissions userPermissions() const;
    // Stores the value's bits as the user's permissions (setAccessPermissions), unchanged or not:
    // start from userPermissions() to change some of them only.
    void setPermissions(QBPDFPermissions permissions);

    // Empties the store (the font list belongs to it too).
    void resetContent();
    // Re-reads the current bytes and rebinds the existing pages to the re-read dictionaries.
    void refreshDocData();
    void refreshDocDataWithResetPageContent(bool resetPageContent);

    // --- Repair ---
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

    // --- Diagnostics ---
    // What the engine logged while reading this document, in order, with the object number and
    // offset where known; for a repaired document also what made the earlier attempts fail.
    // Any thread.
    QList<qbpdf::Diagnostic> diagnostics() const;

    // --- Interactive form ---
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

    // --- Page tree ---
    std::shared_ptr<QBPDFObjectDictionary> pagesObject() const;
    void setPagesObject(const std::shared_ptr<QBPDFObjectDictionary> &pagesObject);
    bool hadFormSubmitInstructionsOnOpen() const;
    // Builds the page list from the root Pages node, flattening a tree whose Count is wrong.
    void prepPages();
    // Walks a Kids list depth first into the Pages nodes met and the page dictionaries.
    void processKids(const QBPDFArrayList &kids, QBPDFArrayList &pagesObjects,
                     QList<std::shared_ptr<QBPDFObjectDictionary>> &pageObjects);
    const QList<std::shared_ptr<QBPDFPage>> &pages() const;
    // Stores the list and numbers its pages 0, 1, 2 ...
    void setPages(const QList<std::shared_ptr<QBPDFPage>> &pages);
    // Sets every page's rendering-copy index from the root's Kids (flat trees only).
    void updatePageIndexes();

    // --- Page list edits ---
    // Indexes are 0-based; an index at or past the end is refused, never taken for the last
    // page. Every change hands the operation that undoes it to the undo registrar. Pages of
    // other documents may stand in the list. Thread that edits the document.
    static constexpr quint64 kNotFound = 0x7FFFFFFFFFFFFFFF;
    quint64 pageCount() const;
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
    // The first annotation, pages in list order and each page's annotations in order (read
    // first), whose dictionary has object number `number`; 0 finds the first direct one. None
    // when no annotation has it.
    std::shared_ptr<QBPDFAnnotation> annotationWithObjectNumber(quint32 number) const;
    // Receives, for every change of the page list, the operation that undoes it (the
    // application's undo); none registers nothing.
    void setPageListUndoRegistrar(std::function<void(std::function<void()> undo)> registrar);

    // --- Moving page objects between documents ---
    // Copies into this document's store every object that the pages of other documents in
    // `pages` reach, under free numbers, and makes those pages this document's. References to
    // pages of their documents that are not in `pages`, and links to them, are dropped; no
    // reference to an object of another document is left. The root Pages node is rebuilt.
    void addObjectsForPages(const QList<std::shared_ptr<QBPDFPage>> &pages);
    // Replaces by null the objects of this document that only `pages` reach.
    void removeObjectsForPages(const QList<std::shared_ptr<QBPDFPage>> &pages);

    // --- Name trees, named destinations, embedded files, scripts ---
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
    // (reading each page's annotations).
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

    // --- Portfolio ---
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

    // --- Document identifiers ---
    // Makes an ID of two equal fresh strings when the document has none; false when it has one.
    bool addIDIfNecessary();
    // The newest trailer's ID string at `index`, first 16 bytes as upper-case hexadecimal;
    // empty without one. Read from the trailer as read or last rebuilt by saving.
    QString documentID(quint8 index) const;
    QString originalID() const;
    QString modifiedID() const;
    // All bytes of the first ID string as upper-case hexadecimal; none without an ID.
    std::optional<QString> permanentID() const;

    // --- Document information ---
    // The /Info entries of the newest trailer that has /Info: strings as text, dates as
    // QDateTime, arrays as lists of their strings' texts; empty while awaiting a password.
    QVariantMap documentAttributes() const;
    // Replaces the whole /Info contents with `attributes` (QString, QDateTime, QStringList
    // values); with no /Info anywhere a new one is made. The newest trailer names the /Info
    // written, so that a rewrite keeps it. Ignored while awaiting a password.
    void setDocumentAttributes(const QVariantMap &attributes);
    // The newest trailer's FolvexVersion text; none without it.
    std::optional<QString> folvexVersion() const;

    // --- Rendering copy ---
    // The copy of the current bytes that the platform renderer draws; pages are 1-based. Any
    // thread. The renderer loads the copy when it is first used (drawn, counted or asked for),
    // so opening a large file does not wait for it; its failures are logged then.
    void updateCGDocument(const std::optional<QString> &password);
    // Draws page `number` into the painter (one unit per point); false when nothing was drawn.
    bool CGPDFDrawPageNumber(quint32 number, QPainter &painter);
    bool hasCGPDFDocument() const;
    int CGPDFNumberOfPages() const;
    // The page numbers handed out for drawing since the copy was built.
    std::set<quint32> requestedCGPageIndexes() const;
    // The document's own rendering copy, shared by every thread that draws through the document
    // (their drawings take turns); nothing when there is none. Any thread.
    std::shared_ptr<QBPDFRenderingCopy> renderingCopy();
    // A rendering copy of the current bytes for one render thread (QBPDFRenderingCopy), opened
    // with the password of the document's own copy, which is not built for it; nothing when the
    // renderer cannot open the bytes or they stay locked. Any thread; the renderer parses the
    // bytes again, so callers keep the copy for many drawings.
    std::shared_ptr<QBPDFRenderingCopy> newRenderingCopy();
    // Grows whenever the bytes the renderer draws are replaced (rebuilt, unlocked).
    quint64 renderingCopyGeneration() const;

    // --- Stored page objects ---
    // Every page reads its stored page objects; true when a page read one. Nothing, false, for
    // a document opened with QBPDFDocumentOptionNoRemoveImprintsKey.
    bool setupImprints();
    // Whether a page stores page objects.
    bool hasImprints();

    // --- Saving ---
    // The whole store written out decrypted with one classic cross-reference table.
    QByteArray changedDocData();
    // The same bytes written to `device` as they are made, never held whole; false when the
    // device refused some.
    bool writeChangedDocData(QIODevice &device);
    // Rebuilds the bytes from the store (flat rewrite), re-reads them and rebuilds the
    // rendering copy; nothing while skipRefreshingDocData is set. May throw.
    void updateDocData();
    void updateDocDataWithResetPageContent(bool resetPageContent);
    // The same rebuild (keeping the pages' content) left until the bytes are next read on this
    // thread: dataRepresentation, the rendering copy, a save. A run of edits costs one rewrite,
    // not one each; other threads read the bytes as they were meanwhile, which still hold every
    // object the edits did not replace.
    void updateDocDataLater();
    // The same for changes a full rewrite writes as they stand (this document's own objects
    // changed or added, the page list as it was): such a save of an unencrypted document does not
    // rebuild the bytes first, which would hold the old, the rebuilt and the saved bytes at once.
    void updateDocDataForReadersLater();
    // The rebuild updateDocDataLater left, when one is pending and this is the thread that left it.
    void updateDocDataIfOutdated();
    // Rebuilds the bytes without encryption unless that was done already.
    void decryptDocDataIfNeeded();

    // --- The application's save ---
    // Each writes the full rewrite (or an update) and then rebuilds the document's bytes from
    // what was written; an encrypted document stays encrypted with its key. Caller's thread;
    // nothing else may use the document meanwhile. While a signature is armed both full saves
    // sign it (and disarm); a signing that fails fails the save.
    // The full rewrite in memory; empty when nothing could be written.
    QByteArray dataRepresentationForUpdatedDocument();
    // The same bytes for a caller that stores them before the document reads them, so that the
    // caller's thread is not held by both at once: a plain document reads on from its current
    // bytes, which still hold every object it has not parsed, until adoptStoredRewrite; an
    // encrypted or signed one re-reads at once.
    QByteArray dataRepresentationForStoring();
    // Rebuilds the document's bytes from `stored`, the bytes of the last
    // dataRepresentationForStoring, once the caller has stored them. False, with nothing done,
    // when there is nothing to read (it re-read at once, or a later save replaced it) or an
    // object changed since: the document then reads on from its current bytes.
    bool adoptStoredRewrite(const QByteArray &stored);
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

    // --- Save progress ---
    // Receives how far a save of the document has come, as a fraction from 0 to 1, synchronously
    // on the saving thread. Set and read like the signing state, before and after the save;
    // none stops the reports.
    using SaveProgressHandler = std::function<void(double fraction)>;
    void setSaveProgressHandler(SaveProgressHandler handler);
    SaveProgressHandler saveProgressHandler() const;
    // Tells the handler, and the observers of QBPDFDocumentSaveProgressNotification, that a save
    // has come so far. The full rewrite reports after each page it writes (the page's index
    // divided by the page count); so may a caller that writes the document in a form of its own.
    void reportSaveProgress(double fraction);

    // --- Signing state ---
    // The identity to sign with at the next save (the signing engine's own object, held
    // opaque here) and the signature field to sign.
    void signDigitallyOnNextSaveWithIdentity(const std::shared_ptr<void> &identity,
                                             const std::shared_ptr<QBPDFAnnotation> &signatureWidget);
    void clearAfterSigningDigitally();
    bool shouldSignDigitallyOnNextSave() const;
    std::shared_ptr<void> signingIdentity() const;
    void setSigningIdentity(const std::shared_ptr<void> &identity);
    std::shared_ptr<QBPDFAnnotation> signatureWidgetToSignDigitally() const;
    void setSignatureWidgetToSignDigitally(const std::shared_ptr<QBPDFAnnotation> &widget);
    // Set by the save that applied a digital signature; the form then says it is signed.
    bool digitallySigned() const;
    void setDigitallySigned(bool signedDocument);

    // --- Passes over every page ---
    // Turns every page upright (its content drawn the same) and, when any page changed,
    // rebuilds and re-reads the bytes. Skipped when opened with the no-rotation option, above
    // 30,000 objects or above 1,000 pages.
    void removePagesRotation();
    // Every page recompresses its images, in page order.
    void compressImages();
    // Whether any page shows recognised text.
    bool containsOCRText();

    // --- Outline and user bookmarks ---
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
    std::shared_ptr<QBPDFOutline> bookmarksOutlineRoot() const;
    void setBookmarksOutlineRoot(const std::shared_ptr<QBPDFOutline> &item);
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
    bool skipRefreshingDocData() const;
    void setSkipRefreshingDocData(bool skip);
    // How many times the bytes were rewritten as a whole since the document was made.
    int wholeFileRewrites() const;

private:
    // The engine's side of the document (QBPDFKit/document/QBPDFDocumentDetail.h): its
    // components, their locks and the steps of opening, repair and saving.
    friend class qbpdf::QBPDFDocumentPrivate;
    std::unique_ptr<qbpdf::QBPDFDocumentPrivate> d;
};
