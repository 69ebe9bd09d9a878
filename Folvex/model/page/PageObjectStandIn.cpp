#include "model/page/PageObjectStandIn.h"

#include "model/page/FormFieldStandIn.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>

using namespace Qt::StringLiterals;

PageObjectStandIn::PageObjectStandIn(const QString &className, const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                     const std::shared_ptr<RZPDFPage> &page)
    : RZPDFImprint(pdfImprint, page), m_className(className)
{
}

std::shared_ptr<PageObjectStandIn> PageObjectStandIn::standInForAnnotation(const QString &className,
                                                                           const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                           const std::shared_ptr<RZPDFPage> &page)
{
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(annotation);
    const QBPDFWidgetType type = widget ? widget->widgetType() : QBPDFWidgetTypeGeneric;
    if (type == QBPDFWidgetTypeText || type == QBPDFWidgetTypeButton || type == QBPDFWidgetTypeChoice)
        return std::make_shared<FormFieldStandIn>(className, widget, page);
    return std::shared_ptr<PageObjectStandIn>(new PageObjectStandIn(className, annotation, page));
}

std::shared_ptr<RZPDFImprint> PageObjectStandIn::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return standInForAnnotation(m_className, std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

std::shared_ptr<QBPDFAnnotation> PageObjectStandIn::pdfAnnotation() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint());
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
