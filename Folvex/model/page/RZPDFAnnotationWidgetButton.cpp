/*
 * Answers what state a button widget is in, what a press would make of it, and puts a new state
 * into it. The state lives in the engine widget and is read again at each question. New values
 * arrive from the base class through showValues, which sees that a check box has an on state
 * before selecting one. The on state is the widget's export value, and Off stands for not chosen.
 */
#include "model/page/RZPDFAnnotationWidgetButton.h"

#include "model/page/RZPDFAnnotationWidgetButtonCheckbox.h"
#include "model/page/RZPDFAnnotationWidgetButtonRadio.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>

using namespace Qt::StringLiterals;

namespace {

const QString kOff = u"Off"_s;
// The on state a check box without one is given, as other writers name it.
const QString kYes = u"Yes"_s;

// The decoded text of a name value; empty for anything else.
QString nameText(const QBPDFObjectPtr &value)
{
    const auto name = std::dynamic_pointer_cast<QBPDFObjectName>(value);
    return name ? name->decodedStringValue() : QString();
}

} // namespace

RZPDFAnnotationWidgetButton::RZPDFAnnotationWidgetButton(ImprintKind kind,
                                                         const std::shared_ptr<QBPDFAnnotationWidgetButton> &widget,
                                                         const std::shared_ptr<RZImprintPageLink> &page)
    : FormFieldStandIn(kind, widget, page, Publishing::byDerivedClass)
{
    // Drawn here, where a button stored without an appearance is drawn as this class draws it.
    publishSnapshot();
}

std::shared_ptr<RZPDFAnnotationWidgetButton> RZPDFAnnotationWidgetButton::imprintWith(
    ImprintKind kind, const std::shared_ptr<QBPDFAnnotationWidgetButton> &widget,
    const std::shared_ptr<RZImprintPageLink> &page)
{
    // Push buttons, and any type not named here, get this class itself.
    switch (widget->buttonType()) {
    case QBPDFButtonTypeCheckbox:
        return std::make_shared<RZPDFAnnotationWidgetButtonCheckbox>(kind, widget, page);
    case QBPDFButtonTypeRadio:
        return std::make_shared<RZPDFAnnotationWidgetButtonRadio>(kind, widget, page);
    default:
        return std::make_shared<RZPDFAnnotationWidgetButton>(kind, widget, page);
    }
}

std::shared_ptr<QBPDFAnnotationWidgetButton> RZPDFAnnotationWidgetButton::button() const
{
    // The static cast holds because the constructor accepts button widgets alone.
    return std::static_pointer_cast<QBPDFAnnotationWidgetButton>(pdfImprint());
}

std::optional<QVariant> RZPDFAnnotationWidgetButton::valueOrNil() const
{
    return valueOf(*button());
}

std::optional<QVariant> RZPDFAnnotationWidgetButton::valueOf(const QBPDFAnnotationWidgetButton &button)
{
    // An empty value list gives an empty string here, which counts as no value just as Off does.
    const QString value = button.valueTexts().value(0);
    if (value.isEmpty() || value == kOff)
        return std::nullopt;
    return QVariant(value);
}

bool RZPDFAnnotationWidgetButton::required() const
{
    // A submit button is not required, whatever its field says.
    return !button()->isSubmitButton() && FormFieldStandIn::required();
}

bool RZPDFAnnotationWidgetButton::checked() const
{
    // Without the empty check, a button with neither a value nor an on state would compare equal
    // and count as ticked.
    const QString exportValue = button()->exportValue();
    return !exportValue.isEmpty() && button()->valueTexts().value(0) == exportValue;
}

bool RZPDFAnnotationWidgetButton::checkByDefault() const
{
    const QString exportValue = button()->exportValue();
    // A default that is not a name reads as empty, so the same guard keeps it from matching a
    // missing on state.
    return !exportValue.isEmpty() && nameText(button()->defaultValue()) == exportValue;
}

std::optional<QString> RZPDFAnnotationWidgetButton::pressedValue() const
{
    const auto engine = button();
    // None means that a press changes nothing. With the export value A, an unticked box or radio
    // button gives A and a ticked box gives Off, but a chosen radio button gives none, since
    // pressing it again does not clear it.
    if (engine->buttonType() == QBPDFButtonTypePush || engine->exportValue().isEmpty()
        || (checked() && engine->buttonType() == QBPDFButtonTypeRadio))
        return std::nullopt;
    return checked() ? kOff : engine->exportValue();
}

void RZPDFAnnotationWidgetButton::giveOnStateIfMissing(const QString &state)
{
    // An on state already there is kept, and other button types are left alone.
    const auto engine = button();
    if (!engine->exportValue().isEmpty() || engine->buttonType() != QBPDFButtonTypeCheckbox)
        return;
    QString onState = state;
    // Off and the empty string cannot serve as an on state, so the widget's current value is tried
    // next and Yes comes last. Asked with Off while the widget holds A, it takes A.
    if (onState.isEmpty() || onState == kOff)
        onState = engine->valueTexts().value(0);
    if (onState.isEmpty() || onState == kOff)
        onState = kYes;
    engine->setExportValue(onState);
}

void RZPDFAnnotationWidgetButton::showValues(const QStringList &values, const std::optional<QString> & /*shown*/)
{
    // An empty list switches the button off.
    const QString state = values.value(0, kOff);
    // Must come before selectState, so that a check box has the on state about to be chosen.
    // Switching off needs none.
    if (state != kOff)
        giveOnStateIfMissing(state);
    button()->selectState(state);
}

void RZPDFAnnotationWidgetButton::drawWithoutAppearance(RZImprintDrawing &drawing) const
{
    // A push button shows its released drawing, as a new one does; check boxes and radio
    // buttons get theirs once ticked.
    if (button()->buttonType() == QBPDFButtonTypePush)
        drawAppearance(drawing, button()->pdfDataForState(false));
}
