/*
 * Wraps engine annotations and form widgets as page objects, picking the class from the widget's
 * own type while the kind is passed in and kept. Pages and copies both come through
 * standInForAnnotation, so a copy gets the same class as its source. Field names are read from and
 * written to the engine widget, with no second copy here. The static value queries follow the same
 * rules as the wrapped fields but need no wrapper.
 */
#include "model/page/PageObjectStandIn.h"

#include "model/imprints/RZImprintSnapshot.h"
#include "model/page/RZPDFAnnotationWidgetButton.h"
#include "model/page/RZPDFAnnotationWidgetChoice.h"
#include "model/page/RZPDFAnnotationWidgetSignature.h"
#include "model/page/RZPDFAnnotationWidgetText.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

using namespace Qt::StringLiterals;

// Virtual calls made during construction reach no further than this class, so a subclass with its
// own drawing passes byDerivedClass and publishes from its own constructor.
PageObjectStandIn::PageObjectStandIn(ImprintKind kind, const std::shared_ptr<QBPDFAnnotation> &annotation,
                                     const std::shared_ptr<RZImprintPageLink> &page, Publishing publishing)
    : RZPDFAnnotation(annotation, page), m_kind(kind)
{
    // The base published before this class could say what it draws.
    if (publishing == Publishing::here)
        publishSnapshot();
}

void PageObjectStandIn::appearanceChanged()
{
    // Taken before publishing, which replaces the snapshot: the report needs the bounds the object
    // had until now. If nothing was published yet, its present drawn bounds serve instead.
    const auto previous = snapshot();
    publishSnapshot();
    reportChange(previous ? previous->bounds : geometry().drawnBounds());
}

std::shared_ptr<PageObjectStandIn> PageObjectStandIn::standInForAnnotation(ImprintKind kind,
                                                                           const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                           const std::shared_ptr<RZImprintPageLink> &page)
{
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(annotation);
    const QBPDFWidgetType type = widget ? widget->widgetType() : QBPDFWidgetTypeGeneric;
    if (type == QBPDFWidgetTypeText)
        return std::make_shared<RZPDFAnnotationWidgetText>(kind, std::static_pointer_cast<QBPDFAnnotationWidgetText>(widget), page);
    if (const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(widget))
        return RZPDFAnnotationWidgetButton::imprintWith(kind, button, page);
    if (const auto choice = std::dynamic_pointer_cast<QBPDFAnnotationWidgetChoice>(widget))
        return std::make_shared<RZPDFAnnotationWidgetChoice>(kind, choice, page);
    if (const auto signature = std::dynamic_pointer_cast<QBPDFAnnotationWidgetSignature>(widget))
        return std::make_shared<RZPDFAnnotationWidgetSignature>(kind, signature, page);
    // The constructor is protected, so make_shared cannot reach it.
    return std::shared_ptr<PageObjectStandIn>(new PageObjectStandIn(kind, annotation, page));
}

bool PageObjectStandIn::wrapsAsFormField(const QBPDFAnnotationWidget &widget)
{
    // Signature widgets give false here, although they have a wrapper class of their own.
    return widget.widgetType() == QBPDFWidgetTypeText || dynamic_cast<const QBPDFAnnotationWidgetButton *>(&widget)
        || dynamic_cast<const QBPDFAnnotationWidgetChoice *>(&widget);
}

std::optional<QVariant> PageObjectStandIn::formFieldValue(const QBPDFAnnotationWidget &widget)
{
    // Buttons must be asked first: their rule takes the state Off as no value, while the general
    // one would return it as text.
    if (const auto *button = dynamic_cast<const QBPDFAnnotationWidgetButton *>(&widget))
        return RZPDFAnnotationWidgetButton::valueOf(*button);
    return FormFieldStandIn::valueOf(widget);
}

std::shared_ptr<RZPDFImprint> PageObjectStandIn::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    // The copy starts without a page link.
    return standInForAnnotation(m_kind, std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

QString PageObjectStandIn::displayStringRep() const
{
    return m_kind == ImprintKind::appearanceOnly ? QString() : RZPDFAnnotation::displayStringRep();
}

std::optional<QString> PageObjectStandIn::fieldName() const
{
    if (const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(pdfImprint()))
        return widget->fieldName();
    return std::nullopt;
}

void PageObjectStandIn::setFieldName(const QString &name)
{
    if (const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(pdfImprint()))
        widget->setFieldName(name);
}
