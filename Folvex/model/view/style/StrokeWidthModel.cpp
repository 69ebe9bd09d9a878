/*
 * Holds the width the pop-up shows and carries a chosen width to the selection or the tool's
 * defaults. report() takes the width from the selection, from an action to keep, or from the
 * stored defaults, in that order of preference; toolReport() only moves the tool and palette
 * states that pick the defaults, and whether the control is usable. Both choosing methods meet in
 * apply(), which settles the dash pattern before the width.
 */
#include "model/view/style/StrokeWidthModel.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/style/ToolStyleDefaults.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAnnotationTools = 2;

// Notes, stamps and plain text boxes have no line width.
bool takesWidth(const RZPDFImprint &object)
{
    const ImprintKind kind = object.kind();
    return kind != ImprintKind::note && kind != ImprintKind::stamp && kind != ImprintKind::textBox;
}

} // namespace

StrokeWidthModel::StrokeWidthModel(StrokeControlContext context) : m_context(std::move(context))
{
}

bool StrokeWidthModel::isAcceptableCustomWidth(double width)
{
    return std::isfinite(width) && width >= 0 && width <= maxCustomWidth;
}

// The only place that sets the width and its tag, so the two agree: 3 gives tag 3, while 2.5 and 7
// both give customTag. It emits nothing; report() emits changed() once the enabled state is
// settled too.
void StrokeWidthModel::setStrokeWidthF(double width)
{
    m_width = width;
    const bool listed = width == std::floor(width) && width >= 0 && width <= 5;
    m_tag = listed ? int(width) : customTag;
}

void StrokeWidthModel::report(const Items &selection, const QVariantMap &action)
{
    if (!selection.isEmpty()) {
        // One object without a line width is enough to disable the control, and the width shown
        // before then stays.
        m_enabled = std::all_of(selection.cbegin(), selection.cend(), [](const auto &object) {
            return takesWidth(*object);
        });
        if (m_enabled)
            setStrokeWidthF(m_context.commands.shownValue(StyleProperties::strokeWidth()).value_or(1));
    } else if (!action.isEmpty()) {
        setDefaultsAndValues(action, true);
    } else {
        // Not stored back, as the value has just come from the defaults.
        setDefaultsAndValues(m_context.defaults.defaultsFor(m_paletteState, {ToolStyleDefaults::strokeWidthKey}), false);
        m_enabled = m_toolState != kAnnotationTools || m_paletteState == 24 || m_paletteState == 25
                    || m_paletteState == 99;
    }
    emit changed();
}

void StrokeWidthModel::setDefaultsAndValues(const QVariantMap &action, bool store)
{
    if (!action.contains(ToolStyleDefaults::strokeWidthKey))
        return;
    // An empty outer optional is a value of the wrong kind and changes nothing; an empty inner one
    // is "nil".
    const QVariant value = action.value(ToolStyleDefaults::strokeWidthKey);
    const auto width = ToolStyleDefaults::widthFrom(value);
    if (!width)
        return;
    // "nil" reads as no line.
    const double v = width->value_or(0);
    // With nothing selected, an action that asks to check counts only if it switches between line
    // and no line: with 1 shown, 3 is ignored and 0 is taken; with 0 shown, 3 is taken.
    const bool unconditional = m_context.selection.hasSelection()
                               || !action.value(ToolStyleDefaults::checkSelectionKey).toBool();
    if (!(unconditional || (v > 0 && m_width == 0) || (v == 0 && m_width > 0)))
        return;
    if (store)
        m_context.defaults.store(m_paletteState, ToolStyleDefaults::strokeWidthKey, value);
    setStrokeWidthF(v);
}

void StrokeWidthModel::toolReport(int viewState, int menuState)
{
    // A view state of 0 keeps the last tool, and without a selection the last palette state as
    // well.
    if (viewState != 0)
        m_toolState = viewState;
    if (viewState != 0 || m_context.selection.hasSelection())
        m_paletteState = menuState;
    if (!m_context.selection.hasSelection())
        m_enabled = m_toolState != kAnnotationTools || m_paletteState == 24 || m_paletteState == 25;
    emit changed();
}

void StrokeWidthModel::apply(double width, bool checkSelection)
{
    // Three cases: empty leaves the dash alone, an empty inner value takes it away, and an empty
    // list makes it solid. A width of 2 over an existing dash is the first case.
    std::optional<std::optional<QList<double>>> pattern;
    if (width == 0)
        pattern.emplace();
    else if (!m_context.commands.shownValue(StyleProperties::patternArray()))
        pattern.emplace(QList<double>());
    m_context.commands.groupSteps([&] {
        if (pattern) {
            QVariantMap action{{ToolStyleDefaults::patternArrayKey, ToolStyleDefaults::patternValue(*pattern)}};
            if (checkSelection)
                action.insert(ToolStyleDefaults::checkSelectionKey, true);
            m_context.post(action);
            if (m_context.selection.hasSelection())
                m_context.setStyle(StyleProperties::patternArray(), *pattern);
        }
        m_context.setStyle(StyleProperties::strokeWidth(), std::optional(width));
    });
}

void StrokeWidthModel::choose(int tag)
{
    if (tag >= 0 && tag < customTag)
        apply(tag, true);
}

bool StrokeWidthModel::chooseCustomWidth(double width)
{
    // 0 is acceptable here and takes the dash away, as tag 0 does.
    if (!isAcceptableCustomWidth(width))
        return false;
    apply(width, false);
    return true;
}

#include "moc_StrokeWidthModel.cpp"
