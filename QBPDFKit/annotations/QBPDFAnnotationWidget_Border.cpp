/*
 * Reads and writes a form widget's border settings and looks up its default appearance text.
 * Colours live in the /MK dictionary, width and dash together in /BS, so changing one of those two
 * means reading the other and writing both back. The setters need an annotation dictionary to be
 * set, while the getters also cope without one.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>

#include "annotations/FieldChain.h"

#include <QBPDFKit/annotations/BorderStyle.h>
#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

using namespace Qt::StringLiterals;

std::optional<QBPDFColor> QBPDFAnnotationWidget::borderColor() const
{
    const auto characteristics = annotDict() ? annotDict()->dictionaryFor(u"MK"_s) : nullptr;
    return characteristics ? qbpdf::colorFromObjectArray(characteristics->object(u"BC"_s)) : std::nullopt;
}

void QBPDFAnnotationWidget::setCharacteristicColor(const QString &key, const std::optional<QBPDFColor> &color)
{
    auto characteristics = annotDict()->dictionaryFor(u"MK"_s);
    if (!characteristics) {
        characteristics = QBPDFMakeDictionary({});
        annotDict()->setObject(u"MK"_s, characteristics);
    }
    characteristics->setObject(key, color ? qbpdf::objectArrayFromColor(*color) : nullptr);
}

double QBPDFAnnotationWidget::strokeWidth() const
{
    // No /BS reads as width 0, which agrees with setStrokeWidth() removing the entry for a width
    // of 0.
    const QBPDFObjectPtr style = annotDict() ? annotDict()->object(u"BS"_s) : nullptr;
    return style ? QBPDFAnnotationShape::extractStrokeFromBorderStyleDict(style).width : 0;
}

QList<double> QBPDFAnnotationWidget::strokePattern() const
{
    const QBPDFObjectPtr style = annotDict() ? annotDict()->object(u"BS"_s) : nullptr;
    return style ? QBPDFAnnotationShape::extractStrokeFromBorderStyleDict(style).dash : QList<double>();
}

void QBPDFAnnotationWidget::writeBorderStyle(const std::shared_ptr<QBPDFObjectDictionary> &style)
{
    annotDict()->setObject(u"BS"_s, style);
    // Without a border style the border colour goes as well; other /MK entries stay.
    if (!style)
        if (const auto characteristics = annotDict()->dictionaryFor(u"MK"_s))
            characteristics->setObject(u"BC"_s, nullptr);
    // The stored appearance still shows the previous border, so it is discarded with every style
    // change.
    annotDict()->setObject(u"AP"_s, nullptr);
}

void QBPDFAnnotationWidget::setStrokeWidth(double width)
{
    // Read before /BS is replaced, or the dash would be lost. A width of 0 or less removes it
    // anyway: after going from 2 to 0 and back to 2, the border is solid.
    const QList<double> dash = strokePattern();
    writeBorderStyle(width > 0 ? QBPDFAnnotationShape::makeBorderStyleDict(qbpdf::BorderStyle::styleForDash(dash), width, dash)
                               : nullptr);
}

void QBPDFAnnotationWidget::setStrokePattern(const QList<double> &numbers)
{
    const QList<double> dash = qbpdf::BorderStyle::dashFromNumbers(numbers, qbpdf::BorderStyle::kMaxDashCount);
    // With no /BS yet, strokeWidth() gives 0 and the new style is written with that width.
    writeBorderStyle(QBPDFAnnotationShape::makeBorderStyleDict(qbpdf::BorderStyle::styleForDash(dash), strokeWidth(), dash));
}

QString QBPDFAnnotationWidget::inheritedDefaultAppearance() const
{
    // The nearest /DA wins: the widget's, then the parent's, then the form's. The null string
    // returned when there is none is what callers test with isNull().
    for (const auto &dictionary : {annotDict(), m_parent}) {
        if (const QBPDFObjectPtr text = dictionary ? dictionary->object(u"DA"_s) : nullptr)
            return qbpdf::fieldText(text);
    }
    const auto document = pdfDocument();
    const auto root = document ? document->rootObject() : nullptr;
    const auto form = root ? root->dictionaryFor(u"AcroForm"_s) : nullptr;
    const QBPDFObjectPtr text = form ? form->object(u"DA"_s) : nullptr;
    return text ? qbpdf::fieldText(text) : QString();
}
