// The write side of the document: the bytes of a save and the safe write of them.
#include "model/document/RZPDFDocument.h"

#include "model/document/DocInfoRules.h"
#include "model/document/FileWriteQueue.h"
#include "model/document/SaveFormatWriter.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/ApplicationInfo.h"
#include "platform/MainThread.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRewriteForStoring.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>
#include <QBPDFKit/signatures/SignatureFields.h>
#include <QBPDFKit/signatures/SignedUpdate.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString cocoaErrorDomain = u"NSCocoaErrorDomain"_s;
// The platform's code for a write that failed for an unknown reason.
constexpr int writeUnknownErrorCode = 512;
const QString pdfTypeName = u"com.adobe.pdf"_s;
const QString tiffTypeName = u"public.tiff"_s;

void setError(DocumentAlert *error, const DocumentAlert &alert)
{
    if (error)
        *error = alert;
}

DocumentAlert saveFailure(const QString &path, const QString &reason, int code = writeUnknownErrorCode)
{
    return {u"The document \u201c%1\u201d could not be saved."_s.arg(QFileInfo(path).fileName()), reason,
            cocoaErrorDomain, code};
}

// The disk's refusal, in the system's words (FileWriteQueue::writeFailure) and with no error
// domain of another platform.
DocumentAlert writeFailure(const QString &path, const QString &reason)
{
    return {u"The document \u201c%1\u201d could not be saved."_s.arg(QFileInfo(path).fileName()), reason, {}, 0};
}

bool writeData(const QString &path, const QByteArray &data, DocumentAlert *error)
{
    const QString failure = FileWriteQueue::writeSafely(path, data);
    if (!failure.isEmpty())
        setError(error, writeFailure(path, failure));
    return failure.isEmpty();
}

// Whether the save's bytes can go after the file's: a plain PDF without new passwords.
bool appendsToFile(const SavePlan &plan, bool scriptPassword)
{
    return plan.format == SavePlan::Format::pdf && !plan.encryptionType && !scriptPassword;
}

// Whether the document is signed, plain, and its bytes are a file's own that an update can follow.
bool holdsSignedFile(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document || document->isEncrypted())
        return false;
    const auto fields = qbpdf::signatureFields(document);
    // The signatures first: asking about the bytes makes a rebuild still owed, a whole rewrite.
    return std::ranges::any_of(fields, [](const qbpdf::SignatureField &field) { return bool(field.signature); })
        && qbpdf::SignedUpdate::holdsAFile(*document);
}

// Writes into `data` the file's bytes with the document's changes appended as an update, or the
// whole rewrite when the file takes no update.
std::function<bool(QBPDFDocument &, QString &)> appendedChanges(const QBPDFSharedBytes &file, QByteArray &data)
{
    return [file, &data](QBPDFDocument &document, QString &reason) {
        data = document.dataRepresentationForIncrementalUpdate(*file, &reason);
        if (data.isEmpty())
            data = document.dataRepresentationForUpdatedDocument();
        return !data.isEmpty();
    };
}

bool adoptsWrittenDocument(SaveOperation operation)
{
    return operation == SaveOperation::save || operation == SaveOperation::saveAs;
}

// Reports the engine document's save progress in percent, never backwards, while it lives; the
// engine's handler is its own meanwhile and the one before it comes back afterwards.
class SaveProgressReport
{
public:
    SaveProgressReport(const std::shared_ptr<QBPDFDocument> &document, const std::function<void(quint32)> &handler)
    {
        if (!handler)
            return;
        handler(0);
        m_document = document;
        m_previous = document->saveProgressHandler();
        document->setSaveProgressHandler([this, handler](double fraction) {
            const auto percent = quint32(fraction * 100);
            if (percent > m_percent)
                handler(m_percent = percent);
        });
    }
    ~SaveProgressReport()
    {
        if (m_document)
            m_document->setSaveProgressHandler(std::move(m_previous));
    }
    SaveProgressReport(const SaveProgressReport &) = delete;
    SaveProgressReport &operator=(const SaveProgressReport &) = delete;

private:
    std::shared_ptr<QBPDFDocument> m_document;
    QBPDFDocument::SaveProgressHandler m_previous;
    quint32 m_percent = 0;
};

} // namespace

bool RZPDFDocument::reportsSaveProgress() const
{
    const auto document = pdfDocument();
    return document && (pageCount() >= kProgressPageCount || document->objectCount() >= kProgressObjectCount);
}

bool RZPDFDocument::applySecurity(const SavePlan &plan, DocumentAlert *error)
{
    if (!plan.passwordVerified() || plan.encryptionVerificationFails()) {
        setError(error, {plan.passwordVerified() ? u"The password contains characters that cannot be used in a PDF password."_s
                                                 : u"The password and its verification differ."_s,
                         {}, {}, 0});
        return false;
    }
    const auto document = pdfDocument();
    // A script's password: the file opens with it and grants everything.
    if (const auto scriptPassword = std::exchange(m_passwordFromSaveScriptCommand, std::nullopt)) {
        setDocumentPassword(scriptPassword);
        document->setUserPassword(scriptPassword, std::nullopt, QBPDFDocument::kAllPermissions,
                                  plan.encryptionType.value_or(QBPDFEncryptionTypeAES128), true);
        return true;
    }
    if (!plan.encryptionType)
        return true;
    // Whoever opened the file with the user's password may not lift the owner's restrictions.
    if (document->isEncrypted() && !document->isOwner()) {
        setError(error, {u"Only the owner of the document may change its security."_s,
                         u"Open the document with its owner password to change its passwords or permissions."_s, {}, 0});
        return false;
    }
    const auto optionalText = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    // The old owner password only from an owner unlock: a user's password never becomes the owner's.
    const auto oldOwnerPassword = document->isOwner() ? documentPassword() : std::nullopt;
    document->setUserPassword(optionalText(plan.userPassword), optionalText(plan.ownerPassword), plan.permissions,
                              *plan.encryptionType, true, oldOwnerPassword);
    setDocumentPassword(optionalText(plan.ownerPassword.isEmpty() ? plan.userPassword : plan.ownerPassword));
    return true;
}

void RZPDFDocument::prepareDocumentInformation()
{
    DocInfoRules::prepareToSave(*this);
}

void RZPDFDocument::preparePageObjectsForSaving()
{
    // A page whose list was never built has nothing to prepare; building it here would read
    // every page of a long document.
    for (const auto &page : pages()) {
        if (!page->hasProcessedImprints())
            continue;
        if (const auto imprints = page->imprintsForSaving()) {
            for (const auto &imprint : *imprints)
                imprint->prepareToSave();
        }
    }
}

void RZPDFDocument::adoptWrittenDocument()
{
    const auto document = pdfDocument();
    // Pages still waiting to be wrapped stay waiting when the save kept every page.
    if (!holdsEnginePages(document->pages())) {
        auto list = pages();
        const auto self = shared_from_this();
        for (qsizetype index = 0; index < document->pages().size(); ++index) {
            const auto &pdfPage = document->pages().at(index);
            if (index >= list.size() || list.at(index)->pdfPage() != pdfPage)
                list.insert(index, RZPDFPage::pageWith(pdfPage, self));
        }
        // Pages past the engine's list wrapped pages that are no longer written.
        list.resize(document->pages().size());
        setPages(list);
    }
    somePagesChanged();
    pagesSavedOrReverted();
}

std::optional<QByteArray> RZPDFDocument::makeSave(const SavePlan &plan, const PDFWriter &writePDF, DocumentAlert *error)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    const auto document = pdfDocument();
    if (!document) {
        setError(error, saveFailure(m_fileURL, u"The document has no content to write."_s));
        return std::nullopt;
    }
    // A file without pages opens nowhere, here or in other readers: the file stays as it was. A
    // portfolio is read for its files, not its pages.
    if (pageCount() == 0 && !isPortfolio()) {
        setError(error, saveFailure(m_fileURL, u"A document without pages cannot be saved."_s));
        return std::nullopt;
    }
    if (!applySecurity(plan, error))
        return std::nullopt;
    const SaveProgressReport progress(document, reportsSaveProgress() ? m_saveProgressHandler : nullptr);
    if (plan.format == SavePlan::Format::tiff) {
        QString reason;
        auto data = plan.formatWriter ? plan.formatWriter->write(*this, plan, reason) : std::nullopt;
        if (!data)
            setError(error, saveFailure(m_fileURL, reason.isEmpty() ? u"The document could not be written."_s : reason));
        return data;
    }
    prepareDocumentInformation();
    preparePageObjectsForSaving();
    QString reason;
    // Nothing written is a failure: empty data would replace the file with nothing.
    if (!writePDF(*document, reason)) {
        setError(error, saveFailure(m_fileURL, reason.isEmpty() ? u"The document could not be written."_s : reason));
        return std::nullopt;
    }
    {
        const std::lock_guard guard(m_atomicMutex);
        m_extraDocuments.clear();
    }
    if (adoptsWrittenDocument(m_currentSaveOperationType))
        adoptWrittenDocument();
    return QByteArray();
}

std::optional<QByteArray> RZPDFDocument::dataOfType(const SavePlan &plan, DocumentAlert *error)
{
    QByteArray pdf;
    const auto made = makeSave(
        plan,
        [&pdf](QBPDFDocument &document, QString &) {
            pdf = document.dataRepresentationForUpdatedDocument();
            return !pdf.isEmpty();
        },
        error);
    if (!made || plan.format == SavePlan::Format::tiff)
        return made;
    return pdf;
}

void RZPDFDocument::readStoredRewrite(const std::shared_ptr<QBPDFDocument> &written, quint64 editsThen,
                                      const QByteArray &data)
{
    // A revert or another save may have replaced the engine document or its bytes since.
    if (written == pdfDocument() && editsThen == m_edits)
        written->adoptStoredRewrite(data);
}

bool RZPDFDocument::refusesTarget(const QString &path, DocumentAlert *error) const
{
    const QFileInfo target(path);
    // A file marked read-only stays so also for a user whom the system would let write it.
    if (target.exists() && (!target.isWritable() || !target.permission(QFileDevice::WriteOwner))) {
        setError(error, saveFailure(path, u"You don\u2019t have permission to write the file."_s, kReadOnlyTargetCode));
        return true;
    }
    return false;
}

bool RZPDFDocument::takesWrittenFile(SaveOperation operation, const SavePlan &plan)
{
    // A TIFF is an export: the document stays a PDF document of its own file.
    return plan.format == SavePlan::Format::pdf
        && (adoptsWrittenDocument(operation) || operation == SaveOperation::autosaveInPlace);
}

void RZPDFDocument::finishWrite(const QString &path, SaveOperation operation, const SavePlan &plan, bool written)
{
    // An autosave in place wrote the document's own file, which a Save As may have changed
    // since the autosave began.
    if (written && takesWrittenFile(operation, plan) && operation != SaveOperation::autosaveInPlace) {
        setFileURL(path);
        pdfDocument()->setFileURL(path);
        m_wasCreatedFromImage = false;
    }
    Q_EMIT saveFinished({path, plan.format == SavePlan::Format::tiff ? tiffTypeName : pdfTypeName, operation, written});
}

bool RZPDFDocument::writeSafelyToURL(const QString &path, SaveOperation operation, const SavePlan &plan,
                                     DocumentAlert *error)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    if (refusesTarget(path, error))
        return dropArmedSignature();
    // A write still queued from an autosave lands first, so this one has the last word.
    FileWriteQueue::waitForDone();
    m_currentSaveOperationType = operation;
    bool written = false;
    if (signsByUpdate(plan)) {
        written = writeSignedUpdate(path, error);
    } else if (appendsToFile(plan, bool(m_passwordFromSaveScriptCommand)) && holdsSignedFile(pdfDocument())) {
        // A whole rewrite moves the bytes that earlier signatures cover: the changes go after
        // them, and an armed signature after the changes, in an update of its own.
        QByteArray data;
        written = makeSave(plan, appendedChanges(pdfDocument()->dataRepresentation(), data), error).has_value()
            && (pdfDocument()->shouldSignDigitallyOnNextSave() ? writeSignedUpdate(path, error) : writeData(path, data, error));
    } else if (takesWrittenFile(operation, plan)) {
        // The engine writes the file as it makes the bytes, never holding them all, puts it in
        // place only when it is whole, and reads on from it: only for the document's own file,
        // since a copy may be changed by others.
        written = makeSave(
                      plan, [&path](QBPDFDocument &document, QString &reason) { return document.writeToURL(path, &reason); },
                      error)
                      .has_value();
    } else if (const auto data = dataOfType(plan, error)) {
        written = writeData(path, *data, error);
    }
    if (written && takesWrittenFile(operation, plan))
        m_documentEdited = false;
    finishWrite(path, operation, plan, written);
    return written || dropArmedSignature();
}

void RZPDFDocument::armDigitalSignature(const std::shared_ptr<void> &identity, const std::shared_ptr<QBPDFAnnotation> &widget)
{
    const bool onlyChange = !m_documentEdited;
    pdfDocument()->signDigitallyOnNextSaveWithIdentity(identity, widget);
    setDocumentEdited(true);
    m_editsWhenOnlySigning = onlyChange ? std::optional(m_edits) : std::nullopt;
}

bool RZPDFDocument::signsByUpdate(const SavePlan &plan) const
{
    const auto engine = pdfDocument();
    return appendsToFile(plan, bool(m_passwordFromSaveScriptCommand)) && m_editsWhenOnlySigning == m_edits && engine
        && qbpdf::SignedUpdate::signsArmedAsUpdate(*engine);
}

bool RZPDFDocument::writeSignedUpdate(const QString &path, DocumentAlert *error)
{
    // The document information and page objects stay as the file has them: nothing else changed.
    QString reason;
    const bool written = qbpdf::SignedUpdate::signArmedDocument(
        pdfDocument(),
        [&path](const QByteArray &signedFile, QString *failure) {
            *failure = FileWriteQueue::writeSafely(path, signedFile);
            return failure->isEmpty();
        },
        &reason, documentPassword());
    if (!written) {
        setError(error, saveFailure(path, reason));
        return false;
    }
    if (adoptsWrittenDocument(m_currentSaveOperationType))
        adoptWrittenDocument();
    return true;
}

bool RZPDFDocument::dropArmedSignature()
{
    // Armed for the save the user asked for, not for whichever save comes next: the user signs
    // again from the field.
    if (const auto engine = pdfDocument(); engine && engine->shouldSignDigitallyOnNextSave())
        engine->clearAfterSigningDigitally();
    return false;
}

bool RZPDFDocument::writeSafelyInBackground(const QString &path, SaveOperation operation,
                                            std::function<void(bool written)> done, DocumentAlert *error)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    if (refusesTarget(path, error))
        return false;
    // A whole rewrite in place would move the bytes the file's signatures cover: the changes go
    // after them, as a save writes them, and the answer comes in a later turn as it does below.
    // A signature armed for the user's save is not the autosave's to use: it waits for that save.
    if (operation == SaveOperation::autosaveInPlace && holdsSignedFile(pdfDocument())) {
        if (pdfDocument()->shouldSignDigitallyOnNextSave())
            return false;
        const bool written = writeSafelyToURL(path, operation, {}, error);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done), written] { if (done) done(written); },
            Qt::QueuedConnection);
        return true;
    }
    m_currentSaveOperationType = operation;
    const SavePlan plan;
    // The engine reads what it wrote only once it is on disk: the main thread makes the rewrite
    // in one turn and reads it in another, the queue's thread joins its bytes and writes them,
    // and a failed write leaves the document on its old bytes.
    std::function<QByteArray()> bytes;
    const auto made = makeSave(
        plan,
        [&bytes](QBPDFDocument &document, QString &) {
            bytes = QBPDFRewriteForStoring(document);
            return bool(bytes);
        },
        error);
    if (!made) {
        finishWrite(path, operation, plan, false);
        return false;
    }
    // Edits made while the bytes are written mark the document edited again; a failed write
    // gives back the mark it takes now.
    const bool takesFile = takesWrittenFile(operation, plan);
    const bool wasEdited = takesFile && std::exchange(m_documentEdited, false);
    ++m_backgroundWrites;
    FileWriteQueue::enqueue([weak = weak_from_this(), engine = std::weak_ptr(pdfDocument()), edits = m_edits, path, operation,
                             bytes, wasEdited, done = std::move(done)] {
        const QByteArray data = bytes();
        const QString failure = FileWriteQueue::writeSafely(path, data);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, engine, edits, data, path, operation, failure, wasEdited, done] {
                const auto document = weak.lock();
                if (!document)
                    return;
                --document->m_backgroundWrites;
                const bool written = failure.isEmpty();
                if (written) {
                    document->readStoredRewrite(engine.lock(), edits, data);
                } else {
                    QBLogging::write(u"Autosave failed: %1"_s.arg(writeFailure(path, failure).oneLine()));
                    document->m_documentEdited = document->m_documentEdited || wasEdited;
                }
                document->finishWrite(path, operation, {}, written);
                if (done)
                    done(written);
            },
            Qt::QueuedConnection);
    });
    return true;
}

QString RZPDFDocument::pathForTempFile() const
{
    // A private folder of its own: nobody else can place or swap a file there.
    QTemporaryDir folder(QDir::tempPath() + u"/XXXXXXXX"_s);
    if (!folder.isValid())
        return {};
    folder.setAutoRemove(false);
    return folder.filePath(m_fileURL.isEmpty() ? u"Untitled.pdf"_s : QFileInfo(m_fileURL).fileName());
}

std::optional<QString> RZPDFDocument::tempFile(DocumentAlert *error)
{
    const QString path = pathForTempFile();
    if (path.isEmpty()) {
        setError(error, saveFailure(u"Untitled.pdf"_s, u"No temporary folder could be made."_s));
        return std::nullopt;
    }
    if (!writeSafelyToURL(path, SaveOperation::saveTo, {}, error)) {
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        return std::nullopt;
    }
    return path;
}
