/*
 * Builds and edits a free text box with an arrow, stored as a FreeText dictionary whose intent is
 * FreeTextCallout. The text box lies inside the annotation rectangle and is kept as insets in RD,
 * while the arrow is a point list in CL, ordered start, optional knee, end. Nothing of this
 * geometry is cached: getters read the dictionary on each call and setters write the whole entry
 * back. Since the text box is measured from the annotation rectangle, location and size must be
 * set before it, as setBounds does. Text, fonts and colours are handled by the free text base
 * class.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationCallout.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/PointArrays.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

// Stands for a missing arrow point. (1, 1) is also an ordinary page position, so check arrowPoints
// when absence matters.
const QPointF kNoPoint(1, 1);

}

std::shared_ptr<QBPDFAnnotationCallout> QBPDFAnnotationCallout::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationCallout>(dictionary, page);
}

// The three arrow points all start on one corner of the rectangle, so the arrow has a knee from
// the beginning but no length until setBounds or the point setters spread it out. The zero insets
// make the text box fill the whole rectangle.
std::shared_ptr<QBPDFAnnotationCallout> QBPDFAnnotationCallout::annotationWithContents(
    const QString &contents, const QRectF &rect, const QString &title, const std::shared_ptr<QBPDFPage> &page,
    const std::optional<QBPDFColor> &fillColor)
{
    const auto document = page ? page->document() : nullptr;
    QBPDFDictionaryMap entries = newEntries(contents, title, u"Callout"_s, fillColor, document);
    const QPointF origin = rect.topLeft();
    entries.insert(u"IT"_s, QBPDFMakeName(u"FreeTextCallout"_s));
    entries.insert(u"RD"_s, QBPDFArrayFromEdgeInsets({}));
    entries.insert(u"CL"_s, qbpdf::arrayFromPoints({origin, origin, origin}));
    entries.insert(u"LE"_s, QBPDFMakeName(u"OpenArrow"_s));
    // The entries hold no rectangle, so location and size are set once the object exists.
    auto callout = make<QBPDFAnnotationCallout>(QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(document)), page);
    callout->setLocation(rect.topLeft());
    callout->setSize(rect.size());
    return callout;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationCallout::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationCallout);
}

// Decided by the presence of rich text alone, so the answer turns false once updateText has
// removed RC.
bool QBPDFAnnotationCallout::isFromAdobe() const
{
    return annotDict()->object(u"RC"_s) != nullptr;
}

QBPDFEdgeInsets QBPDFAnnotationCallout::textRectInsets() const
{
    const auto insets = annotDict()->arrayFor(u"RD"_s);
    const QBPDFArrayList values = insets ? insets->arrayValue() : QBPDFArrayList();
    // One element that is not a number rejects the whole array and gives default insets. For an
    // empty list all_of is true, so a missing RD reaches the conversion as a null array.
    const bool numbers = std::all_of(values.cbegin(), values.cend(), [](const QBPDFObjectPtr &value) {
        return value && value->asNumber().has_value();
    });
    return numbers ? QBPDFEdgeInsetsFromPDFArray(insets) : QBPDFEdgeInsets();
}

void QBPDFAnnotationCallout::setTextRectInsets(const QBPDFEdgeInsets &insets)
{
    annotDict()->setObject(u"RD"_s, QBPDFArrayFromEdgeInsets(insets));
}

QRectF QBPDFAnnotationCallout::textRect() const
{
    return QBPDFRectFromRectAndEdgeInsets(rect(), textRectInsets());
}

void QBPDFAnnotationCallout::setTextRect(const QRectF &rect)
{
    // Measured against the rectangle as it is now. Changing location or size afterwards shifts the
    // text box, because only the insets are stored.
    setTextRectInsets(QBPDFEdgeInsetsFromOutAndInnerRect(this->rect(), rect));
}

QString QBPDFAnnotationCallout::lineEnding() const
{
    const auto ending = annotDict()->nameFor(u"LE"_s);
    return ending ? ending->stringValue() : u"None"_s;
}

void QBPDFAnnotationCallout::setLineEnding(const QString &name)
{
    annotDict()->setObject(u"LE"_s, QBPDFMakeName(name));
}

QList<QPointF> QBPDFAnnotationCallout::arrowPoints() const
{
    return qbpdf::pointsFromArray(annotDict()->object(u"CL"_s));
}

void QBPDFAnnotationCallout::setArrowPoints(const QList<QPointF> &points)
{
    annotDict()->setObject(u"CL"_s, qbpdf::arrayFromPoints(points));
}

// Any non-empty list has a start, while an end needs exactly two or three points and a knee
// exactly three.
QPointF QBPDFAnnotationCallout::arrowStart() const
{
    const QList<QPointF> points = arrowPoints();
    return points.isEmpty() ? kNoPoint : points.first();
}

QPointF QBPDFAnnotationCallout::arrowEnd() const
{
    const QList<QPointF> points = arrowPoints();
    return points.size() == 2 || points.size() == 3 ? points.last() : kNoPoint;
}

std::optional<QPointF> QBPDFAnnotationCallout::kneePoint() const
{
    const QList<QPointF> points = arrowPoints();
    return points.size() == 3 ? std::optional<QPointF>(points[1]) : std::nullopt;
}

void QBPDFAnnotationCallout::setArrowStart(QPointF point)
{
    QList<QPointF> points = arrowPoints();
    if (points.isEmpty())
        points.append(point);
    else
        points.first() = point;
    setArrowPoints(points);
}

// Replaces the last point and never appends one, so the list must already hold the arrow, for
// example from setArrowPoints.
void QBPDFAnnotationCallout::setArrowEnd(QPointF point)
{
    QList<QPointF> points = arrowPoints();
    if (!points.isEmpty())
        points.last() = point;
    setArrowPoints(points);
}

// With two points the knee goes in between, so a, b becomes a, knee, b and the end stays last.
// Lists of any other length than two or three are written back unchanged.
void QBPDFAnnotationCallout::setKneePoint(QPointF point)
{
    QList<QPointF> points = arrowPoints();
    if (points.size() == 3)
        points[1] = point;
    else if (points.size() == 2)
        points.insert(1, point);
    setArrowPoints(points);
}

// Shifts CL only; the annotation rectangle and the insets stay where they are.
void QBPDFAnnotationCallout::moveArrowPointsBy(double dx, double dy)
{
    setArrowPoints(qbpdf::transformedPoints(arrowPoints(), QTransform::fromTranslate(dx, dy)));
}

// Picks the middle of the side that faces the knee, with y growing upwards. The order of the tests
// settles corners: for a box at (100, 100) sized 80 by 40, a knee at (50, 200) is both above and
// to the left, and the first test gives (140, 140). A knee at (50, 120) gives (100, 120). One
// inside the box passes every test and ends on the right side, at (180, 120).
QPointF QBPDFAnnotationCallout::endPointFromTextRect(const QRectF &textRect, QPointF kneePoint)
{
    const double x = textRect.x(), y = textRect.y(), w = textRect.width(), h = textRect.height();
    if (kneePoint.y() >= y + h)
        return QPointF(x + 0.5 * w, y + h);
    if (kneePoint.x() <= x)
        return QPointF(x, y + 0.5 * h);
    if (kneePoint.y() <= y)
        return QPointF(x + 0.5 * w, y);
    return QPointF(x + w, y + 0.5 * h);
}

void QBPDFAnnotationCallout::setBounds(const QRectF &rect, const QRectF &textRect, QPointF kneePoint, QPointF startPoint)
{
    setLocation(rect.topLeft());
    setSize(rect.size());
    setTextRect(textRect);
    setArrowPoints({startPoint, kneePoint, endPointFromTextRect(textRect, kneePoint)});
}

bool QBPDFAnnotationCallout::updateText(const QString &text, const QString &fontName, double pointSize)
{
    // The base class drops RC only when a text is passed. Removing it here first means that a
    // redraw with a null text loses it too, even if the redraw then fails.
    removeRichText();
    return QBPDFAnnotationFreeText::updateText(text, fontName, pointSize);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationCallout::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationCallout>(QBPDFAnnotation::copy());
    // The base copy is called directly, so the free text style has to be applied here.
    copyStyleTo(*copied);
    copied->setLineEnding(lineEnding());
    copied->setArrowPoints(arrowPoints());
    // Passed as a rectangle, so the insets are worked out again from the copy's own rectangle.
    copied->setTextRect(textRect());
    // Must follow copyStyleTo, which carries the cloud over; a copied callout ends up without one.
    copied->setCloud(0);
    return copied;
}

QString QBPDFAnnotationCallout::description() const
{
    return u"Callout - "_s + QBPDFAnnotationFreeText::description();
}
