/*
 * Holds a path's geometry and puts off the costly work until path() is called. The mutex guards
 * that work, because a const call rewrites the cached members.
 */
#include <QBPDFKit/content/QBPDFContentPath.h>

#include "content/PathRecording.h"
#include "content/ContentPathParseState.h"

#include <QPainterPathStroker>

using qbpdf::ContentPathParseState;

QBPDFContentPath::QBPDFContentPath(const QPainterPath &path, QByteArrayView data) : m_path(path)
{
    m_parse.make<ContentPathParseState>(data);
}

QBPDFContentPath::~QBPDFContentPath()
{
    m_parse.end<ContentPathParseState>();
}

QByteArrayView QBPDFContentPath::data() const
{
    return m_parse.as<ContentPathParseState>().data.view();
}

const QPainterPath &QBPDFContentPath::path() const
{
    std::lock_guard guard(m_strokeMutex);
    auto &pendingSteps = m_parse.as<ContentPathParseState>().pendingSteps;
    // The steps must become a path before the stroke below, which takes m_path as its centre line.
    if (!pendingSteps.empty()) {
        m_path = qbpdf::PathRecording::painterPath(pendingSteps);
        pendingSteps = {};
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
    // Pending work is dropped, or the next path() would overwrite or stroke the new geometry.
    m_parse.as<ContentPathParseState>().pendingSteps = {};
    m_strokePending = false;
}

void QBPDFContentPath::applyTransform(const QTransform &transform)
{
    // path() finishes pending work first, so the stroked outline is what gets mapped. It has
    // released the mutex before setPath() locks it.
    setPath(transform.map(path()));
}
