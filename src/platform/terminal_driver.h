#pragma once
// The one interface between the framework and a terminal. Two implementations: the tty driver
// for real terminals (its own output and input over terminfo's descriptions) and the headless
// driver for tests and benchmarks.

#include <cstdint>
#include <memory>

#include "platform/screen_buffer.h"

namespace platform {

// Mouse button bits, as the framework's mouse events carry them.
constexpr std::uint8_t kMouseLeft = 0x01;
constexpr std::uint8_t kMouseRight = 0x02;
constexpr std::uint8_t kMouseMiddle = 0x04;

struct InputEvent {
    enum class Type : std::uint8_t {
        Timeout,  // read() waited its whole timeout without input
        Key,      // keyCode holds the PC BIOS code (scan code << 8 | character)
        Mouse,    // see action, x, y, buttons
        Resize,   // the terminal changed size; width()/height() give the new size
        Redraw,   // the screen was disturbed (resumed after suspend): resend everything
        Hangup,   // the terminal is gone (input closed); the program must end
    };
    // WheelLeft and WheelRight: the sideways wheel (a tilted wheel, a touchpad's sideways swipe).
    enum class MouseAction : std::uint8_t {
        Press,
        Release,
        Move,
        WheelUp,
        WheelDown,
        WheelLeft,
        WheelRight
    };

    Type type = Type::Timeout;
    std::uint16_t keyCode = 0;
    // For a key that types a printable character: the character. A character that CP437
    // lacks comes with keyCode 0.
    char32_t unicode = 0;
    MouseAction action = MouseAction::Press;
    int x = 0;
    int y = 0;
    // Buttons held after this event (kMouse... bits); for Press/Release, `button` names the
    // button that changed.
    std::uint8_t buttons = 0;
    std::uint8_t button = 0;
};

class TerminalDriver {
public:
    virtual ~TerminalDriver() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;

    // Shows the buffer; only cells that differ from what the terminal already shows are sent.
    // Cells outside `changed` are the same as when this buffer was last flushed: unless another
    // buffer was flushed since, they need not be compared. `moved` tells a band of rows that
    // moved since then (a window's text scrolled), which the terminal may scroll too.
    virtual void flush(const ScreenBuffer& screen, Area changed, MovedRows moved) = 0;
    void flush(const ScreenBuffer& screen, Area changed) { flush(screen, changed, MovedRows{}); }
    void flush(const ScreenBuffer& screen) { flush(screen, Area{}, MovedRows{}); }
    // Places the hardware cursor (screen coordinates) or hides it; it moves to its place
    // with the next flush.
    virtual void setCursor(int x, int y, bool visible) = 0;
    // Waits up to timeoutMs milliseconds (negative: without limit) for the next input.
    virtual InputEvent read(int timeoutMs) = 0;
    // Milliseconds of a monotonic clock; the framework times double clicks and repeats by it.
    virtual std::uint64_t nowMs() = 0;
    // True when the terminal shows no colour (none to show, or NO_COLOR): the framework then
    // draws with its monochrome palette.
    virtual bool monochrome() const { return false; }
};

// The driver the program runs on. Set once by main (or a test) before the application is built.
TerminalDriver* terminal();
void setTerminal(TerminalDriver* driver);

}  // namespace platform
