#pragma once

#include "model/import/ImportResult.h"

#include <QByteArrayView>
#include <QString>

using namespace Qt::StringLiterals;

// Makes PDF of Word (97–2004 and 2007) and OpenDocument text documents with LibreOffice's
// "soffice", when it is installed, run headless as a program with an argument list: in a
// private temporary folder that holds the document, the PDF and a fresh LibreOffice profile
// (macros off, links never updated, so nothing the document names is fetched), killed with
// everything it started when it runs past the time-out. The type comes from the content.
// makePDFData waits for the converter; the window's open runs an OfficeConversionJob instead,
// which it follows without waiting. Main thread or any other.
class OfficeDocumentConverter
{
public:
    static inline const QString programName = u"soffice"_s;
    static constexpr int kTimeoutMilliseconds = 60000;
    // A larger PDF is refused rather than read into memory.
    static constexpr qint64 kMaxPDFBytes = qint64(512) << 20;

    static inline const QString wordType = u"application/msword"_s;
    static inline const QString wordOpenXMLType = u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s;
    static inline const QString openDocumentTextType = u"application/vnd.oasis.opendocument.text"_s;

    static inline const QString missingProgramMessage = QStringLiteral(
        "Word and OpenDocument documents are converted by LibreOffice, and its program “soffice” was not found. "
        "Install LibreOffice to open this document.");
    // %1: the seconds waited.
    static inline const QString timedOutMessage =
        QStringLiteral("LibreOffice (“soffice”) did not finish converting the document within %1 seconds.");
    static inline const QString failedMessage = QStringLiteral("LibreOffice (“soffice”) could not convert the document.");
    static inline const QString tooLargeMessage =
        QStringLiteral("The PDF that LibreOffice (“soffice”) made of the document is too large to open.");

    // The office type that the data's content shows: an OLE2 file with a Word document stream,
    // a ZIP archive holding "word/document.xml", or an OpenDocument text package; else empty.
    static QString typeOfContent(QByteArrayView data);
    // The PDF made of the data, whose content shows `type` (typeOfContent), or the message
    // saying why there is none.
    static ImportResult makePDFData(const QByteArray &data, const QString &type,
                                    int timeoutMilliseconds = kTimeoutMilliseconds);
};
