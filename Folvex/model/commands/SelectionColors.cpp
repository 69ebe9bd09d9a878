/*
 * Translates between the objects on the page and the colour button's model, in both directions.
 * Inward, signal handlers pass on tool changes, and turn selection changes and style announcements
 * into reports that report() builds by reading the objects through StyleProperties. Outward, the
 * model answers a choice or a colour dialog change with role and colour pairs, which apply()
 * writes inside one undo group. The mutable state kept here is m_panelStepMade, which lets
 * colorPanelChanged() take back its previous step before making the next.
 */
#include "model/commands/SelectionColors.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/ToolState.h"

#include <QBPDFKit/support/UndoManager.h>

using namespace Qt::StringLiterals;

namespace {

using Role = ColorButtonModel::Role;

// Stroke and none both resolve to the plain colour property, so each role has one. keyOf() and
// apply() share this mapping, which keeps the key a role is remembered under in line with the
// property written for it.
const StyleProperty<QBPDFColor> &propertyOf(Role role)
{
    switch (role) {
    case Role::fill: return StyleProperties::fillColor();
    case Role::textBackground: return StyleProperties::textBackgroundColor();
    case Role::text: return StyleProperties::textColor();
    case Role::stroke:
    case Role::none: break;
    }
    return StyleProperties::color();
}

// Flattens two levels: an object without the property and one whose value is "none" both give no
// colour here. report() keeps them apart with its accepts flags, which test the outer level alone.
std::optional<QColor> colorOf(const StyleProperty<QBPDFColor> &property, const RZPDFImprint &object)
{
    const auto value = property.read(object);
    if (!value || !*value)
        return std::nullopt;
    return (*value)->toQColor();
}

} // namespace

SelectionColors::SelectionColors(ColorButtonModel &model, MouseDispatch &dispatch, ObjectEditCommands &commands)
    : m_model(model), m_dispatch(dispatch), m_commands(commands)
{
    ObjectSelection &selection = dispatch.selection();
    QObject::connect(&dispatch.toolState(), &ToolState::toolChanged, &model,
                     [&model, &selection](int viewState, int menuState) {
                         model.toolChanged(viewState, menuState, !selection.hasSelection());
                     });
    QObject::connect(&selection, &ObjectSelection::selectionChanged, &model, [&model, &selection] {
        // A new selection sets no colour, hence no action in the report.
        model.selectionChanged(report(selection.items(), std::nullopt));
    });
    QObject::connect(&commands, &ObjectEditCommands::styleAnnounced, &model,
                     [&model](const ObjectEditCommands::Items &items, const QString &key, const QVariant &value) {
                         // The report describes the items of the announcement, not the selection
                         // at that moment. Keys that are not palette state keys end here.
                         if (const auto action = actionOf(key, value))
                             model.selectionChanged(report(items, action));
                     });
}

ColorButtonModel::SelectionReport SelectionColors::report(const QList<std::shared_ptr<RZPDFImprint>> &selection,
                                                          const std::optional<ColorButtonModel::ColorValues> &action)
{
    ColorButtonModel::SelectionReport report;
    report.action = action;
    for (const auto &object : selection)
        report.anyChoiceField = report.anyChoiceField || object->kind() == ImprintKind::choiceField;
    // `single` is filled for exactly one object. With three objects, one of them a choice field,
    // anyChoiceField is true and `single` keeps its initial state.
    if (selection.size() != 1)
        return report;
    const RZPDFImprint &object = *selection.first();
    const ImprintKind kind = object.kind();
    ColorButtonModel::SelectedObject single;
    single.isChoiceField = kind == ImprintKind::choiceField;
    single.isCallout = kind == ImprintKind::callout;
    single.isStamp = kind == ImprintKind::stamp;
    single.isTextBox = kind == ImprintKind::textBox;
    single.isFreeText = kind == ImprintKind::freeText || kind == ImprintKind::callout;
    single.isTextField = kind == ImprintKind::textField;
    // A shape with no fill reads as a present property holding an empty value: acceptsFill is true
    // while fillColor is empty.
    single.acceptsFill = StyleProperties::fillColor().read(object).has_value();
    single.acceptsTextColor = StyleProperties::textColor().read(object).has_value();
    single.acceptsTextBackground = StyleProperties::textBackgroundColor().read(object).has_value();
    single.color = colorOf(StyleProperties::color(), object);
    single.fillColor = colorOf(StyleProperties::fillColor(), object);
    single.textColor = colorOf(StyleProperties::textColor(), object);
    single.textBackgroundColor = colorOf(StyleProperties::textBackgroundColor(), object);
    report.single = single;
    return report;
}

std::optional<ColorButtonModel::ColorValues> SelectionColors::actionOf(const QString &key, const QVariant &value)
{
    if (!ToolColorDefaults::paletteStateKeys.contains(key))
        return std::nullopt;
    // A value of another type, such as the invalid variant announced for "none", still yields an
    // entry: the key with no colour.
    std::optional<QColor> color;
    if (value.metaType() == QMetaType::fromType<QBPDFColor>())
        color = value.value<QBPDFColor>().toQColor();
    return ColorButtonModel::ColorValues{{key, color}};
}

void SelectionColors::apply(const Applications &applications)
{
    if (applications.isEmpty())
        return;
    qbpdf::UndoManager &undo = m_dispatch.context().undoManager();
    undo.beginUndoGrouping();
    for (const auto &[role, color] : applications) {
        std::optional<QBPDFColor> value;
        if (color)
            value = QBPDFColor::fromQColor(*color);
        m_commands.setStyleOfSelection(propertyOf(role), value);
    }
    // All four colour properties carry this same action key, so the name fits whichever roles were
    // set. colorPanelChanged() recognises its own step by it.
    undo.setActionName(QString::fromLatin1(StyleProperties::color().actionKey));
    undo.endUndoGrouping();
}

QString SelectionColors::keyOf(ColorButtonModel::Role role)
{
    return QString::fromLatin1(propertyOf(role).key);
}

ColorButtonModel::ChoiceOutcome SelectionColors::choose(const QString &identifier, const ColorPalette::Entry &entry,
                                                        double alpha)
{
    const ColorButtonModel::ChoiceOutcome outcome = m_model.choose(identifier, entry, alpha);
    apply(outcome.applications);
    return outcome;
}

void SelectionColors::colorPanelChanged(const QColor &color)
{
    const Applications applications = m_model.colorPanelChanged(color);
    qbpdf::UndoManager &undo = m_dispatch.context().undoManager();
    const QString name = QString::fromLatin1(StyleProperties::color().actionKey);
    // The last step is taken back only if this session made it, nothing waits to be redone and the
    // name on top is still the colour one; otherwise the new step goes on top of it. Dragging from
    // red over green to blue undoes red before green and green before blue, so blue alone remains.
    if (m_panelStepMade && undo.canUndo() && !undo.canRedo() && undo.undoActionName() == name)
        undo.undo();
    apply(applications);
    // Without colours or without a selection there is no step of the dialog's own to replace, and
    // a flag left true could make the next change undo an earlier, unrelated colour step.
    m_panelStepMade = !applications.isEmpty() && m_dispatch.selection().hasSelection();
}
