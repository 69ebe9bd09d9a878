#pragma once

// What one tool button remembers beyond being on: whether the tool is locked (stays chosen after
// one use) and whether its second state is on. A double click locks a tool that allows locking,
// or, on a button that allows a second state instead, switches that state on; with the
// preference to keep tools selected, a single click locks. Widget-free.
class ToolLock
{
public:
    // The event that turned the button on; none when the change came from elsewhere.
    struct Click
    {
        enum class Kind { press, release, other };
        Kind kind = Kind::other;
        bool leftButton = true;
        int clickCount = 1;
    };

    ToolLock(bool allowsLocking, bool allowsSecondState)
        : m_allowsLocking(allowsLocking), m_allowsSecondState(allowsSecondState)
    {
    }

    // The button was turned on or off, by `click` when it is not none.
    void setState(bool on, const Click *click, bool keepToolsSelected);

    bool allowsLocking() const { return m_allowsLocking; }
    bool allowsSecondState() const { return m_allowsSecondState; }
    bool isLocked() const { return m_allowsLocking && m_lastClickLocked; }
    bool secondStateActive() const { return m_secondStateActive; }
    void setSecondStateActive(bool active) { m_secondStateActive = active; }

private:
    bool m_allowsLocking;
    bool m_allowsSecondState;
    bool m_lastClickLocked = false;
    bool m_secondStateActive = false;
};
