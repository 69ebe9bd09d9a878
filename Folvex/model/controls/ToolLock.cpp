/*
 * Works out a button's lock and second state from the click that switched it, locking coming first
 * on a left press.
 */
#include "model/controls/ToolLock.h"

void ToolLock::setState(bool on, const Click *click, bool keepToolsSelected)
{
    m_secondStateActive = false;
    if (!on) {
        m_lastClickLocked = false;
        return;
    }
    if (!click)
        return;
    const bool leftPress = click->kind == Click::Kind::press && click->leftButton;
    const bool leftClick = click->leftButton && click->kind != Click::Kind::other;
    // Assigns either way, so a single press without the preference also unlocks a locked tool.
    if (leftPress && m_allowsLocking)
        m_lastClickLocked = keepToolsSelected || click->clickCount == 2;
    else if (leftClick && m_allowsSecondState)
        m_secondStateActive = click->clickCount == 2;
    else if (m_allowsLocking && keepToolsSelected)
        m_lastClickLocked = true;
}
