#include "framework/event_queue.h"

#include "platform/process_exit.h"

using platform::InputEvent;

void TEventQueue::next(TEvent& event, platform::TerminalDriver& driver, const Hooks& hooks)
{
    for (;;) {
        if (hooks.beforeWait)
            hooks.beforeWait();
        int timeout = -1;
        if (buttons_) {
            std::uint64_t now = driver.nowMs();
            timeout = nextAutoMs_ > now ? static_cast<int>(nextAutoMs_ - now) : 0;
        }
        InputEvent in = driver.read(timeout);
        event = TEvent{};
        switch (in.type) {
        case InputEvent::Type::Timeout:
            if (!buttons_)
                continue;
            nextAutoMs_ = driver.nowMs() + autoRepeatMs;
            event.what = evMouseAuto;
            event.mouse.where = where_;
            event.mouse.buttons = buttons_;
            return;
        case InputEvent::Type::Key:
            event.setKey(in.keyCode);
            event.keyDown.unicode = in.unicode;
            return;
        case InputEvent::Type::Resize:
            if (hooks.resized)
                hooks.resized(driver.width(), driver.height());
            continue;
        case InputEvent::Type::Redraw:
            if (hooks.redraw)
                hooks.redraw();
            continue;
        case InputEvent::Type::Hangup:
            // The terminal is gone: nobody can answer any more, so end as a hangup does.
            platform::exitProgram(129);
        case InputEvent::Type::Mouse: break;
        }

        TPoint at{in.x, in.y};
        event.mouse.where = at;
        switch (in.action) {
        case InputEvent::MouseAction::Press: {
            std::uint64_t now = driver.nowMs();
            bool dbl = havePress_ && !lastWasDouble_ && in.button == lastPressButton_ &&
                       at == lastPressWhere_ && now - lastPressMs_ <= doubleClickMs;
            havePress_ = true;
            lastWasDouble_ = dbl;
            lastPressMs_ = now;
            lastPressWhere_ = at;
            lastPressButton_ = in.button;
            buttons_ = static_cast<std::uint8_t>(buttons_ | in.button);
            where_ = at;
            nextAutoMs_ = now + autoDelayMs;
            event.what = evMouseDown;
            event.mouse.buttons = buttons_;
            event.mouse.doubleClick = dbl;
            return;
        }
        case InputEvent::MouseAction::Release:
            if (!buttons_)
                continue;  // a release without its press (it began before we started)
            buttons_ = static_cast<std::uint8_t>(buttons_ & ~in.button);
            if (in.button == 0)
                buttons_ = 0;
            where_ = at;
            event.what = evMouseUp;
            event.mouse.buttons = buttons_;
            return;
        case InputEvent::MouseAction::Move:
            if (!buttons_ || at == where_)
                continue;
            where_ = at;
            event.what = evMouseMove;
            event.mouse.buttons = buttons_;
            return;
        case InputEvent::MouseAction::WheelUp:
        case InputEvent::MouseAction::WheelDown:
        case InputEvent::MouseAction::WheelLeft:
        case InputEvent::MouseAction::WheelRight:
            event.what = evMouseWheel;
            event.mouse.wheel = in.action == InputEvent::MouseAction::WheelUp     ? mwUp
                                : in.action == InputEvent::MouseAction::WheelDown ? mwDown
                                : in.action == InputEvent::MouseAction::WheelLeft ? mwLeft
                                                                                  : mwRight;
            event.mouse.buttons = buttons_;
            return;
        }
    }
}
