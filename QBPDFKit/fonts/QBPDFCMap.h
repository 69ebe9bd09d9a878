#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QBPDFObjectStream;
namespace qbpdf {
class PredefinedCMap;
}

// A character map from the codes of a font to Unicode: the bfchar and bfrange sections of an
// embedded /ToUnicode map or of a predefined UCS-2 map. Lookups give big-endian UTF-16 units.
// Filled once when made, then only read, so one map may be read from several threads.
class QBPDFCMap
{
public:
    // Parses CMap text (decoded stream data, read as Latin-1). Throws FolvexParseFailure for a
    // malformed bfrange entry.
    static std::shared_ptr<QBPDFCMap> cmapWithData(QByteArrayView text);
    // The same for a stream's decoded data.
    static std::shared_ptr<QBPDFCMap> cmapWithStream(const std::shared_ptr<QBPDFObjectStream> &stream);

    // The predefined "<registry>-<ordering>-UCS2" map among the engine's resources; an empty
    // map when there is no such resource. Thread-safe; the resource texts are cached.
    static std::shared_ptr<QBPDFCMap> cmapWithRegistry(const QString &registry, const QString &ordering);

    // A map that reads codes through a predefined CMap of a CJK collection (GBK-EUC-H, …) and
    // gives each the Unicode value of its CID in that collection (`collection`, the font's
    // Registry-Ordering, when the CMap's own has no table). None when the CMap or the table is
    // missing or damaged (one log line).
    static std::shared_ptr<QBPDFCMap> cmapWithPredefinedCMap(const QString &name, const QString &collection);

    bool isTwoByte() const { return m_isTwoByte; }
    // The length of the code that starts at `position` inside `data`: from the code space, else 2.
    int codeLengthAt(QByteArrayView data, qsizetype position) const;
    // The CID of a code: through the predefined CMap, else the code itself.
    uint32_t cidForCode(uint32_t code) const;
    // Vertical writing, as a predefined CMap says.
    bool isVertical() const;

    // The code's UTF-16BE units, or nullopt when the map has none.
    std::optional<QByteArray> lookup(uint32_t code) const;
    // The code's UTF-16BE units, else the code itself as two big-endian bytes.
    QByteArray stringDataForGlyph(uint32_t code) const;

private:
    // A bfrange entry: codes location .. location + length - 1 map either to consecutive
    // values from unicharValue, each after the units of leadingUnits (a ligature's first
    // letters, a surrogate's high half), or, one by one, to the strings of object.
    struct QBRangeWithObject
    {
        uint64_t location = 0;
        uint64_t length = 0;
        char16_t unicharValue = 0;
        QByteArray leadingUnits;
        std::optional<QList<QByteArray>> object;
    };
    class TokenParser;

    void processCMapString(QByteArrayView text);
    void setBfChar(uint32_t code, const QByteArray &units);
    void reserveBfChars(qint64 count);
    void indexRanges();
    // The range that maps `code`, or none.
    const QBRangeWithObject *rangeHolding(uint32_t code) const;

    // Slot c: the units of code c (empty for a code that shows no text); nullopt: no entry.
    std::vector<std::optional<QByteArray>> m_bfChars;
    std::vector<QBRangeWithObject> m_bfRanges;
    // Indexes into m_bfRanges by location; empty when ranges overlap.
    std::vector<size_t> m_rangesByLocation;
    bool m_isTwoByte = false;
    std::shared_ptr<const qbpdf::PredefinedCMap> m_predefined;
    // The Unicode value of each CID of the predefined CMap's collection (0: none).
    std::shared_ptr<const std::vector<char32_t>> m_cidUnicodes;
};
