#pragma once

#include "objects/ObjectCipher.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <optional>

namespace qbpdf {
// One crypt filter of the CF dictionary.
struct CryptFilterValues
{
    QByteArray method;              // CFM name: V2, AESV2, AESV3 …
    std::optional<qint64> length;   // Length entry
    QByteArray authEvent;           // AuthEvent name; empty when absent

    bool operator==(const CryptFilterValues &) const = default;
};

// The entries of an Encrypt dictionary that the standard security handler reads and writes, as plain
// values. The document fills it from the dictionary it resolved from the trailer, and writes it back
// (names as PDF names, numbers as integers, the byte strings as hexadecimal strings; an absent
// optional or empty string is no entry).
struct EncryptDictionaryValues
{
    QByteArray filter;                       // Filter name
    std::optional<qint64> V;
    std::optional<qint64> R;
    std::optional<qint64> length;            // Length in bits
    quint32 P = 0;                           // written as a signed 32-bit integer
    QByteArray O;
    QByteArray U;
    QByteArray OE;
    QByteArray UE;
    QByteArray Perms;
    std::optional<bool> encryptMetadata;     // EncryptMetadata
    bool hasCF = false;                      // a CF entry is present
    std::map<QByteArray, CryptFilterValues> cryptFilters; // CF, by filter name
    std::optional<QByteArray> strF;          // StrF name
    std::optional<QByteArray> stmF;          // StmF name
    std::optional<QByteArray> eff;           // EFF name (embedded files; StmF's when absent)

    // The crypt filter named for each kind of data: StrF, StmF, and EFF falling back to StmF.
    std::optional<QByteArray> filterFor(CipheredData kind) const;

    // The entries read from a resolved Encrypt dictionary; an entry of the wrong kind counts as
    // absent. May resolve references, so never called under the security lock.
    static EncryptDictionaryValues fromDictionary(const QBPDFObjectDictionary &dictionary);
    // Every entry held, as dictionary entries: a new Encrypt dictionary, or the entries that
    // replace those of the current one.
    QBPDFDictionaryMap dictionaryEntries() const;

    bool operator==(const EncryptDictionaryValues &) const = default;
};
} // namespace qbpdf
