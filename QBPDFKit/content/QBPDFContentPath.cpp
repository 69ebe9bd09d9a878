#include "content/QBPDFContentPath.h"

QBPDFContentPath::QBPDFContentPath(const QPainterPath &path, const QByteArray &data) : m_path(path), m_data(data) {}

void QBPDFContentPath::applyTransform(const QTransform &transform)
{
    m_path = transform.map(m_path);
}
