#include "writer/DocumentSave.h"
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentSaving.h"
#include "document/ParsedAhead.h"
#include "security/StandardSecurityHandler.h"
#include "support/FileBytes.h"
#include "writer/FullRewrite.h"
#include "writer/IncrementalUpdate.h"
#include "writer/QBPDFDocumentHelper.h"
#include "writer/QBPDFFileDataWriter.h"
#include "writer/QBPDFMutableDataWriter.h"
#include "writer/SaveSigner.h"
#include "writer/SourceScans.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>
#include "support/Log.h"

#include <QUrl>

#include <future>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// The re-read took the form's fields again; destinations and the portfolio are read anew.
void readNamesAgain(QBPDFDocument &document)
{
    document.processDests();
    document.processCollection();
}

// References to the pages' numbered dictionaries.
QBPDFArrayList pageDictionaries(const QBPDFDocument &document)
{
    QBPDFArrayList pages;
    for (const auto &page : document.pages())
        if (const auto dictionary = page->pageDictionary(); dictionary && dictionary->objectNumber() != 0)
            pages.append(QBPDFMakeReference(dictionary));
    return pages;
}

// The pages' dictionaries parsed on a few threads, ahead of the passes that read them in turn.
void parsePagesAhead(const QBPDFDocument &document)
{
    ParsedAhead::dictionaries(pageDictionaries(document));
}

void readWrittenBytes(const std::shared_ptr<QBPDFDocument> &document, const QBPDFSharedBytes &written,
                      SavedBytes saved)
{
    qbpdf::documentDetail(*document).adoptSavedData(written, saved);
    readNamesAgain(*document);
}

}

DocumentSave::DocumentSave(std::shared_ptr<QBPDFDocument> document, Output output)
    : m_document(std::move(document))
{
    QBPDFDocumentPrivate &detail = qbpdf::documentDetail(*m_document);
    const StandardSecurityHandler &security = detail.securityHandler();
    if (output == Output::any || detail.m_rebuildBeforeSave || security.encryptDictionary())
        m_document->updateDocDataIfOutdated();
    m_encrypted = security.encryptDictionary() && !security.encryptKey().isEmpty();
    m_savedStatus = m_document->encryptionStatus();
    // Every object is decrypted before the status that encrypts on write is set, so none is
    // encrypted twice; objects not read yet would otherwise go out as the file has them.
    // A rewrite left to read belongs to the bytes this save replaces.
    qbpdf::documentDetail(*m_document).m_changesAtStoredRewrite.reset();
    m_decryptedForTheSave = !m_document->pastDecryption() && !security.encryptKey().isEmpty();
    if (m_encrypted || m_decryptedForTheSave)
        m_document->decryptAllObjects();
}

DocumentSave::~DocumentSave() = default;

void DocumentSave::recordStringPlacement(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key,
                                         const QString &entryKey)
{
    m_plain = PlainStringRecord{dictionary, key, entryKey, std::nullopt, std::nullopt};
}

void DocumentSave::rewrite(const std::function<void(FullRewrite &, bool encrypt)> &write)
{
    parsePagesAhead(*m_document);
    // The application's page objects go into their pages first: both kinds of save keep them.
    qbpdf::documentDetail(*m_document).storeImprintsInPages();
    m_document->setEncryptionStatus(m_encrypted ? QBPDFEncryptionStatusEncryptOnWrite
                                    : m_document->pastDecryption() ? QBPDFEncryptionStatusPlain
                                                                   : QBPDFEncryptionStatusDecryptOnRead);
    FullRewrite rewrite(m_document);
    if (m_plain.holder)
        rewrite.recordPlainString(m_plain);
    const StandardSecurityHandler &security = qbpdf::documentDetail(*m_document).securityHandler();
    if (!m_encrypted && (m_document->pastDecryption() || (!security.encryptDictionary() && security.encryptKey().isEmpty())))
        rewrite.copyUnparsedObjects();
    rewrite.prepare();
    write(rewrite, m_encrypted);
    m_document->setEncryptionStatus(m_savedStatus);
}

void DocumentSave::writeFullRewrite(QBPDFDataWriter &sink)
{
    rewrite([&sink](FullRewrite &rewrite, bool encrypt) { rewrite.write(sink, encrypt); });
}

std::function<void(QBPDFDataWriter &)> DocumentSave::writeFullRewriteLater()
{
    std::function<void(QBPDFDataWriter &)> output;
    rewrite([&output](FullRewrite &rewrite, bool encrypt) { output = rewrite.writeLater(encrypt); });
    return output;
}

bool DocumentSave::writeIncrementalUpdate(const QByteArray &original, QBPDFDataWriter &sink, QString *error)
{
    qbpdf::documentDetail(*m_document).storeImprintsInPages();
    if (!IncrementalUpdate(m_document).write(original, sink, error))
        return false;
    // Taken in as an update only after the document's own bytes, not a rebuild made since.
    if (FileBytes::holdSame(qbpdf::documentDetail(*m_document).sourceBytes(), original))
        m_written = SavedBytes::updateFromDocument;
    return true;
}

void DocumentSave::finish(const QByteArray &written)
{
    finishWith(written.isEmpty() ? nullptr : std::make_shared<const QByteArray>(written));
}

void DocumentSave::finishWith(const QBPDFSharedBytes &written)
{
    // An update appended to an encrypted file is read as the file is, decrypted on reading.
    const bool encryptedUpdate = m_encrypted && written && m_written == SavedBytes::updateFromFile;
    QBPDFDocumentPrivate &detail = qbpdf::documentDetail(*m_document);
    if (encryptedUpdate && (detail.adoptEncryptedUpdate(written) || detail.readEncryptedFileAgain(written))) {
        readNamesAgain(*m_document);
        return;
    }
    // Other encrypted output cannot be read back plain: the store is written out again instead,
    // the pages' parses kept as for a saved file read back.
    if (m_encrypted || !written || written->isEmpty()) {
        m_document->updateDocDataWithResetPageContent(false);
        readNamesAgain(*m_document);
    } else {
        readWrittenBytes(m_document, written, m_written);
    }
}

void DocumentSave::finishUpdateOfItsFile(const QByteArray &written)
{
    m_written = SavedBytes::updateFromFile;
    finish(written);
}

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Runs `write` into an atomic file sink for `path` and has the document read what was saved.
bool saveToFile(const std::shared_ptr<QBPDFDocument> &document, const QString &path, QString *error,
                DocumentSave::Output output, const std::function<bool(DocumentSave &, QBPDFDataWriter &, QString *)> &write)
{
    const auto sink = QBPDFFileDataWriter::dataWriterWithURL(QUrl::fromLocalFile(path));
    if (!sink) {
        logLine(u"Error creating file %1"_s.arg(path));
        return fail(error, u"cannot create a file beside "_s + path);
    }
    DocumentSave save(document, output);
    if (!write(save, *sink, error))
        return false;
    // The document reads the checked file, on demand, while another thread makes it durable and
    // puts it in place: what it reads is what was written either way.
    const QBPDFSharedBytes written = sink->writtenBytes();
    std::future<bool> closing = std::async(std::launch::async, [&sink] { return sink->close(); });
    // The objects were prepared for the output either way: the document reads them again.
    save.finishWith(written);
    return closing.get() || fail(error, sink->errorString());
}

// The full rewrite signed as the document is armed to be; empty, with `error` set, on failure.
QByteArray signedFullRewrite(const std::shared_ptr<QBPDFDocument> &document, QString *error)
{
    const SaveSigner::Function sign = SaveSigner::installed();
    if (!sign) {
        fail(error, u"digital signing is not available"_s);
        return {};
    }
    QString reason;
    const QByteArray bytes = sign(document, &reason);
    if (bytes.isEmpty()) {
        logLine(u"The document could not be signed: %1"_s.arg(reason));
        fail(error, reason);
    }
    return bytes;
}

// The signed bytes, made in memory first, into an atomic file sink: a failed signing leaves
// the target as it was and no file beside it.
bool saveSignedToFile(const std::shared_ptr<QBPDFDocument> &document, const QString &path, QString *error)
{
    const auto sink = QBPDFFileDataWriter::dataWriterWithURL(QUrl::fromLocalFile(path));
    if (!sink) {
        logLine(u"Error creating file %1"_s.arg(path));
        return fail(error, u"cannot create a file beside "_s + path);
    }
    const QByteArray bytes = signedFullRewrite(document, error);
    if (bytes.isEmpty())
        return false;
    sink->appendData(bytes);
    return sink->close() || fail(error, sink->errorString());
}

}

QByteArray saveFullRewriteToMemory(const std::shared_ptr<QBPDFDocument> &document)
{
    if (document->shouldSignDigitallyOnNextSave())
        return signedFullRewrite(document, nullptr);
    QBPDFMutableDataWriter sink;
    DocumentSave save(document, DocumentSave::Output::fullRewrite);
    save.writeFullRewrite(sink);
    save.finish(sink.data());
    return sink.data();
}

std::function<QByteArray()> saveFullRewriteForStoring(const std::shared_ptr<QBPDFDocument> &document)
{
    QBPDFDocumentPrivate &detail = qbpdf::documentDetail(*document);
    detail.m_changesAtStoredRewrite.reset();
    const auto bytesOf = [](const QByteArray &bytes) -> std::function<QByteArray()> {
        if (bytes.isEmpty())
            return nullptr;
        return [bytes] { return bytes; };
    };
    if (document->shouldSignDigitallyOnNextSave())
        return bytesOf(signedFullRewrite(document, nullptr));
    DocumentSave save(document, DocumentSave::Output::fullRewrite);
    // The objects are serialised now; the copies of unread objects, the table and the joining
    // are left to the thread that stores the bytes.
    const auto write = save.writeFullRewriteLater();
    const auto joined = [write] {
        QBPDFMutableDataWriter sink;
        write(sink);
        return sink.data();
    };
    if (!save.readsWrittenBytes()) {
        const QByteArray bytes = joined();
        save.finish(bytes);
        return bytesOf(bytes);
    }
    detail.m_changesAtStoredRewrite = detail.objectChanges();
    return joined;
}

std::function<void()> rewriteAhead(QBPDFDocument &document, bool scans)
{
    // The page list is the document's thread's: which dictionaries to parse is read here.
    return [pages = pageDictionaries(document), scans, weak = std::weak_ptr(document.shared_from_this())] {
        ParsedAhead::dictionaries(pages);
        if (const auto document = weak.lock(); document && scans)
            SourceScans::scanAhead(document);
    };
}

bool adoptStoredRewrite(const std::shared_ptr<QBPDFDocument> &document, const QByteArray &stored)
{
    QBPDFDocumentPrivate &detail = qbpdf::documentDetail(*document);
    const std::optional<quint64> changesThen = std::exchange(detail.m_changesAtStoredRewrite, std::nullopt);
    if (!changesThen || *changesThen != detail.objectChanges() || stored.isEmpty())
        return false;
    readWrittenBytes(document, std::make_shared<const QByteArray>(stored), SavedBytes::rewrite);
    return true;
}

bool saveFullRewriteToFile(const std::shared_ptr<QBPDFDocument> &document, const QString &path, QString *error)
{
    if (document->shouldSignDigitallyOnNextSave())
        return saveSignedToFile(document, path, error);
    return saveToFile(document, path, error, DocumentSave::Output::fullRewrite, [](DocumentSave &save, QBPDFDataWriter &sink, QString *) {
        save.writeFullRewrite(sink);
        return true;
    });
}

QByteArray saveIncrementalUpdateToMemory(const std::shared_ptr<QBPDFDocument> &document, const QByteArray &original,
                                         QString *error)
{
    QBPDFMutableDataWriter sink;
    DocumentSave save(document);
    if (!save.writeIncrementalUpdate(original, sink, error))
        return {};
    save.finish(sink.data());
    return sink.data();
}

bool saveIncrementalUpdateToFile(const std::shared_ptr<QBPDFDocument> &document, const QString &path,
                                 const QByteArray &original, QString *error)
{
    return saveToFile(document, path, error, DocumentSave::Output::any, [&original](DocumentSave &save, QBPDFDataWriter &sink, QString *reason) {
        return save.writeIncrementalUpdate(original, sink, reason);
    });
}

QByteArray displayCopyData(const std::shared_ptr<QBPDFDocument> &document)
{
    return QBPDFDocumentHelper::documentHelperWithDocument(document)->displayCopyData();
}

}

namespace {
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::DocumentSavingFunctions>::toInstall();
    functions.saveFullRewriteToMemory = &qbpdf::saveFullRewriteToMemory;
    functions.saveFullRewriteForStoring = &qbpdf::saveFullRewriteForStoring;
    functions.rewriteAhead = &qbpdf::rewriteAhead;
    functions.adoptStoredRewrite = &qbpdf::adoptStoredRewrite;
    functions.saveFullRewriteToFile = &qbpdf::saveFullRewriteToFile;
    functions.saveIncrementalUpdateToMemory = &qbpdf::saveIncrementalUpdateToMemory;
    functions.displayCopyData = &qbpdf::displayCopyData;
    functions.saveIncrementalUpdateToFile = &qbpdf::saveIncrementalUpdateToFile;
    return true;
}();
}
