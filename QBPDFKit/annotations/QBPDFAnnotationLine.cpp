/*
 * Mirrors a line annotation's colours, stroke style and end points in fields beside its PDF
 * dictionary. Installing a dictionary fills the fields, and the setters change the field and the
 * matching entry together. End points may also be parsed later, on the first call of points(),
 * whereas line endings have no field and are looked up each time. Stroke and fill colour share one
 * opacity entry, so writing either can affect the other.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationLine.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/AnnotationEditing.h"
#include "annotations/PointArrays.h"

#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

std::shared_ptr<QBPDFAnnotationLine> QBPDFAnnotationLine::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationLine>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotationLine> QBPDFAnnotationLine::annotationWithContents(
    const QString &contents, const QRectF &rect, const QString &title, const std::shared_ptr<QBPDFPage> &page,
    const std::optional<QBPDFColor> &color)
{
    const auto document = page ? page->document() : nullptr;
    const auto entries = qbpdf::newAnnotationEntries(u"Line"_s, color.value_or(QBPDFColor::blackColor()), contents, title,
                                                     document);
    auto line = make<QBPDFAnnotationLine>(QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(document)), page);
    // The rectangle is set only once the object exists, because newAnnotationEntries() isn't given
    // it.
    line->setLocation(rect.topLeft());
    line->setSize(rect.size());
    return line;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationLine::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationLine);
}

void QBPDFAnnotationLine::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotation::setAnnotDict(dictionary);
    const auto own = annotDict();
    QBPDFAnnotation::setContents(contents());
    m_color = qbpdf::colorFromObjectArray(own->object(u"C"_s));
    m_fillColor = qbpdf::colorFromObjectArray(own->object(u"IC"_s));
    // One "CA" serves both colours: with 0.5, a red stroke and a blue fill both get alpha 0.5. A
    // colour that is absent stays absent.
    if (const auto opacity = own->numberFor(u"CA"_s)) {
        if (m_color)
            m_color = m_color->rgbWithAlpha(*opacity);
        if (m_fillColor)
            m_fillColor = m_fillColor->rgbWithAlpha(*opacity);
    }
    qbpdf::fillMissingTexts(*this);
    m_stroke = qbpdf::borderStyleOf(*this);
    const auto ends = own->arrayFor(u"L"_s);
    const QList<QPointF> points = qbpdf::pointsFromArray(ends);
    // Cached at once only when "L" holds exactly four elements that give two points. Otherwise the
    // cache stays empty and points() settles the result, which is less strict and takes the first
    // two points of a longer array.
    if (ends && ends->arrayValue().size() == 4 && points.size() == 2)
        m_points = std::pair{points[0], points[1]};
    else
        m_points.reset();
    dropCachedAppearancePDF();
}

// Writes one colour under the given key and adjusts the shared "CA" to it, so the colour written
// last decides the stored opacity.
void QBPDFAnnotationLine::writeColor(const QString &key, const std::optional<QBPDFColor> &color)
{
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        if (color) {
            entries.insert(key, qbpdf::objectArrayFromColor(*color));
            // An opaque colour removes the entry rather than storing 1, so an earlier opacity
            // can't linger.
            if (color->alpha() != 1)
                entries.insert(u"CA"_s, QBPDFMakeReal(color->alpha()));
            else
                entries.remove(u"CA"_s);
        } else {
            // Clearing a colour leaves "CA" as it is, since the other colour may still carry that
            // opacity.
            entries.remove(key);
        }
        resetAppearance(entries);
    });
}

void QBPDFAnnotationLine::setColor(const std::optional<QBPDFColor> &color)
{
    m_color = color;
    writeColor(u"C"_s, color);
}

void QBPDFAnnotationLine::setFillColor(const std::optional<QBPDFColor> &color)
{
    m_fillColor = color;
    writeColor(u"IC"_s, color);
}

void QBPDFAnnotationLine::setStrokeWidth(double width)
{
    // Only the width changes in m_stroke, but the whole style is written, so the current dash goes
    // out with it.
    m_stroke.width = width;
    qbpdf::writeBorderStyle(*this, m_stroke);
}

void QBPDFAnnotationLine::setStrokePattern(const QList<double> &numbers)
{
    // The numbers are converted before they are kept, so m_stroke.dash holds the converted form
    // that copy() later passes on as it is.
    m_stroke.dash = qbpdf::BorderStyle::dashFromNumbers(numbers);
    qbpdf::writeBorderStyle(*this, m_stroke);
}

void QBPDFAnnotationLine::takeTurnedRecord()
{
    QBPDFAnnotation::takeTurnedRecord();
    // The points are read again from the dictionary on the next call of points().
    m_points.reset();
}

std::pair<QPointF, QPointF> QBPDFAnnotationLine::points()
{
    if (!m_points) {
        const QList<QPointF> read = qbpdf::pointsFromArray(annotDict()->object(u"L"_s));
        // Fewer than two points read as the origin, so nothing past the array is read.
        m_points = read.size() >= 2 ? std::pair{read[0], read[1]} : std::pair{QPointF(), QPointF()};
    }
    return *m_points;
}

void QBPDFAnnotationLine::setPoints(QPointF start, QPointF end)
{
    m_points = std::pair{start, end};
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"L"_s, qbpdf::arrayFromPoints({start, end}, annotDict()->document()));
        resetAppearance(entries);
    });
}

// Falls back to "None" for a negative index, one past the array, a missing "LE", a null element or
// an object that isn't a name. With two endings stored, index 2 gives "None".
QString QBPDFAnnotationLine::lineEndingAtIndex(qsizetype index) const
{
    const auto endings = annotDict()->arrayFor(u"LE"_s);
    const QBPDFArrayList names = endings ? endings->arrayValue() : QBPDFArrayList();
    // An element may be a reference, so it is resolved before its type is checked.
    const QBPDFObjectPtr name = index >= 0 && index < names.size() && names[index] ? names[index]->resolvedObject() : nullptr;
    return name && name->objectType() == QBPDFObjectTypeName ? name->stringValue() : u"None"_s;
}

void QBPDFAnnotationLine::setLineEndings(const QStringList &endings)
{
    // Exactly two names are written. A list with just "OpenArrow" becomes OpenArrow and None, and
    // a third item would be ignored.
    const auto nameAt = [&](qsizetype index) { return QBPDFMakeName(index < endings.size() ? endings[index] : u"None"_s); };
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"LE"_s, QBPDFMakeArray({nameAt(0), nameAt(1)}));
        resetAppearance(entries);
    });
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationLine::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationLine>(QBPDFAnnotation::copy());
    qbpdf::copyTexts(*this, *copied);
    // Stroke goes before fill, so a present fill has the last word on "CA"; an empty fill leaves
    // the value written for the stroke.
    copied->setColor(m_color);
    copied->setFillColor(m_fillColor);
    // The dash is placed in the field without being written, and the next call writes the whole
    // style. In the reverse order the dash would miss the dictionary.
    copied->m_stroke.dash = m_stroke.dash;
    copied->setStrokeWidth(m_stroke.width);
    copied->annotDict()->setDictionaryValue(copied->annotDict()->dictionaryValue());
    return copied;
}
