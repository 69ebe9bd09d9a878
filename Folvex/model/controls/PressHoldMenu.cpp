/*
 * Times a press by a stored clock reading: press() sets or clears it, and menuDue() uses it up
 * once the hold time has passed.
 */
#include "model/controls/PressHoldMenu.h"

PressHoldMenu::Answer PressHoldMenu::press(bool wasOn, int clickCount)
{
    m_pressedAt.reset();
    if (wasOn)
        return clickCount == 2 ? Answer::track : Answer::openMenu;
    m_pressedAt = m_clock();
    return Answer::waitForHold;
}

bool PressHoldMenu::menuDue()
{
    if (!m_pressedAt || m_clock() - *m_pressedAt < holdTime)
        return false;
    m_pressedAt.reset();
    return true;
}
