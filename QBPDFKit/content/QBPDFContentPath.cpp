#include "content/QBPDFContentPath.h"

#include "support/ParseArena.h"

#include <QPainterPathStroker>

QBPDFContentPath::QBPDFContentPath(const QPainterPath &path, QByteArrayView data) : m_path(path), m_data(data) {}

QBPDFContentPath::QBPDFContentPath(const qbpdf::PathRecording &recording, QByteArrayView data) : m_data(data)
{
    const auto steps = recording.steps();
    qbpdf::ParseArena *arena = qbpdf::ParseArena::current();
    if (!arena) {
        m_path = qbpdf::PathRecording::painterPath(steps);
        return;
    }
    arena->retain();
    m_arena = arena;
    using Step = qbpdf::PathRecording::Step;
    auto *copy = static_cast<Step *>(arena->allocate(steps.size_bytes(), alignof(Step)));
    std::uninitialized_copy(steps.begin(), steps.end(), copy);
    m_pendingSteps = std::span<const Step>(copy, steps.size());
}

QBPDFContentPath::~QBPDFContentPath()
{
    if (m_arena)
        m_arena->giveBack();
}

std::shared_ptr<QBPDFContentPath> QBPDFContentPath::paintedPath(const qbpdf::PathRecording &recording, QByteArrayView data)
{
    auto contentPath = qbpdf::makeShared<QBPDFContentPath>(recording, data);
    contentPath->m_strokePending = true;
    return contentPath;
}

std::shared_ptr<QBPDFContentPath> QBPDFContentPath::clipPath(const qbpdf::PathRecording &recording, QByteArrayView data)
{
    return qbpdf::makeShared<QBPDFContentPath>(recording, data);
}

const QPainterPath &QBPDFContentPath::path() const
{
    std::lock_guard guard(m_strokeMutex);
    if (!m_pendingSteps.empty()) {
        m_path = qbpdf::PathRecording::painterPath(m_pendingSteps);
        m_pendingSteps = {};
    }
    if (m_strokePending) {
        QPainterPathStroker stroker;
        stroker.setWidth(2);
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setJoinStyle(Qt::MiterJoin);
        stroker.setMiterLimit(0);
        m_path = stroker.createStroke(m_path);
        m_strokePending = false;
    }
    return m_path;
}

void QBPDFContentPath::setPath(const QPainterPath &path)
{
    std::lock_guard guard(m_strokeMutex);
    m_path = path;
    m_pendingSteps = {};
    m_strokePending = false;
}

void QBPDFContentPath::applyTransform(const QTransform &transform)
{
    setPath(transform.map(path()));
}
