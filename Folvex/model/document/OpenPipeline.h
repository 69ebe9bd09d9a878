#pragma once

#include "model/document/DocumentAlert.h"
#include "model/import/DocumentImport.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class OfficeConversionJob;
class QBPDFDocument;
class QObject;
class RZPDFDocument;

// Where a read stands when it returns. Exactly one of the five holds: the document is open
// (its pages wrapped), the user must say whether to keep a repaired version, the user must give
// a password, LibreOffice must convert the document first, or the read failed with the alert
// to show (or, after a declined repair or a cancelled conversion, with nothing more to say).
struct OpenResult
{
    bool opened = false;
    bool needsRepairConsent = false;
    bool needsPassword = false;
    bool needsConversion = false;
    std::optional<DocumentAlert> error;
};

// How a file's content reads: PDF goes to the engine, images and word-processor files are
// converted to PDF first.
enum class DocumentType { pdf, image, word };

// Reads a file into an RZPDFDocument: the type by content, the engine document from the data
// (images and word-processor files through their converters), the user's consent to a repaired
// version, the password, the unsupported security handler, and finally the wrapped pages. No
// dialog runs inside a read: a question ends the read with the result saying what to ask, and
// the answer continues it (answerRepair, answerPassword). Where the caller must not wait for
// LibreOffice (a window's open), the conversion of a Word or OpenDocument file ends the read the
// same way (answerConversion). Main thread.
class OpenPipeline
{
public:
    // Converts image or word-processor data to an engine document, or says why it cannot. The
    // import's converters where a caller gives none.
    // `mimeType` is the file's type where a file was read, else empty.
    using Converter = std::function<ImportedDocument(const QByteArray &data, const QString &mimeType)>;
    struct Converters
    {
        Converter image;
        Converter word;
    };

    explicit OpenPipeline(std::shared_ptr<RZPDFDocument> document, Converters converters = {});

    // The type of the file's content: PDF by content whatever its name says; else an image or
    // a word-processor file by its MIME type (an unknown type is tried as an image).
    static DocumentType typeOfFile(const QString &path);

    // Word and OpenDocument files end the read with needsConversion instead of waiting for
    // LibreOffice; the caller runs makeOfficeConversion's job and hands its end to
    // answerConversion.
    void setDefersOfficeConversion(bool defer) { m_defersOfficeConversion = defer; }
    // The job converting the document the read waits for, not started yet.
    OfficeConversionJob *makeOfficeConversion(QObject *parent);
    // A password to try before asking (the scripting open command's).
    void setScriptPassword(const std::optional<QString> &password) { m_scriptPassword = password; }

    OpenResult readFromURL(const QString &path);
    // `mimeType`: the type the file's name and content show, when the data came from a file.
    OpenResult readFromData(const QByteArray &data, DocumentType type, const QString &mimeType = {});
    // The answer to needsRepairConsent: keep the repaired version, or fail without a further error.
    OpenResult answerRepair(bool keepRepaired);
    // The answer to needsPassword; after the third wrong one the read fails with
    // "Password Incorrect. Try Again.".
    OpenResult answerPassword(const QString &password);
    // The end of the conversion job: the converted document goes on to the password; a failure
    // fails the read with its message; a cancelled conversion ends it without a further error.
    OpenResult answerConversion(const ImportResult &result, bool cancelled);

    DocumentType type() const { return m_type; }
    // The engine could read the file only by redrawing it, and the user kept that version.
    bool repaired() const { return m_repaired; }
    std::shared_ptr<RZPDFDocument> document() const { return m_document; }

private:
    OpenResult engineRead(const std::shared_ptr<QBPDFDocument> &pdfDocument);
    // Goes on with the engine document a converter made; without one, data that may be PDF
    // after all (`data`, not a word-processor file) is tried as PDF.
    OpenResult adoptConverted(const ImportedDocument &converted, const QByteArray &data);
    OpenResult passwordPhase();
    OpenResult finish();
    OpenResult failed(const DocumentAlert &alert);

    std::shared_ptr<RZPDFDocument> m_document;
    Converters m_converters;
    std::optional<QString> m_scriptPassword;
    DocumentType m_type = DocumentType::pdf;
    QString m_fileName;
    // Why the file did not convert, shown when it does not read as PDF either.
    QString m_importError;
    bool m_repaired = false;
    bool m_defersOfficeConversion = false;
    // The document waiting for LibreOffice, and the type its content shows.
    QByteArray m_conversionData;
    QString m_conversionType;
};
