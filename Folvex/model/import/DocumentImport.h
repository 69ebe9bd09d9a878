#pragma once

#include "model/import/ImportResult.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QBPDFDocument;

// An engine document made from an image or a word-processor file, or the message that says why
// there is none.
struct ImportedDocument
{
    std::shared_ptr<QBPDFDocument> document;
    QString errorMessage;
};

// The way in for files that are not PDF: a word-processor file or an image becomes the bytes of
// a new PDF document, which the caller opens with the engine and whose first save asks for a
// name. When an image import fails, the caller tries the data as PDF before it shows the
// message. Main thread (text layout needs fonts).
class DocumentImport
{
public:
    // Whether the engine reads files of the type directly (PDF and PDF-based Illustrator files).
    static bool isPDFType(const QString &mimeType);
    // The conversion of the file at `path` of the type `mimeType` (FileContentType::of):
    // word-processor types are laid out as text, every other type is read as an image (on pages
    // of `imagePageSize` when given, see ImageImport).
    static ImportResult makePDFDataFromFile(const QString &path, const QString &mimeType,
                                            const std::optional<QSizeF> &imagePageSize = {});
    // The open path's converters: the engine document made from image or word-processor bytes
    // (the format taken from the content, or from `mimeType` when given: a name can tell
    // what content alone does not), or the message when they cannot be converted.
    static ImportedDocument pdfDocumentFromImage(const QByteArray &data, const QString &mimeType = {});
    static ImportedDocument pdfDocumentFromWordDocument(const QByteArray &data, const QString &mimeType = {});
    // The engine document made from a conversion's PDF bytes, or the conversion's message.
    static ImportedDocument pdfDocumentFrom(const ImportResult &result);
};
