#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qbpdf {

// One of the published CMaps of the CJK character collections (GBK-EUC-H, 90ms-RKSJ-V, …) that
// a CID-keyed font names as its /Encoding: its code space, which splits a string into codes of
// one to four bytes, and the CID of each code. Made once, then only read, from any thread.
class PredefinedCMap
{
public:
    struct Code
    {
        quint32 value = 0;
        int length = 1;
    };
    // The map named by a "usecmap" line, or none when it cannot be had.
    using ParentLoader = std::function<std::shared_ptr<const PredefinedCMap>(const QString &name)>;

    // Parses CMap text; none when it has no code space or maps no code (a damaged file).
    static std::shared_ptr<const PredefinedCMap> parse(QByteArrayView text, const ParentLoader &loadParent);

    // The code that starts at `position` (which must lie inside `data`); a byte sequence
    // outside the code space is read as the shortest code that could start with its first byte.
    Code codeAt(QByteArrayView data, qsizetype position) const;
    // The CID of a code given by its value alone: the shortest code of the code space with that
    // value. 0 (the missing glyph) when the map gives it none.
    quint32 cidForCode(quint32 value) const;
    quint32 cidForCode(Code code) const;
    bool isVertical() const { return m_isVertical; }
    // The bytes the map's own tables take.
    qsizetype memoryCost() const;

private:
    struct CodeSpaceRange
    {
        int length = 1;
        std::array<quint8, 4> low{};
        std::array<quint8, 4> high{};
        bool holds(QByteArrayView bytes) const;
        bool holds(Code code) const;
    };
    struct CidRange
    {
        quint32 low = 0;
        quint32 high = 0;
        quint32 cid = 0;
    };
    // Ranges of codes of 1 to 4 bytes, sorted by their first code.
    using CidRanges = std::array<std::vector<CidRange>, 4>;
    class Reader;
    enum class Section { None, CodeSpace, CidRange, CidChar, NotdefRange, NotdefChar };
    struct Token;

    void addEntry(Section section, const std::vector<Token> &operands);
    void finish();
    bool inCodeSpace(Code code) const;
    // The CID a cidrange or cidchar line gives the code, here or in the parent map.
    std::optional<quint32> mappedCid(Code code) const;
    // The CID a notdefrange or notdefchar line gives the code, here or in the parent map.
    std::optional<quint32> notdefCid(Code code) const;

    std::vector<CodeSpaceRange> m_codeSpace;
    CidRanges m_cids;
    CidRanges m_notdefs; // codes without a glyph of their own, shown as the range's CID
    std::shared_ptr<const PredefinedCMap> m_parent;
    std::optional<bool> m_ownVertical; // the map's own /WMode, when it says
    bool m_isVertical = false;
};

} // namespace qbpdf
