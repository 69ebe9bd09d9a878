#include <QBPDFKit/content/QBPDFContentPath.h>

#include "content/PathRecording.h"
#include "support/ParseArena.h"

#include <QPainterPathStroker>

QBPDFContentPath::QBPDFContentPath(const QPainterPath &path, QByteArrayView data) : m_path(path), m_data(data) {}

QBPDFContentPath::~QBPDFContentPath()
{
    if (m_arena)
        m_arena->giveBack();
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
