#pragma once

#include "model/annotations/RZPDFAnnotation.h"

#include <QString>
#include <QVariant>
#include <memory>

class QBPDFAnnotationWidget;

// The page object a page makes for an engine annotation or form widget while the page-object
// class of its kind is not there yet: it carries that kind, draws the annotation's stored
// appearance as every annotation does and answers (for widgets) the field name.
class PageObjectStandIn : public RZPDFAnnotation
{
public:
    static std::shared_ptr<PageObjectStandIn> standInForAnnotation(ImprintKind kind,
                                                                   const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                   const std::shared_ptr<RZImprintPageLink> &page);
    // Whether the engine widget is wrapped as a form field (a text, button or choice field), and
    // the value that field gives: read so from pages whose objects are not wrapped yet, as
    // wrapping draws every field.
    static bool wrapsAsFormField(const QBPDFAnnotationWidget &widget);
    static std::optional<QVariant> formFieldValue(const QBPDFAnnotationWidget &widget);

    ImprintKind kind() const override { return m_kind; }
    qint32 layer() const override { return 0; }
    std::optional<QString> fieldName() const override;
    // An annotation shown by its appearance only lists nothing.
    QString displayStringRep() const override;
    void setFieldName(const QString &name) override;
    // The engine object's appearance changed (a signature written in): publishes what it now
    // draws and tells the page.
    void appearanceChanged();

protected:
    // Whether the constructor publishes what the object draws, or a class built on it publishes
    // once it can draw as itself (publishing here too would draw the object twice).
    enum class Publishing { here, byDerivedClass };

    PageObjectStandIn(ImprintKind kind, const std::shared_ptr<QBPDFAnnotation> &annotation,
                      const std::shared_ptr<RZImprintPageLink> &page, Publishing publishing = Publishing::here);
    // A copy stands in for the same kind.
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;

private:
    ImprintKind m_kind;
};
