#pragma once
#include <cstdint>
#include <functional>

#include "framework/event.h"
#include "platform/terminal_driver.h"

// Turns what the terminal driver reports into framework events: it tracks the mouse buttons,
// recognises double clicks, and makes evMouseAuto repeats while a button is held.
class TEventQueue {
public:
    static constexpr std::uint64_t doubleClickMs = 300;
    static constexpr std::uint64_t autoDelayMs = 300;
    static constexpr std::uint64_t autoRepeatMs = 50;

    struct Hooks {
        std::function<void()> beforeWait;       // paint before the program waits
        std::function<void(int, int)> resized;  // the terminal has a new size
        std::function<void()> redraw;           // the terminal must be repainted whole
    };

    // Waits for the next event that the framework cares about and stores it in `event`.
    void next(TEvent& event, platform::TerminalDriver& driver, const Hooks& hooks);

    std::uint8_t buttons() const { return buttons_; }

private:
    std::uint8_t buttons_ = 0;
    TPoint where_;
    std::uint64_t lastPressMs_ = 0;
    TPoint lastPressWhere_{-1, -1};
    std::uint8_t lastPressButton_ = 0;
    bool lastWasDouble_ = false;
    bool havePress_ = false;
    std::uint64_t nextAutoMs_ = 0;
};
