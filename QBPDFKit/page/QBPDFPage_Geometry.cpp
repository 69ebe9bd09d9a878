#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include "platform/QBPDFDefaultPaper.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString kMediaBox = u"MediaBox"_s;
const QString kCropBox = u"CropBox"_s;
const QString kRotate = u"Rotate"_s;

// The crop-box cache's marker for "this page has no crop box".
const QRectF kNoCropBox(0, 0, -1, -1);
// A rotation cache of 0 means unread, so a read angle of 0 is kept as 360.
constexpr quint64 kReadZeroAngle = 360;

bool isUnset(const QRectF &box)
{
    return box.width() == 0 && box.height() == 0;
}

// The common area of two rectangles; the null rectangle (origin at infinity, no size) when
// they do not meet.
QRectF intersection(const QRectF &a, const QRectF &b)
{
    const double minX = std::max(qbpdf::minX(a), qbpdf::minX(b));
    const double maxX = std::min(qbpdf::maxX(a), qbpdf::maxX(b));
    const double minY = std::max(qbpdf::minY(a), qbpdf::minY(b));
    const double maxY = std::min(qbpdf::maxY(a), qbpdf::maxY(b));
    if (maxX < minX || maxY < minY) {
        constexpr double infinity = std::numeric_limits<double>::infinity();
        return QRectF(infinity, infinity, 0, 0);
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QRectF withSizeExchanged(const QRectF &rect)
{
    return QRectF(rect.x(), rect.y(), rect.height(), rect.width());
}

QRectF atOrigin(const QRectF &rect)
{
    return QRectF(0, 0, rect.width(), rect.height());
}

// A Rotate value as a whole number of degrees; a non-number counts as no Rotate.
std::optional<qint64> rotateValue(const QBPDFObjectPtr &value)
{
    if (!value)
        return std::nullopt;
    if (value->objectType() == QBPDFObjectTypeInteger)
        return value->longLongValue();
    if (value->objectType() == QBPDFObjectTypeReal)
        return qint64(value->realValue());
    return std::nullopt;
}

} // namespace

QRectF QBPDFPage::cachedMediaBox() const
{
    const std::lock_guard guard(m_boxCacheLock);
    return m_cachedMediaBox;
}

void QBPDFPage::setCachedMediaBox(const QRectF &box)
{
    const std::lock_guard guard(m_boxCacheLock);
    m_cachedMediaBox = box;
}

QRectF QBPDFPage::cachedCropBox() const
{
    const std::lock_guard guard(m_boxCacheLock);
    return m_cachedCropBox;
}

void QBPDFPage::setCachedCropBox(const QRectF &box)
{
    const std::lock_guard guard(m_boxCacheLock);
    m_cachedCropBox = box;
}

QRectF QBPDFPage::inheritedRect(const QString &key) const
{
    return m_pageDictionary ? qbpdf::CGRectFromPDFArray(m_pageDictionary->objectFromAncestorsForKey(key)) : QRectF();
}

QRectF QBPDFPage::mediaBox()
{
    const QRectF cached = cachedMediaBox();
    if (!isUnset(cached))
        return cached;
    QRectF box = inheritedRect(kMediaBox);
    if (isUnset(box))
        box = installDefaultMediaBox();
    setCachedMediaBox(box);
    return box;
}

QRectF QBPDFPage::installDefaultMediaBox()
{
    const QRectF box(QPointF(0, 0), qbpdf::defaultPaperSize());
    auto entries = m_pageDictionary ? m_pageDictionary->dictionaryValue() : QBPDFDictionaryMap();
    entries.insert(kMediaBox, QBPDFObjectArrayFromRect(box));
    setPageDictionary(QBPDFMakeDictionaryWithDocument(entries, pageDocument()));
    return box;
}

void QBPDFPage::setMediaBox(const QRectF &box)
{
    if (m_pageDictionary)
        m_pageDictionary->setObject(kMediaBox, QBPDFObjectArrayFromRect(box));
    setCachedMediaBox(box);
}

bool QBPDFPage::hasCropBox()
{
    const QRectF cached = cachedCropBox();
    if (!isUnset(cached))
        return cached.width() != -1 && cached.height() != -1;
    // A crop box without area would give the page no size and hide all its text: treat it as
    // missing, as viewers do.
    const QRectF box = inheritedRect(kCropBox);
    const bool present = !box.isEmpty();
    setCachedCropBox(present ? box : kNoCropBox);
    return present;
}

QRectF QBPDFPage::cropBox()
{
    return hasCropBox() ? cachedCropBox() : mediaBox();
}

void QBPDFPage::setCropBox(const QRectF &box)
{
    if (m_pageDictionary)
        m_pageDictionary->setObject(kCropBox, QBPDFObjectArrayFromRect(box));
    setCachedCropBox(box);
}

QRectF QBPDFPage::cropOrMediaBox()
{
    return hasCropBox() ? cropBox() : mediaBox();
}

QRectF QBPDFPage::visibleArea()
{
    return intersection(cropOrMediaBox(), mediaBox());
}

bool QBPDFPage::isQuarterTurned()
{
    const quint64 angle = rotationAngle();
    return hasRotationAngle() && (angle == 90 || angle == 270);
}

QRectF QBPDFPage::croppedMediaBox()
{
    const QRectF area = visibleArea();
    return isQuarterTurned() ? withSizeExchanged(area) : area;
}

QRectF QBPDFPage::boundsOfCroppedMediaBox()
{
    const QRectF area = visibleArea();
    return isQuarterTurned() ? QRectF(area.y(), area.x(), area.height(), area.width()) : area;
}

QRectF QBPDFPage::bounds()
{
    return atOrigin(boundsOfCroppedMediaBox());
}

QRectF QBPDFPage::pageBounds()
{
    const QRectF box = atOrigin(cropOrMediaBox());
    return isQuarterTurned() ? withSizeExchanged(box) : box;
}

QRectF QBPDFPage::pageCroppedBounds()
{
    const QRectF box = atOrigin(hasCropBox() ? cropBox() : croppedMediaBox());
    return isQuarterTurned() ? withSizeExchanged(box) : box;
}

bool QBPDFPage::hasRotationAngle()
{
    if (m_cachedRotationAngle == 0) {
        const auto value = rotateValue(m_pageDictionary ? m_pageDictionary->objectFromAncestorsForKey(kRotate) : nullptr);
        if (value) {
            const qint64 remainder = *value % 360; // keeps the sign of the value
            const quint64 angle = quint64(remainder >= 0 ? remainder : remainder + 360);
            m_cachedHasRotationAngle = true;
            m_cachedRotationAngle = angle == 0 ? kReadZeroAngle : angle;
        } else {
            m_cachedHasRotationAngle = false;
            m_cachedRotationAngle = kReadZeroAngle;
        }
    }
    return m_cachedHasRotationAngle;
}

quint64 QBPDFPage::rotationAngle()
{
    if (!hasRotationAngle())
        return 0;
    const quint64 angle = m_cachedRotationAngle;
    return angle == kReadZeroAngle ? 0 : angle;
}

void QBPDFPage::setRotationAngle(quint64 angle)
{
    const quint64 normalised = angle % 360;
    if (m_pageDictionary)
        m_pageDictionary->setObject(kRotate, normalised != 0 ? QBPDFMakeInteger(qint64(normalised)) : nullptr);
    m_cachedHasRotationAngle = normalised != 0;
    m_cachedRotationAngle = normalised;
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
