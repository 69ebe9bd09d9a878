#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qbpdf {
class ParseArena;

// Bytes an object made by a parse keeps (its operator text): in the running parse's arena,
// which this holds until it goes, else in a heap array of their own. Parsed objects by the
// thousand would each cost a heap allocation, and on large pages the kernel's fresh pages for
// them, for every parse.
class ArenaBytes
{
public:
    ArenaBytes() = default;
    explicit ArenaBytes(QByteArrayView bytes);
    ~ArenaBytes();
    ArenaBytes(const ArenaBytes &) = delete;
    ArenaBytes &operator=(const ArenaBytes &) = delete;

    QByteArrayView view() const { return m_view; }

private:
    ParseArena *m_arena = nullptr;
    QByteArrayView m_view;
    QByteArray m_owned;
};
// QBPDFTextBlob holds its operand bytes in place, in room of this size.
static_assert(sizeof(ArenaBytes) == 48 && alignof(ArenaBytes) == 8, "QBPDFTextBlob's room must fit ArenaBytes");
} // namespace qbpdf
