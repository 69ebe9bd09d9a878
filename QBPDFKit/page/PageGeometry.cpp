/*
 * Answers a page's boxes and rotation, from the dictionary and its ancestors at first and from
 * caches afterwards. The cached values also carry their own state: a box without size or an angle
 * of 0 means not read yet. The derived rectangles start from the crop box, or the media box
 * without one; some cut it to the media box, and a page turned by 90 or 270 degrees gets width and
 * height exchanged. setMediaBox(), setCropBox() and setRotationAngle() write dictionary and cache
 * together.
 */
#include "page/PageGeometry.h"

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

const QString kMediaBox = u"MediaBox"_s;
const QString kCropBox = u"CropBox"_s;
const QString kRotate = u"Rotate"_s;

// The crop-box cache's marker for "this page has no crop box".
const QRectF kNoCropBox(0, 0, -1, -1);
// A rotation cache of 0 means unread, so a read angle of 0 is kept as 360.
constexpr quint64 kReadZeroAngle = 360;

// Both sides must be zero, so the kNoCropBox marker with its sides of -1 counts as already read.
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
    // The comparison is strict: rectangles that share just an edge give a rectangle of zero width
    // or height at that edge, not the null rectangle.
    if (maxX < minX || maxY < minY) {
        constexpr double infinity = std::numeric_limits<double>::infinity();
        return QRectF(infinity, infinity, 0, 0);
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QRectF withSizeExchanged(const QRectF &rect)
{
    // The origin stays where it is; boundsOfCroppedMediaBox() exchanges the origin's coordinates
    // too.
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
    // The conversion drops the fraction, so 90.7 counts as 90.
    if (value->objectType() == QBPDFObjectTypeReal)
        return qint64(value->realValue());
    return std::nullopt;
}

} // namespace

QRectF PageGeometry::cachedMediaBox() const
{
    const std::lock_guard guard(m_boxCacheLock);
    return m_cachedMediaBox;
}

void PageGeometry::setCachedMediaBox(const QRectF &box)
{
    const std::lock_guard guard(m_boxCacheLock);
    m_cachedMediaBox = box;
}

QRectF PageGeometry::cachedCropBox() const
{
    const std::lock_guard guard(m_boxCacheLock);
    return m_cachedCropBox;
}

void PageGeometry::setCachedCropBox(const QRectF &box)
{
    const std::lock_guard guard(m_boxCacheLock);
    m_cachedCropBox = box;
}

QRectF PageGeometry::inheritedRect(const QString &key) const
{
    const Dictionary dictionary = m_dictionary();
    return dictionary ? qbpdf::CGRectFromPDFArray(dictionary->objectFromAncestorsForKey(key)) : QRectF();
}

QRectF PageGeometry::mediaBox()
{
    const QRectF cached = cachedMediaBox();
    if (!isUnset(cached))
        return cached;
    // m_boxCacheLock is not held while the box is read or m_installDefault runs, so that callback
    // may call setMediaBox() without locking the mutex twice.
    QRectF box = inheritedRect(kMediaBox);
    if (isUnset(box))
        box = m_installDefault();
    setCachedMediaBox(box);
    return box;
}

void PageGeometry::setMediaBox(const QRectF &box)
{
    // Without a dictionary the box lives in the cache alone, until forget() clears it.
    if (const Dictionary dictionary = m_dictionary())
        dictionary->setObject(kMediaBox, QBPDFObjectArrayFromRect(box));
    setCachedMediaBox(box);
}

bool PageGeometry::hasCropBox()
{
    const QRectF cached = cachedCropBox();
    if (!isUnset(cached))
        return cached.width() != -1 && cached.height() != -1;
    // A crop box without area would give the page no size and hide all its text: treat it as
    // missing, as viewers do.
    const QRectF box = inheritedRect(kCropBox);
    // isEmpty() is true as soon as one side is zero or negative, so a box of 0 by 500 also ends up
    // as kNoCropBox.
    const bool present = !box.isEmpty();
    setCachedCropBox(present ? box : kNoCropBox);
    return present;
}

QRectF PageGeometry::cropBox()
{
    // hasCropBox() has to run first: it fills the cache, which could otherwise still hold the
    // unread value or the marker.
    return hasCropBox() ? cachedCropBox() : mediaBox();
}

void PageGeometry::setCropBox(const QRectF &box)
{
    if (const Dictionary dictionary = m_dictionary())
        dictionary->setObject(kCropBox, QBPDFObjectArrayFromRect(box));
    setCachedCropBox(box);
}

QRectF PageGeometry::cropOrMediaBox()
{
    return hasCropBox() ? cropBox() : mediaBox();
}

QRectF PageGeometry::visibleArea()
{
    // A crop box may reach beyond the media box. With a media box 612 wide from 0 and a crop box
    // from 600 to 700, the strip from 600 to 612 is left.
    return intersection(cropOrMediaBox(), mediaBox());
}

bool PageGeometry::isQuarterTurned()
{
    const quint64 angle = rotationAngle();
    return hasRotationAngle() && (angle == 90 || angle == 270);
}

QRectF PageGeometry::croppedMediaBox()
{
    const QRectF area = visibleArea();
    return isQuarterTurned() ? withSizeExchanged(area) : area;
}

QRectF PageGeometry::boundsOfCroppedMediaBox()
{
    const QRectF area = visibleArea();
    // With an area at (10, 20) of 300 by 500 and a quarter turn this gives (20, 10) and 500 by
    // 300, while croppedMediaBox() gives (10, 20) and 500 by 300.
    return isQuarterTurned() ? QRectF(area.y(), area.x(), area.height(), area.width()) : area;
}

QRectF PageGeometry::bounds()
{
    return atOrigin(boundsOfCroppedMediaBox());
}

QRectF PageGeometry::pageBounds()
{
    // Takes the crop box in full, whereas bounds() measures the part of it inside the media box.
    const QRectF box = atOrigin(cropOrMediaBox());
    return isQuarterTurned() ? withSizeExchanged(box) : box;
}

QRectF PageGeometry::pageCroppedBounds()
{
    const QRectF box = atOrigin(hasCropBox() ? cropBox() : croppedMediaBox());
    return isQuarterTurned() ? withSizeExchanged(box) : box;
}

bool PageGeometry::hasRotationAngle()
{
    if (m_cachedRotationAngle == 0) {
        const Dictionary dictionary = m_dictionary();
        const auto value = rotateValue(dictionary ? dictionary->objectFromAncestorsForKey(kRotate) : nullptr);
        if (value) {
            // The result lies in 0 to 359: -90 leaves -90 and becomes 270, 450 leaves 90.
            const qint64 remainder = *value % 360; // keeps the sign of the value
            const quint64 angle = quint64(remainder >= 0 ? remainder : remainder + 360);
            // The flag is stored before the angle, because a nonzero angle tells other threads
            // that the flag can be read. A Rotate of 0 in the dictionary still counts as having an
            // angle.
            m_cachedHasRotationAngle = true;
            m_cachedRotationAngle = angle == 0 ? kReadZeroAngle : angle;
        } else {
            m_cachedHasRotationAngle = false;
            m_cachedRotationAngle = kReadZeroAngle;
        }
    }
    return m_cachedHasRotationAngle;
}

quint64 PageGeometry::rotationAngle()
{
    // This call also fills the cache that is read below.
    if (!hasRotationAngle())
        return 0;
    const quint64 angle = m_cachedRotationAngle;
    return angle == kReadZeroAngle ? 0 : angle;
}

void PageGeometry::setRotationAngle(quint64 angle)
{
    // The angle is unsigned, so a quarter turn to the left has to come in as 270; -90 converted to
    // quint64 would not reduce to 270.
    const quint64 normalised = angle % 360;
    if (const Dictionary dictionary = m_dictionary())
        dictionary->setObject(kRotate, normalised != 0 ? QBPDFMakeInteger(qint64(normalised)) : nullptr);
    m_cachedHasRotationAngle = normalised != 0;
    m_cachedRotationAngle = normalised;
}

void PageGeometry::forget()
{
    setCachedMediaBox(QRectF());
    setCachedCropBox(QRectF());
    m_cachedHasRotationAngle = false;
    m_cachedRotationAngle = 0;
}

} // namespace qbpdf
