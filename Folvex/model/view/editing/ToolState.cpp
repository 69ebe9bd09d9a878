/*
 * Holds the current tool as a number and answers questions about it by looking up its registry row
 * each time, so no answer outlives a change of tool. The predicates are false when the number has
 * no row. Changes go through setPaletteState, which puts signals before and after the store;
 * restoring a saved state takes the same path.
 */
#include "model/view/editing/ToolState.h"

void ToolState::setPaletteState(int state)
{
    const int old = m_paletteState;
    // Directly connected slots still read the old state here.
    emit aboutToChange(old, state);
    m_paletteState = state;
    emit changed(old, state);
    if (old != state)
        emit toolChanged(toolStateFromPaletteState(state), state);
}

void ToolState::restorePaletteState()
{
    // 0 stands for nothing saved, so a second restore does nothing.
    if (m_savedPaletteState == 0)
        return;
    setPaletteState(m_savedPaletteState);
    m_savedPaletteState = 0;
}

int ToolState::toolStateFromPaletteState(int state)
{
    const ToolDescriptor *tool = ToolRegistry::find(state);
    return tool ? tool->editingBarGroup() : 0;
}

bool ToolState::is(Action action) const
{
    const ToolDescriptor *tool = descriptor();
    return tool && tool->action == action;
}

bool ToolState::is(Family family) const
{
    const ToolDescriptor *tool = descriptor();
    return tool && tool->family == family;
}

bool ToolState::paletteItemIsLine() const
{
    const ToolDescriptor *tool = descriptor();
    return tool && tool->drawing == ToolDescriptor::Drawing::line;
}

bool ToolState::willCreateAnnotation() const
{
    const ToolDescriptor *tool = descriptor();
    return tool && tool->makesAnnotation;
}

bool ToolState::matches(const RZPDFImprint &imprint) const
{
    const ToolDescriptor *tool = descriptor();
    return tool && tool->matches(imprint);
}

#include "moc_ToolState.cpp"
