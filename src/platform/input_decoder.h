#pragma once
// Turns what the terminal library's wide-character read gives back (characters, its own
// function-key codes, resizes) into PC BIOS key events and mouse events. Pure: no terminal,
// no clock; the caller passes the time of each input and waits as waitMs() asks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal_driver.h"

namespace platform {

// One result of the wide-character read.
struct RawInput {
    enum class Kind : std::uint8_t { Char, KeyCode, Resize };
    Kind kind = Kind::Char;
    std::uint32_t value = 0;  // the character, or the library's key code

    static RawInput character(char32_t c) { return {Kind::Char, static_cast<std::uint32_t>(c)}; }
    static RawInput keyCode(int code) { return {Kind::KeyCode, static_cast<std::uint32_t>(code)}; }
    static RawInput resize() { return {Kind::Resize, 0}; }
};

// Extended terminfo key names whose codes the library assigns at run time (they differ between
// terminfo entries), and the BIOS key each one stands for.
struct ExtendedKeyName {
    const char* name;
    std::uint16_t key;
};
std::span<const ExtendedKeyName> extendedKeyNames();

class InputDecoder {
public:
    // After ESC, the library has already waited for a known sequence; whatever follows at once
    // belongs to the same key press (Alt-x is ESC x). Inside a sequence the library did not
    // know, the next byte may be a little later (a report split over a slow line).
    static constexpr int kAltWaitMs = 1;
    explicit InputDecoder(int sequenceWaitMs = 25);

    // Tells which BIOS key a library key code stands for; unknown codes are dropped.
    void mapKeyCode(int code, std::uint16_t biosKey);

    // Decodes one input that arrived at nowMs and appends the events it completes.
    void feed(const RawInput& in, std::uint64_t nowMs, std::vector<InputEvent>& out);
    // How long to wait for the rest of a started sequence: -1 when none is started.
    int waitMs(std::uint64_t nowMs) const;
    // The wait ended without input: a started sequence that is due is settled as plain keys
    // (a lone ESC is Esc) or, if it was clearly a broken terminal report, dropped.
    void expire(std::uint64_t nowMs, std::vector<InputEvent>& out);

    std::uint8_t heldButtons() const { return held_; }

private:
    enum class State : std::uint8_t { Ground, Esc, Csi, Ss3, LinuxFn, X10 };

    void feedChar(char32_t c, std::vector<InputEvent>& out);
    void settle(std::vector<InputEvent>& out);
    void finishSequence(std::vector<InputEvent>& out);
    void finishSgrMouse(std::string_view fields, char final, std::vector<InputEvent>& out);
    void finishX10Mouse(std::vector<InputEvent>& out);
    void mouseEvent(int cb, bool release, int x, int y, std::vector<InputEvent>& out);
    bool isDue(std::uint64_t nowMs) const;

    int sequenceWaitMs_;
    std::vector<std::pair<int, std::uint16_t>> keyCodes_;
    State state_ = State::Ground;
    std::string seq_;       // what followed ESC, for sequences being collected
    bool overlong_ = false;  // the sequence outgrew seq_'s limit and will be dropped
    std::uint64_t lastMs_ = 0;
    std::uint8_t held_ = 0;
};

}  // namespace platform
