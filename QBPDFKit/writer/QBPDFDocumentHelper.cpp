#include "writer/QBPDFDocumentHelper.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "xref/QBPDFCrossReferenceTable.h"
#include "writer/DocumentSave.h"
#include "writer/QBPDFDocumentObjectTracker.h"
#include "writer/QBPDFMutableDataWriter.h"
#include "xref/QBPDFTrailer.h"
#include "xref/QBPDFXrefScanner.h"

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

void QBPDFDocumentHelper::prepareDisplayPage(const std::shared_ptr<QBPDFPage> &page)
{
    const auto dictionary = page->pageDictionary();
    const auto imprintsObject = dictionary->object(QStringLiteral("FolvexImprints"));
    const QBPDFArrayList imprints = imprintsObject ? imprintsObject->arrayValue() : QBPDFArrayList();

    QBPDFArrayList kept;
    for (const QBPDFObjectPtr &element : contentList(dictionary)) {
        const auto stream = element ? element->resolvedStream() : nullptr;
        if (!stream)
            continue;
        const auto flattened = stream->object(QStringLiteral("Flattened"));
        if (!listedAmong(stream, imprints) || (flattened && flattened->boolValue()))
            kept.append(QBPDFMakeReference(stream));
    }

    QBPDFDictionaryMap entries = dictionary->dictionaryValue();
    entries.remove(QStringLiteral("FolvexImprints"));
    entries.insert(QStringLiteral("Parent"), m_tracker->objectReferenceForKey(QStringLiteral("Pages")));
    entries.insert(QStringLiteral("Contents"), kept.size() == 1 ? kept.first() : QBPDFMakeArray(kept));
    // The new Pages node has none of the old tree's attributes: the page carries what it inherited.
    for (const QString &key : {u"MediaBox"_qs, u"CropBox"_qs, u"Rotate"_qs, u"Resources"_qs}) {
        if (const auto value = dictionary->objectFromAncestorsForKey(key))
            entries.insert(key, value);
    }
    if (const auto resources = entries.value(QStringLiteral("Resources")); resources && resources->objectNumber() == 0)
        entries.insert(QStringLiteral("Resources"), QBPDFMakeReference(m_tracker->trackObject(resources)));
    else if (resources)
        entries.insert(QStringLiteral("Resources"), QBPDFMakeReference(resources));

    const auto displayPage = m_tracker->trackObject(QBPDFMakeDictionary(entries));
    m_kidsArray.append(QBPDFMakeReference(displayPage));
    page->setPageDictionary(std::static_pointer_cast<QBPDFObjectDictionary>(displayPage));
}

QBPDFDictionaryMap QBPDFDocumentHelper::catalogEntries() const
{
    const auto document = m_document.lock();
    QBPDFDictionaryMap entries = document->rootObject() ? document->rootObject()->dictionaryValue() : QBPDFDictionaryMap();
    entries.insert(QStringLiteral("Pages"), m_tracker->objectReferenceForKey(QStringLiteral("Pages")));
    entries.remove(QStringLiteral("Perms"));
    return entries;
}

QByteArray QBPDFDocumentHelper::trailerText(quint32 highestNumber, qint64 startxref) const
{
    const auto document = m_document.lock();
    const auto trailer = document->trailer() ? document->trailer()->trailerDictionary() : nullptr;
    QBPDFDictionaryMap entries = trailer ? trailer->dictionaryValue() : QBPDFDictionaryMap();
    for (const QString &key : kStreamTrailerKeys)
        entries.remove(key);
    entries.insert(QStringLiteral("Root"), m_tracker->objectReferenceForKey(QStringLiteral("Root")));
    entries.insert(QStringLiteral("Size"), QBPDFMakeDirectInteger(qint64(highestNumber) + 1));
    // Readers follow Prev; a newest section that is a cross-reference stream is named by
    // XRefStm as well, so that readers of either kind find the objects it lists.
    const qint64 previous = qint64(document->startxref());
    entries.insert(QStringLiteral("Prev"), QBPDFMakeDirectInteger(previous));
    const QBPDFSharedBytes bytes = document->dataRepresentation();
    if (bytes && QBPDFXrefScanner::objectHeaderAt(*bytes, qbpdf::skipWhitespace(*bytes, previous)))
        entries.insert(QStringLiteral("XRefStm"), QBPDFMakeDirectInteger(previous));
    entries.remove(QStringLiteral("Encrypt"));
    if (document->encryptDictionary() && !document->pastDecryption())
        entries.insert(QStringLiteral("Encrypt"), QBPDFMakeReference(document->encryptDictionary()));
    if (document->documentID())
        entries.insert(QStringLiteral("ID"), document->documentID());
    const QByteArray eol = document->EOL();
    return "trailer" + eol + QBPDFMakeDictionary(entries)->directObject() + eol + "startxref" + eol
           + QByteArray::number(startxref) + eol + "%%EOF" + eol;
}

void QBPDFDocumentHelper::writeDisplayCopy(QBPDFDataWriter &sink)
{
    const auto document = m_document.lock();
    if (!document || !document->pagesObject())
        return;
    m_tracker = QBPDFDocumentObjectTracker::trackerWithDocument(document, true);
    m_kidsArray.clear();
    const QByteArray eol = document->EOL();

    // The new Pages node: the old root's entries without its tree and inherited attributes.
    QBPDFDictionaryMap pagesEntries = document->pagesObject()->dictionaryValue();
    for (const QString &key : {u"Kids"_qs, u"Count"_qs, u"Resources"_qs, u"Rotate"_qs, u"Parent"_qs})
        pagesEntries.remove(key);
    const auto pages = std::static_pointer_cast<QBPDFObjectDictionary>(
        m_tracker->trackObject(QBPDFMakeDictionary(pagesEntries), QStringLiteral("Pages")));

    // The update starts on a line of its own after the old "%%EOF".
    const QBPDFSharedBytes old = document->dataRepresentation();
    sink.appendData(old ? QByteArrayView(*old) : QByteArrayView());
    if (old && !old->isEmpty() && !old->endsWith('\n') && !old->endsWith('\r'))
        sink.appendData(eol);

    for (const auto &page : document->pages())
        prepareDisplayPage(page);
    QBPDFDictionaryMap pagesValue = pages->dictionaryValue();
    pagesValue.insert(QStringLiteral("Kids"), QBPDFMakeArray(m_kidsArray));
    pagesValue.insert(QStringLiteral("Count"), QBPDFMakeDirectInteger(m_kidsArray.size()));
    pages->setDictionaryValue(pagesValue);
    const auto catalog = std::static_pointer_cast<QBPDFObjectDictionary>(
        m_tracker->trackObject(QBPDFMakeDictionary(catalogEntries()), QStringLiteral("Root")));

    QBPDFCrossReferenceTable table(eol);
    const QBPDFArrayList objects = m_tracker->trackedObjects();
    for (const QBPDFObjectPtr &object : objects) {
        object->setDocument(document);
        table.addObject(object->objectNumber(), object->generation(), sink.length());
        sink.appendData(object->indirectObject());
    }
    const qint64 startxref = qint64(sink.length());
    sink.appendData(table.text(QBPDFCrossReferenceTable::Layout::Update));
    const QByteArray trailer = trailerText(table.highestNumber(), startxref);
    sink.appendData(trailer);

    // The document reads from the update from now on.
    for (const QBPDFObjectPtr &object : objects)
        document->setObject(object, object->objectNumber(), object->generation());
    document->setRootObject(catalog);
    document->setPagesObject(pages);
    m_tracker.reset();
    m_kidsArray.clear();
}
