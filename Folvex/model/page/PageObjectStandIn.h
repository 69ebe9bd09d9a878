#pragma once

#include "model/imprints/RZPDFImprint.h"

#include <QString>
#include <memory>

class QBPDFAnnotation;

// The page object a page makes for an engine annotation or form widget while the page-object
// class of its kind is not there yet: it carries the class name that kind has, wraps the
// annotation as its engine imprint and answers (for widgets) the field name.
class PageObjectStandIn : public RZPDFImprint
{
public:
    static std::shared_ptr<PageObjectStandIn> standInForAnnotation(const QString &className,
                                                                   const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                   const std::shared_ptr<RZPDFPage> &page);

    QString className() const override { return m_className; }
    std::shared_ptr<QBPDFAnnotation> pdfAnnotation() const;
    qint32 layer() const override { return 0; }
    std::optional<QString> fieldName() const override;
    void setFieldName(const QString &name) override;

    // Attaches a pop-up to the annotation it belongs to.
    void setParent(const std::shared_ptr<PageObjectStandIn> &parent) { m_parent = parent; }
    std::shared_ptr<PageObjectStandIn> parent() const { return m_parent.lock(); }

protected:
    PageObjectStandIn(const QString &className, const std::shared_ptr<QBPDFImprint> &pdfImprint,
                      const std::shared_ptr<RZPDFPage> &page);
    // A copy stands in for the same kind.
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    QString m_className;
    std::weak_ptr<PageObjectStandIn> m_parent;
};
