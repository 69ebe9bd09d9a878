/*
 * Opens, finds and closes documents for scripts where no window can put a question to the user.
 * The answering calls here call `done` once, before they return; a subclass may override them to
 * answer later. The reading itself is in `read`, and OpenedDocuments tries findOpen first, so a
 * file already in its list is not read again.
 */
#include "services/scripting/ScriptableDocuments.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"

#include <QDir>
#include <QFileInfo>

namespace {

void setError(ScriptingError *error, const QString &text)
{
    // The caller may pass null when it does not want the reason.
    if (error)
        *error = {ScriptingError::kCommandFailed, text};
}

} // namespace

void ScriptableDocuments::openAnswering(const QString &path, const QString &password, Opened done)
{
    ScriptingError error;
    const auto document = open(path, password, &error);
    // A null document tells that opening failed, and `error` then says why.
    done(document, error);
}

std::shared_ptr<RZPDFDocument> ScriptableDocuments::read(const QString &path, const QString &password,
                                                         ScriptingError *error, bool *needsPassword)
{
    if (!QDir::isAbsolutePath(path) || !QFileInfo(path).isFile()) {
        if (error)
            *error = {ScriptingError::kParameterError,
                      u"The file to open must be given by an absolute path to an existing file."_s};
        return nullptr;
    }
    auto document = RZPDFDocument::create();
    OpenPipeline pipeline(document);
    // An empty password counts as none given.
    if (!password.isEmpty())
        pipeline.setScriptPassword(password);
    const OpenResult result = pipeline.readFromURL(path);
    if (result.opened)
        return document;
    // Written only when the pipeline did not open the file. A bad path or a success leaves it
    // untouched, so the caller must set it beforehand.
    if (needsPassword)
        *needsPassword = result.needsPassword;
    if (result.needsPassword)
        setError(
            error,
            u"The document \u201c%1\u201d is locked: open it with its password."_s.arg(QFileInfo(path).fileName()));
    else if (result.needsRepairConsent)
        setError(error,
                 u"The document \u201c%1\u201d is damaged: open it in Folvex to choose whether to keep the "
                 u"repaired version."_s.arg(QFileInfo(path).fileName()));
    else
        setError(error, result.error ? result.error->oneLine() : u"The document could not be opened."_s);
    return nullptr;
}

void ScriptableDocuments::closeAnswering(const std::shared_ptr<RZPDFDocument> &document, Closed done)
{
    // A refused document stays open. Both this test and `close` are virtual, so a subclass decides
    // what counts as unsaved and what closing does.
    if (hasUnsavedChanges(document)) {
        done(ScriptingError{ScriptingError::kCommandFailed,
                            u"The document has unsaved changes: save it before closing it."_s});
        return;
    }
    close(document);
    done(std::nullopt);
}

qint64 ScriptableDocuments::currentPage(const std::shared_ptr<RZPDFDocument> &) const
{
    return 0;
}

void ScriptableDocuments::goToPage(const std::shared_ptr<RZPDFDocument> &, qint64) { }

std::shared_ptr<RZPDFDocument> ScriptableDocuments::findOpen(const QList<std::shared_ptr<RZPDFDocument>> &documents,
                                                             const QString &path)
{
    const QFileInfo wanted(path);
    for (const auto &document : documents) {
        // A document without a file path is passed over. QFileInfo compares locations, not
        // spelling, so /a/./x.pdf matches /a/x.pdf.
        if (!document->fileURL().isEmpty() && QFileInfo(document->fileURL()) == wanted)
            return document;
    }
    return nullptr;
}

std::shared_ptr<RZPDFDocument> OpenedDocuments::open(const QString &path, const QString &password,
                                                     ScriptingError *error)
{
    // The open document is answered as it stands, with its unsaved changes, and the password plays
    // no part.
    if (auto document = findOpen(m_documents, path))
        return document;
    auto document = read(path, password, error);
    // A failed read adds nothing, so the list holds no null documents.
    if (document)
        m_documents.append(document);
    return document;
}

bool ScriptableDocuments::hasUnsavedChanges(const std::shared_ptr<RZPDFDocument> &document) const
{
    return document->isDocumentEdited();
}

void ScriptableDocuments::startOCR(const std::shared_ptr<RZPDFDocument> &, std::optional<qint64>, Recognized done)
{
    done(ScriptingError::notAvailable(QStringLiteral("Text recognition")));
}
