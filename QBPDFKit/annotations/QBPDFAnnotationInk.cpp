/*
 * Keeps freehand ink strokes in step with a PDF annotation dictionary. Colour, opacity and border
 * are read from the dictionary on request, while the points are parsed from "InkList" on first use
 * and held in m_inkList until a new dictionary or a turned record drops them. Moving and resizing
 * both map the strokes through a transform first and let the base class change the rectangle
 * second.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationInk.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/AnnotationEditing.h"
#include "annotations/PointArrays.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

std::shared_ptr<QBPDFAnnotationInk> QBPDFAnnotationInk::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationInk>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotationInk> QBPDFAnnotationInk::annotationWithContents(const QString &contents, const QString &title,
                                                                               const std::shared_ptr<QBPDFPage> &page,
                                                                               const std::optional<QBPDFColor> &color)
{
    // The page is optional: without one the document is null and the entries are built with no
    // document behind them.
    const auto document = page ? page->document() : nullptr;
    const auto entries = qbpdf::newAnnotationEntries(u"Ink"_s, color.value_or(QBPDFColor::blackColor()), contents, title, document);
    return make<QBPDFAnnotationInk>(QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(document)), page);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationInk::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationInk);
}

void QBPDFAnnotationInk::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    // The base class goes first, because the steps after it work on the newly installed
    // dictionary.
    QBPDFAnnotation::setAnnotDict(dictionary);
    qbpdf::fillMissingTexts(*this);
    // The cached strokes came from the former dictionary; dropping them makes the next inkList()
    // parse this one.
    m_inkList.reset();
}

void QBPDFAnnotationInk::takeTurnedRecord()
{
    QBPDFAnnotation::takeTurnedRecord();
    m_inkList.reset();
}

// Joins two entries: "C" gives the colour, or defaultColor() when it can't be read, and "CA"
// replaces its alpha if present. Red with a "CA" of 0.5 comes back as half-transparent red.
QBPDFColor QBPDFAnnotationInk::color() const
{
    const QBPDFColor stroke = qbpdf::colorFromObjectArray(annotDict()->object(u"C"_s)).value_or(defaultColor());
    const auto opacity = annotDict()->numberFor(u"CA"_s);
    return opacity ? stroke.rgbWithAlpha(*opacity) : stroke;
}

void QBPDFAnnotationInk::setColor(const QBPDFColor &color)
{
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"C"_s, qbpdf::objectArrayFromColor(color));
        // "CA" is stored only for an alpha below 1. An opaque colour must remove it, or color()
        // would go on applying the earlier opacity.
        if (color.alpha() < 1)
            entries.insert(u"CA"_s, QBPDFMakeReal(color.alpha()));
        else
            entries.remove(u"CA"_s);
    });
}

std::optional<QBPDFColor> QBPDFAnnotationInk::fillColor() const
{
    // Empty when "IC" gives no colour, and copy() relies on that to leave an unfilled annotation
    // unfilled.
    return qbpdf::colorFromObjectArray(annotDict()->object(u"IC"_s));
}

void QBPDFAnnotationInk::setFillColor(const QBPDFColor &color)
{
    annotDict()->setObject(u"IC"_s, qbpdf::objectArrayFromColor(color));
}

double QBPDFAnnotationInk::strokeWidth() const
{
    return qbpdf::borderStyleOf(*this).width;
}

QList<double> QBPDFAnnotationInk::strokePattern() const
{
    return qbpdf::borderStyleOf(*this).dash;
}

void QBPDFAnnotationInk::setStrokeWidth(double width)
{
    qbpdf::writeBorderWidth(*this, width);
}

void QBPDFAnnotationInk::setStrokePattern(const QList<double> &numbers)
{
    qbpdf::writeBorderDash(*this, numbers);
}

QList<QBPDFAnnotationInk::Stroke> QBPDFAnnotationInk::inkList()
{
    // An unset optional means not parsed yet. An empty list is a valid result, so an annotation
    // without strokes is parsed only once.
    if (!m_inkList) {
        m_inkList.emplace();
        const auto strokes = annotDict()->arrayFor(u"InkList"_s);
        for (const QBPDFObjectPtr &stroke : strokes ? strokes->arrayValue() : QBPDFArrayList())
            m_inkList->append(qbpdf::pointsFromArray(stroke));
    }
    return *m_inkList;
}

void QBPDFAnnotationInk::setInkList(const QList<Stroke> &strokes)
{
    const auto document = annotDict()->document();
    QBPDFArrayList arrays;
    for (const Stroke &stroke : strokes)
        arrays.append(qbpdf::arrayFromPoints(stroke, document));
    // The strokes and the appearance reset go through one edit of the same entries.
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"InkList"_s, document ? QBPDFMakeArrayWithDocument(arrays, qbpdf::objectHolder(document)) : QBPDFMakeArray(arrays));
        resetAppearance(entries);
    });
    // Stored after the edit, so that a cache reset through setAnnotDict() in the meantime could
    // not discard the new strokes.
    m_inkList = strokes;
}

void QBPDFAnnotationInk::transformInkWith(const QTransform &transform)
{
    QList<Stroke> strokes;
    for (const Stroke &stroke : inkList())
        strokes.append(qbpdf::transformedPoints(stroke, transform));
    setInkList(strokes);
}

void QBPDFAnnotationInk::setLocation(QPointF location)
{
    // The shift is measured from the current location, so this must run before the base class
    // changes it; afterwards the difference would be zero. Going from (10, 20) to (15, 18) shifts
    // the points by (5, -2).
    transformInkWith(QTransform::fromTranslate(location.x() - this->location().x(), location.y() - this->location().y()));
    QBPDFAnnotation::setLocation(location);
}

void QBPDFAnnotationInk::setSize(QSizeF size)
{
    // rect() must still hold the old size here, since the transform is built from the old
    // rectangle and the new size.
    transformInkWith(qbpdf::resizeTransform(rect(), size));
    QBPDFAnnotation::setSize(size);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationInk::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationInk>(QBPDFAnnotation::copy());
    qbpdf::copyTexts(*this, *copied);
    // color() has already merged "CA" into the alpha, so this one call writes both entries of the
    // copy.
    copied->setColor(color());
    if (const auto interior = fillColor())
        copied->setFillColor(*interior);
    copied->setStrokeWidth(strokeWidth());
    copied->setStrokePattern(strokePattern());
    copied->annotDict()->setDictionaryValue(copied->annotDict()->dictionaryValue());
    return copied;
}
