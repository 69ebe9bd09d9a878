#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "page/PageHost.h"
#include "page/PageGeometry.h"
#include "platform/DefaultPaper.h"

using namespace Qt::StringLiterals;

QRectF QBPDFPage::installDefaultMediaBox()
{
    const QRectF box(QPointF(0, 0), qbpdf::defaultPaperSize());
    auto entries = m_pageDictionary ? m_pageDictionary->dictionaryValue() : QBPDFDictionaryMap();
    entries.insert(u"MediaBox"_s, QBPDFObjectArrayFromRect(box));
    setPageDictionary(QBPDFMakeDictionaryWithDocument(entries, qbpdf::PageHost::installed().holder(pageDocument())));
    return box;
}

QRectF QBPDFPage::mediaBox()
{
    return m_geometry->mediaBox();
}

bool QBPDFPage::hasCropBox()
{
    return m_geometry->hasCropBox();
}

QRectF QBPDFPage::cropBox()
{
    return m_geometry->cropBox();
}

QRectF QBPDFPage::visibleArea()
{
    return m_geometry->visibleArea();
}

QRectF QBPDFPage::croppedMediaBox()
{
    return m_geometry->croppedMediaBox();
}

QRectF QBPDFPage::boundsOfCroppedMediaBox()
{
    return m_geometry->boundsOfCroppedMediaBox();
}

QRectF QBPDFPage::bounds()
{
    return m_geometry->bounds();
}

QRectF QBPDFPage::pageBounds()
{
    return m_geometry->pageBounds();
}

QRectF QBPDFPage::pageCroppedBounds()
{
    return m_geometry->pageCroppedBounds();
}

quint64 QBPDFPage::rotationAngle()
{
    return m_geometry->rotationAngle();
}

bool QBPDFPage::hasRotationAngle()
{
    return m_geometry->hasRotationAngle();
}

void QBPDFPage::setMediaBox(const QRectF &box)
{
    m_geometry->setMediaBox(box);
}

void QBPDFPage::setCropBox(const QRectF &box)
{
    m_geometry->setCropBox(box);
}

void QBPDFPage::setRotationAngle(quint64 angle)
{
    m_geometry->setRotationAngle(angle);
}

void QBPDFPage::setCachedMediaBox(const QRectF &box)
{
    m_geometry->setCachedMediaBox(box);
}

void QBPDFPage::setCachedCropBox(const QRectF &box)
{
    m_geometry->setCachedCropBox(box);
}

void QBPDFPage::setCachedRotationAngle(quint64 angle)
{
    m_geometry->setCachedRotationAngle(angle);
}

void QBPDFPage::setCachedHasRotationAngle(bool has)
{
    m_geometry->setCachedHasRotationAngle(has);
}

QRectF QBPDFPage::cachedMediaBox() const
{
    return m_geometry->cachedMediaBox();
}

QRectF QBPDFPage::cachedCropBox() const
{
    return m_geometry->cachedCropBox();
}

quint64 QBPDFPage::cachedRotationAngle() const
{
    return m_geometry->cachedRotationAngle();
}

bool QBPDFPage::cachedHasRotationAngle() const
{
    return m_geometry->cachedHasRotationAngle();
}

QTransform QBPDFPage::pageTransformForRotation(qint64 angle, const QRectF &bounds, const QRectF &croppedBounds)
{
    if (angle <= 0)
        return QTransform();
    const QTransform rotation = QTransform().rotate(double(angle));
    switch (angle) {
    case 90:
        return QTransform::fromTranslate(0, -bounds.height()) * rotation;
    case 180: {
        const double midX = qbpdf::midX(croppedBounds);
        const double midY = qbpdf::midY(croppedBounds);
        return QTransform::fromTranslate(-midX, -midY) * rotation * QTransform::fromTranslate(midX, midY);
    }
    case 270:
        return QTransform::fromTranslate(-bounds.width(), 0) * rotation;
    default:
        return rotation;
    }
}

QTransform QBPDFPage::pageTransformForSmallRotation(double angle, const QRectF &croppedBounds)
{
    if (angle == 0)
        return QTransform();
    const double midX = qbpdf::midX(croppedBounds);
    const double midY = qbpdf::midY(croppedBounds);
    return QTransform::fromTranslate(-midX, -midY) * QTransform().rotate(angle)
        * QTransform::fromTranslate(midX, midY);
}
