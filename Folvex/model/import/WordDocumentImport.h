#pragma once

#include "model/import/ImportResult.h"

#include <QString>
#include <QStringList>

// Turns word-processor files into PDF documents: the text is laid out (TextDocumentPrinter) and
// printed to PDF. HTML, Markdown and plain text go on the default paper with margins of 72
// points; RTF is read by our own bounded reader (RZRichTextCodec) onto the paper and margins it
// names. Word and OpenDocument text documents go to LibreOffice when it is installed
// (OfficeDocumentConverter), once their content shows that type. Types are MIME type names.
// Main thread (fonts).
class WordDocumentImport
{
public:
    static inline const QString unreadableDocumentMessage = QStringLiteral("The document could not be read.");
    static inline const QString rtfTooLargeMessage =
        QStringLiteral("The RTF document is too large to be read: it may have at most 4 MB.");
    static constexpr double defaultMargin = 72;

    // Whether files of the type go through the word-processor conversion.
    static bool isWordDocumentType(const QString &mimeType);
    // The same for the type that the path's extension names.
    static bool isWordDocumentFile(const QString &path);
    // The file-name suffixes of those types, as the system's type database names them.
    static QStringList fileSuffixes();
    // The conversion of the whole file, of the type its content and name show.
    static ImportResult makePDFDataFromWordDocumentFile(const QString &path);
    static ImportResult makePDFDataFromWordDocumentData(const QByteArray &data, const QString &mimeType);
    // The same with the type the data's content shows (Markdown, which has no mark of its own,
    // then reads as plain text).
    static ImportResult makePDFDataFromWordDocumentData(const QByteArray &data);
};
