/*
 * Reads, edits and writes PDF dictionaries, keeping Parent apart from the other entries. The parse
 * fills m_value with the entries, while the parent is held as a weak pointer plus its object
 * number, so that child and parent do not keep each other alive. Reads go through storedValue() or
 * parentValue(), which parse on demand and copy under m_lock; edits change such a copy and hand it
 * to storeValue(). The glance functions answer simple questions about a few keys from the raw
 * text, leaving the dictionary unparsed, and writing merges entries and parent in key order.
 */
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "objects/ObjectLocker.h"
#include "objects/Lexer.h"
#include "objects/ParseWindow.h"
#include "objects/PlainContainerScan.h"
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"

#include <QVarLengthArray>
#include <algorithm>
#include <unordered_set>

namespace {
const QString kParent = QStringLiteral("Parent");
// Nesting a glance at an unparsed dictionary looks through; deeper text is left to the parse.
constexpr int kGlanceDepth = 32;
}

QBPDFObjectDictionary::QBPDFObjectDictionary(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                             quint32 generation)
    : qbpdf::ObjectContainer(QBPDFObjectTypeDictionary, document, objectNumber, generation)
{
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFObjectDictionary::dictionaryAtOffset(
    quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber, quint32 generation,
    const QBPDFSharedBytes &data, QBPDFParseOptions options)
{
    auto dictionary = std::make_shared<QBPDFObjectDictionary>(document, objectNumber, generation);
    dictionary->readAtOffset(data, offset, options);
    return dictionary;
}

// Finds the end without parsing, at "endobj" or at the "stream" keyword that follows the
// dictionary. A dictionary at 100 with "stream" at 140 measures 40, including whitespace in
// between.
quint64 QBPDFObjectDictionary::measureRawLength(QByteArrayView data) const
{
    const qsizetype start = qsizetype(offset());
    const qsizetype limit = scanLimit(data);
    qsizetype c = start + 1;
    for (; c < limit; ++c) {
        if (data[c] == 'e' && qbpdf::hasKeywordAt(data, c, "endobj"))
            break;
        // The neighbours must fit as well: the word inside "endstream" follows a 'd' and so does
        // not match.
        if (data[c] == 's' && qbpdf::hasKeywordAt(data, c, "stream") && (data[c - 1] == '>' || QBPDFIsWhitespace(data[c - 1]))
            && c + 6 < data.size() && QBPDFIsWhitespace(data[c + 6]))
            break;
    }
    return quint64(std::max(c, start) - start);
}

// Reads key and value pairs into a local map, stored only at the end. Bytes that start no key,
// stream or closing mark are stepped over, so damage costs single entries where possible. A
// repeated key keeps its last value.
void QBPDFObjectDictionary::parseValue(QByteArrayView data, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) const
{
    const QBPDFSharedBytes source = objectData();
    qsizetype position = qsizetype(offset());
    // A comment may stand before the "<<"; the length set below counts from the brackets, not from
    // the comment.
    if (position < data.size() && data[position] == '%')
        position = qbpdf::skipWhitespaceAndComments(data, position);
    if (!qbpdf::hasKeywordAt(data, position, "<<"))
        throw qbpdf::FolvexParseFailure(QStringLiteral("Dictionary must start with '<<'."));
    const qsizetype start = position;
    position += 2;
    const std::shared_ptr<QBPDFObject> self = selfObject();
    QBPDFDictionaryMap entries;
    bool closed = false;
    while (position < data.size()) {
        if (qbpdf::hasKeywordAt(data, position, "endobj"))
            break; // the closing ">>" is missing: keep the entries read so far
        position = qbpdf::skipWhitespaceAndComments(data, position);
        if (position >= data.size())
            break;
        if (data[position] == '/') {
            quint64 keyLength = 0;
            const QString keyText = QBPDFObjectName::stringForNameAtOffset(data, position, &keyLength);
            if (keyText.isNull())
                throw qbpdf::FolvexParseFailure(QStringLiteral("Name must start with '/'."));
            position = qbpdf::skipWhitespaceAndComments(data, position + qsizetype(keyLength));
            // Only a whole object is a stream: a dictionary value followed by stream data is damage.
            const QBPDFParseOptions options = QBPDFParseOptionContainerElement | QBPDFParseOptionNoStreamCheck
                                              | (isInline() ? QBPDFParseOptionInline : QBPDFParseOptionDeferred);
            QBPDFObjectPtr value = qbpdf::Lexer::objectAtOffset(document, source, quint64(position), options);
            if (!value) {
                // The key is dropped and reading goes on at the value's position, so a ">>" there
                // still closes the dictionary.
                qbpdf::logLine(QStringLiteral("Unable to parse dictionary element at index: %1").arg(entries.size()));
                continue;
            }
            const qsizetype valueStart = qbpdf::skipWhitespaceAndComments(data, position);
            // Taken before a Length value is replaced below, because the position must advance
            // over the original text: "12 0 R" takes 6 bytes, however many digits the number it
            // leads to has. The minimum of 1 guarantees progress.
            const quint64 valueLength = std::max<quint64>(value->rawLength(), 1);
            // The prefix test also covers keys such as Length1. A value that resolves to no
            // integer becomes 0.
            if (keyText.startsWith(QStringLiteral("Length"))) {
                // An indirect length is resolved now; the dictionary keeps the number itself.
                const QBPDFObjectPtr length = value->resolvedInteger();
                value = QBPDFMakeInteger(length ? length->longLongValue() : 0);
            }
            value->setContainer(self);
            if (keyText == kParent) {
                // Held weakly, so this pointer may expire as soon as the parse lets go of the
                // value; the number lets parentValue() find the parent again.
                m_parent = value;
                m_parentObjectNumber = value->objectNumber();
            } else {
                entries.insert(keyText, value);
            }
            position = valueStart + qsizetype(valueLength);
        } else if (qbpdf::hasKeywordAt(data, position, "stream") && (data[position - 1] == '>' || QBPDFIsWhitespace(data[position - 1]))) {
            // The data of such a stream holds no entries: go on after it.
            const qsizetype end = data.indexOf("endstream", position);
            // Steps over the 9 characters of "endstream", or over just the 6 of "stream" when no
            // end is found.
            position = end < 0 ? position + 6 : end + 9;
        } else if (data[position] == '>' && position + 1 < data.size() && data[position + 1] == '>') {
            position += 2;
            closed = true;
            break;
        } else {
            ++position;
        }
    }
    m_value = std::move(entries);
    // A whole object without its closing ">>" keeps the length it had before. Inline dictionaries
    // and elements need the real end, since the code reading around them continues from there.
    if (closed || isInline() || (parseOptions() & QBPDFParseOptionContainerElement))
        setRawLength(quint64(std::min<qsizetype>(position, data.size()) - start));
}

// Leaves out the parent. Takes no lock and does not parse, so the caller must hold m_lock.
QBPDFArrayList QBPDFObjectDictionary::elementsLocked() const
{
    return m_value.values();
}

// The entries without the separately kept parent, as a copy that stays stable while others edit
// the dictionary.
QBPDFDictionaryMap QBPDFObjectDictionary::storedValue() const
{
    ensureParsed();
    qbpdf::ObjectLocker locker(m_lock);
    return m_value;
}

QBPDFObjectPtr QBPDFObjectDictionary::parentValue() const
{
    // The parent is set by the parse like any entry.
    ensureParsed();
    // Tries three sources in order: the live pointer, the document's object with the remembered
    // number, and at last a new reference. The lock is released before the document is asked, and
    // neither fallback is stored in m_parent.
    std::optional<quint32> number;
    {
        qbpdf::ObjectLocker locker(m_lock);
        if (QBPDFObjectPtr parent = m_parent.lock())
            return parent;
        number = m_parentObjectNumber;
    }
    if (!number)
        return nullptr;
    const std::shared_ptr<qbpdf::IndirectObjectHolder> store = holder();
    if (store)
        if (QBPDFObjectPtr entry = store->objectWithNumber(*number, 0, false))
            return entry;
    return QBPDFMakeReferenceWithID(store, *number, 0);
}

// Puts the parent back among the entries, for callers that want the dictionary as a whole.
QBPDFDictionaryMap QBPDFObjectDictionary::dictionaryValue() const
{
    QBPDFDictionaryMap entries = storedValue();
    if (QBPDFObjectPtr parent = parentValue())
        entries.insert(kParent, parent);
    return entries;
}

// Merges two sorted sequences, the stored map and up to two changes. With A and Type stored, a
// parent present and the key Kids given, the visits are A, Kids, Parent, Type. A null value hides
// the stored entry of that key, and an empty key means no change.
void QBPDFObjectDictionary::forEachEntry(const EntryVisitor &visit, const QString &key, const QBPDFObjectPtr &value) const
{
    // The parent and the given entry stand in for stored ones of their keys; both in key order.
    std::pair<QString, QBPDFObjectPtr> changes[2];
    qsizetype changeCount = 0;
    if (QBPDFObjectPtr parent = parentValue(); parent && key != kParent)
        changes[changeCount++] = {kParent, std::move(parent)};
    if (!key.isEmpty()) {
        changes[changeCount++] = {key, value};
        // The merge needs the changes sorted; the parent was put in first, so a smaller key has to
        // move ahead of it.
        if (changeCount == 2 && key < kParent)
            std::swap(changes[0], changes[1]);
    }
    qsizetype next = 0;
    const QBPDFDictionaryMap stored = storedValue();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Changes whose keys fall before the stored one have no stored counterpart and are visited
        // now.
        for (; next < changeCount && changes[next].first < it.key(); ++next)
            if (changes[next].second)
                visit(changes[next].first, changes[next].second);
        if (next < changeCount && changes[next].first == it.key()) {
            if (changes[next].second)
                visit(changes[next].first, changes[next].second);
            ++next;
            continue;
        }
        visit(it.key(), it.value());
    }
    // Changes that sort after the last stored key, or all of them when the map is empty.
    for (; next < changeCount; ++next)
        if (changes[next].second)
            visit(changes[next].first, changes[next].second);
}

// Gives the number without looking up the parent or making a reference to it.
std::optional<quint32> QBPDFObjectDictionary::parentObjectNumber() const
{
    ensureParsed();
    qbpdf::ObjectLocker locker(m_lock);
    return m_parentObjectNumber;
}

// Parses first, since a later parse would overwrite the new parent. The pointer is weak, so
// someone else must keep the parent alive; null clears both pointer and number. No change is noted
// here.
void QBPDFObjectDictionary::setParent(const QBPDFObjectPtr &parent)
{
    ensureParsed();
    qbpdf::ObjectLocker locker(m_lock);
    m_parent = parent;
    m_parentObjectNumber = parent ? std::optional<quint32>(parent->objectNumber()) : std::nullopt;
}

void QBPDFObjectDictionary::adoptEntries(const QBPDFDictionaryMap &entries)
{
    const std::shared_ptr<QBPDFObject> self = selfObject();
    // The parent is left out because it holds this dictionary, not the other way round.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it.value() && it.key() != kParent)
            it.value()->setContainer(self);
}

// Replaces the entries, adopts them and reports a change if the map differs, with values compared
// as pointers. It does not parse, so callers do that first, by ensureParsed() or storedValue().
void QBPDFObjectDictionary::storeValue(const QBPDFDictionaryMap &value)
{
    bool changed;
    {
        qbpdf::ObjectLocker locker(m_lock);
        changed = m_value != value;
        m_value = value;
    }
    adoptEntries(value);
    if (changed) {
        noteChanged();
        registerAgain();
    }
}

void QBPDFObjectDictionary::setDictionaryValue(const QBPDFDictionaryMap &value)
{
    ensureParsed();
    // Must be read before setParent() replaces it, for the comparison below.
    const QBPDFObjectPtr oldParent = parentValue();
    QBPDFDictionaryMap entries = value;
    const QBPDFObjectPtr newParent = entries.take(kParent);
    setParent(newParent);
    bool changed;
    {
        qbpdf::ObjectLocker locker(m_lock);
        // Worked out before storeValue() overwrites the map, which registers by itself when
        // entries differ. The last step then covers the case where only the parent changed,
        // without registering twice.
        changed = m_value != entries;
    }
    storeValue(entries);
    // Different pointers do not prove a different parent, as parentValue() can make a new
    // reference on each call; isEqual() settles those cases.
    const bool parentChanged = oldParent != newParent
        && !(oldParent && newParent && std::dynamic_pointer_cast<QBPDFObject>(oldParent)
             && std::static_pointer_cast<QBPDFObject>(oldParent)->isEqual(newParent));
    if (!changed && parentChanged)
        registerAgain();
}

// Follows references to the target, while storedObject() returns the entry as it is kept.
QBPDFObjectPtr QBPDFObjectDictionary::object(const QString &key) const
{
    const QBPDFObjectPtr value = storedObject(key);
    return value ? value->resolvedObject() : nullptr;
}

QBPDFObjectPtr QBPDFObjectDictionary::storedObject(const QString &key) const
{
    return key == kParent ? parentValue() : storedValue().value(key);
}

bool QBPDFObjectDictionary::containsKey(const QString &key) const
{
    return key == kParent ? parentValue() != nullptr : storedValue().contains(key);
}

std::optional<QBPDFObjectDictionary::EntryGlance> QBPDFObjectDictionary::glanceAtEntry(const QString &key) const
{
    std::optional<EntryGlance> glance;
    glanceAtEntries({&key, 1}, {&glance, 1});
    return glance;
}

// Answers whether each key is present and, for a name, what it says. An empty optional means
// undecided, and the caller must then look at the real entry; Parent is left undecided in both
// branches.
void QBPDFObjectDictionary::glanceAtEntries(std::span<const QString> keys, std::span<std::optional<EntryGlance>> glances) const
{
    if (const QBPDFSharedBytes source = unparsedSource()) {
        glanceAtText(qbpdf::ParseWindow::bytes(*source, qsizetype(offset())), qsizetype(offset()), keys, glances);
        return;
    }
    for (size_t k = 0; k < keys.size(); ++k) {
        if (keys[k] == kParent) {
            glances[k].reset();
            continue;
        }
        const QBPDFObjectPtr value = storedObject(keys[k]);
        glances[k] = EntryGlance{value != nullptr, value && value->objectType() == QBPDFObjectTypeName ? value->stringValue() : QString()};
    }
}

// Returns the length of the dictionary, or nothing if the scan cannot follow the text. Each key
// has one of four outcomes: undecided, absent, present with a value that is not a name, or present
// with the name. For "/Type /Page" the glance for Type is present with "Page".
std::optional<qsizetype> QBPDFObjectDictionary::glanceAtText(QByteArrayView text, qsizetype start, std::span<const QString> keys,
                                                              std::span<std::optional<EntryGlance>> glances)
{
    // Names with escapes or bytes beyond ASCII read as the reader decodes them: only a parse tells.
    const auto plainName = [](QByteArrayView name) {
        return std::all_of(name.begin(), name.end(), [](char c) { return c != '#' && uchar(c) < 0x80; });
    };
    // The keys the text can answer for (their bytes, one after another), and where each answer goes.
    QVarLengthArray<char, 64> keyBytes;
    QVarLengthArray<qsizetype, 4> keyLengths;
    // Skipped keys shift the positions: for the keys Parent and Type, the scan sees Type as number
    // 0 and this list sends its answer to glance 1.
    QVarLengthArray<size_t, 4> answers;
    for (size_t k = 0; k < keys.size(); ++k) {
        glances[k].reset();
        const QString &key = keys[k];
        if (key == kParent || !std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'#'; }))
            continue;
        for (const QChar c : key)
            keyBytes.append(char(c.unicode()));
        keyLengths.append(key.size());
        answers.append(k);
    }
    // Built in a second pass because appending to keyBytes can move its buffer, which would leave
    // earlier views dangling.
    QVarLengthArray<QByteArrayView, 4> wantedViews;
    for (qsizetype offset = 0; const qsizetype length : keyLengths) {
        wantedViews.append(QByteArrayView(keyBytes.data() + offset, length));
        offset += length;
    }
    QVarLengthArray<std::optional<QByteArrayView>, 4> values(wantedViews.size());
    qbpdf::PlainContainerScan scan(text, kGlanceDepth);
    const std::optional<qsizetype> length = scan.entriesAt(start, wantedViews, values);
    // A key written with an escape may be one of those asked for, so nothing can be called absent.
    // The length still holds and is returned.
    if (!length || scan.escapedKey())
        return length;
    for (qsizetype w = 0; w < values.size(); ++w) {
        std::optional<EntryGlance> &glance = glances[answers[w]];
        if (!values[w])
            glance = EntryGlance{};
        else if (!values[w]->startsWith('/'))
            glance = EntryGlance{true, {}};
        else if (plainName(values[w]->sliced(1)))
            glance = EntryGlance{true, QString::fromLatin1(values[w]->sliced(1))};
    }
    return length;
}

// Creates a dictionary that still waits for its parse but already knows its length and the
// requested glances. Null means the text was too unusual for the scan, and the caller has to use
// the full reader.
std::shared_ptr<QBPDFObjectDictionary> QBPDFObjectDictionary::glancedDictionaryAtOffset(
    quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber, quint32 generation,
    const QBPDFSharedBytes &data, QBPDFParseOptions options, std::span<const QString> keys, std::span<std::optional<EntryGlance>> glances)
{
    const QByteArrayView text = qbpdf::ParseWindow::bytes(*data, qsizetype(offset));
    const qsizetype start = qbpdf::skipWhitespace(text, qsizetype(offset));
    if (start == 0)
        return nullptr; // the reader reports a missing object there
    const std::optional<qsizetype> length = glanceAtText(text, start, keys, glances);
    if (!length)
        return nullptr;
    auto dictionary = std::make_shared<QBPDFObjectDictionary>(document, objectNumber, generation);
    dictionary->readWaiting(data, quint64(start), options, *length);
    return dictionary;
}

void QBPDFObjectDictionary::setObject(const QString &key, const QBPDFObjectPtr &value)
{
    QBPDFDictionaryMap entries = storedValue();
    // The parent bypasses the map. A copy made by copy() also has a Parent entry in its map, which
    // is removed here when a new parent is set.
    if (key == kParent) {
        setParent(value);
        if (value && entries.remove(kParent))
            storeValue(entries);
        return;
    }
    // A null value removes the key instead of storing null.
    if (value)
        entries.insert(key, value);
    else
        entries.remove(key);
    storeValue(entries);
}

// Merges in one step, so at most one change is noted. Additions replace existing entries and
// removal comes last: adding A=2 and B=3 to A=1 while removing B leaves A=2.
void QBPDFObjectDictionary::addEntriesFromDictionary(const QBPDFDictionaryMap &entries, const QStringList &keysToRemove)
{
    QBPDFDictionaryMap merged = storedValue();
    QBPDFDictionaryMap additions = entries;
    if (additions.contains(kParent)) {
        setParent(additions.take(kParent));
        merged.remove(kParent);
    }
    merged.insert(additions);
    for (const QString &key : keysToRemove) {
        if (key == kParent)
            setParent(nullptr);
        merged.remove(key);
    }
    storeValue(merged);
}

QBPDFObjectPtr QBPDFObjectDictionary::type() const
{
    return storedValue().value(QStringLiteral("Type"));
}

// An integer is turned into a name with the same digits, so 3 becomes the name "3" and callers can
// treat it like other subtypes.
QBPDFObjectPtr QBPDFObjectDictionary::subtype() const
{
    const QBPDFObjectPtr subtype = storedValue().value(QStringLiteral("Subtype"));
    if (subtype && subtype->objectType() == QBPDFObjectTypeInteger)
        return QBPDFMakeName(QString::number(subtype->longLongValue()));
    return subtype;
}

// Looks in this dictionary first and then up the chain of parents, so the nearest value wins.
// Returns null when the chain ends or reaches something other than a dictionary.
QBPDFObjectPtr QBPDFObjectDictionary::objectFromAncestorsForKey(const QString &key) const
{
    std::unordered_set<const void *> visited;
    std::shared_ptr<QBPDFObjectDictionary> dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(selfObject());
    // Stops at a dictionary seen before, since damaged files can have parents that form a loop.
    while (dictionary && visited.insert(dictionary.get()).second) {
        if (QBPDFObjectPtr value = dictionary->object(key))
            return value;
        const QBPDFObjectPtr parent = dictionary->object(kParent);
        if (!parent || parent->objectType() != QBPDFObjectTypeDictionary)
            return nullptr;
        dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(parent);
    }
    return nullptr;
}

// Unlike setContainer(), this goes through storedValue() and so runs a pending parse, after the
// base has taken the new document.
void QBPDFObjectDictionary::setDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    QBPDFObject::setDocument(document);
    for (const QBPDFObjectPtr &value : storedValue())
        value->setDocument(document);
}

void QBPDFObjectDictionary::setContainer(const std::shared_ptr<QBPDFObject> &container)
{
    QBPDFObject::setContainer(container);
    QBPDFDictionaryMap entries;
    {
        // Reads the map without parsing, so that adopting a dictionary during its container's
        // parse leaves it waiting.
        qbpdf::ObjectLocker locker(m_lock);
        entries = m_value;
    }
    adoptEntries(entries);
}

// Resolves the entries once and replaces references to integers by the numbers themselves: an
// entry pointing to an object that holds 42 becomes a direct 42. Other references stay as they
// are.
QBPDFObjectPtr QBPDFObjectDictionary::resolvedObject() const
{
    if (isResolved())
        return self();
    const QBPDFDictionaryMap entries = storedValue();
    const auto dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(selfObject());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QBPDFObjectPtr resolved = it.value()->resolvedObject();
        // Goes through setObject(), which notes a change. The loop runs over its own copy of the
        // map and is not disturbed.
        if (resolved && resolved->objectType() == QBPDFObjectTypeInteger && !resolved->isDirect())
            dictionary->setObject(it.key(), QBPDFMakeInteger(resolved->longLongValue()));
    }
    markResolved();
    return dictionary;
}

QByteArray QBPDFObjectDictionary::directObject() const
{
    QByteArray bytes;
    appendDirectObject(bytes);
    return bytes;
}

void QBPDFObjectDictionary::appendDirectObject(QByteArray &output) const
{
    if (writesSourceText()) {
        output += sourceText();
        return;
    }
    appendDirectObjectWithEntry(output, QString(), nullptr);
}

namespace {
void appendEntry(QByteArray &output, const QString &key, const QBPDFObjectPtr &value)
{
    output += '/';
    bool ascii = true;
    for (const QChar c : key)
        ascii = ascii && c.unicode() < 0x80;
    // ASCII keys are appended byte by byte, which avoids a temporary array; others are written as
    // UTF-8.
    if (ascii) {
        for (const QChar c : key)
            output += char(c.unicode());
    } else {
        output += key.toUtf8();
    }
    output += ' ';
    value->appendDirectObject(output);
    // The caller relies on this trailing space and overwrites it after the last entry.
    output += ' ';
}
}

// Writes the dictionary as if the key had the given value, without changing the dictionary itself.
// A null value leaves the key out.
void QBPDFObjectDictionary::appendDirectObjectWithEntry(QByteArray &output, const QString &key, const QBPDFObjectPtr &value) const
{
    output += "<< ";
    bool empty = true;
    forEachEntry([&](const QString &entryKey, const QBPDFObjectPtr &entryValue) {
        appendEntry(output, entryKey, entryValue);
        empty = false;
    }, key, value);
    // Turns the last space into the first closing bracket: "<< /A 1 " becomes "<< /A 1>" and then
    // "<< /A 1>>". With no entries the result is "<< >>".
    if (!empty)
        output[output.size() - 1] = '>';
    output += empty ? ">>" : ">";
}

QBPDFObjectPtr QBPDFObjectDictionary::copy() const
{
    auto duplicate = std::make_shared<QBPDFObjectDictionary>();
    copyBaseInto(*duplicate);
    QBPDFDictionaryMap entries;
    const QBPDFDictionaryMap source = dictionaryValue();
    // The parent is shared, not copied; otherwise copying a child would copy its parent and, from
    // there, the whole tree.
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        entries.insert(it.key(), it.key() == kParent ? it.value() : it.value()->copy());
    duplicate->m_value = entries;
    duplicate->adoptEntries(entries);
    qbpdf::ObjectLocker locker(m_lock);
    duplicate->m_parent = m_parent;
    duplicate->m_parentObjectNumber = m_parentObjectNumber;
    return duplicate;
}

// Shows the parent only by its ID, because describing it in full would lead back to this
// dictionary without end.
QString QBPDFObjectDictionary::valueDescription() const
{
    QStringList parts;
    const QBPDFDictionaryMap entries = dictionaryValue();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        parts.append(QStringLiteral("    %1 = %2;").arg(it.key(), it.key() == kParent ? it.value()->objectID() : it.value()->description()));
    return QStringLiteral("{\n%1\n}").arg(parts.join(u'\n'));
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFMakeDictionaryWithID(const QBPDFDictionaryMap &entries,
                                                                 const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                 quint32 objectNumber, quint32 generation)
{
    auto dictionary = std::make_shared<QBPDFObjectDictionary>(document, objectNumber, generation);
    QBPDFDictionaryMap stored = entries;
    // The parent is taken out first, as m_value is meant to hold the other entries; a missing one
    // gives null and clears the parent. Writing m_value directly notes no change for a new object.
    dictionary->setParent(stored.take(kParent));
    dictionary->m_value = stored;
    dictionary->adoptEntries(stored);
    return dictionary;
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFMakeDictionary(const QBPDFDictionaryMap &entries)
{
    return QBPDFMakeDictionaryWithID(entries, nullptr, 0, 0);
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFMakeDictionaryWithDocument(const QBPDFDictionaryMap &entries,
                                                                       const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    return QBPDFMakeDictionaryWithID(entries, document, 0, 0);
}
