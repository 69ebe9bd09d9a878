/*
 * Feeds two stroke models the same events so that they stay in step. Selection changes, style
 * announcements, posted actions and tool changes pass through report() or toolChanged(), which
 * call both models. Posted actions carry an empty selection, which the style model takes as a
 * change to the tool's defaults.
 */
#include "model/view/style/StrokeControls.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/ToolState.h"

StrokeControls::StrokeControls(ObjectEditCommands &commands, ObjectSelection &selection, ToolState &tool,
                               UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_selection(selection), m_defaults(defaults),
      m_style(context(commands)), m_width(context(commands))
{
    connect(&selection, &ObjectSelection::selectionChanged, this, [this] { report(m_selection.items(), {}); });
    connect(&tool, &ToolState::toolChanged, this, &StrokeControls::toolChanged);
    connect(&commands, &ObjectEditCommands::styleAnnounced, this,
            [this](const StrokeStyleModel::Items &items, const QString &key, const QVariant &value) {
                report(items, {{key, value.isValid() ? value : QVariant(ToolStyleDefaults::nilMarker)}});
            });
    // No signal has told of the current tool yet, so the models get it here.
    toolChanged(ToolState::toolStateFromPaletteState(tool.paletteState()), tool.paletteState());
}

StrokeControlContext StrokeControls::context(ObjectEditCommands &commands)
{
    return {commands, m_selection, m_defaults, [this](const QVariantMap &action) { report({}, action); }};
}

void StrokeControls::report(const StrokeStyleModel::Items &selection, const QVariantMap &action)
{
    m_style.report(selection, action);
    m_width.report(selection, action);
}

void StrokeControls::toolChanged(int viewState, int menuState)
{
    // The models learn the tool first, since the empty report below makes the style model load
    // defaults for the palette state it holds.
    m_style.toolReport(viewState, menuState);
    m_width.toolReport(viewState, menuState);
    // The new tool's defaults show at once when nothing is selected.
    if (!m_selection.hasSelection())
        report({}, {});
}

#include "moc_StrokeControls.cpp"
