// Wrapping the engine page's annotations and form widgets in page objects, by the class table.
#include "model/page/RZPDFPage.h"

#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/page/PageObjectStandIn.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The page-object class of each annotation type (index), empty for the types that stay unwrapped.
constexpr std::array<const char *, 26> kClassOfType = {
    "",                              // 0 unknown
    "RZPDFAnnotationText",           // 1 Text
    "RZPDFAnnotationLink",           // 2 Link
    "RZPDFAnnotationFreeText",       // 3 FreeText (a callout by its "IT")
    "RZPDFAnnotationLine",           // 4 Line
    "RZPDFAnnotationShape",          // 5 Square
    "RZPDFAnnotationShape",          // 6 Circle
    "RZPDFAnnotationPolygon",        // 7 Polygon and PolyLine
    "",                              // 8
    "RZPDFAnnotationMarkup",         // 9 Highlight
    "RZPDFAnnotationMarkup",         // 10 Underline
    "RZPDFAnnotationMarkup",         // 11 Squiggly
    "RZPDFAnnotationMarkup",         // 12 StrikeOut
    "RZPDFAnnotationStamp",          // 13 Stamp
    "RZPDFAnnotationCaret",          // 14 Caret
    "RZPDFAnnotationInk",            // 15 Ink
    "RZPDFAnnotationPopup",          // 16 Popup
    "RZPDFAnnotationFileAttachment", // 17 FileAttachment
    "RZPDFAnnotationSound",          // 18 Sound
    "",                              // 19 Movie: unsupported
    "",                              // 20 Widget: by widget type
    "", "", "", "", "",              // 21 Screen, 22 PrinterMark, 23 TrapNet, 24 Watermark, 25 3D
};

constexpr std::array<const char *, 5> kClassOfWidgetType = {
    "", // generic: unknown
    "RZPDFAnnotationWidgetText",
    "RZPDFAnnotationWidgetButton",
    "RZPDFAnnotationWidgetChoice",
    "RZPDFAnnotationWidgetSignature",
};

bool isUnsupportedType(QBPDFAnnotationType type)
{
    return type == QBPDFAnnotationTypeMovie || type == QBPDFAnnotationTypePrinterMark || type == QBPDFAnnotationTypeTrapNet;
}

bool isCallout(const QBPDFAnnotation &annotation)
{
    const auto dictionary = annotation.annotDict();
    const auto intent = dictionary ? dictionary->object(u"IT"_s) : nullptr;
    return intent && intent->stringValue() == u"FreeTextCallout"_s;
}

// The class name for the annotation, or a null string (with the log line) when it stays unwrapped.
QString classNameFor(const QBPDFAnnotation &annotation)
{
    const QBPDFAnnotationType type = annotation.annotationType();
    if (type == QBPDFAnnotationTypeWidget) {
        const auto *widget = dynamic_cast<const QBPDFAnnotationWidget *>(&annotation);
        const QBPDFWidgetType widgetType = widget ? widget->widgetType() : QBPDFWidgetTypeGeneric;
        if (widgetType < kClassOfWidgetType.size() && *kClassOfWidgetType[widgetType])
            return QString::fromLatin1(kClassOfWidgetType[widgetType]);
        // The widget type as a number: printed as a character it would be a control code.
        QBLogging::write(u"Unknown annotation widget type: %1"_s.arg(widgetType));
        return {};
    }
    if (type == QBPDFAnnotationTypeFreeText && isCallout(annotation))
        return u"RZPDFAnnotationCallout"_s;
    if (type < kClassOfType.size() && *kClassOfType[type])
        return QString::fromLatin1(kClassOfType[type]);
    if (isUnsupportedType(type))
        QBLogging::write(u"Unsupported annotation type: %1"_s.arg(annotation.annotationTypeName()));
    else
        QBLogging::write(u"Unknown annotation type: %1"_s.arg(annotation.annotationTypeName()));
    return {};
}

} // namespace

RZPDFPage::ImprintList RZPDFPage::wrappedAnnotationImprints()
{
    ImprintList wrapped;
    if (!m_pdfPage)
        return wrapped;
    const auto self = shared_from_this();
    QList<std::shared_ptr<RZPDFAnnotationPopup>> popups;
    QList<std::shared_ptr<PageObjectStandIn>> others;
    for (const auto &annotation : m_pdfPage->annotationImprints()) {
        const QString className = classNameFor(*annotation);
        if (className.isNull())
            continue;
        if (const auto enginePopup = std::dynamic_pointer_cast<QBPDFAnnotationPopup>(annotation)) {
            popups.append(RZPDFAnnotationPopup::imprintWith(enginePopup, self));
            wrapped.append(popups.last());
            continue;
        }
        others.append(PageObjectStandIn::standInForAnnotation(className, annotation, self));
        wrapped.append(others.last());
    }
    // A note that has text shows it itself: its pop-up leaves the list. Other pop-ups show
    // their indicator at the annotation they belong to, or stay on their own.
    for (const auto &popup : popups) {
        for (const auto &other : others) {
            if (other->pdfAnnotation()->popup() != popup->pdfImprint())
                continue;
            if (other->pdfAnnotation()->annotationType() == QBPDFAnnotationTypeText
                && !other->pdfAnnotation()->contents().isEmpty()) {
                wrapped.removeOne(popup);
            } else {
                popup->setParent(other);
                other->setPopupImprint(popup);
            }
            break;
        }
    }
    return wrapped;
}
