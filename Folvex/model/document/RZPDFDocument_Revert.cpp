// Reverting the document to its file.
#include "model/document/RZPDFDocument.h"

#include "model/document/OpenPipeline.h"
#include "platform/MainThread.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/document/QBPDFDocument.h>

bool RZPDFDocument::revertToContentsOfURL(const QString &path, DocumentAlert *error)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    // Read into a document of its own, so that a failed read leaves this one as it was.
    const auto reread = RZPDFDocument::create();
    reread->setDocumentPassword(documentPassword());
    OpenPipeline pipeline(reread);
    const OpenResult result = pipeline.readFromURL(path);
    if (!result.opened) {
        // A revert cannot stop to ask: a file that now needs consent or another password fails.
        if (error)
            *error = result.error.value_or(DocumentAlert::unreadableFile(path));
        return false;
    }
    setPdfDocument(reread->pdfDocument());
    setPages({});
    m_computedDocumentBounds = false;
    setFileURL(path);
    m_wasCreatedFromImage = reread->wasCreatedFromImage();
    m_documentEdited = false;
    wrapEnginePages();
    // Every step holds pages and objects of the engine document just dropped: undoing one
    // would bring them back into this one.
    m_undoManager.removeAllActions();
    return true;
}

bool RZPDFDocument::revertToSavedWithURL(const QString &path)
{
    DocumentAlert error;
    if (revertToContentsOfURL(path, &error))
        return true;
    QBLogging::write(u"Couldn't revert to saved document: %1"_s.arg(error.oneLine()));
    return false;
}
