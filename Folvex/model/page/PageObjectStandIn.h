#pragma once

#include "model/imprints/RZPDFImprint.h"

#include <QString>
#include <memory>

class QBPDFAnnotation;
class RZPDFAnnotationPopup;

// The page object a page makes for an engine annotation or form widget while the page-object
// class of its kind is not there yet: it carries that kind, wraps the
// annotation as its engine imprint, draws the annotation's stored appearance and answers (for
// widgets) the field name.
class PageObjectStandIn : public RZPDFImprint
{
public:
    static std::shared_ptr<PageObjectStandIn> standInForAnnotation(ImprintKind kind,
                                                                   const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                   const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return m_kind; }
    std::shared_ptr<QBPDFAnnotation> pdfAnnotation() const;
    qint32 layer() const override { return 0; }
    std::optional<QString> fieldName() const override;
    void setFieldName(const QString &name) override;
    // The annotation's normal appearance, as the file stores it.
    void draw(RZImprintDrawing &drawing) const override;
    // The note indicator that follows the annotation when it moves or changes size.
    void setPopupImprint(const std::shared_ptr<RZPDFAnnotationPopup> &popup) { m_popup = popup; }
    std::shared_ptr<RZPDFAnnotationPopup> popupImprint() const { return m_popup.lock(); }

protected:
    PageObjectStandIn(ImprintKind kind, const std::shared_ptr<QBPDFImprint> &pdfImprint,
                      const std::shared_ptr<RZImprintPageLink> &page);
    // A copy stands in for the same kind.
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    // The note indicator follows the annotation.
    class Geometry;

    ImprintKind m_kind;
    std::weak_ptr<RZPDFAnnotationPopup> m_popup;
};
