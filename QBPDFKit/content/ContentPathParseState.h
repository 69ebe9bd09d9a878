#pragma once

#include "content/PathRecording.h"
#include "support/ArenaBytes.h"
#include "support/ParseArena.h"

#include <span>

namespace qbpdf {
// What a QBPDFContentPath keeps of the parse that made it: its operator bytes, and its recorded
// steps not yet turned into its geometry, both in the parse's arena (held while the path lives).
// The path holds it in place: the parser makes thousands of paths, and an allocation for each
// would cost what the arena saves.
struct ContentPathParseState
{
    explicit ContentPathParseState(QByteArrayView bytes) : data(bytes) {}
    ~ContentPathParseState()
    {
        if (arena)
            arena->giveBack();
    }
    ContentPathParseState(const ContentPathParseState &) = delete;
    ContentPathParseState &operator=(const ContentPathParseState &) = delete;

    std::span<const PathStep> pendingSteps;
    // The arena that holds the steps.
    ParseArena *arena = nullptr;
    ArenaBytes data;
};
static_assert(sizeof(ContentPathParseState) == 72 && alignof(ContentPathParseState) == 8,
              "QBPDFContentPath's room must fit ContentPathParseState");
} // namespace qbpdf
