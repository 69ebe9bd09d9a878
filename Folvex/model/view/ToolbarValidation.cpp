/*
 * Decides which toolbar buttons are enabled by copying the view's state into a command snapshot
 * and asking the command rules about each button. update compares the result with the last one it
 * returned.
 */
#include "model/view/ToolbarValidation.h"

#include "model/view/CommandValidation.h"

using namespace Qt::StringLiterals;

ToolbarValidation::Enabled ToolbarValidation::enabled(const ViewState &state)
{
    Enabled answers{};
    if (!state.present)
        return answers;
    CommandSnapshot snapshot;
    takeViewState(snapshot, state);
    const std::pair<Item, QString> commands[] = {{back, u"navigateBack:"_s},  {forward, u"navigateForward:"_s},
                                                 {pageUp, u"pageUp:"_s},      {pageDown, u"pageDown:"_s},
                                                 {zoomOut, u"zoomOut:"_s},    {zoomIn, u"zoomIn:"_s}};
    // Each name in the table must be one that commandNamed knows, since its result is dereferenced
    // directly.
    for (const auto &[item, name] : commands)
        answers[item] = CommandValidation::validate(*CommandValidation::commandNamed(name), snapshot).enabled;
    return answers;
}

void ToolbarValidation::takeViewState(CommandSnapshot &snapshot, const ViewState &state)
{
    if (!state.present)
        return;
    snapshot.canNavigateBack = state.canGoBack;
    snapshot.canNavigateForward = state.canGoForward;
    snapshot.zoomOutOK = state.zoomOutOK;
    snapshot.zoomInOK = state.zoomInOK;
    snapshot.continuous = state.continuous;
    // At value 0 in a range of 0 to 500, up is off and down is on; with equal ends both are off.
    snapshot.pageUpOK = state.continuous ? state.scrollValue > state.scrollMinimum : state.pageBefore;
    snapshot.pageDownOK = state.continuous ? state.scrollValue < state.scrollMaximum : state.pageAfter;
}

std::optional<ToolbarValidation::Enabled> ToolbarValidation::update(const ViewState &state)
{
    const Enabled answers = enabled(state);
    // An empty m_last equals no answers, so the first call and the first after reset return a
    // value.
    if (m_last == answers)
        return std::nullopt;
    m_last = answers;
    return answers;
}
