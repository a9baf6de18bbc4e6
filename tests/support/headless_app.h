#pragma once
#include <memory>

#include <cstdio>
#include <cstdlib>

#include "framework/program.h"
#include "platform/bios_keys.h"
#include "platform/headless_driver.h"

// What a test's program reads once its script has run out: a held mouse button is released,
// then Esc and Alt-X come in turn, which closes every level, so that a faulty test still
// ends. A program that still wants input after a thousand of them is stopped.
inline platform::HeadlessDriver::Fallback endEveryLevel()
{
    return [fed = 0](const platform::HeadlessDriver& d) mutable {
        if (++fed > 1000) {
            std::fprintf(stderr, "headless driver: the program does not end after its script\n");
            std::abort();
        }
        platform::InputEvent e;
        if (d.heldButtons()) {
            e.type = platform::InputEvent::Type::Mouse;
            e.action = platform::InputEvent::MouseAction::Release;
            e.button = d.heldButtons();
            return e;
        }
        e.type = platform::InputEvent::Type::Key;
        e.keyCode = (fed % 2) ? platform::bios::Esc : platform::bios::AltX;
        return e;
    };
}

// A headless terminal installed as the program's terminal for the life of the object.
class HeadlessTerminal {
public:
    explicit HeadlessTerminal(int width = 80, int height = 25) : driver(width, height)
    {
        driver.whenExhausted(endEveryLevel());
        platform::setTerminal(&driver);
    }
    ~HeadlessTerminal() { platform::setTerminal(nullptr); }
    HeadlessTerminal(const HeadlessTerminal&) = delete;
    HeadlessTerminal& operator=(const HeadlessTerminal&) = delete;

    platform::HeadlessDriver driver;
};

// A plain framework application on a headless terminal, to host single dialogs and views.
struct HeadlessApp {
    explicit HeadlessApp(int width = 80, int height = 25)
        : terminal(width, height), app(new TApplication)
    {}
    platform::HeadlessDriver& driver() { return terminal.driver; }
    HeadlessTerminal terminal;
    std::unique_ptr<TApplication> app;
};
