/*
 * Translates an Encrypt dictionary into plain values and back. fromDictionary() reads the entries
 * through the dictionary's typed getters and hands the CF dictionary to cryptFiltersOf();
 * dictionaryEntries() builds objects again and leaves out optional entries that hold nothing.
 * filterFor() picks the crypt filter name that applies to a kind of data. Names and keys pass
 * through Latin-1 both ways, so one byte corresponds to one character.
 */
#include "security/EncryptDictionaryValues.h"

#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

namespace {

// A name's bytes with its #xx escapes decoded.
std::optional<QByteArray> nameEntry(const QBPDFObjectDictionary &dictionary, const QString &key)
{
    const auto name = dictionary.nameFor(key);
    return name ? std::optional<QByteArray>(name->decodedStringValue().toLatin1()) : std::nullopt;
}

// A missing string and an empty one give the same result, which dictionaryEntries() then leaves
// out.
QByteArray stringEntry(const QBPDFObjectDictionary &dictionary, const QString &key)
{
    const auto string = dictionary.stringFor(key);
    return string ? string->stringData() : QByteArray();
}

std::map<QByteArray, qbpdf::CryptFilterValues> cryptFiltersOf(const QBPDFObjectDictionary &filters)
{
    std::map<QByteArray, qbpdf::CryptFilterValues> result;
    for (const auto &[name, entry] : filters.dictionaryValue().asKeyValueRange()) {
        const auto filter = entry ? entry->asDictionary() : nullptr;
        // An entry that is not a dictionary is left out of the map, so a StrF, StmF or EFF naming
        // it finds no filter.
        if (!filter)
            continue;
        // The security handler looks filter names up among these keys byte for byte, so case
        // matters.
        result[name.toLatin1()] = {nameEntry(*filter, QStringLiteral("CFM")).value_or(QByteArray()),
                                   filter->integerFor(QStringLiteral("Length")),
                                   nameEntry(*filter, QStringLiteral("AuthEvent")).value_or(QByteArray())};
    }
    return result;
}

QBPDFObjectPtr name(const QByteArray &text)
{
    return QBPDFMakeName(QString::fromLatin1(text));
}

} // namespace

qbpdf::EncryptDictionaryValues qbpdf::EncryptDictionaryValues::fromDictionary(const QBPDFObjectDictionary &dictionary)
{
    qbpdf::EncryptDictionaryValues values;
    values.filter = nameEntry(dictionary, QStringLiteral("Filter")).value_or(QByteArray());
    values.V = dictionary.integerFor(QStringLiteral("V"));
    values.R = dictionary.integerFor(QStringLiteral("R"));
    values.length = dictionary.integerFor(QStringLiteral("Length"));
    // Both -44 and 4294967252 become 0xFFFFFFD4; a missing P becomes 0.
    values.P = quint32(dictionary.integerFor(QStringLiteral("P")).value_or(0)); // the low 32 bits, however it is written
    values.O = stringEntry(dictionary, QStringLiteral("O"));
    values.U = stringEntry(dictionary, QStringLiteral("U"));
    values.OE = stringEntry(dictionary, QStringLiteral("OE"));
    values.UE = stringEntry(dictionary, QStringLiteral("UE"));
    values.Perms = stringEntry(dictionary, QStringLiteral("Perms"));
    values.encryptMetadata = dictionary.booleanFor(QStringLiteral("EncryptMetadata"));
    if (const auto filters = dictionary.dictionaryFor(QStringLiteral("CF"))) {
        // Set even when CF is empty, because from V 4 on the handler goes by crypt filters as soon
        // as CF is present.
        values.hasCF = true;
        values.cryptFilters = cryptFiltersOf(*filters);
    }
    // These three stay optional: an absent name has its own meaning in the handler, which refuses
    // a missing StrF or StmF when CF is present and lets a missing EFF follow StmF.
    values.strF = nameEntry(dictionary, QStringLiteral("StrF"));
    values.stmF = nameEntry(dictionary, QStringLiteral("StmF"));
    values.eff = nameEntry(dictionary, QStringLiteral("EFF"));
    return values;
}

QBPDFDictionaryMap qbpdf::EncryptDictionaryValues::dictionaryEntries() const
{
    QBPDFDictionaryMap entries;
    entries.insert(QStringLiteral("Filter"), name(filter));
    const std::pair<const char *, std::optional<qint64>> integers[] = {{"V", V}, {"R", R}, {"Length", length}};
    // Presence decides, not the value: a V of 0 is written, an absent V is not.
    for (const auto &[key, value] : integers) {
        if (value)
            entries.insert(QString::fromLatin1(key), QBPDFMakeInteger(*value));
    }
    // The cast restores the sign, so 0xFFFFFFD4 is written as -44.
    entries.insert(QStringLiteral("P"), QBPDFMakeInteger(qint32(P)));
    const std::pair<const char *, QByteArray> strings[] = {{"O", O}, {"U", U}, {"OE", OE}, {"UE", UE}, {"Perms", Perms}};
    for (const auto &[key, bytes] : strings) {
        if (!bytes.isEmpty())
            entries.insert(QString::fromLatin1(key), QBPDFMakeStringUsingData(bytes));
    }
    if (encryptMetadata)
        entries.insert(QStringLiteral("EncryptMetadata"), QBPDFMakeBoolean(*encryptMetadata));
    // The flag decides, not the map: with no filters held an empty CF is still written, and
    // without the flag held filters are not.
    if (hasCF) {
        QBPDFDictionaryMap filters;
        for (const auto &[filterName, filter] : cryptFilters) {
            QBPDFDictionaryMap filterEntries;
            if (!filter.method.isEmpty())
                filterEntries.insert(QStringLiteral("CFM"), name(filter.method));
            if (filter.length)
                filterEntries.insert(QStringLiteral("Length"), QBPDFMakeInteger(*filter.length));
            if (!filter.authEvent.isEmpty())
                filterEntries.insert(QStringLiteral("AuthEvent"), name(filter.authEvent));
            // A filter with no entries of its own is still written, so that its name keeps
            // existing in CF.
            filters.insert(QString::fromLatin1(filterName), QBPDFMakeDictionary(filterEntries));
        }
        entries.insert(QStringLiteral("CF"), QBPDFMakeDictionary(filters));
    }
    if (strF)
        entries.insert(QStringLiteral("StrF"), name(*strF));
    if (stmF)
        entries.insert(QStringLiteral("StmF"), name(*stmF));
    if (eff)
        entries.insert(QStringLiteral("EFF"), name(*eff));
    return entries;
}

std::optional<QByteArray> qbpdf::EncryptDictionaryValues::filterFor(CipheredData kind) const
{
    switch (kind) {
    case CipheredData::string:
        return strF;
    case CipheredData::embeddedFile:
        // With no EFF and a StmF of StdCF, embedded files answer StdCF; with neither, the result
        // has no value.
        return eff ? eff : stmF;
    case CipheredData::stream:
        break;
    }
    return stmF;
}
