/*
 * Represents polygons and open polylines whose corners lie in the "Vertices" entry. Colours and
 * stroke style are kept in fields filled when a dictionary is installed, while the corners are
 * parsed on first use and cached. Two flags steer changes: m_initialized holds back the moving of
 * corners until a factory or copy() has finished, and m_canRedraw decides whether edits may reset
 * the appearance.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationPolygon.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/AnnotationEditing.h"
#include "annotations/PointArrays.h"

#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

std::shared_ptr<QBPDFAnnotationPolygon> QBPDFAnnotationPolygon::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    auto polygon = make<QBPDFAnnotationPolygon>(dictionary, page);
    // Raised only after make() returns; until then a change of location or size leaves the corners
    // alone.
    polygon->m_initialized = true;
    return polygon;
}

std::shared_ptr<QBPDFAnnotationPolygon> QBPDFAnnotationPolygon::annotationWithContents(
    const QString &contents, const QRectF &rect, const QString &title, const std::shared_ptr<QBPDFPage> &page,
    const std::optional<QBPDFColor> &color, const QString &subtype)
{
    const auto document = page ? page->document() : nullptr;
    const auto entries = qbpdf::newAnnotationEntries(subtype, color.value_or(QBPDFColor::blackColor()), contents,
                                                     title, document);
    auto polygon = make<QBPDFAnnotationPolygon>(QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(document)), page);
    // m_initialized is still false, so these two calls set the rectangle only. With it raised,
    // they would already run the corners through a transform and write "Vertices".
    polygon->setLocation(rect.topLeft());
    polygon->setSize(rect.size());
    polygon->m_initialized = true;
    // Any subtype but "PolyLine" is closed.
    polygon->m_closePath = subtype != "PolyLine"_L1;
    return polygon;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationPolygon::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationPolygon);
}

void QBPDFAnnotationPolygon::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotation::setAnnotDict(dictionary);
    const auto own = annotDict();
    // "BE" is the PDF border effect, such as a cloudy edge. An annotation without one may have its
    // appearance reset by later edits.
    if (!own->object(u"BE"_s))
        m_canRedraw = true;
    m_color = qbpdf::colorFromObjectArray(own->object(u"C"_s)).value_or(defaultColor());
    QBPDFAnnotation::setContents(contents());
    qbpdf::fillMissingTexts(*this);
    if (const auto interior = qbpdf::colorFromObjectArray(own->object(u"IC"_s)))
        m_fillColor = interior;
    m_stroke = qbpdf::borderStyleOf(*this);
    dropCachedAppearancePDF();
    // The corners are not parsed here; polygon() does that when they are first needed.
    m_polygon.reset();
}

void QBPDFAnnotationPolygon::takeTurnedRecord()
{
    QBPDFAnnotation::takeTurnedRecord();
    m_polygon.reset();
}

void QBPDFAnnotationPolygon::setColor(const QBPDFColor &color)
{
    m_color = color;
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"C"_s, qbpdf::objectArrayFromColor(color));
        resetAppearance(entries);
    });
}

void QBPDFAnnotationPolygon::setFillColor(const std::optional<QBPDFColor> &color)
{
    m_fillColor = color;
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        // An empty colour removes "IC" altogether, so no old fill is left in the dictionary.
        if (color)
            entries.insert(u"IC"_s, qbpdf::objectArrayFromColor(*color));
        else
            entries.remove(u"IC"_s);
        resetAppearance(entries);
    });
}

void QBPDFAnnotationPolygon::setStrokeWidth(double width)
{
    // The full style is written from the field, so the dash is kept when only the width changes.
    m_stroke.width = width;
    qbpdf::writeBorderStyle(*this, m_stroke);
}

void QBPDFAnnotationPolygon::setStrokePattern(const QList<double> &numbers)
{
    m_stroke.dash = qbpdf::BorderStyle::dashFromNumbers(numbers);
    qbpdf::writeBorderStyle(*this, m_stroke);
}

QList<QPointF> QBPDFAnnotationPolygon::polygon()
{
    // An unset optional means not parsed yet, so a polygon with no corners isn't parsed again on
    // each call.
    if (!m_polygon)
        m_polygon = qbpdf::pointsFromArray(annotDict()->object(u"Vertices"_s));
    return *m_polygon;
}

void QBPDFAnnotationPolygon::setPolygon(const QList<QPointF> &vertices)
{
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"Vertices"_s, qbpdf::arrayFromPoints(vertices, annotDict()->document()));
        resetAppearance(entries);
    });
    // Set after the edit, since setAnnotDict() clears this cache and would discard corners stored
    // earlier if it ran meanwhile.
    m_polygon = vertices;
}

void QBPDFAnnotationPolygon::transformInkWith(const QTransform &transform)
{
    if (m_initialized)
        setPolygon(qbpdf::transformedPoints(polygon(), transform));
}

void QBPDFAnnotationPolygon::setLocation(QPointF location)
{
    // Needs the old location, so it runs before the base class stores the new one. From (0, 0) to
    // (30, 40) each corner moves by (30, 40).
    transformInkWith(QTransform::fromTranslate(location.x() - this->location().x(), location.y() - this->location().y()));
    QBPDFAnnotation::setLocation(location);
}

void QBPDFAnnotationPolygon::setSize(QSizeF size)
{
    // The scaling is derived from the old rectangle, which the next line replaces.
    transformInkWith(qbpdf::resizeTransform(rect(), size));
    QBPDFAnnotation::setSize(size);
}

// Gate for the resets requested by the colour, fill and corner setters: while m_canRedraw is
// false, the entries pass through unchanged.
void QBPDFAnnotationPolygon::resetAppearance(QBPDFDictionaryMap &entries)
{
    if (m_canRedraw)
        QBPDFAnnotation::resetAppearance(entries);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationPolygon::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationPolygon>(QBPDFAnnotation::copy());
    qbpdf::copyTexts(*this, *copied);
    copied->setColor(m_color);
    copied->setFillColor(m_fillColor);
    // Only the field is set here; setStrokeWidth() then writes dash and width together.
    copied->m_stroke.dash = m_stroke.dash;
    copied->setStrokeWidth(m_stroke.width);
    // Taken from the field, as this class doesn't derive it when a dictionary is installed.
    copied->m_closePath = m_closePath;
    // From here on, moving or resizing the copy moves its corners too.
    copied->m_initialized = true;
    // Passes the source's m_canRedraw, not the flag of the copy.
    qbpdf::giveCopyItsOwnAppearance(*copied, m_canRedraw);
    return copied;
}
