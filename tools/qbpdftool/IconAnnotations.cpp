/*
 * Makes the stamp, caret and note annotations from a drawing's kind, rectangle, text and colour.
 * makeIconAnnotation picks the kind and leaves stamps to makeStamp, which uses a predefined stamp
 * if the text names one and otherwise a labelled stamp in the closest available colour.
 */
#include "IconAnnotations.h"

#include <QBPDFKit/annotations/QBPDFAnnotationCaret.h>
#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/annotations/QBPDFAnnotationText.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QBPDFStampType kUserDefinedBusiness = 37;
constexpr double kNoteIconSize = 20;

QBPDFStampColor nearestStampColor(const QColor &asked)
{
    QBPDFStampColor nearest = 0;
    double best = std::numeric_limits<double>::max();
    // The loop stops at the first code without an ink, so it relies on the codes running from 0
    // without gaps. Squared distances are enough for comparing, and on a tie the lower code stays.
    for (QBPDFStampColor code = 0; const auto ink = QBPDFAnnotationStamp::inkColorForStampColor(code); ++code) {
        const double distance = std::pow(ink->red() - asked.redF(), 2) + std::pow(ink->green() - asked.greenF(), 2)
                                + std::pow(ink->blue() - asked.blueF(), 2);
        if (distance < best) {
            best = distance;
            nearest = code;
        }
    }
    return nearest;
}

std::shared_ptr<QBPDFAnnotation> makeStamp(const AnnotationDrawing &drawing, const std::shared_ptr<QBPDFPage> &page)
{
    const QString title = u"qbpdftool"_s;
    const QBPDFStampType named = QBPDFAnnotationStamp::stampTypeForName(drawing.text);
    // A type of 0 means the text names no predefined stamp. A predefined one gets no label, and
    // the asked colour is not used for it.
    if (named != 0)
        return QBPDFAnnotationStamp::annotationWithContents(QString(), drawing.rect, named, title, page);
    const QString label = drawing.text.isEmpty() ? u"Approved"_s : drawing.text;
    auto stamp = QBPDFAnnotationStamp::annotationWithContents(label, drawing.rect, kUserDefinedBusiness, title, page);
    stamp->setStampColor(nearestStampColor(drawing.color));
    return stamp;
}

}

std::shared_ptr<QBPDFAnnotation> makeIconAnnotation(const AnnotationDrawing &drawing,
                                                    const std::shared_ptr<QBPDFPage> &page)
{
    const QBPDFColor color = QBPDFColor::fromQColor(drawing.color);
    if (drawing.kind == u"stamp")
        return makeStamp(drawing, page);
    if (drawing.kind == u"caret")
        return QBPDFAnnotationCaret::annotationWithRect(drawing.rect, color, page);
    if (drawing.kind == u"note") {
        const QRectF &rect = drawing.rect;
        // The icon sits in the upper left corner, as y grows upwards on the page: a rectangle from
        // y 100 with height 50 puts it at 130 to 150.
        const QRectF icon(rect.x(), rect.y() + rect.height() - kNoteIconSize, kNoteIconSize, kNoteIconSize);
        return QBPDFAnnotationText::annotationWithContents(drawing.text, rect, u"qbpdftool"_s, page, icon, color);
    }
    // Null tells the caller that the kind is none of the three handled here.
    return nullptr;
}
