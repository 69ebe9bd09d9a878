#include "document/QBPDFDocument.h"

#include "objects/QBPDFObjectArray.h"
#include "objects/QBPDFObjectDictionary.h"
#include "objects/QBPDFObjectDirectInteger.h"
#include "objects/QBPDFObjectReference.h"
#include "parser/QBPDFUtilities.h"
#include "platform/PlatformPDFContext.h"
#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include "platform/QBPDFException.h"
#include "platform/QBPDFLog.h"
#include "writer/QBPDFCrossReferenceTable.h"

#include <QRegularExpression>
#include <charconv>

namespace {
constexpr quint32 kMaxObjectNumber = QBPDFCrossReferenceTable::kMaxObjectNumber;
// Room after an "obj" keyword that a header needs to count.
constexpr qsizetype kMinBytesAfterHeader = 13;
// At most this much of a header is read as "N G obj".
constexpr qsizetype kMaxHeaderLength = 20;
// How far past an object header a cross-reference stream's "stream" keyword is looked for.
constexpr qsizetype kMaxStreamDictionary = 1024;

qsizetype skipBackOver(QByteArrayView data, qsizetype position, bool (*test)(int))
{
    while (position >= 0 && test(data[position]))
        --position;
    return position;
}
bool isWhitespace(int c) { return QBPDFIsWhitespace(c); }
bool isDigit(int c) { return QBPDFIsDigit(c); }

// The start of "N G" before the "obj" keyword at `position`, when the bytes read so.
std::optional<qsizetype> headerStart(QByteArrayView data, qsizetype position)
{
    qsizetype p = skipBackOver(data, position - 1, isWhitespace);
    if (p < 0 || !QBPDFIsDigit(data[p]))
        return std::nullopt;
    p = skipBackOver(data, p, isDigit);
    if (p < 0 || !QBPDFIsWhitespace(data[p]))
        return std::nullopt;
    p = skipBackOver(data, p, isWhitespace);
    if (p < 0 || !QBPDFIsDigit(data[p]))
        return std::nullopt;
    p = skipBackOver(data, p, isDigit);
    return p + 1;
}

std::optional<quint32> readNumber(QByteArrayView text, qsizetype &position)
{
    while (position < text.size() && QBPDFIsWhitespace(text[position]))
        ++position;
    quint64 value = 0;
    const auto [end, error] = std::from_chars(text.data() + position, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + position || value > std::numeric_limits<quint32>::max())
        return std::nullopt;
    position = end - text.data();
    return quint32(value);
}

// A trailer cut short can end in "/Root 16": such an entry is left for an older trailer.
bool isUsableEntry(const QString &key, const QBPDFObjectPtr &value)
{
    const bool needsReference = key == u"Root" || key == u"Info" || key == u"Encrypt";
    return value && (!needsReference || value->objectType() == QBPDFObjectTypeReference);
}

// Object headers found in the bytes: number -> generation -> offset (the last definition wins).
using FoundObjects = std::map<quint32, std::map<quint32, quint64>>;

FoundObjects scanObjectHeaders(QByteArrayView data)
{
    FoundObjects found;
    for (qsizetype p = data.indexOf("obj"); p >= 0 && p + 3 + kMinBytesAfterHeader <= data.size();
         p = data.indexOf("obj", p + 1)) {
        if (p == 0 || !QBPDFIsWhitespace(data[p - 1]))
            continue;
        const auto start = headerStart(data, p);
        if (!start)
            continue;
        const QByteArrayView text = data.sliced(*start, std::min(kMaxHeaderLength, data.size() - *start));
        qsizetype position = 0;
        const auto number = readNumber(text, position);
        const auto generation = number ? readNumber(text, position) : std::nullopt;
        if (!generation)
            continue;
        if (*number > kMaxObjectNumber) {
            QBPDFLog(QStringLiteral("Ignoring object header with out-of-range number %1").arg(*number));
            continue;
        }
        found[*number][*generation] = quint64(*start);
    }
    return found;
}

// The offset of the last cross-reference stream object in the file, when there is one.
std::optional<quint64> newestCrossReferenceStream(QByteArrayView data, const FoundObjects &found)
{
    static const QRegularExpression xrefType(QStringLiteral("/Type\\s*/XRef\\b"));
    std::optional<quint64> newest;
    for (const auto &[number, generations] : found) {
        for (const auto &[generation, offset] : generations) {
            const QByteArrayView head = data.sliced(qsizetype(offset), std::min<qsizetype>(kMaxStreamDictionary, data.size() - qsizetype(offset)));
            const qsizetype streamKeyword = head.indexOf("stream");
            if (streamKeyword > 0 && xrefType.match(QString::fromLatin1(head.first(streamKeyword))).hasMatch()
                && (!newest || offset > *newest))
                newest = offset;
        }
    }
    return newest;
}

// Adds the document's entries (Root, Info, ID ...) of the cross-reference stream at `offset`.
void copyDocumentEntries(QByteArrayView data, const QBPDFSharedBytes &shared, quint64 offset,
                         const std::shared_ptr<QBPDFDocument> &document, QBPDFDictionaryMap &trailer)
{
    static const QStringList streamKeys = {u"Prev"_qs, u"Type"_qs, u"W"_qs, u"Index"_qs, u"Filter"_qs,
                                           u"DecodeParms"_qs, u"Length"_qs, u"XRefStm"_qs, u"Size"_qs};
    const qsizetype open = data.indexOf("<<", qsizetype(offset));
    if (open < 0)
        return;
    const auto dictionary = QBPDFObjectDictionary::dictionaryAtOffset(quint64(open), document, 0, 0, shared,
                                                                      QBPDFParseOptionContainerElement);
    const QBPDFDictionaryMap entries = dictionary->dictionaryValue();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (!streamKeys.contains(it.key()) && !trailer.contains(it.key()))
            trailer.insert(it.key(), it.value());
}

// Where a "/Catalog" name stands inside an object found, for files whose trailer is gone.
std::optional<std::pair<quint32, quint32>> findCatalog(QByteArrayView data, const FoundObjects &found)
{
    std::map<quint64, std::pair<quint32, quint32>> byOffset;
    for (const auto &[number, generations] : found)
        for (const auto &[generation, offset] : generations)
            byOffset[offset] = {number, generation};
    std::optional<std::pair<quint32, quint32>> catalog;
    for (qsizetype p = data.indexOf("/Catalog"); p >= 0; p = data.indexOf("/Catalog", p + 1)) {
        auto after = byOffset.upper_bound(quint64(p));
        if (after != byOffset.begin())
            catalog = std::prev(after)->second;
    }
    return catalog;
}
}

QByteArray QBPDFDocument::repairPDFWithData(const QByteArray &data)
{
    QByteArray output = data;
    try {
        const FoundObjects found = scanObjectHeaders(data);
        const auto shared = std::make_shared<const QByteArray>(data);
        QBPDFDictionaryMap trailer;
        for (qsizetype p = data.lastIndexOf("trailer"); p >= 0; p = p > 0 ? data.lastIndexOf("trailer", p - 1) : -1) {
            if (p + 7 >= data.size())
                continue;
            try {
                const auto dictionary = QBPDFObjectDictionary::dictionaryAtOffset(
                    quint64(QBPDFSkipWhitespace(data, p + 7)), shared_from_this(), 0, 0, shared,
                    QBPDFParseOptionContainerElement);
                const QBPDFDictionaryMap entries = dictionary->dictionaryValue();
                for (auto it = entries.begin(); it != entries.end(); ++it)
                    if (it.key() != u"Prev" && !trailer.contains(it.key()) && isUsableEntry(it.key(), it.value()))
                        trailer.insert(it.key(), it.value());
            } catch (const FolvexParseFailure &failure) {
                QBPDFLog(QStringLiteral("Skipping unreadable trailer: %1").arg(failure.reason()));
            }
        }
        // Objects kept in object streams have no header of their own: the newest
        // cross-reference stream found still lists them, so the new section names it.
        if (const auto xrefStream = newestCrossReferenceStream(data, found)) {
            trailer.insert(QStringLiteral("XRefStm"), QBPDFMakeDirectInteger(qint64(*xrefStream)));
            if (!trailer.contains(QStringLiteral("Root")))
                copyDocumentEntries(data, shared, *xrefStream, shared_from_this(), trailer);
        }
        if (!trailer.contains(QStringLiteral("Root"))) {
            if (const auto catalog = findCatalog(data, found))
                trailer.insert(QStringLiteral("Root"), QBPDFMakeReferenceWithID(shared_from_this(), catalog->first, catalog->second));
        }
        const quint32 maxNumber = found.empty() ? 0 : found.rbegin()->first;
        trailer.insert(QStringLiteral("Size"), QBPDFMakeDirectInteger(qint64(maxNumber) + 1));

        QBPDFCrossReferenceTable table(EOL());
        for (const auto &[number, generations] : found) {
            const auto &[generation, offset] = *generations.rbegin();
            table.addObject(number, generation, offset);
        }
        const QByteArray eol = EOL();
        // The section starts on a line of its own, even after a last line without a line end.
        if (!output.isEmpty() && !output.endsWith('\n') && !output.endsWith('\r'))
            output += eol;
        const qsizetype startxref = output.size();
        output += table.text(QBPDFCrossReferenceTable::Layout::Full);
        output += "trailer" + eol + QBPDFMakeDictionary(trailer)->directObject();
        output += eol + "startxref" + eol + QByteArray::number(startxref) + eol + "%%EOF" + eol;
    } catch (const std::exception &exception) {
        QBPDFLog(QStringLiteral("Fatal error encountered while trying to repair PDF: %1").arg(QString::fromUtf8(exception.what())));
        m_repairTry = true;
    }
    return output;
}

QByteArray QBPDFDocument::printPDFWithData(const QByteArray &data)
{
    const auto document = PlatformPDFDocument::fromData(data);
    if (!document || document->pageCount() == 0)
        return {};
    PlatformPDFContext context;
    for (int i = 1; i <= document->pageCount(); ++i) {
        const auto page = document->page(i);
        if (!page)
            continue;
        QPainter &painter = context.beginPage(page->mediaBox());
        page->draw(painter);
        context.endPage();
    }
    return context.close();
}

std::optional<QBPDFArrayList> QBPDFDocument::tryRepairingPages()
{
    std::optional<QBPDFArrayList> result;
    try {
        const auto catalog = m_rootObject;
        const auto pages = catalog ? catalog->object(QStringLiteral("Pages")) : nullptr;
        const auto root = pages ? pages->resolvedDictionary() : nullptr;
        if (!root)
            return result;
        const qint64 count = root->object(QStringLiteral("Count")) ? root->object(QStringLiteral("Count"))->longLongValue() : 0;
        const auto kids = root->object(QStringLiteral("Kids"));
        if (kids && kids->objectType() == QBPDFObjectTypeArray && kids->arrayValue().size() == count)
            return kids->arrayValue();
        QBPDFLog(QStringLiteral("This document's pages object %1 is missing its kids element.").arg(root->description()));
        QBPDFLog(QStringLiteral("A repair will be attempted by scanning the object list for a possible replacement pages object."));
        for (const QBPDFObjectPtr &object : allObjectsSorted(true, true)) {
            if (!object || object->objectType() != QBPDFObjectTypeDictionary || object.get() == root.get())
                continue;
            const auto candidate = std::static_pointer_cast<QBPDFObjectDictionary>(object);
            const auto candidateKids = candidate->object(QStringLiteral("Kids"));
            if (QBPDFStringValueOf(candidate->object(QStringLiteral("Type"))) != u"Pages" || !candidateKids
                || candidateKids->objectType() != QBPDFObjectTypeArray || candidateKids->arrayValue().size() != count)
                continue;
            QBPDFLog(QStringLiteral("A matching pages object %1 was found, updating all known associated references.")
                         .arg(candidate->description()));
            const auto reference = QBPDFMakeReference(candidate);
            for (const QBPDFObjectPtr &kid : candidateKids->arrayValue()) {
                if (const auto kidDictionary = kid ? kid->resolvedDictionary() : nullptr) {
                    kidDictionary->setObject(QStringLiteral("Parent"), QBPDFMakeReference(candidate));
                    setObject(kidDictionary, kidDictionary->objectNumber(), kidDictionary->generation());
                }
            }
            catalog->setObject(QStringLiteral("Pages"), reference);
            setObject(catalog, catalog->objectNumber(), catalog->generation());
            setPagesObject(candidate);
            setObject(candidate, candidate->objectNumber(), candidate->generation());
            result = candidateKids->arrayValue();
            break;
        }
        if (result && result->size() == count)
            QBPDFLog(QStringLiteral("The repair attempt was successful, the document's page tree has been restored."));
        else {
            QBPDFLog(QStringLiteral("No matching replacement pages objects were found, the repair attempt was unsuccessful."));
            result.reset();
        }
    } catch (const std::exception &exception) {
        QBPDFLog(QStringLiteral("An error was encountered while attempting to repair the document's page tree: %1")
                     .arg(QString::fromUtf8(exception.what())));
    }
    return result;
}
