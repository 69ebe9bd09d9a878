#include "content/QBPDFContentPath.h"

#include <QPainterPathStroker>

QBPDFContentPath::QBPDFContentPath(const QPainterPath &path, const QByteArray &data) : m_path(path), m_data(data) {}

std::shared_ptr<QBPDFContentPath> QBPDFContentPath::paintedPath(const QPainterPath &path, const QByteArray &data)
{
    auto contentPath = std::make_shared<QBPDFContentPath>(path, data);
    contentPath->m_strokePending = true;
    return contentPath;
}

const QPainterPath &QBPDFContentPath::path() const
{
    std::lock_guard guard(m_strokeMutex);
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
    m_strokePending = false;
}

void QBPDFContentPath::applyTransform(const QTransform &transform)
{
    setPath(transform.map(path()));
}
