/*
 * Rescues damaged PDF files in three ways. repairPDFWithData scans the raw bytes for object
 * headers, trailers, object streams and a catalog, then appends a new full cross-reference
 * section; the bytes already there are not altered, so the offsets found by the scan stay valid.
 * printPDFWithData has the bytes redrawn in a helper process instead, after refusing files whose
 * object numbers are far too high. tryRepairingPages works on the loaded objects and puts another
 * Pages dictionary in place when the root's Kids do not match its Count. The first and the last
 * catch standard exceptions and log them.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "objects/Lexer.h"
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "platform/RedrawProcess.h"
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "xref/CrossReferenceTable.h"
#include "xref/XrefScanner.h"

#include <QRegularExpression>
#include <QtEndian>
#include <charconv>

namespace {
// Taken from the table class, so that the scan drops the numbers which the table written at the
// end has no room for.
constexpr quint32 kMaxObjectNumber = qbpdf::CrossReferenceTable::kMaxObjectNumber;
// Room after an "obj" keyword that a header needs to count.
constexpr qsizetype kMinBytesAfterHeader = 13;
// At most this much of a header is read as "N G obj".
constexpr qsizetype kMaxHeaderLength = 20;
// How far past an object header a cross-reference stream's "stream" keyword is looked for.
constexpr qsizetype kMaxStreamDictionary = 1024;

// The renderer rebuilds a damaged file's table with an entry for every number up to the highest
// object number it finds: numbers beyond this (and beyond the file's size) would cost it hundreds
// of megabytes for a few objects.
constexpr quint64 kMaxRedrawnObjectNumber = 1u << 20;

// Guards printPDFWithData: true as soon as one object header names a number above the bound.
bool namesObjectsFarBeyondItsSize(QByteArrayView data)
{
    // The larger of the two limits counts: a file of 2,000 bytes may use numbers up to 1,048,576,
    // one of 5,000,000 bytes up to 5,000,000.
    const quint64 bound = std::max<quint64>(kMaxRedrawnObjectNumber, quint64(data.size()));
    bool far = false;
    // The callback returns nothing and so cannot end the walk; `far` stays true once set, whatever
    // headers follow.
    qbpdf::XrefScanner::walkObjects(data, [&far, bound](const qbpdf::XrefScanner::ObjectHeader &header, qsizetype) {
        far = far || header.number > bound;
    });
    return far;
}

// Returns the index of the nearest byte at or before `position` that fails the test, or -1 when
// the run reaches the start of the data. Callers must check for a negative result before they
// index with it.
qsizetype skipBackOver(QByteArrayView data, qsizetype position, bool (*test)(int))
{
    while (position >= 0 && test(data[position]))
        --position;
    return position;
}
bool isWhitespace(int c) { return QBPDFIsWhitespace(c); }
bool isDigit(int c) { return qbpdf::isDigit(c); }

// The start of "N G" before the "obj" keyword at `position`, when the bytes read so.
std::optional<qsizetype> headerStart(QByteArrayView data, qsizetype position)
{
    // Walks backwards over whitespace, G, whitespace and N. For "\n12 0 obj" the keyword is at 6:
    // the steps stop at 4 (the "0"), 3, 2 (the "2") and 0, and the result is 1, where "12" begins.
    // A header at the very start of the data ends at -1 and gives 0.
    qsizetype p = skipBackOver(data, position - 1, isWhitespace);
    if (p < 0 || !qbpdf::isDigit(data[p]))
        return std::nullopt;
    p = skipBackOver(data, p, isDigit);
    if (p < 0 || !QBPDFIsWhitespace(data[p]))
        return std::nullopt;
    p = skipBackOver(data, p, isWhitespace);
    if (p < 0 || !qbpdf::isDigit(data[p]))
        return std::nullopt;
    p = skipBackOver(data, p, isDigit);
    return p + 1;
}

// Reads one unsigned decimal number after optional whitespace and moves `position` past it, so
// that a second call reads the next number. On failure `position` may already have moved over the
// whitespace.
std::optional<quint32> readNumber(QByteArrayView text, qsizetype &position)
{
    while (position < text.size() && QBPDFIsWhitespace(text[position]))
        ++position;
    quint64 value = 0;
    const auto [end, error] = std::from_chars(text.data() + position, text.data() + text.size(), value);
    // The value is parsed in 64 bits, so 4294967296 is seen as too large and refused instead of
    // wrapping round to 0.
    if (error != std::errc() || end == text.data() + position || value > std::numeric_limits<quint32>::max())
        return std::nullopt;
    position = end - text.data();
    return quint32(value);
}

// A trailer cut short can end in "/Root 16": such an entry is left for an older trailer.
bool isUsableEntry(const QString &key, const QBPDFObjectPtr &value)
{
    // Only these three keys must be references; any other key is accepted with whatever value it
    // has, as long as that is not a null pointer.
    const bool needsReference = key == u"Root" || key == u"Info" || key == u"Encrypt";
    return value && (!needsReference || value->objectType() == QBPDFObjectTypeReference);
}

// Object headers found in the bytes: number -> generation -> offset (the last definition wins).
using FoundObjects = std::map<quint32, std::map<quint32, quint64>>;

// Looks for each "obj" keyword, walks back to the start of its header and then reads the two
// numbers forwards. It sees plain bytes, not parsed objects, so text inside a stream that reads
// like a header is collected too.
FoundObjects scanObjectHeaders(QByteArrayView data)
{
    FoundObjects found;
    for (qsizetype p = data.indexOf("obj"); p >= 0 && p + 3 + kMinBytesAfterHeader <= data.size();
         p = data.indexOf("obj", p + 1)) {
        // Whitespace is required before the keyword, which passes over the "obj" in "endobj".
        if (p == 0 || !QBPDFIsWhitespace(data[p - 1]))
            continue;
        const auto start = headerStart(data, p);
        if (!start)
            continue;
        // Twenty bytes hold the longest usual header, "1234567890 00000 obj", exactly; the minimum
        // keeps the slice inside the data near its end.
        const QByteArrayView text = data.sliced(*start, std::min(kMaxHeaderLength, data.size() - *start));
        qsizetype position = 0;
        const auto number = readNumber(text, position);
        const auto generation = number ? readNumber(text, position) : std::nullopt;
        if (!generation)
            continue;
        if (*number > kMaxObjectNumber) {
            qbpdf::logLine(QStringLiteral("Ignoring object header with out-of-range number %1").arg(*number));
            continue;
        }
        // Offsets ascend through the loop, so a later header with the same number and generation
        // replaces the earlier one. Incremental updates append newer versions, which makes the
        // last one current.
        found[*number][*generation] = quint64(*start);
    }
    return found;
}

// The Type of the stream object whose header is at `offset`: "XRef" or "ObjStm", else empty.
QString streamType(QByteArrayView data, quint64 offset)
{
    static const QRegularExpression type(QStringLiteral("/Type\\s*/(XRef|ObjStm)\\b"));
    // The window is cut at the end of the data, as a header can lie closer to it than the limit.
    const QByteArrayView head = data.sliced(qsizetype(offset), std::min<qsizetype>(kMaxStreamDictionary, data.size() - qsizetype(offset)));
    const qsizetype streamKeyword = head.indexOf("stream");
    if (streamKeyword <= 0)
        return {};
    // Only the text before the "stream" keyword is searched, so compressed stream data cannot
    // produce a match.
    const QRegularExpressionMatch match = type.match(QString::fromLatin1(head.first(streamKeyword)));
    return match.hasMatch() ? match.captured(1) : QString();
}

// An object kept in an object stream, as the newest object stream defining it has it.
struct CompressedObject
{
    quint32 stream;
    quint32 index;
    // Where that object stream's header is: a later one is a newer definition.
    quint64 streamOffset;
};
using CompressedObjects = std::map<quint32, CompressedObject>;

// Registers the objects that the object stream `number` at `offset` holds.
void addStreamMembers(const std::shared_ptr<QBPDFDocument> &document, const QBPDFSharedBytes &shared, quint32 number,
                      quint32 generation, quint64 offset, CompressedObjects &compressed)
{
    // Parsing starts at the dictionary, after the header; that is why the number and generation
    // already read are passed in.
    const qsizetype open = shared->indexOf("<<", qsizetype(offset));
    const auto stream = open < 0 ? nullptr
                                 : std::dynamic_pointer_cast<QBPDFObjectStream>(qbpdf::Lexer::objectAtOffset(
                                       qbpdf::objectHolder(document), shared, quint64(open), QBPDFParseOptionNone, number, generation));
    // Whatever does not parse as a stream adds no members and is passed over without a log line.
    if (!stream)
        return;
    const QBPDFObjectPtr count = stream->dictionary()->object(QStringLiteral("N"));
    const QByteArray decoded = stream->decodedData()->data();
    // Counts each member, including those skipped below: a cross-reference entry names an object
    // by its place in the stream. If the first of three members is refused, the others still get 1
    // and 2.
    quint32 index = 0;
    for (const auto &member : qbpdf::XrefScanner::objectStreamMembers(decoded, count ? count->longLongValue() : 0)) {
        const quint32 position = index++;
        // Number 0 is reserved for the head of the free list and cannot name an object.
        if (member.number == 0 || member.number > kMaxObjectNumber)
            continue;
        const auto [slot, added] = compressed.try_emplace(quint32(member.number), CompressedObject{number, position, offset});
        // A stream further on in the file overrides an earlier one. The comparison is strict, so
        // when one stream lists a number twice the first listing stays.
        if (!added && slot->second.streamOffset < offset)
            slot->second = {number, position, offset};
    }
}

// The members of every object stream found, and the offset of the newest cross-reference stream.
std::optional<quint64> readStreamObjects(const std::shared_ptr<QBPDFDocument> &document, const QBPDFSharedBytes &shared,
                                         const FoundObjects &found, CompressedObjects &compressed)
{
    // Empty until a cross-reference stream turns up; the loop runs by object number, not by
    // offset, so the newest has to be found by comparing offsets.
    std::optional<quint64> newestCrossReferenceStream;
    for (const auto &[number, generations] : found) {
        for (const auto &[generation, offset] : generations) {
            const QString type = streamType(*shared, offset);
            if (type == u"XRef" && (!newestCrossReferenceStream || offset > *newestCrossReferenceStream))
                newestCrossReferenceStream = offset;
            if (type != u"ObjStm")
                continue;
            // The catch sits inside the loop, so that one unreadable object stream costs its own
            // members and not those of the others.
            try {
                addStreamMembers(document, shared, number, generation, offset, compressed);
            } catch (const qbpdf::NamedException &failure) {
                qbpdf::logLine(QStringLiteral("Skipping unreadable object stream %1: %2").arg(number).arg(failure.reason()));
            }
        }
    }
    return newestCrossReferenceStream;
}

// A cross-reference stream object listing the compressed objects, for a classic section's
// XRefStm: a table cannot place an object inside an object stream.
QByteArray compressedObjectsStream(quint32 number, const CompressedObjects &listed, const QByteArray &eol)
{
    // Builds rows and Index together. Objects 5, 6 and 9 give the runs 5-6 and 9, so Index is [5 2
    // 9 1] and there are three rows of nine bytes, 27 in all.
    QByteArray rows;
    QBPDFArrayList index;
    std::optional<quint32> runStart;
    quint32 runLength = 0;
    const auto closeRun = [&] {
        if (runStart)
            index << QBPDFMakeDirectInteger(*runStart) << QBPDFMakeDirectInteger(runLength);
    };
    for (const auto &[objectNumber, placement] : listed) {
        // A gap in the numbers starts a new run. This relies on the map being in ascending order,
        // which also keeps the rows in the order Index promises.
        if (!runStart || *runStart + runLength != objectNumber) {
            closeRun();
            runStart = objectNumber;
            runLength = 0;
        }
        ++runLength;
        // Type 2 rows: the object stream's number and the index in it, four bytes each.
        const quint32 fields[] = {qToBigEndian(placement.stream), qToBigEndian(placement.index)};
        rows += char(2);
        rows.append(reinterpret_cast<const char *>(fields), sizeof fields);
    }
    // The last run has no following gap to close it; without this call its rows would have no
    // Index entry.
    closeRun();
    QBPDFDictionaryMap entries;
    entries.insert(QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("XRef")));
    entries.insert(QStringLiteral("Size"), QBPDFMakeDirectInteger(qint64(number) + 1));
    // The widths match the rows above: one byte for the type, then two big-endian fields of four
    // bytes.
    entries.insert(QStringLiteral("W"), QBPDFMakeArray({QBPDFMakeDirectInteger(1), QBPDFMakeDirectInteger(4), QBPDFMakeDirectInteger(4)}));
    entries.insert(QStringLiteral("Index"), QBPDFMakeArray(index));
    // The rows are written without a filter, so their size is the stream's length as it stands.
    entries.insert(QStringLiteral("Length"), QBPDFMakeDirectInteger(rows.size()));
    // Stream data may not follow a lone CR.
    const QByteArray dataStart = eol == "\r" ? QByteArray("\r\n") : eol;
    return QByteArray::number(number) + " 0 obj" + eol + QBPDFMakeDictionary(entries)->directObject() + eol + "stream"
           + dataStart + rows + eol + "endstream" + eol + "endobj" + eol;
}

// Adds the document's entries (Root, Info, ID ...) of the cross-reference stream at `offset`.
void copyDocumentEntries(QByteArrayView data, const QBPDFSharedBytes &shared, quint64 offset,
                         const std::shared_ptr<QBPDFDocument> &document, QBPDFDictionaryMap &trailer)
{
    // These keys describe the old stream's own layout and data or its links to other sections.
    // Copied into the new trailer they would contradict the table that is written there.
    static const QStringList streamKeys = {u"Prev"_qs, u"Type"_qs, u"W"_qs, u"Index"_qs, u"Filter"_qs,
                                           u"DecodeParms"_qs, u"Length"_qs, u"XRefStm"_qs, u"Size"_qs};
    const qsizetype open = data.indexOf("<<", qsizetype(offset));
    if (open < 0)
        return;
    const auto dictionary = QBPDFObjectDictionary::dictionaryAtOffset(quint64(open), qbpdf::objectHolder(document), 0, 0, shared,
                                                                      QBPDFParseOptionContainerElement);
    const QBPDFDictionaryMap entries = dictionary->dictionaryValue();
    // Entries already taken from a trailer are kept; this only fills in those which are missing.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (!streamKeys.contains(it.key()) && !trailer.contains(it.key()))
            trailer.insert(it.key(), it.value());
}

// Where a "/Catalog" name stands inside an object found, for files whose trailer is gone.
std::optional<std::pair<quint32, quint32>> findCatalog(QByteArrayView data, const FoundObjects &found)
{
    // Turns the index round from number to offset, so that the object around a byte position can
    // be looked up.
    std::map<quint64, std::pair<quint32, quint32>> byOffset;
    for (const auto &[number, generations] : found)
        for (const auto &[generation, offset] : generations)
            byOffset[offset] = {number, generation};
    std::optional<std::pair<quint32, quint32>> catalog;
    for (qsizetype p = data.indexOf("/Catalog"); p >= 0; p = data.indexOf("/Catalog", p + 1)) {
        // The nearest header at or before the name is taken as its owner. With headers at 10 and
        // 200, a name at 230 belongs to the one at 200; a name before the first header is ignored.
        auto after = byOffset.upper_bound(quint64(p));
        if (after != byOffset.begin())
            catalog = std::prev(after)->second;
    }
    // The loop overwrites earlier finds, so the last catalog in the file is returned, or nothing
    // when none has a header before it.
    return catalog;
}
}

// Returns the input with a new cross-reference section appended. After an exception it sets
// m_repairTry and returns what `output` holds by then, which is the plain input unless appending
// had begun.
QByteArray QBPDFDocument::repairPDFWithData(const QByteArray &data)
{
    QByteArray output = data;
    try {
        const FoundObjects found = scanObjectHeaders(data);
        const auto shared = std::make_shared<const QByteArray>(data);
        QBPDFDictionaryMap trailer;
        // Goes from the last trailer to the first, so newer entries are taken before older ones. A
        // hit at 0 must end the loop here: searching on from -1 would start again at the end of
        // the data.
        for (qsizetype p = data.lastIndexOf("trailer"); p >= 0; p = p > 0 ? data.lastIndexOf("trailer", p - 1) : -1) {
            if (p + 7 >= data.size())
                continue;
            try {
                const auto dictionary = QBPDFObjectDictionary::dictionaryAtOffset(
                    quint64(qbpdf::skipWhitespace(data, p + 7)), d->holder(), 0, 0, shared,
                    QBPDFParseOptionContainerElement);
                const QBPDFDictionaryMap entries = dictionary->dictionaryValue();
                // The first usable value for a key stays, so older trailers only fill gaps. Prev
                // is left out because the new table lists the objects itself and must not lead
                // back to the damaged ones.
                for (auto it = entries.begin(); it != entries.end(); ++it)
                    if (it.key() != u"Prev" && !trailer.contains(it.key()) && isUsableEntry(it.key(), it.value()))
                        trailer.insert(it.key(), it.value());
            } catch (const qbpdf::FolvexParseFailure &failure) {
                qbpdf::logLine(QStringLiteral("Skipping unreadable trailer: %1").arg(failure.reason()));
            }
        }
        // Objects kept in object streams have no header of their own: the object streams found
        // list them, and a cross-reference stream named by XRefStm places them.
        CompressedObjects compressed;
        // The call comes first because it also fills `compressed`, which is needed whether or not
        // a trailer supplied Root.
        if (const auto xrefStream = readStreamObjects(shared_from_this(), shared, found, compressed); xrefStream && !trailer.contains(QStringLiteral("Root")))
            copyDocumentEntries(data, shared, *xrefStream, shared_from_this(), trailer);
        // Last resort, when neither a trailer nor a cross-reference stream named the root: the
        // text "/Catalog" itself is searched for.
        if (!trailer.contains(QStringLiteral("Root"))) {
            if (const auto catalog = findCatalog(data, found))
                trailer.insert(QStringLiteral("Root"), QBPDFMakeReferenceWithID(d->holder(), catalog->first, catalog->second));
        }
        // The newest definition of a number wins: a direct one, or one in a later object stream.
        QList<std::tuple<quint32, quint32, quint64>> inFile;
        for (const auto &[number, generations] : found) {
            // The highest generation found stands for the number, at the offset where it was last
            // defined.
            const auto &[generation, offset] = *generations.rbegin();
            const auto inStream = compressed.find(number);
            // Each number ends up in one list only. With a direct object at 500 and a copy in an
            // object stream at 900, the copy stays; with the direct object at 1200, it is listed
            // and the copy erased.
            if (inStream == compressed.end() || inStream->second.streamOffset < offset) {
                inFile.append({number, generation, offset});
                if (inStream != compressed.end())
                    compressed.erase(inStream);
            }
        }
        // Both maps are sorted by number, so their last keys are the highest in use.
        quint32 maxNumber = found.empty() ? 0 : found.rbegin()->first;
        if (!compressed.empty())
            maxNumber = std::max(maxNumber, compressed.rbegin()->first);

        const QByteArray eol = EOL();
        // The section starts on a line of its own, even after a last line without a line end.
        if (!output.isEmpty() && !output.endsWith('\n') && !output.endsWith('\r'))
            output += eol;
        qbpdf::CrossReferenceTable table(eol);
        for (const auto &[number, generation, offset] : std::as_const(inFile))
            table.addObject(number, generation, offset);
        if (!compressed.empty()) {
            // The new stream gets the first unused number. If the highest is 12, it becomes object
            // 13 and Size below becomes 14.
            const quint32 streamNumber = ++maxNumber;
            // The offset must be taken before the stream is appended, for the table entry as well
            // as for XRefStm.
            table.addObject(streamNumber, 0, quint64(output.size()));
            trailer.insert(QStringLiteral("XRefStm"), QBPDFMakeDirectInteger(output.size()));
            output += compressedObjectsStream(streamNumber, compressed, eol);
        }
        // Set last of all, replacing any Size from an old trailer, as the extra stream may have
        // raised the highest number.
        trailer.insert(QStringLiteral("Size"), QBPDFMakeDirectInteger(qint64(maxNumber) + 1));
        // Recorded before the table is added, since startxref has to point at the table's first
        // byte.
        const qsizetype startxref = output.size();
        output += table.text(qbpdf::CrossReferenceTable::Layout::Full);
        output += "trailer" + eol + QBPDFMakeDictionary(trailer)->directObject();
        output += eol + "startxref" + eol + QByteArray::number(startxref) + eol + "%%EOF" + eol;
    } catch (const std::exception &exception) {
        qbpdf::logLine(QStringLiteral("Fatal error encountered while trying to repair PDF: %1").arg(QString::fromUtf8(exception.what())));
        d->m_repairTry = true;
    }
    return output;
}

QByteArray QBPDFDocument::printPDFWithData(const QByteArray &data)
{
    if (namesObjectsFarBeyondItsSize(data)) {
        qbpdf::logLine(QStringLiteral("Skipping the redraw of the document: its object numbers reach far beyond its size"));
        // The empty result tells the caller that there is no redrawn document.
        return {};
    }
    // The renderer reads the damaged bytes: it runs in a bounded process of its own.
    return qbpdf::redrawInHelperProcess(data);
}

// Returns the page tree's kids, or nothing when no usable list is found. A repair changes the
// loaded objects, not the file's bytes.
std::optional<QBPDFArrayList> QBPDFDocument::tryRepairingPages()
{
    std::optional<QBPDFArrayList> result;
    try {
        const auto catalog = d->m_rootObject;
        const auto pages = catalog ? catalog->object(QStringLiteral("Pages")) : nullptr;
        const auto root = pages ? pages->resolvedDictionary() : nullptr;
        if (!root)
            return result;
        // A missing Count is treated as 0, and the same number then has to match the candidates'
        // kids.
        const qint64 count = root->object(QStringLiteral("Count")) ? root->object(QStringLiteral("Count"))->longLongValue() : 0;
        const auto kids = root->object(QStringLiteral("Kids"));
        // Nothing needs repair when the list is as long as Count says, such as three kids for a
        // Count of 3; it is returned untouched.
        if (kids && kids->objectType() == QBPDFObjectTypeArray && kids->arrayValue().size() == count)
            return kids->arrayValue();
        qbpdf::logLine(QStringLiteral("This document's pages object %1 is missing its kids element.").arg(root->description()));
        qbpdf::logLine(QStringLiteral("A repair will be attempted by scanning the object list for a possible replacement pages object."));
        for (const QBPDFObjectPtr &object : allObjectsSorted(true, true)) {
            // The root already examined is left out by comparing pointers, so it cannot be chosen
            // as its own replacement.
            if (!object || object->objectType() != QBPDFObjectTypeDictionary || object.get() == root.get())
                continue;
            const auto candidate = std::static_pointer_cast<QBPDFObjectDictionary>(object);
            const auto candidateKids = candidate->object(QStringLiteral("Kids"));
            // The Type, an array of kids and its length must all fit; the first dictionary that
            // passes is used and the search stops.
            if (QBPDFStringValueOf(candidate->object(QStringLiteral("Type"))) != u"Pages" || !candidateKids
                || candidateKids->objectType() != QBPDFObjectTypeArray || candidateKids->arrayValue().size() != count)
                continue;
            qbpdf::logLine(QStringLiteral("A matching pages object %1 was found, updating all known associated references.")
                         .arg(candidate->description()));
            const auto reference = QBPDFMakeReference(candidate);
            for (const QBPDFObjectPtr &kid : candidateKids->arrayValue()) {
                // Kids that do not resolve to a dictionary are left as they are, though they
                // remain in the returned list.
                if (const auto kidDictionary = kid ? kid->resolvedDictionary() : nullptr) {
                    // The kids still name their former parent; without this, walking up from a
                    // page would lead away from the new root.
                    kidDictionary->setObject(QStringLiteral("Parent"), QBPDFMakeReference(candidate));
                    setObject(kidDictionary, kidDictionary->objectNumber(), kidDictionary->generation());
                }
            }
            // The catalog and the document's own pages object have to change together, or the two
            // would name different page trees.
            catalog->setObject(QStringLiteral("Pages"), reference);
            setObject(catalog, catalog->objectNumber(), catalog->generation());
            setPagesObject(candidate);
            setObject(candidate, candidate->objectNumber(), candidate->generation());
            // Assigned after the updates are done, so an exception on the way leaves the result
            // empty.
            result = candidateKids->arrayValue();
            break;
        }
        if (result && result->size() == count)
            qbpdf::logLine(QStringLiteral("The repair attempt was successful, the document's page tree has been restored."));
        else {
            qbpdf::logLine(QStringLiteral("No matching replacement pages objects were found, the repair attempt was unsuccessful."));
            result.reset();
        }
    } catch (const std::exception &exception) {
        qbpdf::logLine(QStringLiteral("An error was encountered while attempting to repair the document's page tree: %1")
                     .arg(QString::fromUtf8(exception.what())));
    }
    return result;
}
