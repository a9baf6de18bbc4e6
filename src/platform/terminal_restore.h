#pragma once

#include <csignal>
#include <string_view>

namespace platform {

// Installs the handlers that put the terminal back on every way out: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and the crash signals (restore, then the signal's own default action), SIGTSTP and
// SIGCONT (leave and re-enter the screen), and uncaught exceptions; and registers the normal
// restore with setTerminalRestorer. Called by the terminal driver before it changes anything.
void installTerminalGuards();

// The terminal's own strings that enter the program's screen again after a suspend and
// leave it on every way out (until set: the common xterm ones). Set again when they change.
void setScreenSequences(std::string_view enter, std::string_view leave);

// While it lives, the signals whose handlers write to the terminal (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGTSTP, SIGCONT) wait, and are handled when it goes: their bytes never land
// inside the program's own output, such as between the bytes of one character where a
// signal cut a write short.
class TerminalWriteGuard {
public:
    TerminalWriteGuard();
    ~TerminalWriteGuard();
    TerminalWriteGuard(const TerminalWriteGuard&) = delete;
    TerminalWriteGuard& operator=(const TerminalWriteGuard&) = delete;

private:
    sigset_t previous_;
};

// Set by the SIGCONT handler; the driver clears it after it has re-entered the screen.
bool takeResumedFlag();

}  // namespace platform
