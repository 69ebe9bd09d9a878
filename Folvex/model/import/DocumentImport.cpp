/*
 * Sends a file's bytes to the word-processor or the image converter by MIME type, then wraps the
 * resulting PDF bytes in an engine document. A failed conversion travels on as its message, with a
 * null document.
 */
#include "model/import/DocumentImport.h"

#include "model/import/ImageImport.h"
#include "model/import/WordDocumentImport.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFile>
#include <QMimeDatabase>

bool DocumentImport::isPDFType(const QString &mimeType)
{
    // Looking the name up first turns an alias into the type's main name; an unknown type has an
    // empty name and gives false.
    const QString name = QMimeDatabase().mimeTypeForName(mimeType).name();
    return name == u"application/pdf" || name == u"application/illustrator";
}

ImportResult DocumentImport::makePDFDataFromFile(const QString &path, const QString &mimeType,
                                                 const std::optional<QSizeF> &imagePageSize)
{
    // Decided before opening, because the message for an unreadable file depends on it.
    const bool wordDocument = WordDocumentImport::isWordDocumentType(mimeType);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ImportResult::failure(wordDocument ? WordDocumentImport::unreadableDocumentMessage
                                                  : ImageImport::unreadableImageMessage);
    const QByteArray data = file.readAll();
    return wordDocument ? WordDocumentImport::makePDFDataFromWordDocumentData(data, mimeType)
                        : ImageImport::makePDFDataFromImage(data, imagePageSize);
}

ImportedDocument DocumentImport::pdfDocumentFrom(const ImportResult &result)
{
    if (!result.ok())
        return {nullptr, result.errorMessage};
    return {QBPDFDocument::initWithData(result.pdfData), {}};
}

ImportedDocument DocumentImport::pdfDocumentFromImage(const QByteArray &data, const QString &)
{
    // The type is not used: the image reader finds the format in the bytes.
    return pdfDocumentFrom(ImageImport::makePDFDataFromImage(data));
}

ImportedDocument DocumentImport::pdfDocumentFromWordDocument(const QByteArray &data, const QString &mimeType)
{
    // Without a type, the converter is called with the data alone and works from the content.
    return pdfDocumentFrom(mimeType.isEmpty() ? WordDocumentImport::makePDFDataFromWordDocumentData(data)
                                              : WordDocumentImport::makePDFDataFromWordDocumentData(data, mimeType));
}
