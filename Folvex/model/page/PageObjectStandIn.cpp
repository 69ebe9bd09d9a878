#include "model/page/PageObjectStandIn.h"

#include "model/page/FormFieldStandIn.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/images/QBPDFImage.h>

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

std::shared_ptr<PageObjectStandIn> PageObjectStandIn::standInForImage(const std::shared_ptr<QBPDFImage> &image,
                                                                      const std::shared_ptr<RZPDFPage> &page)
{
    std::shared_ptr<PageObjectStandIn> standIn(new PageObjectStandIn(u"RZPDFProxyImageImprint"_s, nullptr, page));
    standIn->m_image = image;
    return standIn;
}

std::shared_ptr<QBPDFAnnotation> PageObjectStandIn::pdfAnnotation() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint());
}

QRectF PageObjectStandIn::bounds() const
{
    if (m_image)
        return QRectF(m_image->x(), m_image->y(), m_image->width(), m_image->height());
    return RZPDFImprint::bounds();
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
