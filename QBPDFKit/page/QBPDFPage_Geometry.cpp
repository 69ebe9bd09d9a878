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
    return geometry().mediaBox();
}

bool QBPDFPage::hasCropBox()
{
    return geometry().hasCropBox();
}

QRectF QBPDFPage::cropBox()
{
    return geometry().cropBox();
}

QRectF QBPDFPage::visibleArea()
{
    return geometry().visibleArea();
}

QRectF QBPDFPage::croppedMediaBox()
{
    return geometry().croppedMediaBox();
}

QRectF QBPDFPage::boundsOfCroppedMediaBox()
{
    return geometry().boundsOfCroppedMediaBox();
}

QRectF QBPDFPage::bounds()
{
    return geometry().bounds();
}

QRectF QBPDFPage::pageBounds()
{
    return geometry().pageBounds();
}

QRectF QBPDFPage::pageCroppedBounds()
{
    return geometry().pageCroppedBounds();
}

quint64 QBPDFPage::rotationAngle()
{
    return geometry().rotationAngle();
}

bool QBPDFPage::hasRotationAngle()
{
    return geometry().hasRotationAngle();
}

void QBPDFPage::setMediaBox(const QRectF &box)
{
    geometry().setMediaBox(box);
}

void QBPDFPage::setCropBox(const QRectF &box)
{
    geometry().setCropBox(box);
}

void QBPDFPage::setRotationAngle(quint64 angle)
{
    geometry().setRotationAngle(angle);
}

void QBPDFPage::setCachedMediaBox(const QRectF &box)
{
    geometry().setCachedMediaBox(box);
}

void QBPDFPage::setCachedCropBox(const QRectF &box)
{
    geometry().setCachedCropBox(box);
}

void QBPDFPage::setCachedRotationAngle(quint64 angle)
{
    geometry().setCachedRotationAngle(angle);
}

void QBPDFPage::setCachedHasRotationAngle(bool has)
{
    geometry().setCachedHasRotationAngle(has);
}

QRectF QBPDFPage::cachedMediaBox() const
{
    return cachingGeometry().cachedMediaBox();
}

QRectF QBPDFPage::cachedCropBox() const
{
    return cachingGeometry().cachedCropBox();
}

quint64 QBPDFPage::cachedRotationAngle() const
{
    return cachingGeometry().cachedRotationAngle();
}

bool QBPDFPage::cachedHasRotationAngle() const
{
    return cachingGeometry().cachedHasRotationAngle();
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
