#pragma once

#include "model/imprints/RZPDFImprint.h"

#include <QString>
#include <memory>

class QBPDFAnnotation;
class QBPDFImage;

// The page object a page makes for an engine annotation, form widget or content image while
// the page-object class of its kind is not there yet: it carries the class name that kind has
// and wraps the engine object (an annotation as its engine imprint; a content image, which has
// no engine imprint, on the side), and answers the box and (for widgets) the field name.
class PageObjectStandIn : public RZPDFImprint
{
public:
    static std::shared_ptr<PageObjectStandIn> standInForAnnotation(const QString &className,
                                                                   const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                   const std::shared_ptr<RZPDFPage> &page);
    static std::shared_ptr<PageObjectStandIn> standInForImage(const std::shared_ptr<QBPDFImage> &image,
                                                              const std::shared_ptr<RZPDFPage> &page);

    QString className() const override { return m_className; }
    std::shared_ptr<QBPDFAnnotation> pdfAnnotation() const;
    std::shared_ptr<QBPDFImage> pdfImage() const { return m_image; }
    QRectF bounds() const override;
    qint32 layer() const override { return 0; }
    std::optional<QString> fieldName() const override;
    void setFieldName(const QString &name) override;

    // Attaches a pop-up to the annotation it belongs to.
    void setParent(const std::shared_ptr<PageObjectStandIn> &parent) { m_parent = parent; }
    std::shared_ptr<PageObjectStandIn> parent() const { return m_parent.lock(); }

protected:
    PageObjectStandIn(const QString &className, const std::shared_ptr<QBPDFImprint> &pdfImprint,
                      const std::shared_ptr<RZPDFPage> &page);

private:
    QString m_className;
    std::shared_ptr<QBPDFImage> m_image;
    std::weak_ptr<PageObjectStandIn> m_parent;
};
