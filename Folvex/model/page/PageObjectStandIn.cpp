#include "model/page/PageObjectStandIn.h"

#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/page/FormFieldStandIn.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <algorithm>

using namespace Qt::StringLiterals;

class PageObjectStandIn::Geometry : public ImprintGeometry
{
public:
    explicit Geometry(PageObjectStandIn &standIn) : ImprintGeometry(standIn), m_standIn(standIn) { }

    void resized() override
    {
        ImprintGeometry::resized();
        if (const auto popup = m_standIn.m_popup.lock())
            popup->updateNoteRect();
    }

private:
    PageObjectStandIn &m_standIn;
};

PageObjectStandIn::PageObjectStandIn(ImprintKind kind, const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                     const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFImprint(pdfImprint, page), m_kind(kind)
{
    setGeometry(std::make_unique<Geometry>(*this));
    // Highlights multiply with the page beneath, as readers show them.
    const auto annotation = pdfAnnotation();
    if (annotation && annotation->annotationType() == QBPDFAnnotationTypeHighlight)
        capabilitiesToFill().compositionOperation = ImprintCapabilities::kMultiply;
    // The base published before this class could say what it draws.
    publishSnapshot();
}

std::shared_ptr<PageObjectStandIn> PageObjectStandIn::standInForAnnotation(ImprintKind kind,
                                                                           const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                           const std::shared_ptr<RZImprintPageLink> &page)
{
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(annotation);
    const QBPDFWidgetType type = widget ? widget->widgetType() : QBPDFWidgetTypeGeneric;
    if (type == QBPDFWidgetTypeText || type == QBPDFWidgetTypeButton || type == QBPDFWidgetTypeChoice)
        return std::make_shared<FormFieldStandIn>(kind, widget, page);
    return std::shared_ptr<PageObjectStandIn>(new PageObjectStandIn(kind, annotation, page));
}

std::shared_ptr<RZPDFImprint> PageObjectStandIn::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return standInForAnnotation(m_kind, std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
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

void PageObjectStandIn::draw(RZImprintDrawing &drawing) const
{
    const auto annotation = pdfAnnotation();
    if (!annotation)
        return;
    content().drawWithAppearanceData(drawing, annotation->pdfDataForAppearance(u"N"_s));
    // The annotation's opacity applies to its appearance as a whole, as readers draw it.
    const auto opacity = annotation->annotDict()->object(u"CA"_s);
    if (opacity && !drawing.isEmpty())
        drawing.steps.last().alpha = std::clamp(opacity->realValue(), 0.0, 1.0);
}

