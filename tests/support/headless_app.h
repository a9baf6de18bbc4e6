#pragma once
#include <memory>

#include "framework/program.h"
#include "platform/headless_driver.h"

// A headless terminal installed as the program's terminal for the life of the object.
class HeadlessTerminal {
public:
    explicit HeadlessTerminal(int width = 80, int height = 25) : driver(width, height)
    {
        platform::setTerminal(&driver);
    }
    ~HeadlessTerminal() { platform::setTerminal(nullptr); }
    HeadlessTerminal(const HeadlessTerminal&) = delete;
    HeadlessTerminal& operator=(const HeadlessTerminal&) = delete;

    platform::HeadlessDriver driver;
};

// A plain framework application on a headless terminal, to host single dialogs and views.
struct HeadlessApp {
    explicit HeadlessApp(int width = 80, int height = 25) : terminal(width, height), app(new TApplication) {}
    platform::HeadlessDriver& driver() { return terminal.driver; }
    HeadlessTerminal terminal;
    std::unique_ptr<TApplication> app;
};
