#include "services/scripting/ScriptableDocuments.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"

#include <QDir>
#include <QFileInfo>

namespace {

void setError(ScriptingError *error, const QString &text)
{
    if (error)
        *error = {ScriptingError::kCommandFailed, text};
}

} // namespace

std::shared_ptr<RZPDFDocument> ScriptableDocuments::read(const QString &path, const QString &password,
                                                         ScriptingError *error)
{
    if (!QDir::isAbsolutePath(path) || !QFileInfo(path).isFile()) {
        if (error)
            *error = {ScriptingError::kParameterError,
                      u"The file to open must be given by an absolute path to an existing file."_s};
        return nullptr;
    }
    auto document = RZPDFDocument::create();
    OpenPipeline pipeline(document);
    if (!password.isEmpty())
        pipeline.setScriptPassword(password);
    const OpenResult result = pipeline.readFromURL(path);
    if (result.opened)
        return document;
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

std::shared_ptr<RZPDFDocument> ScriptableDocuments::findOpen(const QList<std::shared_ptr<RZPDFDocument>> &documents,
                                                             const QString &path)
{
    const QFileInfo wanted(path);
    for (const auto &document : documents) {
        if (!document->fileURL().isEmpty() && QFileInfo(document->fileURL()) == wanted)
            return document;
    }
    return nullptr;
}

std::shared_ptr<RZPDFDocument> OpenedDocuments::open(const QString &path, const QString &password,
                                                     ScriptingError *error)
{
    if (auto document = findOpen(m_documents, path))
        return document;
    auto document = read(path, password, error);
    if (document)
        m_documents.append(document);
    return document;
}

bool ScriptableDocuments::hasUnsavedChanges(const std::shared_ptr<RZPDFDocument> &document) const
{
    return document->isDocumentEdited();
}
