/*
 * Implements the square and circle annotations, which share one class and differ in m_subtype.
 * Colours, opacity and border style are read from the dictionary into members by setAnnotDict;
 * each setter then updates the member first and writes the matching entries through the editing
 * helpers. Edits that go through resetAppearance discard the old drawing only when m_canRedraw
 * allows it. The two border style functions translate between a border dictionary and plain style,
 * width and dash values.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/AnnotationEditing.h"
#include "annotations/PointArrays.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/Log.h"

using namespace Qt::StringLiterals;

namespace {

// Only alpha strictly between 0 and 1 counts: 0.5 does, while 0 and 1 do not and so lead to no CA
// entry being written by the colour setters.
bool isPartlyTransparent(const QBPDFColor &color)
{
    return color.alpha() != 1 && color.alpha() != 0;
}

}

std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotationShape::makeBorderStyleDict(const QString &style, double width,
                                                                                const QList<double> &dash)
{
    QBPDFDictionaryMap entries{{u"Type"_s, QBPDFMakeName(u"Border"_s)},
                               {u"S"_s, QBPDFMakeName(style)},
                               {u"W"_s, QBPDFMakeReal(width)}};
    // A solid line is expressed by leaving D out, not by an empty array.
    if (!dash.isEmpty())
        entries.insert(u"D"_s, qbpdf::arrayOfReals(dash));
    return QBPDFMakeDictionary(entries);
}

// Falls back to the default BorderStyle when the entry is absent or is not a dictionary; the
// second case is also logged. A missing width reads as 1.
qbpdf::BorderStyle QBPDFAnnotationShape::extractStrokeFromBorderStyleDict(const QBPDFObjectPtr &borderStyle)
{
    qbpdf::BorderStyle stroke;
    if (!borderStyle)
        return stroke;
    const auto resolved = borderStyle->asDictionary();
    if (!resolved) {
        qbpdf::logLine(u"BAD BORDER STYLE DICT IN THIS FILE - PLEASE INVESTIGATE"_s);
        return stroke;
    }
    if (const auto style = resolved->nameFor(u"S"_s))
        stroke.style = style->stringValue();
    stroke.width = resolved->numberFor(u"W"_s).value_or(1.0);
    const auto dash = resolved->arrayFor(u"D"_s);
    for (const QBPDFObjectPtr &entry : dash ? dash->arrayValue() : QBPDFArrayList()) {
        const auto value = entry ? entry->asNumber() : std::nullopt;
        // One entry that is not a number voids the whole dash pattern, but the style and width
        // already read are kept.
        if (!value)
            return qbpdf::BorderStyle{stroke.style, stroke.width, {}};
        stroke.dash.append(*value);
    }
    // A single number stands for equal dashes and gaps, so [3] becomes [3, 3] and later code gets
    // a full pair.
    if (stroke.dash.size() == 1)
        stroke.dash.append(stroke.dash.first());
    return stroke;
}

std::shared_ptr<QBPDFAnnotationShape> QBPDFAnnotationShape::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &subtype, const std::shared_ptr<QBPDFPage> &page)
{
    auto shape = make<QBPDFAnnotationShape>(dictionary, page);
    shape->m_subtype = subtype;
    return shape;
}

std::shared_ptr<QBPDFAnnotationShape> QBPDFAnnotationShape::annotationWithContents(
    const QString &contents, const QRectF &rect, const QString &title, const std::shared_ptr<QBPDFPage> &page,
    const std::optional<QBPDFColor> &color, const QString &subtype)
{
    // The page may be null; the entries and the holder are then made with a null document.
    const auto document = page ? page->document() : nullptr;
    const QBPDFColor stroke = color.value_or(QBPDFColor::blackColor());
    auto shape = make<QBPDFAnnotationShape>(
        QBPDFMakeDictionaryWithDocument(qbpdf::newAnnotationEntries(subtype, stroke, contents, title, document), qbpdf::objectHolder(document)),
        page);
    shape->m_subtype = subtype;
    shape->m_color = stroke;
    shape->setLocation(rect.topLeft());
    shape->setSize(rect.size());
    return shape;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationShape::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationShape);
}

// The base class call comes first because every later line reads through annotDict(). The single
// CA value is applied to both the stroke and the fill colour, as the C and IC arrays carry no
// opacity themselves.
void QBPDFAnnotationShape::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotation::setAnnotDict(dictionary);
    const auto own = annotDict();
    // A dictionary with a border effect does not switch redrawing on, so resetAppearance leaves
    // its existing drawing in place.
    if (!own->object(u"BE"_s))
        m_canRedraw = true;
    QBPDFAnnotation::setContents(contents());
    const auto opacity = own->numberFor(u"CA"_s);
    m_color = qbpdf::colorFromObjectArray(own->object(u"C"_s)).value_or(defaultColor());
    if (opacity)
        m_color = m_color.rgbWithAlpha(*opacity);
    qbpdf::fillMissingTexts(*this);
    m_fillColor = qbpdf::colorFromObjectArray(own->object(u"IC"_s));
    if (opacity && m_fillColor)
        m_fillColor = m_fillColor->rgbWithAlpha(*opacity);
    m_stroke = qbpdf::borderStyleOf(*this);
}

void QBPDFAnnotationShape::setSubtype(const QString &subtype)
{
    m_subtype = subtype;
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"Subtype"_s, QBPDFMakeName(subtype));
        resetAppearance(entries);
    });
}

QBPDFAnnotationType QBPDFAnnotationShape::annotationType() const
{
    // Any subtype other than Circle, including an empty one, is reported as a square.
    return m_subtype == "Circle"_L1 ? QBPDFAnnotationTypeCircle : QBPDFAnnotationTypeSquare;
}

void QBPDFAnnotationShape::setColor(const QBPDFColor &color)
{
    m_color = color;
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"C"_s, qbpdf::objectArrayFromColor(color));
        if (isPartlyTransparent(color))
            entries.insert(u"CA"_s, QBPDFMakeReal(color.alpha()));
        resetAppearance(entries);
    });
}

void QBPDFAnnotationShape::setFillColor(const std::optional<QBPDFColor> &color)
{
    m_fillColor = color;
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        // No colour means no fill, which is stored by removing IC. CA is not touched in that case,
        // since the stroke shares it.
        if (color)
            entries.insert(u"IC"_s, qbpdf::objectArrayFromColor(*color));
        else
            entries.remove(u"IC"_s);
        if (color && isPartlyTransparent(*color))
            entries.insert(u"CA"_s, QBPDFMakeReal(color->alpha()));
        resetAppearance(entries);
    });
}

void QBPDFAnnotationShape::setStrokeWidth(double width)
{
    m_stroke.width = width;
    qbpdf::writeBorderStyle(*this, m_stroke);
}

void QBPDFAnnotationShape::setStrokePattern(const QList<double> &numbers)
{
    // The numbers are normalised by BorderStyle first; the whole style is then written, so the
    // current width goes out with the new dash.
    m_stroke.dash = qbpdf::BorderStyle::dashFromNumbers(numbers);
    qbpdf::writeBorderStyle(*this, m_stroke);
}

void QBPDFAnnotationShape::resetAppearance(QBPDFDictionaryMap &entries)
{
    if (m_canRedraw)
        QBPDFAnnotation::resetAppearance(entries);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationShape::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationShape>(QBPDFAnnotation::copy());
    qbpdf::copyTexts(*this, *copied);
    // Stroke colour goes before fill colour because both may write CA: with alphas 0.5 and 0.3,
    // the entry ends at 0.3.
    copied->setColor(m_color);
    copied->setFillColor(m_fillColor);
    // The dash must be in place before setStrokeWidth, which writes the complete border style and
    // not just the width.
    copied->m_stroke.dash = m_stroke.dash;
    copied->setStrokeWidth(m_stroke.width);
    copied->m_subtype = m_subtype;
    qbpdf::giveCopyItsOwnAppearance(*copied, m_canRedraw);
    return copied;
}
