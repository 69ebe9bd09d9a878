// Wrapping the engine page's annotations and form widgets in page objects, by the kind table.
#include "model/page/RZPDFPage.h"

#include "model/annotations/RZPDFAnnotationCallout.h"
#include "model/annotations/RZPDFAnnotationCaret.h"
#include "model/annotations/RZPDFAnnotationFileAttachment.h"
#include "model/annotations/RZPDFAnnotationFreeText.h"
#include "model/annotations/RZPDFAnnotationInk.h"
#include "model/annotations/RZPDFAnnotationLine.h"
#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/annotations/RZPDFAnnotationMarkup.h"
#include "model/annotations/RZPDFAnnotationPolygon.h"
#include "model/annotations/RZPDFAnnotationShape.h"
#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/annotations/RZPDFAnnotationStamp.h"
#include "model/annotations/RZPDFAnnotationText.h"
#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/page/PageObjectStandIn.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The page-object kind of each annotation type (index), none for the types that stay unwrapped.
using Kind = std::optional<ImprintKind>;
constexpr std::array<Kind, 26> kKindOfType = {
    std::nullopt,                 // 0 unknown
    ImprintKind::note,            // 1 Text
    ImprintKind::link,            // 2 Link
    ImprintKind::freeText,        // 3 FreeText (a callout by its "IT")
    ImprintKind::annotationLine,  // 4 Line
    ImprintKind::shape,           // 5 Square
    ImprintKind::shape,           // 6 Circle
    ImprintKind::polygon,         // 7 Polygon and PolyLine
    std::nullopt,                 // 8
    ImprintKind::markup,          // 9 Highlight
    ImprintKind::markup,          // 10 Underline
    ImprintKind::markup,          // 11 Squiggly
    ImprintKind::markup,          // 12 StrikeOut
    ImprintKind::stamp,           // 13 Stamp
    ImprintKind::caret,           // 14 Caret
    ImprintKind::ink,             // 15 Ink
    ImprintKind::popup,           // 16 Popup
    ImprintKind::fileAttachment,  // 17 FileAttachment
    ImprintKind::sound,           // 18 Sound
    std::nullopt,                 // 19 Movie: unsupported
    std::nullopt,                 // 20 Widget: by widget type
    std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, // 21 Screen … 25 3D
};

constexpr std::array<Kind, 5> kKindOfWidgetType = {
    std::nullopt, // generic: unknown
    ImprintKind::textField,
    ImprintKind::buttonField,
    ImprintKind::choiceField,
    ImprintKind::signatureField,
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

// The kind for the annotation, or none (with the log line) when it stays unwrapped.
Kind kindFor(const QBPDFAnnotation &annotation)
{
    const QBPDFAnnotationType type = annotation.annotationType();
    if (type == QBPDFAnnotationTypeWidget) {
        const auto *widget = dynamic_cast<const QBPDFAnnotationWidget *>(&annotation);
        const QBPDFWidgetType widgetType = widget ? widget->widgetType() : QBPDFWidgetTypeGeneric;
        if (widgetType < kKindOfWidgetType.size() && kKindOfWidgetType[widgetType])
            return kKindOfWidgetType[widgetType];
        // The widget type as a number: printed as a character it would be a control code.
        QBLogging::write(u"Unknown annotation widget type: %1"_s.arg(widgetType));
        return std::nullopt;
    }
    if (type == QBPDFAnnotationTypeFreeText && isCallout(annotation))
        return ImprintKind::callout;
    if (type < kKindOfType.size() && kKindOfType[type])
        return kKindOfType[type];
    if (isUnsupportedType(type))
        QBLogging::write(u"Unsupported annotation type: %1"_s.arg(annotation.annotationTypeName()));
    else
        QBLogging::write(u"Unknown annotation type: %1"_s.arg(annotation.annotationTypeName()));
    // The renderer leaves annotations to their page objects: one with an appearance still shows.
    const auto dictionary = annotation.annotDict();
    if (dictionary && dictionary->object(u"AP"_s))
        return ImprintKind::appearanceOnly;
    return std::nullopt;
}

// The page object of the annotation's class; a stand-in for the kinds without one yet.
std::shared_ptr<RZPDFAnnotation> annotationObject(ImprintKind kind, const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                  const std::shared_ptr<RZImprintPageLink> &page)
{
    switch (kind) {
    case ImprintKind::note:
        return RZPDFAnnotationText::imprintWith(annotation, page);
    case ImprintKind::markup:
        return RZPDFAnnotationMarkup::imprintWith(annotation, page);
    case ImprintKind::stamp:
        return RZPDFAnnotationStamp::imprintWith(annotation, page);
    case ImprintKind::caret:
        return RZPDFAnnotationCaret::imprintWith(annotation, page);
    case ImprintKind::shape:
        return RZPDFAnnotationShape::imprintWith(annotation, page);
    case ImprintKind::annotationLine:
        return RZPDFAnnotationLine::imprintWith(annotation, page);
    case ImprintKind::ink:
        return RZPDFAnnotationInk::imprintWith(annotation, page);
    case ImprintKind::polygon:
        return RZPDFAnnotationPolygon::imprintWith(annotation, page);
    case ImprintKind::link:
        return RZPDFAnnotationLink::imprintWith(annotation, page);
    case ImprintKind::fileAttachment:
        return RZPDFAnnotationFileAttachment::imprintWith(annotation, page);
    case ImprintKind::sound:
        return RZPDFAnnotationSound::imprintWith(annotation, page);
    default:
        return PageObjectStandIn::standInForAnnotation(kind, annotation, page);
    }
}

// A /Popup the engine did not link to a pop-up of this page (it names another kind of
// annotation, or one on another page) is ignored: the note opens with a pop-up of its own.
// Said once per page read.
void logForeignPopups(const QList<std::shared_ptr<RZPDFAnnotation>> &annotations)
{
    qsizetype ignored = 0;
    for (const auto &annotation : annotations) {
        const auto engine = annotation->pdfAnnotation();
        const auto dictionary = engine ? engine->annotDict() : nullptr;
        ignored += dictionary && dictionary->object(u"Popup"_s) && !engine->popup();
    }
    if (ignored > 0)
        QBLogging::write(u"Ignored %1 /Popup entries that name no pop-up annotation of their page"_s.arg(ignored));
}

} // namespace

RZPDFPage::ImprintList RZPDFPage::wrappedAnnotationImprints()
{
    ImprintList wrapped;
    if (!m_pdfPage)
        return wrapped;
    const auto self = shared_from_this();
    QList<std::shared_ptr<RZPDFAnnotationPopup>> popups;
    QList<std::shared_ptr<RZPDFAnnotation>> others;
    for (const auto &annotation : m_pdfPage->annotationImprints()) {
        const Kind kind = kindFor(*annotation);
        if (!kind)
            continue;
        if (const auto enginePopup = std::dynamic_pointer_cast<QBPDFAnnotationPopup>(annotation)) {
            popups.append(RZPDFAnnotationPopup::imprintWith(enginePopup, self));
            wrapped.append(popups.last());
            continue;
        }
        // Text boxes are text objects, with no note of their own.
        if (*kind == ImprintKind::freeText || *kind == ImprintKind::callout) {
            wrapped.append(*kind == ImprintKind::callout ? RZPDFAnnotationCallout::imprintWith(annotation, self)
                                                         : RZPDFAnnotationFreeText::imprintWith(annotation, self));
            continue;
        }
        others.append(annotationObject(*kind, annotation, self));
        wrapped.append(others.last());
    }
    logForeignPopups(others);
    // A note that has text shows it itself: its pop-up leaves the list. Other pop-ups show
    // their indicator at the annotation they belong to, or stay on their own.
    for (const auto &popup : popups) {
        for (const auto &other : others) {
            if (other->pdfAnnotation()->popup() != popup->pdfImprint())
                continue;
            if (!RZPDFAnnotationPopup::showsIndicatorFor(*other->pdfAnnotation())) {
                wrapped.removeOne(popup);
            } else {
                popup->setParent(other);
                other->setPopup(popup);
            }
            break;
        }
    }
    return wrapped;
}
