#pragma once

#include "model/forms/RZPDFFormField.h"
#include "model/page/PageObjectStandIn.h"

#include <QSizeF>
#include <functional>

class QBPDFAnnotationWidget;
class QBPDFDocument;
class QPainter;

// The base of text, button and choice fields: the form operations work through the engine
// widget it wraps, its appearance redrawn from the new value and the field stored back into
// the document, so that saving writes the value.
class FormFieldStandIn : public PageObjectStandIn, public RZPDFFormField
{
public:
    FormFieldStandIn(ImprintKind kind, const std::shared_ptr<QBPDFAnnotationWidget> &widget,
                     const std::shared_ptr<RZImprintPageLink> &page, Publishing publishing = Publishing::here);

    std::optional<QVariant> valueOrNil() const override;
    // The engine widget's value as a text or choice field gives it: none when empty.
    static std::optional<QVariant> valueOf(const QBPDFAnnotationWidget &widget);
    bool required() const override;
    void resetForm() override;
    void setFieldName(const QString &name, const QString &value) override;
    void setFieldName(const QString &name, const QString &value, const QString &shown) override;
    using PageObjectStandIn::setFieldName;
    // Draws the field's appearance again from its value (a new field's first appearance).
    void showCurrentValue();

    // The normal appearance; a field stored without one that the engine does not draw either
    // is drawn from the field instead, as its kind would draw it, and the file is left as it is.
    void draw(RZImprintDrawing &drawing) const override;
    // A field the engine cannot draw from its value (a choice) is stamped as the page shows it.
    QByteArray ownAppearanceData() const override;

    // A one-page PDF of that size in points, drawn by `draw`. Needs a QGuiApplication for fonts.
    static std::shared_ptr<QBPDFDocument> drawnPDF(QSizeF size, const std::function<void(QPainter &)> &draw);

protected:
    // Shows `values` in the field: a text field draws `shown` when given (its format script's
    // text) and stores the first value, a button takes the first as its state, a choice field
    // chooses them all.
    virtual void showValues(const QStringList &values, const std::optional<QString> &shown) = 0;
    // Draws what the field shows while the file gives it no normal appearance; nothing for
    // kinds that then show nothing.
    virtual void drawWithoutAppearance(RZImprintDrawing &) const { }
    // Draws what `paint` paints on the field's area (top-left origin, points) as paths, with no
    // PDF made: fields drawn from the field are many on some pages.
    void drawPainted(RZImprintDrawing &drawing, QSizeF size, const std::function<void(QPainter &)> &paint) const;
    bool hasNormalAppearance() const;

private:
    std::shared_ptr<QBPDFAnnotationWidget> widget() const;
    // Shows `values`, then stores the field.
    void takeValues(const QStringList &values, const std::optional<QString> &shown = std::nullopt);
};
