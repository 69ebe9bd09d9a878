/*
 * Answers for the page's boxes and rotation, and builds the transforms that turn a page. Box and
 * angle calls pass straight to the geometry object behind the private part; the const cached
 * getters reach it through cachingGeometry() and the others through geometry(). The two transform
 * builders use nothing but their arguments. In their products the left factor acts on a point
 * first, as QTransform multiplies.
 */
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "page/PageHost.h"
#include "page/PageGeometry.h"
#include "platform/DefaultPaper.h"

using namespace Qt::StringLiterals;

QRectF qbpdf::QBPDFPagePrivate::installDefaultMediaBox()
{
    const QRectF box(QPointF(0, 0), defaultPaperSize());
    const auto dictionary = m_page.pageDictionary();
    // Works on a copy of the entries, so the page's other keys are carried over. A page without a
    // dictionary starts from an empty map and gets a new dictionary holding just this box.
    auto entries = dictionary ? dictionary->dictionaryValue() : QBPDFDictionaryMap();
    entries.insert(u"MediaBox"_s, QBPDFObjectArrayFromRect(box));
    // The copy has to be installed as the page's dictionary, since the insert above does not reach
    // the one the page holds.
    m_page.setPageDictionary(
        QBPDFMakeDictionaryWithDocument(entries, PageHost::installed().holder(m_page.pageDocument())));
    return box;
}

QRectF QBPDFPage::mediaBox()
{
    return d->geometry().mediaBox();
}

bool QBPDFPage::hasCropBox()
{
    return d->geometry().hasCropBox();
}

QRectF QBPDFPage::cropBox()
{
    return d->geometry().cropBox();
}

QRectF QBPDFPage::visibleArea()
{
    return d->geometry().visibleArea();
}

QRectF QBPDFPage::croppedMediaBox()
{
    return d->geometry().croppedMediaBox();
}

QRectF QBPDFPage::boundsOfCroppedMediaBox()
{
    return d->geometry().boundsOfCroppedMediaBox();
}

QRectF QBPDFPage::bounds()
{
    return d->geometry().bounds();
}

QRectF QBPDFPage::pageBounds()
{
    return d->geometry().pageBounds();
}

QRectF QBPDFPage::pageCroppedBounds()
{
    return d->geometry().pageCroppedBounds();
}

quint64 QBPDFPage::rotationAngle()
{
    return d->geometry().rotationAngle();
}

bool QBPDFPage::hasRotationAngle()
{
    return d->geometry().hasRotationAngle();
}

void QBPDFPage::setMediaBox(const QRectF &box)
{
    d->geometry().setMediaBox(box);
}

void QBPDFPage::setCropBox(const QRectF &box)
{
    d->geometry().setCropBox(box);
}

void QBPDFPage::setRotationAngle(quint64 angle)
{
    d->geometry().setRotationAngle(angle);
}

void QBPDFPage::setCachedMediaBox(const QRectF &box)
{
    d->geometry().setCachedMediaBox(box);
}

void QBPDFPage::setCachedCropBox(const QRectF &box)
{
    d->geometry().setCachedCropBox(box);
}

void QBPDFPage::setCachedRotationAngle(quint64 angle)
{
    d->geometry().setCachedRotationAngle(angle);
}

void QBPDFPage::setCachedHasRotationAngle(bool has)
{
    d->geometry().setCachedHasRotationAngle(has);
}

QRectF QBPDFPage::cachedMediaBox() const
{
    return d->cachingGeometry().cachedMediaBox();
}

QRectF QBPDFPage::cachedCropBox() const
{
    return d->cachingGeometry().cachedCropBox();
}

quint64 QBPDFPage::cachedRotationAngle() const
{
    return d->cachingGeometry().cachedRotationAngle();
}

bool QBPDFPage::cachedHasRotationAngle() const
{
    return d->cachingGeometry().cachedHasRotationAngle();
}

QTransform QBPDFPage::pageTransformForRotation(qint64 angle, const QRectF &bounds, const QRectF &croppedBounds)
{
    // Negative angles give the identity as zero does: -90 is not taken as 270.
    if (angle <= 0)
        return QTransform();
    const QTransform rotation = QTransform().rotate(double(angle));
    switch (angle) {
    case 90:
        // The shift comes first so that the turned page lands back in positive coordinates. With
        // bounds of 600 by 800 at the origin, (x, y) becomes (800 - y, x), which fills 800 by 600.
        return QTransform::fromTranslate(0, -bounds.height()) * rotation;
    case 180: {
        const double midX = qbpdf::midX(croppedBounds);
        const double midY = qbpdf::midY(croppedBounds);
        // A half turn about the middle maps the cropped box onto itself, wherever its origin lies,
        // so no size is needed.
        return QTransform::fromTranslate(-midX, -midY) * rotation * QTransform::fromTranslate(midX, midY);
    }
    case 270:
        // The mirror case of 90: for the same 600 by 800 page, (x, y) becomes (y, 600 - x).
        return QTransform::fromTranslate(-bounds.width(), 0) * rotation;
    default:
        // Other positive angles, such as 45, turn about the origin with no shift to bring the page
        // back.
        return rotation;
    }
}

QTransform QBPDFPage::pageTransformForSmallRotation(double angle, const QRectF &croppedBounds)
{
    if (angle == 0)
        return QTransform();
    const double midX = qbpdf::midX(croppedBounds);
    const double midY = qbpdf::midY(croppedBounds);
    // Move the middle to the origin, turn, move back: the centre of the box stays fixed while the
    // corners swing slightly outside it. Negative angles work here, unlike in
    // pageTransformForRotation().
    return QTransform::fromTranslate(-midX, -midY) * QTransform().rotate(angle)
        * QTransform::fromTranslate(midX, midY);
}
