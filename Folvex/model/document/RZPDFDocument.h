#pragma once

#include "model/document/AutosavePolicy.h"
#include "model/document/DocumentAlert.h"
#include "model/document/FieldChange.h"
#include "model/document/PageChange.h"
#include "model/document/SavePlan.h"
#include "model/document/SaveReport.h"
#include "model/page/RZPDFAnnotLinksDest.h"
#include "model/page/RZPageDocumentLink.h"

#include <QBPDFKit/security/QBPDFPermissions.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QDateTime>
#include <QHash>
#include <functional>

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <utility>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

using namespace Qt::StringLiterals;

class QBPDFAnnotation;
class QBPDFDocument;
class QBPDFPage;
class RZPDFImprint;
class RZPDFPage;

// The application's document: the engine document a file was read into and the application
// pages that wrap its pages, one per engine page and in the same order. It answers for the page
// list, the permissions and the passwords, and tells the rest of the application of changes by
// its signals. Reading is OpenPipeline's business. Its pages reach it as their
// RZPageDocumentLink.
//
// Main thread, except the atomic accessors (pdfDocument, pages, extraDocuments,
// documentPassword), which worker threads may read, and the change reports, which any thread may
// make: the document lives on the main thread, so a listener connected with a context object
// of that thread hears every report there, in order.
class RZPDFDocument : public QObject, public std::enable_shared_from_this<RZPDFDocument>, public RZPageDocumentLink
{
    Q_OBJECT
public:
    // A document kept alive because pages or page objects were taken from it.
    using ExtraDocument = std::variant<std::shared_ptr<QBPDFDocument>, std::shared_ptr<RZPDFDocument>>;
    // What answering the password prompt did.
    enum class PasswordAnswer { Unlocked, TryAgain, Close };
    static constexpr qint32 kPasswordTriesAllowed = 3;
    static constexpr qint64 kNotFound = -1;

    // No engine document, no pages; on the main thread whichever thread makes it.
    static std::shared_ptr<RZPDFDocument> create();
    RZPDFDocument() = default;
    RZPDFDocument(const RZPDFDocument &) = delete;
    RZPDFDocument &operator=(const RZPDFDocument &) = delete;

    std::shared_ptr<QBPDFDocument> pdfDocument() const;
    void setPdfDocument(const std::shared_ptr<QBPDFDocument> &document);
    // The pages in page order (a copy of the list; the list is replaced on every change). Pages
    // not asked for yet are made first: pageCount, pageAtIndex and pagesInRange make fewer.
    QList<std::shared_ptr<RZPDFPage>> pages() const;
    void setPages(const QList<std::shared_ptr<RZPDFPage>> &pages);
    std::vector<ExtraDocument> extraDocuments() const;
    void addExtraDocument(const ExtraDocument &document);
    std::optional<QString> documentPassword() const;
    void setDocumentPassword(const std::optional<QString> &password);

    QString fileURL() const { return m_fileURL; }
    void setFileURL(const QString &fileURL) { m_fileURL = fileURL; }
    bool wasCreatedFromImage() const { return m_wasCreatedFromImage; }
    void setWasCreatedFromImage(bool fromImage) { m_wasCreatedFromImage = fromImage; }
    bool hasValidDigitalSignatures() const { return m_hasValidDigitalSignatures; }
    void setHasValidDigitalSignatures(bool valid) { m_hasValidDigitalSignatures = valid; }
    std::optional<bool> signatureValidity(quint32 signatureObject) const override;
    // The validity of each signed signature by its dictionary's number, as a check found it:
    // signature fields on pages already made draw again to show it.
    void setSignatureValidity(const QHash<quint32, bool> &validity);
    // Locked against editing (a PDF/A archive document opened locked): as with valid
    // signatures, the permissions that change content answer no until it is unlocked.
    bool isLocked() const { return m_locked; }
    void lock() { m_locked = true; }
    void unlock() { m_locked = false; }
    bool isPortfolio() const;
    // The document's undo stack; page commands register their inverses here.
    qbpdf::UndoManager &undoManager() { return m_undoManager; }

    // --- Reading (OpenPipeline calls these) ---
    // Drops the engine document and the pages and forgets the document bounds.
    void resetForRead();
    // Appends every engine page in order to the page list and reports pagesChanged, then
    // pagesWereSavedOrReverted. Each is wrapped in an application page on first use.
    void wrapEnginePages();

    // --- Passwords and permissions ---
    bool isPasswordProtected() const;
    qint32 passwordTries() const { return m_passwordTries; }
    // The prompt the password sheet shows: none before the first failure, then
    // "Password Incorrect. Try Again.".
    std::optional<QString> passwordPrompt() const;
    // The sheet's OK with `password`: unlocks the engine document and wraps its pages, or counts
    // a failure (an empty password too) and says whether to ask again or close.
    PasswordAnswer answerPassword(const QString &password);

    // The engine document's permissions in force and those stored for users. Without an engine
    // document everything is permitted and setPermissions does nothing. While valid digital
    // signatures are held, or while it is locked, the permissions that change content answer no; their bits stay, so
    // a value set back stores what the engine document held.
    QBPDFPermissions permissions() const;
    QBPDFPermissions userPermissions() const;
    void setPermissions(QBPDFPermissions permissions);

    // --- Page list; every edit keeps the engine document's list in step ---
    qint64 pageCount() const;
    // The index must be in range.
    std::shared_ptr<RZPDFPage> pageAtIndex(qint64 index) const;
    QList<std::shared_ptr<RZPDFPage>> pagesInRange(qint64 location, qint64 length) const;
    // kNotFound when absent.
    qint64 indexOfPage(const std::shared_ptr<RZPDFPage> &page) const;
    qint64 pageIndexOfImprint(const RZPDFImprint &imprint) const;
    // Appends a page that wraps an engine page the engine document already has; reports nothing.
    void addPage(const std::shared_ptr<RZPDFPage> &page);
    // Appends pages of another document, with an outline item titled `title` ("---" for none)
    // that leads to the first of them and holds the outline items they brought. Their form
    // fields whose names the document uses already get free ones.
    void addPages(const QList<std::shared_ptr<RZPDFPage>> &pages, const std::optional<QString> &title);
    // The index must not exceed pageCount.
    void insertPage(const std::shared_ptr<RZPDFPage> &page, qint64 index);
    void removePage(const std::shared_ptr<RZPDFPage> &page);
    // Ignores an index at or past the end.
    void removePageAtIndex(qint64 index);
    // Replaces the whole list (reordering, undo, copies) and reports pagesWereReordered.
    void setPagesReordered(const QList<std::shared_ptr<RZPDFPage>> &pages);
    // The same, then each page gets back the link targets saved at its index (none past the
    // end of `linksDest`); without `linksDest` no link is touched. (RZPDFDocument_Links.cpp)
    void setPages(const QList<std::shared_ptr<RZPDFPage>> &pages,
                  const std::optional<QList<RZPDFAnnotLinksDest>> &linksDest);
    // Every page's link targets, in page order, taken before the list changes.
    QList<RZPDFAnnotLinksDest> savePagesAnnotLinksDestArray() const;

    // --- Change reports (any thread) ---
    // Reports pagesChanged with what `change` knows (by default: nothing, no page named).
    void somePagesChanged(const PageChange &change = {});
    // Reports pagesChanged naming the values given.
    void pageChanged(const std::shared_ptr<RZPDFPage> &page, const std::shared_ptr<RZPDFImprint> &imprint,
                     const std::optional<QRectF> &rect, const std::optional<QRectF> &prevRect, bool endEditing);
    // Reports pagesWereSavedOrReverted.
    void pagesSavedOrReverted();
    // A form field's value changed to `value`: reports fieldValueChanged.
    void fieldChanged(RZPDFImprint &field, const QVariant &value);

    // --- Form fields ---
    // The field names of every page, in page order, duplicates kept.
    QStringList widgetNames() const;
    // The rest (RZPDFDocument_Forms.cpp) runs each page's form operation in page order.
    // The fields named `name`; empty when there is none.
    QList<std::shared_ptr<RZPDFImprint>> widgetsNamed(const QString &name) const;
    // The members of every page whose engine object is a form widget.
    QList<std::shared_ptr<RZPDFImprint>> allWidgets() const;
    // The widgets whose full name lies below the partial name ("a" finds "a.b", not "a" or
    // "ab"): the children of the parent field that scripts address by that name.
    QList<std::shared_ptr<RZPDFImprint>> widgetsBelowPartialName(const QString &partialName) const;
    // Every field back to its default value; then one pages-changed report.
    void resetForm();
    // The fields named `name` take `value` on every page.
    void setFieldName(const QString &name, const QString &value);
    // Before pages of another document join this one: their fields get names unused here,
    // distinct fields distinct ones, and a field spread over several of the pages one.
    void renameDuplicatedFieldNamesIn(const QList<std::shared_ptr<RZPDFPage>> &pages) const;
    // The first required field, in page order, that no field of its class and name anywhere in
    // the document fills; none when all are filled or the engine document has no fields.
    std::shared_ptr<RZPDFImprint> formFieldRequiredAndNotFilled() const;
    // The page object that edits the engine widget; none when its page is not at its index.
    std::shared_ptr<RZPDFImprint> widgetForPDFWidget(const std::shared_ptr<QBPDFAnnotation> &widget) const;

    // --- Geometry ---
    // The union of the page bounds at the origin, computed once per read.
    QRectF bounds();
    // Past the last page: defaultPageSizeForCreation.
    QRectF boundsOfPage(qint64 index) const;
    qint32 rotationOfPage(qint64 index) const;
    // The size of the pair of facing pages that holds page `index`, at the origin.
    QRectF boundsOfFacingPage(qint64 index, bool facingPageOne) const;
    static QRectF defaultPageSizeWhenNone() { return {0, 0, 612, 792}; }
    // US Letter, portrait, until printing gives the document a paper of its own.
    QRectF defaultPageSizeForCreation() const { return {0, 0, 612, 792}; }
    qint32 defaultPageRotationWhenNone() const { return 0; }

    // --- Saving (RZPDFDocument_Save.cpp) ---
    // The platform's error for a target that exists and may not be written.
    static constexpr int kReadOnlyTargetCode = -3003;
    // From this many pages, or objects, a save reports its progress.
    static constexpr qint64 kProgressPageCount = 31;
    static constexpr quint32 kProgressObjectCount = 1001;
    // Unsaved changes: set by edits, cleared by a save in place and by a revert.
    bool isDocumentEdited() const { return m_documentEdited; }
    void setDocumentEdited(bool edited)
    {
        m_edits += edited ? 1 : 0;
        if (std::exchange(m_documentEdited, edited) != edited)
            Q_EMIT documentEditedChanged(edited);
    }
    // Arms the engine to sign `widget` with `identity` at the next save, an unsaved change. When
    // it is the only one, that save appends the signature to the file as read, as a signing tool
    // does, which keeps earlier signatures valid.
    void armDigitalSignature(const std::shared_ptr<void> &identity, const std::shared_ptr<QBPDFAnnotation> &widget);
    // Save must ask for a name first: the document was made from an image or a text document,
    // or was never saved.
    bool saveNeedsName() const { return m_wasCreatedFromImage || m_fileURL.isEmpty(); }
    // A password the scripting save command gave; the next save encrypts with it, then forgets it.
    void setPasswordFromSaveScriptCommand(const std::optional<QString> &password) { m_passwordFromSaveScriptCommand = password; }
    // Receives a large document's save progress in percent, never decreasing within one save.
    void setSaveProgressHandler(std::function<void(quint32 percent)> handler) { m_saveProgressHandler = std::move(handler); }
    bool reportsSaveProgress() const;
    SaveOperation currentSaveOperationType() const { return m_currentSaveOperationType; }
    // Scripts, OCR, printing and export record here what autosave must wait for.
    AutosavePolicy::Activity &autosaveActivity() { return m_autosaveActivity; }
    // The print job's choices: free-text comments and notes print only when asked for. Read by
    // page objects deciding whether they print, on any thread.
    bool printComments() const { return m_printComments; }
    void setPrintComments(bool print) { m_printComments = print; }
    bool printNotes() const { return m_printNotes; }
    void setPrintNotes(bool print) { m_printNotes = print; }
    // The bytes of the save under way, as the plan asks: passwords and permissions applied, the
    // document information and the page objects prepared; after a save in place or a save-as
    // the page list wraps the written engine document. None when the plan's passwords do not
    // verify or nothing could be written (`error` says why). Main thread.
    std::optional<QByteArray> dataOfType(const SavePlan &plan, DocumentAlert *error = nullptr);
    // Writes the document to `path` in one step (a temporary file renamed over the target), so
    // that a failed write leaves the old file whole. Refuses an existing read-only target
    // (kReadOnlyTargetCode). After success a save or save-as makes `path` the document's file
    // and clears the edited state. Reports saveFinished after every write that was not refused.
    // A digital signature armed for the save goes with a failed one: the document stays unsigned.
    bool writeSafelyToURL(const QString &path, SaveOperation operation, const SavePlan &plan,
                          DocumentAlert *error = nullptr);
    // An autosave's write with the bytes made now and written on FileWriteQueue's thread, so
    // the main thread does not wait for the disk: refuses a read-only target as above; an
    // autosave in place clears the edited state now and sets it again when the write fails.
    // The engine reads the written bytes after the write, in a turn of their own, unless the
    // document changed meanwhile. `done` runs on the main thread after saveFinished. False, with
    // `done` never called, when the target was refused or no bytes were made. Main thread, with
    // an event loop.
    bool writeSafelyInBackground(const QString &path, SaveOperation operation, std::function<void(bool written)> done,
                                 DocumentAlert *error = nullptr);
    // A path in a new private folder in the temporary folder, named as the document's file
    // ("Untitled.pdf" without one); empty when no folder could be made.
    QString pathForTempFile() const;
    // The document written as a copy (save-to) to pathForTempFile, for another program to take:
    // the path, or none when the write failed (`error` says why; the folder is removed). The
    // document and its page list stay as they are; the folder is left for the receiver.
    std::optional<QString> tempFile(DocumentAlert *error = nullptr);
    // A write of writeSafelyInBackground is under way.
    bool isWritingInBackground() const { return m_backgroundWrites > 0; }

    // --- Reverting (RZPDFDocument_Revert.cpp) ---
    // Reads the file at `path` again and takes its pages, with the document's password; a
    // file that cannot be read without a question fails, and the document stays as it was.
    bool revertToContentsOfURL(const QString &path, DocumentAlert *error = nullptr);
    // The same, logging "Couldn't revert to saved document: %@" when it fails.
    bool revertToSavedWithURL(const QString &path);

Q_SIGNALS:
    // Pages were added, removed or changed, or a page object changed: `change` says what the
    // report knows. Listeners of the page list (the window's column, autosave, scripting) and
    // of the pages' pixels (the page view) hear it.
    void pagesChanged(const PageChange &change);
    // The page list was read again: after a read, an unlock, a revert or a save that adopted
    // what it wrote.
    void pagesWereSavedOrReverted();
    // The page list was replaced as a whole (reordering, undo, copies).
    void pagesWereReordered();
    // A write that was not refused ended (after a failed one too), on the main thread.
    void saveFinished(const SaveReport &report);
    // setDocumentEdited changed the edited state: an edit that reported no page change (a
    // moved object) is seen too.
    void documentEditedChanged(bool edited);
    // A form field took another value: the document's form scripts recalculate.
    void fieldValueChanged(const FieldChange &change);

private:
    // --- What its pages ask ---
    std::shared_ptr<RZPDFDocument> linkedDocument() override { return shared_from_this(); }
    QList<std::shared_ptr<RZPDFPage>> documentPages() const override { return pages(); }
    QStringList documentWidgetNames() const override { return widgetNames(); }
    void reportPageChange(const std::shared_ptr<RZPDFPage> &page, const std::shared_ptr<RZPDFImprint> &imprint,
                          const std::optional<QRectF> &rect, const std::optional<QRectF> &prevRect,
                          bool endEditing) override
    {
        pageChanged(page, imprint, rect, prevRect, endEditing);
    }
    void reportFieldChange(RZPDFImprint &field, const QVariant &value) override { fieldChanged(field, value); }
    void markEdited() override { setDocumentEdited(true); }
    qbpdf::UndoManager &documentUndoManager() override { return m_undoManager; }
    RZImprintPageLink::PrintChoices printChoices() const override { return {m_printComments, m_printNotes}; }

    // Applies the plan's or a script's passwords; false when they do not verify.
    bool applySecurity(const SavePlan &plan, DocumentAlert *error);
    void prepareDocumentInformation();
    void preparePageObjectsForSaving();
    // Wraps the engine pages that the page list does not wrap yet, after a real save.
    void adoptWrittenDocument();
    // Writes the engine document the way the caller chooses; false with a reason (or none) when
    // nothing usable was written.
    using PDFWriter = std::function<bool(QBPDFDocument &document, QString &reason)>;
    // The steps every save takes around the write: security, progress, the document
    // information and page objects, then `writePDF`; afterwards the extra documents are let go
    // and a real save adopts what was written. A TIFF's bytes (from the plan's format writer);
    // an empty array once a PDF was written; none on failure.
    std::optional<QByteArray> makeSave(const SavePlan &plan, const PDFWriter &writePDF, DocumentAlert *error);
    // After a background write: the engine document reads the bytes it wrote unless the document
    // was changed since they were made (it then reads on from its old bytes, which hold the same).
    void readStoredRewrite(const std::shared_ptr<QBPDFDocument> &written, quint64 editsThen, const QByteArray &data);
    bool refusesTarget(const QString &path, DocumentAlert *error) const;
    // The write makes `path` the document's file.
    static bool takesWrittenFile(SaveOperation operation, const SavePlan &plan);
    // After a write: the document takes the file when it should, and saveFinished reports it.
    void finishWrite(const QString &path, SaveOperation operation, const SavePlan &plan, bool written);
    // Drops a digital signature armed for the next save; answers false, the failed save's result.
    bool dropArmedSignature();
    // Whether the save signs by appending to the file: only the armed signature changed and the
    // plan asks for a plain PDF.
    bool signsByUpdate(const SavePlan &plan) const;
    bool writeSignedUpdate(const QString &path, DocumentAlert *error);

    // The engine document, made empty first when there is none.
    std::shared_ptr<QBPDFDocument> ensuredPdfDocument();
    // The engine's permissions (`query`), all without an engine document, less those valid
    // digital signatures take away.
    QBPDFPermissions permitted(QBPDFPermissions (QBPDFDocument::*query)() const) const;

    // Wraps the engine page waiting at `index`, if any; under m_atomicMutex.
    void wrapLocked(qsizetype index) const;
    void wrapAllLocked() const;
    // Whether the page models stand for `enginePages` in their order, wrapped or still waiting.
    bool holdsEnginePages(const QList<std::shared_ptr<QBPDFPage>> &enginePages) const;

    mutable std::mutex m_atomicMutex; // guards the four atomic fields below
    std::shared_ptr<QBPDFDocument> m_pdfDocument;
    // A large document's pages cost memory when opened: a slot stays empty, its engine page
    // waiting at the same index of m_unwrapped, until the page is first asked for.
    mutable QList<std::shared_ptr<RZPDFPage>> m_pages;
    mutable QList<std::shared_ptr<QBPDFPage>> m_unwrapped;
    mutable qsizetype m_unwrappedCount = 0;
    std::vector<ExtraDocument> m_extraDocuments;
    std::optional<QString> m_documentPassword;

    QString m_fileURL;
    QRectF m_documentBounds;
    bool m_computedDocumentBounds = false;
    bool m_wasCreatedFromImage = false;
    bool m_hasValidDigitalSignatures = false;
    mutable std::mutex m_signatureValidityMutex;
    QHash<quint32, bool> m_signatureValidity;
    bool m_locked = false;
    qint32 m_passwordTries = 0;
    qbpdf::UndoManager m_undoManager;
    bool m_documentEdited = false;
    // Edits marked since the document was made: a background write knows whether one came meanwhile.
    quint64 m_edits = 0;
    // The edit count at an arming that was the only unsaved change.
    std::optional<quint64> m_editsWhenOnlySigning;
    std::optional<QString> m_passwordFromSaveScriptCommand;
    std::function<void(quint32)> m_saveProgressHandler;
    SaveOperation m_currentSaveOperationType = SaveOperation::save;
    AutosavePolicy::Activity m_autosaveActivity;
    std::atomic<bool> m_printComments = false;
    std::atomic<bool> m_printNotes = false;
    qint32 m_backgroundWrites = 0;
};
