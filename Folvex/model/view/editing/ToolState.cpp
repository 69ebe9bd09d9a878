#include "model/view/editing/ToolState.h"

void ToolState::setPaletteState(int state)
{
    const int old = m_paletteState;
    emit aboutToChange(old, state);
    m_paletteState = state;
    emit changed(old, state);
    if (old != state)
        emit toolChanged(toolStateFromPaletteState(state), state);
}

void ToolState::restorePaletteState()
{
    if (m_savedPaletteState == 0)
        return;
    setPaletteState(m_savedPaletteState);
    m_savedPaletteState = 0;
}

int ToolState::toolStateFromPaletteState(int state)
{
    if (state >= formTextField && state <= formSubmit)
        return 4;
    switch (state) {
    case textImprint:
    case note:
    case urlLink:
    case freeText:
    case cloud:
    case fileAttachment:
    case sound:
    case scribble:
        return 2;
    case polygon:
        return 3;
    default:
        return state >= rectangleShape && state <= callout ? 3 : 0;
    }
}

bool ToolState::willCreateAnnotation() const
{
    const int s = m_paletteState;
    return s == textImprint || s == note || (s >= freeText && s <= sound) || (s >= polygon && s <= callout);
}

#include "moc_ToolState.cpp"
