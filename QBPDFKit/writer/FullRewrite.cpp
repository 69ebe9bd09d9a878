#include "writer/FullRewrite.h"
#include "document/QBPDFDocumentDetail.h"

#include "support/ParallelChunks.h"
#include "writer/AnnotationOutput.h"
#include "writer/DocumentIdentityFields.h"
#include "writer/FormOutput.h"
#include "writer/ObjectCollection.h"
#include "objects/InheritedPageEntries.h"
#include "writer/OutlineOutput.h"
#include "writer/QBPDFDataWriter.h"
#include "writer/StoreAdoption.h"
#include "writer/SubmitButtons.h"
#include "writer/SubmitInstructionPage.h"
#include "xref/QBPDFTrailer.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QCoreApplication>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// Page attributes a page may inherit from the page tree: the new tree has one node, without them.
bool isPDFAIntent(const QBPDFObjectPtr &intent)
{
    const auto dictionary = intent ? intent->resolvedDictionary() : nullptr;
    return dictionary && QBPDFStringValueOf(dictionary->object(u"S"_s)).startsWith(u"GTS_PDFA"_s);
}

// Objects serialised ahead at a time, and by one thread at a time.
constexpr qsizetype kSerialisedWindow = 4096;
constexpr qsizetype kSerialisedChunk = 64;

// Streams that describe the old file's layout and are never written.
bool isLayoutStream(const QBPDFObjectPtr &object)
{
    if (object->objectType() != QBPDFObjectTypeStream)
        return false;
    const QString type = QBPDFStringValueOf(object->dictionaryValue().value(u"Type"_s));
    return type == u"ObjStm"_s || type == u"XRef"_s;
}

// An object of a type the writer does not know is listed as free.
bool isListed(const QBPDFObjectPtr &object)
{
    return object->objectType() != QBPDFObjectTypeUnknown;
}

// Whether an object kept as its source text goes out: not when there is no text, nor the old
// encryption dictionary, which the trailer names anew.
bool isWritten(const ObjectCollection::Source &source, quint32 skipped)
{
    return !source.text.isNull() && source.number != skipped;
}

// Puts the objects kept as their source text among the others as they go out: both ascend by
// number, so each source goes before the first other object of a higher number.
class SourceMerge
{
public:
    SourceMerge(ObjectEmitter &emitter, const std::vector<ObjectCollection::Source> &sources, quint32 skipped)
        : m_emitter(emitter), m_next(sources.cbegin()), m_end(sources.cend()), m_skipped(skipped)
    {
    }

    // Appends the sources numbered below `limit` that have not gone out yet.
    void appendBefore(quint64 limit)
    {
        for (; m_next != m_end && m_next->number < limit; ++m_next)
            if (isWritten(*m_next, m_skipped))
                m_emitter.append(m_next->number, m_next->generation, m_next->text);
    }

private:
    ObjectEmitter &m_emitter;
    std::vector<ObjectCollection::Source>::const_iterator m_next;
    std::vector<ObjectCollection::Source>::const_iterator m_end;
    quint32 m_skipped;
};

// The cross-reference table after the objects, then the trailer with its dictionary.
void appendTableAndTrailer(ObjectEmitter &emitter, QBPDFDataWriter &sink, const QByteArray &trailer, const QByteArray &eol)
{
    const quint64 startxref = emitter.appendTable(CrossReferenceTable::Layout::Full);
    sink.appendData("trailer" + eol + trailer + eol + "startxref" + eol + QByteArray::number(startxref) + eol + "%%EOF" + eol);
}

// An object serialised already.
struct SerialisedObject
{
    quint32 number;
    quint32 generation;
    bool listed;
    QByteArray bytes;
};

// A rewrite's output made ready to go out later: nothing in it refers to the document's
// objects, so the document may change meanwhile; the sources lie in bytes nothing changes.
struct LaterOutput
{
    QByteArray eol;
    QByteArray header;
    std::vector<SerialisedObject> objects;
    std::vector<ObjectCollection::Source> sources;
    quint32 skipped = 0;
    QByteArray trailer;

    void writeTo(QBPDFDataWriter &sink) const
    {
        sink.appendData(header);
        ObjectEmitter emitter(sink, eol);
        SourceMerge merge(emitter, sources, skipped);
        for (const SerialisedObject &object : objects) {
            merge.appendBefore(object.number);
            emitter.append(object.number, object.generation, object.listed, object.bytes);
        }
        merge.appendBefore(std::numeric_limits<quint64>::max());
        appendTableAndTrailer(emitter, sink, trailer, eol);
    }
};

}

FullRewrite::FullRewrite(std::shared_ptr<QBPDFDocument> document)
    : m_document(std::move(document))
{
}

FullRewrite::~FullRewrite() = default;

void FullRewrite::bringPagesIn()
{
    QList<std::shared_ptr<QBPDFPage>> foreign;
    for (const auto &page : m_document->pages()) {
        const auto dictionary = page->pageDictionary();
        if (dictionary && dictionary->objectNumber() != 0 && dictionary->document() != m_document)
            foreign.append(page);
    }
    if (!foreign.isEmpty())
        m_document->addObjectsForPages(foreign);
    if (!m_document->pagesObject() && !m_document->pages().isEmpty()) {
        const QBPDFObjectPtr reference = m_objects->numbered(
            QBPDFMakeReference(QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"Pages"_s)}})));
        m_document->setPagesObject(reference->resolvedDictionary());
    }
    // Page dictionaries made in memory get numbers.
    m_document->updatePagesObject();
}

void FullRewrite::writePages(const std::shared_ptr<QBPDFObjectDictionary> &pagesObject)
{
    AnnotationOutput annotations(m_document, *m_objects);
    const auto pages = m_document->pages();
    QBPDFArrayList kids;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const auto &page = pages[index];
        const auto dictionary = page->pageDictionary();
        if (!dictionary)
            continue;
        adoptIntoStore(m_document, dictionary);
        QBPDFDictionaryMap entries = dictionary->dictionaryValue();
        entries.insert(InheritedPageEntries::of(*dictionary));
        entries.insert(u"Parent"_s, QBPDFMakeReference(pagesObject));
        // Resources that the annotation appearance code made for a page of its own.
        if (const QBPDFObjectPtr resources = entries.take(u"Folvex-NewResources"_s))
            entries.insert(u"Resources"_s, m_objects->numbered(resources));
        // Annotations never read are written as the file has them.
        if (page->processedAnnotations())
            annotations.writeAnnotations(page, entries);
        dictionary->setDictionaryValue(entries);
        kids.append(QBPDFMakeReference(dictionary));
        m_document->reportSaveProgress(double(index) / double(pages.size()));
    }
    QBPDFDictionaryMap entries = pagesObject->dictionaryValue();
    for (const QString &key : {u"Resources"_s, u"Rotate"_s, u"Parent"_s})
        entries.remove(key);
    entries.insert(u"Type"_s, QBPDFMakeName(u"Pages"_s));
    entries.insert(u"Kids"_s, QBPDFMakeArray(kids));
    entries.insert(u"Count"_s, QBPDFMakeDirectInteger(kids.size()));
    pagesObject->setDictionaryValue(entries);
}

void FullRewrite::prepareEmbeddedFiles(QBPDFDictionaryMap &catalog)
{
    const QBPDFObjectPtr names = catalog.value(u"Names"_s);
    const auto tree = names && names->resolvedDictionary() ? names->resolvedDictionary()->dictionaryFor(u"EmbeddedFiles"_s)
                                                           : nullptr;
    if (!tree)
        return;
    OutlineOutput::sortNamesDictionary(tree);
    // A reader opens a document that carries files with their list showing; a portfolio shows
    // its files in its own view.
    if (!catalog.contains(u"Collection"_s))
        catalog.insert(u"PageMode"_s, QBPDFMakeName(u"UseAttachments"_s));
}

void FullRewrite::writeCatalog(const std::shared_ptr<QBPDFObjectDictionary> &pagesObject)
{
    QBPDFDictionaryMap entries = m_catalog->dictionaryValue();
    if (pagesObject)
        entries.insert(u"Pages"_s, QBPDFMakeReference(pagesObject));
    // Permissions signed into the old file do not hold for the new one.
    entries.remove(u"Perms"_s);
    // The rewrite makes no claim of archival conformance.
    if (const auto intents = m_catalog->arrayFor(u"OutputIntents"_s)) {
        QBPDFArrayList kept;
        for (const QBPDFObjectPtr &intent : intents->arrayValue())
            if (!isPDFAIntent(intent))
                kept.append(intent);
        if (kept.size() != intents->arrayValue().size()) {
            entries.remove(u"Metadata"_s);
            if (kept.isEmpty())
                entries.remove(u"OutputIntents"_s);
            else if (intents->objectNumber() != 0)
                intents->setArrayValue(kept);
            else
                entries.insert(u"OutputIntents"_s, QBPDFMakeArray(kept));
        }
    }
    const auto outlines = OutlineOutput(m_document).writeOutline(m_catalog->dictionaryFor(u"Outlines"_s));
    if (outlines)
        entries.insert(u"Outlines"_s, QBPDFMakeReference(outlines));
    prepareEmbeddedFiles(entries);
    linkPortfolioFolders();
    m_catalog->setDictionaryValue(entries);
}

void FullRewrite::linkPortfolioFolders()
{
    const auto collection = m_catalog->dictionaryFor(u"Collection"_s);
    auto folders = collection ? collection->dictionaryFor(u"Folders"_s) : nullptr;
    if (!folders)
        return;
    // Subfolders name their parent by reference: the root folder becomes an object of its own.
    if (folders->objectNumber() == 0) {
        const QBPDFObjectPtr reference = m_objects->numbered(QBPDFMakeReference(folders));
        collection->setObject(u"Folders"_s, reference);
        folders = reference->resolvedDictionary();
    }
    OutlineOutput::rebuildParentReferencesForFolder(folders);
}

std::shared_ptr<QBPDFObjectDictionary> FullRewrite::filteredInfo()
{
    const auto newestSection = qbpdf::documentDetail(*m_document).trailer();
    const auto trailer = newestSection ? newestSection->trailerDictionary() : nullptr;
    const auto info = trailer ? trailer->dictionaryFor(u"Info"_s) : nullptr;
    if (!info)
        return nullptr;
    // The information dictionary holds texts and dates; anything else is no information.
    QBPDFDictionaryMap entries;
    const QBPDFDictionaryMap old = info->dictionaryValue();
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        const QBPDFObjectPtr value = it.value() ? it.value()->resolvedObject() : nullptr;
        if (value && value->objectType() == QBPDFObjectTypeString)
            entries.insert(it.key(), value->objectNumber() != 0 ? it.value() : value);
    }
    info->setDictionaryValue(entries);
    if (info->objectNumber() != 0 && info->document() == m_document)
        return info;
    return m_objects->numbered(QBPDFMakeReference(info))->resolvedDictionary();
}

void FullRewrite::prepare()
{
    m_objects = std::make_unique<ObjectCollection>(m_document, m_copySources);
    // Objects copied as their text are scanned ahead, on a few threads.
    if (m_copySources)
        m_objects->scans().scanAll();
    bringPagesIn();
    SubmitButtons submitButtons(m_document, m_objects->scans());
    SubmitInstructionPage instructionPage(m_document, submitButtons);
    instructionPage.insertWhenAsked();
    DocumentIdentityFields(m_document, submitButtons).addWhenAsked();
    const auto holder = m_plain ? m_plain->holder : nullptr;
    if (holder && (holder->objectNumber() == 0 || holder->document() != m_document)) {
        // The holder is written under a number of its own; widgets whose value it is take it so.
        const QBPDFObjectPtr reference = m_objects->numbered(QBPDFMakeReference(holder));
        for (const auto &widget : m_document->allWidgets()) {
            const auto field = std::static_pointer_cast<QBPDFAnnotationWidget>(widget);
            if (field->value() && field->value()->resolvedObject() == holder)
                field->setValue(reference);
        }
        m_plain->holder = reference->resolvedDictionary();
    }
    FormOutput form(m_document, *m_objects);
    form.storeFieldValues();
    const auto pagesObject = m_document->pagesObject();
    if (pagesObject)
        writePages(pagesObject);
    m_catalog = m_document->rootObject();
    if (!m_catalog)
        m_catalog = m_objects->numbered(QBPDFMakeReference(QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"Catalog"_s)}})))
                        ->resolvedDictionary();
    QBPDFDictionaryMap formEntries = m_catalog->dictionaryValue();
    form.writeForm(formEntries, m_document->digitallySigned());
    m_catalog->setDictionaryValue(formEntries);
    writeCatalog(pagesObject);
    instructionPage.addOpenAction(*m_catalog);
    m_info = filteredInfo();
    m_objects->collectFrom(m_catalog);
    if (m_info)
        m_objects->collectFrom(m_info);
}

QBPDFArrayList FullRewrite::objects() const
{
    QBPDFArrayList written;
    for (const QBPDFObjectPtr &object : m_objects->objects()) {
        const QBPDFObjectType type = object->objectType();
        // Nulls need no entry; a reference here is an object that could not be read.
        if (type == QBPDFObjectTypeNull || type == QBPDFObjectTypeReference || isLayoutStream(object))
            continue;
        written.append(object);
    }
    return written;
}

QBPDFDictionaryMap FullRewrite::trailerEntries() const
{
    const auto newestSection = qbpdf::documentDetail(*m_document).trailer();
    const auto trailer = newestSection ? newestSection->trailerDictionary() : nullptr;
    QBPDFDictionaryMap entries = trailer ? trailer->dictionaryValue() : QBPDFDictionaryMap();
    for (const QString &key : CrossReferenceTable::sectionKeys())
        entries.remove(key);
    entries.insert(u"Root"_s, QBPDFMakeReference(m_catalog));
    if (m_info)
        entries.insert(u"Info"_s, QBPDFMakeReference(m_info));
    else
        entries.remove(u"Info"_s);
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty())
        entries.insert(u"FolvexVersion"_s, QBPDFMakeString(version));
    return entries;
}

QByteArray FullRewrite::header(bool encrypt) const
{
    return "%PDF-" + qbpdf::documentDetail(*m_document).writtenVersion(encrypt) + m_document->EOL();
}

QByteArray FullRewrite::trailerDictionary(quint32 highestNumber, bool encrypt) const
{
    QBPDFDictionaryMap entries = trailerEntries();
    entries.insert(u"Size"_s, QBPDFMakeDirectInteger(qint64(highestNumber) + 1));
    if (encrypt)
        qbpdf::documentDetail(*m_document).addEncryptionToTrailer(entries);
    return QBPDFMakeDictionary(entries)->directObject();
}

void FullRewrite::serialiseInOrder(bool encrypt, const std::function<void(const QBPDFObjectPtr &, QByteArray &)> &take) const
{
    // The trailer carries the encryption dictionary in force.
    const quint32 encryptObject = qbpdf::documentDetail(*m_document).encryptObjectNumber();
    const QBPDFArrayList written = objects();
    // Plain dictionaries and arrays are serialised on a few threads, a window at a time, and go
    // out in order; strings to encrypt and the set-aside string are left to `take`.
    const quint32 plainNumber = m_plain && m_plain->holder ? m_plain->holder->objectNumber() : 0;
    const auto serialisedAhead = [&](const QBPDFObjectPtr &object) {
        const QBPDFObjectType type = object->objectType();
        return !encrypt && object->objectNumber() != plainNumber
               && (type == QBPDFObjectTypeDictionary || type == QBPDFObjectTypeArray);
    };
    std::vector<QByteArray> serialised;
    for (qsizetype start = 0; start < written.size(); start += kSerialisedWindow) {
        const qsizetype end = std::min(written.size(), start + kSerialisedWindow);
        serialised.assign(size_t(end - start), QByteArray());
        ParallelChunks::run(end - start, kSerialisedChunk, [&](qsizetype begin, qsizetype stop) {
            for (qsizetype k = begin; k < stop; ++k) {
                if (!serialisedAhead(written[start + k]))
                    continue;
                // Kept only when whole: an object that fails is serialised, and fails, in `take`.
                QByteArray bytes;
                written[start + k]->appendIndirectObject(bytes);
                serialised[size_t(k)] = std::move(bytes);
            }
        });
        for (qsizetype k = start; k < end; ++k)
            if (encryptObject == 0 || written[k]->objectNumber() != encryptObject)
                take(written[k], serialised[size_t(k - start)]);
    }
}

void FullRewrite::write(QBPDFDataWriter &sink, bool encrypt)
{
    sink.appendData(header(encrypt));
    ObjectEmitter emitter(sink, m_document->EOL());
    if (m_plain)
        emitter.setPlainString(*m_plain);
    const std::vector<ObjectCollection::Source> sources = m_objects->takeSources();
    SourceMerge merge(emitter, sources, qbpdf::documentDetail(*m_document).encryptObjectNumber());
    serialiseInOrder(encrypt, [&](const QBPDFObjectPtr &object, QByteArray &serialised) {
        merge.appendBefore(object->objectNumber());
        if (serialised.isEmpty())
            emitter.append(object);
        else
            emitter.append(object->objectNumber(), object->generation(), isListed(object), serialised);
    });
    merge.appendBefore(std::numeric_limits<quint64>::max());
    appendTableAndTrailer(emitter, sink, trailerDictionary(emitter.highestNumber(), encrypt), m_document->EOL());
}

std::function<void(QBPDFDataWriter &)> FullRewrite::writeLater(bool encrypt)
{
    auto output = std::make_shared<LaterOutput>();
    output->eol = m_document->EOL();
    output->header = header(encrypt);
    output->skipped = qbpdf::documentDetail(*m_document).encryptObjectNumber();
    output->sources = m_objects->takeSources();
    serialiseInOrder(encrypt, [&output](const QBPDFObjectPtr &object, QByteArray &serialised) {
        if (serialised.isEmpty())
            object->appendIndirectObject(serialised);
        output->objects.push_back({object->objectNumber(), object->generation(), isListed(object), std::move(serialised)});
    });
    // The table lists the objects by ascending number: the last one of either kind is the highest.
    quint32 highest = output->objects.empty() ? 0 : output->objects.back().number;
    const auto lastSource = std::find_if(output->sources.crbegin(), output->sources.crend(),
                                         [&](const ObjectCollection::Source &source) { return isWritten(source, output->skipped); });
    if (lastSource != output->sources.crend())
        highest = std::max(highest, lastSource->number);
    output->trailer = trailerDictionary(highest, encrypt);
    return [output = std::shared_ptr<const LaterOutput>(std::move(output))](QBPDFDataWriter &sink) { output->writeTo(sink); };
}

}
