#pragma once

#include <chrono>
#include <functional>
#include <optional>

// When a tool button's menu opens: a press on a button that is already on opens it at once
// (unless it is the second press of a double click, which only tracks the button); a press on a
// button that is off opens it only when held for `holdTime`, so a short click only chooses the
// tool. The clock is given, so the rule runs without a display or real time. Widget-free.
class PressHoldMenu
{
public:
    using Clock = std::function<std::chrono::milliseconds()>;
    static constexpr std::chrono::milliseconds holdTime{250};

    enum class Answer {
        // Open the menu now.
        openMenu,
        // Wait: ask menuDue() when the hold time has passed.
        waitForHold,
        // Only track the button.
        track,
    };

    explicit PressHoldMenu(Clock clock) : m_clock(std::move(clock)) { }

    Answer press(bool wasOn, int clickCount);
    // The mouse went up (or tracking stopped): a waiting menu will not open.
    void release() { m_pressedAt.reset(); }
    // The press is still held and has lasted the hold time; the menu opens once.
    bool menuDue();

private:
    Clock m_clock;
    std::optional<std::chrono::milliseconds> m_pressedAt;
};
