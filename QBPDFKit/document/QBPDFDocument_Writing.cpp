#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFFileReadAhead.h>
#include <QBPDFKit/document/QBPDFRewriteForStoring.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentSaving.h"
#include "security/StandardSecurityHandler.h"
#include "support/FileBytes.h"

#include <QBPDFKit/support/QBPDFException.h>

QByteArray QBPDFDocument::dataRepresentationForUpdatedDocument()
{
    return qbpdf::documentSavingFunctions().saveFullRewriteToMemory(shared_from_this());
}

QByteArray QBPDFDocument::dataRepresentationForStoring()
{
    const auto bytes = QBPDFRewriteForStoring(*this);
    return bytes ? bytes() : QByteArray();
}

std::function<QByteArray()> QBPDFRewriteForStoring(QBPDFDocument &document)
{
    return qbpdf::documentSavingFunctions().saveFullRewriteForStoring(document.shared_from_this());
}

std::function<void()> QBPDFFileReadAhead(QBPDFDocument &document)
{
    const QBPDFSharedBytes bytes = qbpdf::documentDetail(document).sourceBytes();
    const qbpdf::FileBytes *file = qbpdf::FileBytes::backing(bytes);
    const bool reads = file && !file->isLoaded(0, file->size());
    // Only plain bytes are copied through, so only they are scanned.
    const qbpdf::StandardSecurityHandler &security = qbpdf::documentDetail(document).securityHandler();
    const std::function<void()> rewriteAhead = qbpdf::documentSavingFunctions().rewriteAhead(
        document, !security.encryptDictionary() && security.encryptKey().isEmpty());
    return [bytes, reads, rewriteAhead] {
        try {
            if (reads)
                qbpdf::FileBytes::loadAllInParts(bytes);
            rewriteAhead();
        } catch (const qbpdf::NamedException &) {
            // The file changed or cannot be read: the document's own reads report it.
        }
    };
}

bool QBPDFDocument::adoptStoredRewrite(const QByteArray &stored)
{
    return qbpdf::documentSavingFunctions().adoptStoredRewrite(shared_from_this(), stored);
}

bool QBPDFDocument::writeToURL(const QString &path, QString *error)
{
    return qbpdf::documentSavingFunctions().saveFullRewriteToFile(shared_from_this(), path, error);
}

QByteArray QBPDFDocument::dataRepresentationForIncrementalUpdate(const QByteArray &original, QString *error)
{
    return qbpdf::documentSavingFunctions().saveIncrementalUpdateToMemory(shared_from_this(), original, error);
}

bool QBPDFDocument::writeIncrementalUpdateToURL(const QString &path, const QByteArray &original, QString *error)
{
    return qbpdf::documentSavingFunctions().saveIncrementalUpdateToFile(shared_from_this(), path, original, error);
}

void qbpdf::QBPDFDocumentPrivate::adoptSavedData(const QBPDFSharedBytes &bytes)
{
    if (m_skipRefreshingDocData)
        return;
    // The pages' parses stay: the application's objects for their content and the undo steps
    // of content edits point into them, and what was saved is what they parsed.
    adoptRewrite(bytes, false);
    m_rewritesAtSavedBytes = m_wholeFileRewrites;
}
