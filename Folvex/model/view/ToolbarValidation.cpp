#include "model/view/ToolbarValidation.h"

ToolbarValidation::Enabled ToolbarValidation::enabled(const ViewState &state)
{
    Enabled answers{};
    if (!state.present)
        return answers;
    answers[back] = state.canGoBack;
    answers[forward] = state.canGoForward;
    answers[zoomOut] = state.zoomOutOK;
    answers[zoomIn] = state.zoomInOK;
    answers[pageUp] = state.continuous ? state.scrollValue > state.scrollMinimum : state.pageBefore;
    answers[pageDown] = state.continuous ? state.scrollValue < state.scrollMaximum : state.pageAfter;
    return answers;
}

std::optional<ToolbarValidation::Enabled> ToolbarValidation::update(const ViewState &state)
{
    const Enabled answers = enabled(state);
    if (m_last == answers)
        return std::nullopt;
    m_last = answers;
    return answers;
}
