#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRewriteForStoring.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentSaving.h"

QByteArray QBPDFDocument::dataRepresentationForUpdatedDocument()
{
    return qbpdf::saveFullRewriteToMemory(shared_from_this());
}

QByteArray QBPDFDocument::dataRepresentationForStoring()
{
    const auto bytes = QBPDFRewriteForStoring(*this);
    return bytes ? bytes() : QByteArray();
}

std::function<QByteArray()> QBPDFRewriteForStoring(QBPDFDocument &document)
{
    return qbpdf::saveFullRewriteForStoring(document.shared_from_this());
}

bool QBPDFDocument::adoptStoredRewrite(const QByteArray &stored)
{
    return qbpdf::adoptStoredRewrite(shared_from_this(), stored);
}

bool QBPDFDocument::writeToURL(const QString &path, QString *error)
{
    return qbpdf::saveFullRewriteToFile(shared_from_this(), path, error);
}

QByteArray QBPDFDocument::dataRepresentationForIncrementalUpdate(const QByteArray &original, QString *error)
{
    return qbpdf::saveIncrementalUpdateToMemory(shared_from_this(), original, error);
}

bool QBPDFDocument::writeIncrementalUpdateToURL(const QString &path, const QByteArray &original, QString *error)
{
    return qbpdf::saveIncrementalUpdateToFile(shared_from_this(), path, original, error);
}

void qbpdf::QBPDFDocumentPrivate::adoptSavedData(const QBPDFSharedBytes &bytes)
{
    if (m_skipRefreshingDocData)
        return;
    adoptRewrite(bytes, true);
}
