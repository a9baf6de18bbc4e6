#pragma once
// Reading the terminal: one wait and one read of whatever it sent, decoded; terminal size
// changes (SIGWINCH) and the end of the terminal (hang-up) as events.

#include <signal.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/input_decoder.h"
#include "platform/terminal_driver.h"

namespace platform {

struct TerminalSize {
    int width = 0;
    int height = 0;
};

class TerminalInput {
public:
    // Catches SIGWINCH, which is kept blocked but while the input is awaited, so that a
    // change of size just before a wait is not missed.
    explicit TerminalInput(int escapeDelayMs);
    ~TerminalInput();
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    InputDecoder& decoder() { return decoder_; }
    // The size the terminal says it has now (0 x 0 when it does not say).
    static TerminalSize querySize();

    // The next event within timeoutMs (negative: without limit): a key, a mouse event, a
    // Resize (querySize() has the new size), Redraw after the program was continued, or a
    // Timeout; Hangup, from then on, once the terminal is gone.
    InputEvent read(int timeoutMs);
    static std::uint64_t nowMs();

private:
    InputEvent deliver();

    InputDecoder decoder_;
    std::vector<InputEvent> decoded_;
    std::deque<InputEvent> pending_;
    bool hungUp_ = false;
    sigset_t waitMask_{};
    bool unblockAtEnd_ = false;
    struct sigaction previousWinch_ {};
};

}  // namespace platform
