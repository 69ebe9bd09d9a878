/*
 * Handles highlight, underline, squiggly and strike-out marks in one class, told apart only by the
 * "Subtype" name. The marked areas are groups of four corner points, held both in m_pointArray and
 * in the "QuadPoints" entry. Installing a dictionary reads them, derives one group from the
 * rectangle if there are none, and reorders those of old files once. Text extraction later turns
 * each group into a rectangle and asks the page for the words inside.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationMarkup.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/PointArrays.h"
#include "xref/QBPDFTrailer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Upper-left, upper-right, lower-left, lower-right (PDF space is y-up).
QList<QPointF> cornersOf(const QRectF &rect)
{
    // A rectangle at (10, 20), 100 wide and 12 high, gives (10, 32), (110, 32), (10, 20), (110,
    // 20).
    const double minX = rect.x();
    const double minY = rect.y();
    const double maxX = rect.x() + rect.width();
    const double maxY = rect.y() + rect.height();
    return {QPointF(minX, maxY), QPointF(maxX, maxY), QPointF(minX, minY), QPointF(maxX, minY)};
}

// The display name written to "Subj" of a new markup.
QString displayName(const QString &subtype)
{
    return subtype == "StrikeOut"_L1 ? u"Strike-Out"_s : subtype;
}

}

std::shared_ptr<QBPDFAnnotationMarkup> QBPDFAnnotationMarkup::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &subtype, const std::shared_ptr<QBPDFPage> &page)
{
    auto markup = make<QBPDFAnnotationMarkup>(dictionary, page);
    // Applied after the dictionary is installed, so the subtype passed in replaces the one the
    // dictionary had.
    markup->setSubtype(subtype);
    return markup;
}

std::shared_ptr<QBPDFAnnotationMarkup> QBPDFAnnotationMarkup::annotationWithContents(
    const QString &contents, const QRectF &rect, const QString &subtype, const QString &title,
    const std::shared_ptr<QBPDFPage> &page, const std::optional<QBPDFColor> &color)
{
    const auto document = page ? page->document() : nullptr;
    const auto holder = qbpdf::objectHolder(document);
    // The name under "NM" is a fresh UUID in upper case without braces, so two new marks don't
    // share one.
    const QBPDFDictionaryMap entries{
        {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
        {u"Subtype"_s, QBPDFMakeName(subtype)},
        {u"C"_s, qbpdf::objectArrayFromColor(color.value_or(QBPDFColor::blackColor()))},
        {u"Contents"_s, QBPDFMakeStringWithDocument(contents, holder)},
        {u"NM"_s, QBPDFMakeStringWithDocument(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), holder)},
        {u"QuadPoints"_s, qbpdf::arrayFromPoints(cornersOf(rect), document)},
        {u"Subj"_s, QBPDFMakeStringWithDocument(displayName(subtype), holder)},
        {u"T"_s, QBPDFMakeStringWithDocument(title, holder)},
    };
    // "QuadPoints" is already among the entries, so setAnnotDict() doesn't have to derive corners
    // from the rectangle, which is set only afterwards.
    auto markup = make<QBPDFAnnotationMarkup>(QBPDFMakeDictionaryWithDocument(entries, holder), page);
    markup->setLocation(rect.topLeft());
    markup->setSize(rect.size());
    return markup;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationMarkup::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationMarkup);
}

void QBPDFAnnotationMarkup::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotation::setAnnotDict(dictionary);
    // The defaults for "M" and "NM" are limited to object number 0, which no stored PDF object can
    // have.
    const auto own = annotDict();
    QBPDFAnnotation::setContents(contents());
    // One read from a file keeps its entries: saving it unchanged writes it unchanged.
    if (own->objectNumber() == 0 && !own->object(u"M"_s))
        setModified(QDateTime::currentDateTime());
    if (own->objectNumber() == 0 && !own->object(u"NM"_s))
        setName(u""_s);
    // Must come before the reordering below, which works on m_pointArray.
    m_pointArray = qbpdf::pointsFromArray(own->object(u"QuadPoints"_s));
    if (m_pointArray.isEmpty())
        setQuadPoints(cornersOf(rect()));
    // The writer installs every written dictionary again: the order is mended only once.
    if (!m_mendedOldOrder && isFromVersion4File()) {
        // Raised before the swap, so that an install in the meantime can't swap again; a second
        // swap would undo the first.
        m_mendedOldOrder = true;
        mendOldQuadPointOrder();
    }
}

void QBPDFAnnotationMarkup::takeTurnedRecord()
{
    QBPDFAnnotationWithAppearance::takeTurnedRecord();
    // Read at once rather than on demand, because copy() uses the field directly.
    m_pointArray = qbpdf::pointsFromArray(annotDict()->object(u"QuadPoints"_s));
}

bool QBPDFAnnotationMarkup::isFromVersion4File() const
{
    // Each step may be missing: with no document, trailer, dictionary or version string the answer
    // is false. The text must match exactly, so "4.0.1" doesn't count.
    const auto document = pdfDocument();
    const auto trailer = document ? qbpdf::documentDetail(*document).trailer() : nullptr;
    const auto dictionary = trailer ? trailer->trailerDictionary() : nullptr;
    const auto version = dictionary ? dictionary->stringFor(u"FolvexVersion"_s) : nullptr;
    return version && version->stringValue() == "4.0"_L1;
}

// Version 4.0 wrote the lower pair of each quadrilateral first.
void QBPDFAnnotationMarkup::mendOldQuadPointOrder()
{
    QList<QPointF> points = m_pointArray;
    // Swaps the first pair of each group with the second: lower-left, lower-right, upper-left,
    // upper-right becomes upper-left, upper-right, lower-left, lower-right. An incomplete last
    // group stays as it is, so of 10 points the first 8 are reordered.
    for (qsizetype i = 0; i + 3 < points.size(); i += 4) {
        std::swap(points[i], points[i + 2]);
        std::swap(points[i + 1], points[i + 3]);
    }
    setQuadPoints(points);
    if (!annotDict()->object(u"Subj"_s))
        setSubject(u""_s);
    if (!annotDict()->object(u"T"_s))
        setTitle(u""_s);
}

QString QBPDFAnnotationMarkup::subtype() const
{
    return annotationTypeName();
}

void QBPDFAnnotationMarkup::setSubtype(const QString &subtype)
{
    annotDict()->setObject(u"Subtype"_s, QBPDFMakeName(subtype));
}

// A subtype other than the three tested names, including an unknown one, counts as underline.
QBPDFAnnotationType QBPDFAnnotationMarkup::annotationType() const
{
    const QString name = subtype();
    if (name == "Highlight"_L1)
        return QBPDFAnnotationTypeHighlight;
    if (name == "Squiggly"_L1)
        return QBPDFAnnotationTypeSquiggly;
    if (name == "StrikeOut"_L1)
        return QBPDFAnnotationTypeStrikeOut;
    return QBPDFAnnotationTypeUnderline;
}

QBPDFColor QBPDFAnnotationMarkup::color() const
{
    return qbpdf::colorFromObjectArray(annotDict()->object(u"C"_s)).value_or(defaultColor());
}

void QBPDFAnnotationMarkup::setColor(const QBPDFColor &color)
{
    annotDict()->setObject(u"C"_s, qbpdf::objectArrayFromColor(color));
}

QList<QPointF> QBPDFAnnotationMarkup::quadPoints()
{
    // Here an empty list stands for not read yet, so an annotation without points looks in the
    // dictionary on each call.
    if (m_pointArray.isEmpty())
        m_pointArray = qbpdf::pointsFromArray(annotDict()->object(u"QuadPoints"_s));
    return m_pointArray;
}

void QBPDFAnnotationMarkup::setQuadPoints(const QList<QPointF> &points)
{
    // Field and entry change together, because quadPoints() returns the field without checking the
    // dictionary again.
    m_pointArray = points;
    annotDict()->setObject(u"QuadPoints"_s, qbpdf::arrayFromPoints(points, annotDict()->document()));
}

QString QBPDFAnnotationMarkup::stringInsideQuadPoints()
{
    const QList<QPointF> points = quadPoints();
    QList<QRectF> rects;
    // If the points don't divide into whole groups of four, none are used and the page is asked
    // with an empty list.
    if (points.size() % 4 == 0) {
        for (qsizetype i = 0; i < points.size(); i += 4) {
            // Taking the smallest and largest coordinates makes the order of the corners
            // irrelevant. Corners (10, 32), (110, 32), (10, 20), (110, 20) give a rectangle at
            // (10, 20), 100 by 12.
            double minX = points[i].x(), maxX = minX, minY = points[i].y(), maxY = minY;
            for (qsizetype j = i + 1; j < i + 4; ++j) {
                minX = std::min(minX, points[j].x());
                maxX = std::max(maxX, points[j].x());
                minY = std::min(minY, points[j].y());
                maxY = std::max(maxY, points[j].y());
            }
            rects.append(QRectF(minX, minY, maxX - minX, maxY - minY));
        }
    }
    const auto holder = page();
    // Without a page there is no text to search, and a null string is returned.
    return holder ? holder->stringInPageWithinRects(rects) : QString();
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationMarkup::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationMarkup>(QBPDFAnnotation::copy());
    const QString text = contents();
    // A null text is passed on as an empty one.
    copied->QBPDFAnnotation::setContents(text.isNull() ? u""_s : text);
    copied->setColor(color());
    copied->setModified(modified());
    if (!name().isEmpty())
        copied->setName(name());
    // Uses the field because this method is const and quadPoints(), which may fill the field,
    // isn't.
    copied->setQuadPoints(m_pointArray);
    copied->setSubject(subject());
    copied->setTitle(title());
    copied->annotDict()->setDictionaryValue(copied->annotDict()->dictionaryValue());
    return copied;
}
