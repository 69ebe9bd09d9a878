/*
 * Makes content paths that start with an empty painter path and then receive the recorded steps,
 * either parked in the running parse's arena or turned into geometry at once.
 */
#include "content/RecordedContentPath.h"

#include "content/PathRecording.h"
#include "content/ContentPathParseState.h"

#include <memory>

std::shared_ptr<QBPDFContentPath> qbpdf::RecordedContentPath::paintedPath(const PathRecording &recording, QByteArrayView data)
{
    auto contentPath = clipPath(recording, data);
    contentPath->m_strokePending = true;
    return contentPath;
}

std::shared_ptr<QBPDFContentPath> qbpdf::RecordedContentPath::clipPath(const PathRecording &recording, QByteArrayView data)
{
    auto contentPath = makeShared<QBPDFContentPath>(QPainterPath(), data);
    keepSteps(*contentPath, recording);
    return contentPath;
}

void qbpdf::RecordedContentPath::keepSteps(QBPDFContentPath &path, const PathRecording &recording)
{
    const auto steps = recording.steps();
    ParseArena *arena = ParseArena::current();
    if (!arena) {
        path.m_path = PathRecording::painterPath(steps);
        return;
    }
    auto &parse = path.m_parse.as<ContentPathParseState>();
    // The pending steps point into arena memory, so the path takes its own hold on the arena; that
    // hold is still in place on return.
    arena->retain();
    parse.arena = arena;
    auto *copy = static_cast<PathStep *>(arena->allocate(steps.size_bytes(), alignof(PathStep)));
    // The arena hands out raw memory, hence the uninitialized copy.
    std::uninitialized_copy(steps.begin(), steps.end(), copy);
    parse.pendingSteps = std::span<const PathStep>(copy, steps.size());
}
