#pragma once
// For the targets whose code shows a dialog: a headless 80 x 25 terminal with a plain
// application on it, and a fatal exit that throws back to the target instead of ending the
// run.

#include "framework/program.h"
#include "platform/bios_keys.h"
#include "platform/headless_driver.h"

struct FatalExit {
    int status;
};

// Built on first use; both live until the process ends.
inline platform::HeadlessDriver& headlessDriver()
{
    static platform::HeadlessDriver driver(80, 25);
    static TApplication* app = [] {
        platform::setTerminal(&driver);
        return new TApplication;
    }();
    (void)app;
    return driver;
}

// Makes sure that the next dialog shown is answered with Enter. The headless driver would
// answer an unscripted one too, but gives up after a thousand answers.
inline void answerNextDialog()
{
    platform::HeadlessDriver& d = headlessDriver();
    if (d.stepsLeft() == 0)
        d.key(platform::bios::Enter);
}
