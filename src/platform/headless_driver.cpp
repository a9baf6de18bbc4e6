#include "platform/headless_driver.h"

#include <cstdio>
#include <cstdlib>

#include "platform/bios_keys.h"
#include "platform/cp437.h"

namespace platform {

HeadlessDriver::HeadlessDriver(int width, int height)
    : width_(width), height_(height), shown_(width, height)
{}

HeadlessDriver& HeadlessDriver::key(std::uint16_t keyCode)
{
    Step s{Step::Kind::Input, {}, {}, 0, 0, 0};
    s.event.type = InputEvent::Type::Key;
    s.event.keyCode = keyCode;
    steps_.push_back(s);
    return *this;
}

HeadlessDriver& HeadlessDriver::text(const std::string& typed)
{
    for (unsigned char c : typed)
        key(bios::charKey(c));
    return *this;
}

HeadlessDriver& HeadlessDriver::typed(std::u32string_view chars)
{
    // Each character becomes one key step, queued with code 0 and then patched in place. For
    // example, U+00E9 gets code 0x82, its CP437 byte, while a character without a byte of 0x80 or
    // above keeps 0.
    for (char32_t c : chars) {
        key(0);
        InputEvent& e = steps_.back().event;
        if (c < 0x80)
            e.keyCode = bios::charKey(static_cast<unsigned char>(c));
        else if (auto byte = cp437FromUnicode(c); byte && *byte >= 0x80)
            e.keyCode = *byte;
        e.unicode = c;
    }
    return *this;
}

HeadlessDriver& HeadlessDriver::mouse(InputEvent::MouseAction action, int x, int y,
                                      std::uint8_t button)
{
    Step s{Step::Kind::Input, {}, {}, 0, 0, 0};
    s.event.type = InputEvent::Type::Mouse;
    s.event.action = action;
    s.event.x = x;
    s.event.y = y;
    s.event.button = button;
    // The event's held-button mask is left for deliver() to fill in, since it depends on the input
    // read before this step.
    steps_.push_back(s);
    return *this;
}

HeadlessDriver& HeadlessDriver::press(int x, int y, std::uint8_t button)
{
    return mouse(InputEvent::MouseAction::Press, x, y, button);
}

HeadlessDriver& HeadlessDriver::release(int x, int y, std::uint8_t button)
{
    return mouse(InputEvent::MouseAction::Release, x, y, button);
}

HeadlessDriver& HeadlessDriver::move(int x, int y)
{
    return mouse(InputEvent::MouseAction::Move, x, y, 0);
}

HeadlessDriver& HeadlessDriver::click(int x, int y) { return press(x, y).release(x, y); }

// Four steps with no wait between them, so the clock stands still from the first press to the last
// release.
HeadlessDriver& HeadlessDriver::doubleClick(int x, int y) { return click(x, y).click(x, y); }

HeadlessDriver& HeadlessDriver::wheelUp(int x, int y)
{
    return mouse(InputEvent::MouseAction::WheelUp, x, y, 0);
}

HeadlessDriver& HeadlessDriver::wheelDown(int x, int y)
{
    return mouse(InputEvent::MouseAction::WheelDown, x, y, 0);
}

HeadlessDriver& HeadlessDriver::wheelLeft(int x, int y)
{
    return mouse(InputEvent::MouseAction::WheelLeft, x, y, 0);
}

HeadlessDriver& HeadlessDriver::wheelRight(int x, int y)
{
    return mouse(InputEvent::MouseAction::WheelRight, x, y, 0);
}

HeadlessDriver& HeadlessDriver::resize(int width, int height)
{
    steps_.push_back({Step::Kind::Resize, {}, {}, 0, width, height});
    return *this;
}

HeadlessDriver& HeadlessDriver::wait(int ms)
{
    steps_.push_back({Step::Kind::Wait, {}, {}, ms, 0, 0});
    return *this;
}

HeadlessDriver& HeadlessDriver::whenExhausted(Fallback f)
{
    fallback_ = std::move(f);
    return *this;
}

HeadlessDriver& HeadlessDriver::check(Check c)
{
    steps_.push_back({Step::Kind::Check, {}, std::move(c), 0, 0, 0});
    return *this;
}

void HeadlessDriver::flush(const ScreenBuffer& screen, Area, MovedRows moved)
{
    shown_ = screen;
    moved_ = moved;
    ++flushes_;
}

std::string HeadlessDriver::row(int y) const { return shown_.rowText(y); }

std::string HeadlessDriver::text(int x, int y, int length) const
{
    std::string r = shown_.rowText(y);
    if (x < 0 || x >= static_cast<int>(r.size()))
        return {};
    // substr() cuts a length that runs past the end of the row; the test above keeps it from
    // throwing on a bad start.
    return r.substr(static_cast<std::size_t>(x), static_cast<std::size_t>(length));
}

std::uint8_t HeadlessDriver::attr(int x, int y) const
{
    return shown_.contains(x, y) ? shown_.at(x, y).attr : 0;
}

InputEvent HeadlessDriver::read(int timeoutMs)
{
    while (!steps_.empty()) {
        Step& s = steps_.front();
        switch (s.kind) {
        case Step::Kind::Check: {
            // Moved out first because pop_front() destroys the step that s refers to. The running
            // check is therefore no longer counted by stepsLeft().
            Check c = std::move(s.check);
            steps_.pop_front();
            c(*this);
            continue;
        }
        case Step::Kind::Wait:
            // With a 100 ms wait, read(30) leaves 70 ms queued, advances the clock by 30 and
            // returns an empty event. A negative timeout takes the whole wait and goes on to the
            // next step.
            if (timeoutMs >= 0 && s.ms > timeoutMs) {
                // The program's timeout runs out first: part of the wait passes.
                s.ms -= timeoutMs;
                now_ += static_cast<std::uint64_t>(timeoutMs);
                return InputEvent{};
            }
            now_ += static_cast<std::uint64_t>(s.ms);
            steps_.pop_front();
            continue;
        case Step::Kind::Resize: {
            width_ = s.width;
            height_ = s.height;
            shown_.resize(width_, height_);
            steps_.pop_front();
            InputEvent e;
            e.type = InputEvent::Type::Resize;
            return e;
        }
        case Step::Kind::Input: {
            InputEvent e = s.event;
            steps_.pop_front();
            return deliver(e);
        }
        }
    }
    // Set before the fallback runs, so the fallback already sees exhausted() as true.
    exhausted_ = true;
    if (!fallback_) {
        std::fprintf(stderr, "headless driver: the program asks for input after its script\n");
        std::abort();
    }
    return deliver(fallback_(*this));
}

InputEvent HeadlessDriver::deliver(InputEvent e)
{
    if (e.type == InputEvent::Type::Mouse) {
        if (e.action == InputEvent::MouseAction::Press)
            held_ = static_cast<std::uint8_t>(held_ | e.button);
        else if (e.action == InputEvent::MouseAction::Release)
            held_ = static_cast<std::uint8_t>(held_ & ~e.button);
        // Taken after the update: a press includes its own button, a release no longer does.
        e.buttons = held_;
    }
    return e;
}

}  // namespace platform
