#include "writer/QBPDFDocumentHelper.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "page/StoredImprintStreams.h"
#include "page/QBPDFPagePrivate.h"
#include "xref/CrossReferenceTable.h"
#include "writer/DocumentSave.h"
#include "writer/EncryptionStatusScope.h"
#include "writer/QBPDFMutableDataWriter.h"
#include "xref/QBPDFTrailer.h"
#include "xref/XrefScanner.h"

#include <map>

namespace {
// Keys of a cross-reference stream's dictionary that describe that stream, not the document.
const QStringList kStreamTrailerKeys = {u"Prev"_qs, u"XRefStm"_qs, u"Type"_qs, u"W"_qs, u"Index"_qs,
                                        u"Filter"_qs, u"DecodeParms"_qs, u"Length"_qs};

// The page's content streams in order: the Contents array, or the one stream.
QBPDFArrayList contentList(const std::shared_ptr<QBPDFObjectDictionary> &page)
{
    const auto contents = page->object(QStringLiteral("Contents"));
    if (!contents)
        return {};
    if (contents->objectType() == QBPDFObjectTypeArray)
        return contents->arrayValue();
    return {QBPDFMakeReference(contents)};
}

bool listedAmong(const QBPDFObjectPtr &stream, const QBPDFArrayList &list)
{
    for (const QBPDFObjectPtr &element : list) {
        const auto resolved = element ? element->resolvedObject() : nullptr;
        if (resolved && resolved->objectNumber() == stream->objectNumber() && resolved->generation() == stream->generation())
            return true;
    }
    return false;
}
}

std::shared_ptr<QBPDFDocumentHelper> QBPDFDocumentHelper::documentHelperWithDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    return std::make_shared<QBPDFDocumentHelper>(document);
}

QBPDFDocumentHelper::QBPDFDocumentHelper(const std::shared_ptr<QBPDFDocument> &document)
    : m_document(document)
{
}

QBPDFDocumentHelper::~QBPDFDocumentHelper() = default;

QByteArray QBPDFDocumentHelper::currentDataWithImprints(bool imprints)
{
    QBPDFMutableDataWriter sink;
    currentDataWithImprints(imprints, sink);
    return sink.data();
}

void QBPDFDocumentHelper::currentDataWithImprints(bool imprints, QBPDFDataWriter &sink)
{
    const auto document = m_document.lock();
    if (!document)
        return;
    if (!imprints) {
        writeDisplayCopy(sink);
        return;
    }
    qbpdf::DocumentSave(document).writeFullRewrite(sink);
}

QByteArray QBPDFDocumentHelper::displayCopyData()
{
    QBPDFMutableDataWriter sink;
    writeDisplayCopy(sink);
    return sink.data();
}

bool QBPDFDocumentHelper::prepareDisplayPage(const QBPDFPage &page)
{
    const auto dictionary = page.pageDictionary();
    const auto imprintsObject = dictionary->object(QStringLiteral("FolvexImprints"));
    if (!imprintsObject)
        return false;
    const QBPDFArrayList imprints = imprintsObject->arrayValue();
    const qbpdf::StoredImprintStreams own(dictionary, qbpdf::QBPDFPagePrivate::get(page).imprintFormNames());
    // A listed stream that draws none of the page's objects is drawn by nothing else: it stays,
    // still listed, so that saves keep it as the file has it.
    const auto leftOut = [&own](const std::shared_ptr<QBPDFObjectStream> &stream) {
        const auto flattened = stream->object(QStringLiteral("Flattened"));
        return !(flattened && flattened->boolValue()) && own.drawsPageObject(stream);
    };
    QBPDFArrayList kept;
    bool changed = false;
    for (const QBPDFObjectPtr &element : contentList(dictionary)) {
        const auto stream = element ? element->resolvedStream() : nullptr;
        if (!stream)
            continue;
        if (listedAmong(stream, imprints) && leftOut(stream))
            changed = true;
        else
            kept.append(QBPDFMakeReference(stream));
    }
    QBPDFArrayList stillListed;
    for (const QBPDFObjectPtr &element : imprints) {
        const auto stream = element ? element->resolvedStream() : nullptr;
        if (!stream || !leftOut(stream))
            stillListed.append(element);
    }
    if (!changed && qbpdf::QBPDFPagePrivate::get(page).imprintFormNames().isEmpty())
        return false;
    QBPDFDictionaryMap entries{{QStringLiteral("Contents"), kept.size() == 1 ? kept.first() : QBPDFMakeArray(kept)}};
    if (!stillListed.isEmpty())
        entries.insert(QStringLiteral("FolvexImprints"), QBPDFMakeArray(stillListed));
    dictionary->addEntriesFromDictionary(entries, stillListed.isEmpty() ? QStringList{QStringLiteral("FolvexImprints")}
                                                                        : QStringList());
    return true;
}

bool QBPDFDocumentHelper::encrypts() const
{
    const auto document = m_document.lock();
    return document && document->encryptDictionary() && !document->pastDecryption() && !document->encryptKey().isEmpty();
}

QByteArray QBPDFDocumentHelper::trailerText(quint32 highestNumber, qint64 startxref) const
{
    const auto document = m_document.lock();
    const auto newestSection = qbpdf::documentDetail(*document).trailer();
    const auto trailer = newestSection ? newestSection->trailerDictionary() : nullptr;
    QBPDFDictionaryMap entries = trailer ? trailer->dictionaryValue() : QBPDFDictionaryMap();
    for (const QString &key : kStreamTrailerKeys)
        entries.remove(key);
    const qint64 oldSize = trailer ? trailer->integerFor(QStringLiteral("Size")).value_or(0) : 0;
    entries.insert(QStringLiteral("Size"), QBPDFMakeDirectInteger(std::max(oldSize, qint64(highestNumber) + 1)));
    // Readers follow Prev; a newest section that is a cross-reference stream is named by
    // XRefStm as well, so that readers of either kind find the objects it lists.
    const qint64 previous = qint64(document->startxref());
    entries.insert(QStringLiteral("Prev"), QBPDFMakeDirectInteger(previous));
    const QBPDFSharedBytes bytes = document->dataRepresentation();
    if (bytes && qbpdf::XrefScanner::objectHeaderAt(*bytes, qbpdf::skipWhitespace(*bytes, previous)))
        entries.insert(QStringLiteral("XRefStm"), QBPDFMakeDirectInteger(previous));
    // Bytes rewritten plain carry no encryption any more.
    if (document->pastDecryption())
        entries.remove(QStringLiteral("Encrypt"));
    if (document->documentID())
        entries.insert(QStringLiteral("ID"), document->documentID());
    const QByteArray eol = document->EOL();
    return "trailer" + eol + QBPDFMakeDictionary(entries)->directObject() + eol + "startxref" + eol
           + QByteArray::number(startxref) + eol + "%%EOF" + eol;
}

void QBPDFDocumentHelper::writeDisplayCopy(QBPDFDataWriter &sink)
{
    const auto document = m_document.lock();
    if (!document)
        return;
    // By number, as the cross-reference section lists them.
    std::map<quint32, std::shared_ptr<QBPDFObjectDictionary>> changed;
    QList<std::shared_ptr<QBPDFPage>> parsedOtherwise;
    for (const auto &page : document->pages()) {
        const auto dictionary = page->pageDictionary();
        if (!dictionary || dictionary->objectNumber() == 0 || dictionary->document() != document)
            continue;
        const auto &detail = qbpdf::QBPDFPagePrivate::get(*page);
        const QList<std::shared_ptr<QBPDFObjectStream>> parsedBefore = detail.contentStreams();
        if (!prepareDisplayPage(*page))
            continue;
        changed.emplace(dictionary->objectNumber(), dictionary);
        if (detail.contentStreams() != parsedBefore)
            parsedOtherwise.append(page);
    }
    if (changed.empty())
        return;
    const QByteArray eol = document->EOL();
    // The update starts on a line of its own after the old "%%EOF".
    const QBPDFSharedBytes old = document->dataRepresentation();
    sink.appendData(old ? QByteArrayView(*old) : QByteArrayView());
    if (old && !old->isEmpty() && !old->endsWith('\n') && !old->endsWith('\r'))
        sink.appendData(eol);
    qbpdf::CrossReferenceTable table(eol);
    {
        const bool encrypted = encrypts();
        // Strings are decrypted on first read: reading them before switching to encryption on
        // write keeps one not read yet from being encrypted twice.
        if (encrypted)
            for (const auto &[number, dictionary] : changed)
                dictionary->indirectObject();
        const qbpdf::EncryptionStatusScope scope(*document, encrypted ? QBPDFEncryptionStatusEncryptOnWrite
                                                                      : document->encryptionStatus());
        for (const auto &[number, dictionary] : changed) {
            table.addObject(number, dictionary->generation(), sink.length());
            sink.appendData(dictionary->indirectObject());
        }
    }
    const qint64 startxref = qint64(sink.length());
    sink.appendData(table.text(qbpdf::CrossReferenceTable::Layout::Update));
    sink.appendData(trailerText(table.highestNumber(), startxref));
    // A page whose parsed streams are all still drawn keeps its parse: the application's
    // objects for its content and the undo steps of its edits point into it. Another parse
    // would take a stream the copy leaves out.
    for (const auto &page : std::as_const(parsedOtherwise))
        page->resetContent();
}
