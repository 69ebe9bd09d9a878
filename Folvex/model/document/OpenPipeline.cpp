/*
 * Turns a file or a block of data into an open document in steps that can stop for a question and
 * go on later. PDF data goes to engineRead, which may ask about a repair; other data goes through
 * a converter to adoptConverted, and a converted document skips that question. Both ways meet in
 * passwordPhase, and finish then wraps the pages. What a later answer needs stays in m_document
 * and the members, so an answer method is valid only after the read that asked for it.
 */
#include "model/document/OpenPipeline.h"

#include "model/document/RZPDFDocument.h"
#include "model/document/ScanReduction.h"
#include "model/import/DocumentImport.h"
#include "model/import/FileContentType.h"
#include "model/import/OfficeConversionJob.h"
#include "model/import/OfficeDocumentConverter.h"
#include "model/import/WordDocumentImport.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

bool isPDF(const QMimeType &type)
{
    return type.inherits(u"application/pdf"_s);
}

// Sets the one member `flag` points to; the other flags stay false and the error stays empty.
OpenResult withFlag(bool OpenResult::*flag)
{
    OpenResult result;
    result.*flag = true;
    return result;
}

} // namespace

OpenPipeline::OpenPipeline(std::shared_ptr<RZPDFDocument> document, Converters converters)
    : m_document(std::move(document)), m_converters(std::move(converters))
{
    // Each converter is filled in on its own, so a caller can replace one and keep the import's
    // other.
    if (!m_converters.image)
        m_converters.image = DocumentImport::pdfDocumentFromImage;
    if (!m_converters.word)
        m_converters.word = DocumentImport::pdfDocumentFromWordDocument;
}

// Goes from cheap to costly checks: the suffix, the name in the type database, then the content. A
// picture named "scan.PDF" therefore returns at the first check and is read as PDF.
DocumentType OpenPipeline::typeOfFile(const QString &path)
{
    // The common case without loading the type database.
    if (QFileInfo(path).suffix().compare(u"pdf"_s, Qt::CaseInsensitive) == 0)
        return DocumentType::pdf;
    const QMimeDatabase database;
    const QMimeType byName = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (isPDF(byName))
        return DocumentType::pdf;
    // A PDF with another extension, or none, opens as PDF.
    const QMimeType byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    if (isPDF(byContent))
        return DocumentType::pdf;
    // Word-processor types as the import reads them, chosen by content (a generic XML file is
    // none, and a picture named ".txt" is a picture).
    return WordDocumentImport::isWordDocumentType(FileContentType::of(path)) ? DocumentType::word : DocumentType::image;
}

OpenResult OpenPipeline::readFromURL(const QString &path)
{
    m_fileName = QFileInfo(path).fileName();
    m_document->setFileURL(path);
    m_type = typeOfFile(path);
    if (m_type != DocumentType::pdf) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return failed(DocumentAlert::unreadableFile(m_fileName));
        return readFromData(file.readAll(), m_type, FileContentType::of(path));
    }
    // The engine reads a PDF file on demand, so a large file is not loaded whole.
    m_document->resetForRead();
    return engineRead(QBPDFDocument::initWithURL(path));
}

OpenResult OpenPipeline::readFromData(const QByteArray &data, DocumentType type, const QString &mimeType)
{
    m_type = type;
    m_importError.clear();
    m_document->resetForRead();
    if (type == DocumentType::pdf)
        return engineRead(QBPDFDocument::initWithData(data));
    // A converted PDF is not the source file, so the path set by readFromURL is dropped. If the
    // data is tried as PDF after all, engineRead passes on this empty path.
    m_document->setFileURL({});
    if (type == DocumentType::word && m_defersOfficeConversion) {
        m_conversionType = OfficeDocumentConverter::typeOfContent(data);
        if (!m_conversionType.isEmpty()) {
            // The read returns here, so the data must outlive the call until makeOfficeConversion
            // takes it. A word file whose content type comes back empty is converted below, within
            // this call.
            m_conversionData = data;
            return withFlag(&OpenResult::needsConversion);
        }
    }
    const Converter &convert = type == DocumentType::word ? m_converters.word : m_converters.image;
    return adoptConverted(convert ? convert(data, mimeType) : ImportedDocument(), data);
}

OfficeConversionJob *OpenPipeline::makeOfficeConversion(QObject *parent)
{
    // The exchange hands the data to the job and leaves m_conversionData empty, so a second call
    // for the same read would get a job without data.
    return new OfficeConversionJob(std::exchange(m_conversionData, {}), m_conversionType,
                                   OfficeDocumentConverter::kTimeoutMilliseconds, parent);
}

OpenResult OpenPipeline::answerConversion(const ImportResult &result, bool cancelled)
{
    // A result with no flag and no error makes OpenConversation report a failure without an alert.
    if (cancelled)
        return {};
    // No data is needed: a deferred document has type word, and adoptConverted fails that type
    // before it would try the data as PDF.
    return adoptConverted(DocumentImport::pdfDocumentFrom(result), {});
}

OpenResult OpenPipeline::adoptConverted(const ImportedDocument &converted, const QByteArray &data)
{
    if (converted.document) {
        m_document->setPdfDocument(converted.document);
        // Set for converted word-processor files as well as for images.
        m_document->setWasCreatedFromImage(true);
        return passwordPhase();
    }
    // Kept while the data is tried as PDF, so that engineRead can give this reason if that fails
    // too.
    m_importError = converted.errorMessage;
    // A word-processor file that did not convert is no PDF either; data of any other type
    // that is no image is tried as PDF.
    if (m_type == DocumentType::word)
        return failed(DocumentAlert::unreadableFile(m_fileName, m_importError));
    return engineRead(QBPDFDocument::initWithData(data));
}

OpenResult OpenPipeline::engineRead(const std::shared_ptr<QBPDFDocument> &pdfDocument)
{
    if (!pdfDocument)
        return failed(DocumentAlert::unreadableFile(m_fileName, m_importError));
    pdfDocument->setFileURL(m_document->fileURL());
    // Stored before any question is returned, because answerRepair and passwordPhase look for the
    // engine document in m_document.
    m_document->setPdfDocument(pdfDocument);
    if (pdfDocument->wasOpenedOnSecondTry())
        return withFlag(&OpenResult::needsRepairConsent);
    return passwordPhase();
}

OpenResult OpenPipeline::answerRepair(bool keepRepaired)
{
    if (!keepRepaired) {
        // The user saw the alert already: the read fails without a second error.
        m_document->setPdfDocument(nullptr);
        return {};
    }
    m_repaired = true;
    return passwordPhase();
}

OpenResult OpenPipeline::passwordPhase()
{
    const auto pdfDocument = m_document->pdfDocument();
    // Taken out even when the document is not locked, so a script password serves one pass and
    // cannot reach a later read.
    const std::optional<QString> scriptPassword = std::exchange(m_scriptPassword, std::nullopt);
    if (pdfDocument->isLocked() && pdfDocument->canUnlock()) {
        // A password the document already holds wins over the script's.
        if (scriptPassword && !m_document->documentPassword())
            m_document->setDocumentPassword(scriptPassword);
        const auto password = m_document->documentPassword();
        // A missing, empty or wrong password leads to the question instead of a failure.
        if (password && !password->isEmpty() && pdfDocument->unlockWithPassword(*password))
            return finish();
        return withFlag(&OpenResult::needsPassword);
    }
    // Encrypted with no way to unlock: asking for a password would not help, so the engine
    // document is dropped and the read fails.
    if (pdfDocument->isEncrypted() && !pdfDocument->canUnlock()) {
        m_document->setPdfDocument(nullptr);
        return failed(DocumentAlert::unsupportedSecurityHandler());
    }
    return finish();
}

OpenResult OpenPipeline::answerPassword(const QString &password)
{
    // The document judges the password and decides when to stop asking; TryAgain raises the same
    // question again, and Close leaves the switch for the alert.
    switch (m_document->answerPassword(password)) {
    case RZPDFDocument::PasswordAnswer::Unlocked:
        return withFlag(&OpenResult::opened);
    case RZPDFDocument::PasswordAnswer::TryAgain:
        return withFlag(&OpenResult::needsPassword);
    case RZPDFDocument::PasswordAnswer::Close:
        break;
    }
    return failed(DocumentAlert::passwordIncorrect());
}

OpenResult OpenPipeline::finish()
{
    // Reached only from passwordPhase, so wrapping waits until no password is outstanding.
    m_document->wrapEnginePages();
    ScanReduction::diminishLargeScan(*m_document);
    return withFlag(&OpenResult::opened);
}

OpenResult OpenPipeline::failed(const DocumentAlert &alert)
{
    // All flags stay false, which is how OpenConversation::proceed recognises a failure.
    OpenResult result;
    result.error = alert;
    return result;
}
