/*
 * Copies bytes into the current arena, or into a heap array of its own when there is none, and
 * points the view at that copy.
 */
#include "support/ArenaBytes.h"

#include "support/ParseArena.h"

#include <cstring>

qbpdf::ArenaBytes::ArenaBytes(QByteArrayView bytes)
{
    qbpdf::ParseArena *arena = qbpdf::ParseArena::current();
    if (!arena) {
        m_owned = bytes.toByteArray();
        m_view = m_owned;
        return;
    }
    if (bytes.isEmpty())
        return;
    // Paired with giveBack in the destructor; empty input returned above, holding no arena.
    arena->retain();
    m_arena = arena;
    auto *kept = static_cast<char *>(arena->allocate(std::size_t(bytes.size()), 1));
    std::memcpy(kept, bytes.data(), std::size_t(bytes.size()));
    m_view = QByteArrayView(kept, bytes.size());
}

qbpdf::ArenaBytes::~ArenaBytes()
{
    if (m_arena)
        m_arena->giveBack();
}
