#pragma once
// A terminal for tests and benchmarks: a fixed cell grid that tests read back, fed by a script
// of input events and checks. Each check runs when the program next waits for input, so it
// sees the screen as the program has just painted it.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/terminal_driver.h"

namespace platform {

class HeadlessDriver : public TerminalDriver {
public:
    HeadlessDriver(int width, int height);

    using Check = std::function<void(const HeadlessDriver&)>;

    // Script steps, run in order.
    HeadlessDriver& key(std::uint16_t keyCode);
    HeadlessDriver& text(const std::string& typed);  // printable ASCII, one key each
    // Characters as a terminal's keys type them when the decoder passes on those that CP437
    // lacks: the CP437 key where there is one, else code 0, and the character beside.
    HeadlessDriver& typed(std::u32string_view chars);
    HeadlessDriver& press(int x, int y, std::uint8_t button = kMouseLeft);
    HeadlessDriver& release(int x, int y, std::uint8_t button = kMouseLeft);
    HeadlessDriver& move(int x, int y);         // motion with the held buttons
    HeadlessDriver& click(int x, int y);        // press and release
    HeadlessDriver& doubleClick(int x, int y);  // two clicks at once
    HeadlessDriver& wheelUp(int x, int y);
    HeadlessDriver& wheelDown(int x, int y);
    HeadlessDriver& wheelLeft(int x, int y);
    HeadlessDriver& wheelRight(int x, int y);
    HeadlessDriver& resize(int width, int height);
    HeadlessDriver& wait(int ms);  // time passes without input
    HeadlessDriver& check(Check c);

    // What the program last showed.
    const ScreenBuffer& screen() const { return shown_; }
    std::string row(int y) const;  // CP437 bytes of one row
    std::string text(int x, int y, int length) const;
    std::uint8_t attr(int x, int y) const;
    int flushes() const { return flushes_; }
    // The rows that the last flush said had moved.
    const MovedRows& lastMoved() const { return moved_; }
    // What the program reads once the script has run out, asked once for each read. The
    // harness decides what that is; without one the driver stops the process, saying why.
    using Fallback = std::function<InputEvent(const HeadlessDriver&)>;
    HeadlessDriver& whenExhausted(Fallback f);
    // True when the program asked for more input than the script had.
    bool exhausted() const { return exhausted_; }
    std::size_t stepsLeft() const { return steps_.size(); }
    // The mouse buttons that the input so far holds down.
    std::uint8_t heldButtons() const { return held_; }

    int width() const override { return width_; }
    int height() const override { return height_; }
    using TerminalDriver::flush;
    void flush(const ScreenBuffer& screen, Area changed, MovedRows moved) override;
    void setCursor(int x, int y, bool visible) override
    {
        cursorX_ = x;
        cursorY_ = y;
        cursorVisible_ = visible;
    }
    // Where the program last placed the cursor, and whether it shows.
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    bool cursorVisible() const { return cursorVisible_; }
    InputEvent read(int timeoutMs) override;
    std::uint64_t nowMs() override { return now_; }
    bool monochrome() const override { return monochrome_; }
    // A terminal without colour; set before the application is built.
    void setMonochrome(bool on) { monochrome_ = on; }

private:
    struct Step {
        enum class Kind { Input, Check, Wait, Resize } kind;
        InputEvent event;
        Check check;
        int ms = 0;
        int width = 0;
        int height = 0;
    };
    HeadlessDriver& mouse(InputEvent::MouseAction action, int x, int y, std::uint8_t button);
    InputEvent deliver(InputEvent e);

    int width_;
    int height_;
    ScreenBuffer shown_;
    std::deque<Step> steps_;
    std::uint8_t held_ = 0;
    std::uint64_t now_ = 1000;
    int flushes_ = 0;
    MovedRows moved_;
    int cursorX_ = 0;
    int cursorY_ = 0;
    bool cursorVisible_ = false;
    bool exhausted_ = false;
    Fallback fallback_;
    bool monochrome_ = false;
};

}  // namespace platform
