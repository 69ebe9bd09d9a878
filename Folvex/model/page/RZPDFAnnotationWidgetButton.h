#pragma once

#include "model/page/FormFieldStandIn.h"

class QBPDFAnnotationWidgetButton;

// A button form field on a page: a push button, a check box or a radio button. A check box or
// radio button is checked when the field's value (the parent field's /V of a group) is its
// export value, the name of its on state; each widget's /AS follows the value.
class RZPDFAnnotationWidgetButton : public FormFieldStandIn
{
public:
    RZPDFAnnotationWidgetButton(ImprintKind kind, const std::shared_ptr<QBPDFAnnotationWidgetButton> &widget,
                                const std::shared_ptr<RZImprintPageLink> &page);
    // The class of the engine button's kind: a check box or radio button subclass, else this one.
    static std::shared_ptr<RZPDFAnnotationWidgetButton> imprintWith(ImprintKind kind,
                                                                   const std::shared_ptr<QBPDFAnnotationWidgetButton> &widget,
                                                                   const std::shared_ptr<RZImprintPageLink> &page);

    // An "Off" button has no value, as an empty text field has none.
    std::optional<QVariant> valueOrNil() const override;
    static std::optional<QVariant> valueOf(const QBPDFAnnotationWidgetButton &button);
    // A submit button is never required.
    bool required() const override;

    std::shared_ptr<QBPDFAnnotationWidgetButton> button() const;
    // The value equals the export value.
    bool checked() const;
    // The field's default value equals the export value: the button is on after a reset.
    bool checkByDefault() const;
    // The field's value once this button is pressed, when pressing changes it: a check box
    // turns to its other state, a radio button on. None for a checked radio button (it stays
    // on), a push button and a button without an export value. The caller sets it by name on
    // every widget of the field, so the other buttons of a radio group turn off.
    std::optional<QString> pressedValue() const;
    // A check box stored without an appearance names no on state, so nothing could tick it: it
    // takes `state` (or its value's when that is on, else "Yes") as its on state, with an
    // appearance made for both states. Nothing for other buttons or one that has an on state.
    void giveOnStateIfMissing(const QString &state = QString());

protected:
    // The first value is the state: the on state when it names it, else off.
    void showValues(const QStringList &values, const std::optional<QString> &shown) override;
    // A push button's released drawing with its caption.
    void drawWithoutAppearance(RZImprintDrawing &drawing) const override;
};
