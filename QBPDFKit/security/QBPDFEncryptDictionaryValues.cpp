/*
 * Reads the entries of an Encrypt dictionary into plain values and builds dictionary entries from
 * them again. Reading goes through entryOfType(), which resolves the entry and tests its type; the
 * helpers after it rely on that test for their static casts. An entry of the wrong type therefore
 * counts as a missing one. The crypt filter names covered are StrF and StmF. Names pass through
 * Latin-1 in both directions, one character for each byte.
 */
#include <QBPDFKit/security/QBPDFEncryptDictionaryValues.h>

#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

namespace {

// The entry resolved, when it is of the given kind.
QBPDFObjectPtr entryOfType(const QBPDFObjectDictionary &dictionary, const char *key, QBPDFObjectType type)
{
    // The type is tested on the resolved object, so an indirect entry counts by what it points to.
    // A missing entry, a failed resolution and a wrong type all end as null.
    const QBPDFObjectPtr entry = dictionary.object(QString::fromLatin1(key));
    const QBPDFObjectPtr resolved = entry ? entry->resolvedObject() : nullptr;
    return resolved && resolved->objectType() == type ? resolved : nullptr;
}

std::optional<QByteArray> nameEntry(const QBPDFObjectDictionary &dictionary, const char *key)
{
    const QBPDFObjectPtr name = entryOfType(dictionary, key, QBPDFObjectTypeName);
    if (!name)
        return std::nullopt;
    // The cast is valid only because entryOfType() was asked for a name; the type constant and the
    // cast have to change together.
    return std::static_pointer_cast<QBPDFObjectName>(name)->decodedStringValue().toLatin1();
}

std::optional<qint64> integerEntry(const QBPDFObjectDictionary &dictionary, const char *key)
{
    const QBPDFObjectPtr integer = entryOfType(dictionary, key, QBPDFObjectTypeInteger);
    return integer ? std::optional<qint64>(integer->longLongValue()) : std::nullopt;
}

QByteArray stringEntry(const QBPDFObjectDictionary &dictionary, const char *key)
{
    const QBPDFObjectPtr string = entryOfType(dictionary, key, QBPDFObjectTypeString);
    // Absent and empty strings come out alike, and dictionaryEntries() writes neither.
    return string ? std::static_pointer_cast<QBPDFObjectString>(string)->stringData() : QByteArray();
}

std::map<QByteArray, QBPDFCryptFilterValues> cryptFiltersOf(const QBPDFObjectDictionary &filters)
{
    std::map<QByteArray, QBPDFCryptFilterValues> result;
    for (const auto &[name, entry] : filters.dictionaryValue().asKeyValueRange()) {
        const QBPDFObjectPtr resolved = entry ? entry->resolvedObject() : nullptr;
        // A filter that does not resolve to a dictionary is skipped instead of stored with empty
        // values, so it is also gone when the entries are written again.
        if (!resolved || resolved->objectType() != QBPDFObjectTypeDictionary)
            continue;
        // This reference borrows from resolved, which has to stay in scope until the filter's
        // entries are read.
        const auto &filter = static_cast<const QBPDFObjectDictionary &>(*resolved);
        result[name.toLatin1()] = {nameEntry(filter, "CFM").value_or(QByteArray()), integerEntry(filter, "Length"),
                                   nameEntry(filter, "AuthEvent").value_or(QByteArray())};
    }
    return result;
}

QBPDFObjectPtr name(const QByteArray &text)
{
    return QBPDFMakeName(QString::fromLatin1(text));
}

} // namespace

QBPDFEncryptDictionaryValues QBPDFEncryptDictionaryValues::fromDictionary(const QBPDFObjectDictionary &dictionary)
{
    QBPDFEncryptDictionaryValues values;
    values.filter = nameEntry(dictionary, "Filter").value_or(QByteArray());
    values.V = integerEntry(dictionary, "V");
    values.R = integerEntry(dictionary, "R");
    values.length = integerEntry(dictionary, "Length");
    // A P of -4 and one of 4294967292 both give 0xFFFFFFFC; a missing P gives 0.
    values.P = quint32(integerEntry(dictionary, "P").value_or(0)); // the low 32 bits, however it is written
    values.O = stringEntry(dictionary, "O");
    values.U = stringEntry(dictionary, "U");
    values.OE = stringEntry(dictionary, "OE");
    values.UE = stringEntry(dictionary, "UE");
    values.Perms = stringEntry(dictionary, "Perms");
    // Without a boolean entry the value stays unset rather than taking a default, so writing the
    // entries back does not add an EncryptMetadata that was not there.
    if (const QBPDFObjectPtr metadata = entryOfType(dictionary, "EncryptMetadata", QBPDFObjectTypeBoolean))
        values.encryptMetadata = metadata->boolValue();
    if (const QBPDFObjectPtr filters = entryOfType(dictionary, "CF", QBPDFObjectTypeDictionary)) {
        // Records that CF exists, apart from its content: a CF whose filters were all skipped is
        // still written back, as an empty dictionary.
        values.hasCF = true;
        values.cryptFilters = cryptFiltersOf(static_cast<const QBPDFObjectDictionary &>(*filters));
    }
    values.strF = nameEntry(dictionary, "StrF");
    values.stmF = nameEntry(dictionary, "StmF");
    return values;
}

QBPDFDictionaryMap QBPDFEncryptDictionaryValues::dictionaryEntries() const
{
    QBPDFDictionaryMap entries;
    entries.insert(QStringLiteral("Filter"), name(filter));
    // The optionals are tested for presence, not for zero, so a Length of 0 survives a round trip
    // while an absent one stays absent.
    const std::pair<const char *, std::optional<qint64>> integers[] = {{"V", V}, {"R", R}, {"Length", length}};
    for (const auto &[key, value] : integers) {
        if (value)
            entries.insert(QString::fromLatin1(key), QBPDFMakeInteger(*value));
    }
    // Reverses the cast made in reading: 0xFFFFFFFC is written as -4, also when it was read as
    // 4294967292.
    entries.insert(QStringLiteral("P"), QBPDFMakeInteger(qint32(P)));
    const std::pair<const char *, QByteArray> strings[] = {{"O", O}, {"U", U}, {"OE", OE}, {"UE", UE}, {"Perms", Perms}};
    for (const auto &[key, bytes] : strings) {
        if (!bytes.isEmpty())
            entries.insert(QString::fromLatin1(key), QBPDFMakeStringUsingData(bytes));
    }
    if (encryptMetadata)
        entries.insert(QStringLiteral("EncryptMetadata"), QBPDFMakeBoolean(*encryptMetadata));
    if (hasCF) {
        QBPDFDictionaryMap filters;
        for (const auto &[filterName, filter] : cryptFilters) {
            QBPDFDictionaryMap filterEntries;
            // Empty names are left out one by one, but the filter itself is inserted in any case,
            // so StrF and StmF can still refer to it.
            if (!filter.method.isEmpty())
                filterEntries.insert(QStringLiteral("CFM"), name(filter.method));
            if (filter.length)
                filterEntries.insert(QStringLiteral("Length"), QBPDFMakeInteger(*filter.length));
            if (!filter.authEvent.isEmpty())
                filterEntries.insert(QStringLiteral("AuthEvent"), name(filter.authEvent));
            filters.insert(QString::fromLatin1(filterName), QBPDFMakeDictionary(filterEntries));
        }
        entries.insert(QStringLiteral("CF"), QBPDFMakeDictionary(filters));
    }
    if (strF)
        entries.insert(QStringLiteral("StrF"), name(*strF));
    if (stmF)
        entries.insert(QStringLiteral("StmF"), name(*stmF));
    return entries;
}
