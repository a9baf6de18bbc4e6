#pragma once
// Turns the bytes a terminal sends (keys, mouse reports) into PC BIOS key events and mouse
// events. Pure: no terminal, no clock; the caller passes the time of each read and waits as
// waitMs() asks.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal_driver.h"

namespace platform {

class InputDecoder {
public:
    static constexpr int kMinWaitMs = 1;
    // sequenceWaitMs is the escape delay: how long after ESC, and after each byte of a started
    // sequence, the rest may take. ESC x within it is Alt-x; a lone ESC is Esc once it passed.
    explicit InputDecoder(int sequenceWaitMs = 25);

    // The bytes that a key sends on the terminal in use (its terminfo key strings). They are
    // looked up before the common sequences known without terminfo; strings that do not
    // start with ESC are left to the plain character rules.
    void mapKeyString(std::string_view bytes, std::uint16_t biosKey);
    // Bytes 128..255 stand for single characters, as the table says (0: types nothing),
    // in place of UTF-8.
    void useEightBitCharacters(const std::array<char32_t, 128>& upperHalf);
    // Every key that types a printable character carries it as Unicode as well. Off (as
    // the DOS keyboard had it), a character that CP437 lacks types nothing; on, it comes as
    // a key with code 0 and the character.
    void typeCharactersWithoutCp437(bool enable);

    // Decodes the bytes of one read that arrived at nowMs and appends the events they complete.
    void feed(std::string_view bytes, std::uint64_t nowMs, std::vector<InputEvent>& out);
    // The terminal changed size: what was started is settled first, then a Resize event.
    void resize(std::vector<InputEvent>& out);
    // How long to wait for the rest of a started sequence: -1 when none is started.
    [[nodiscard]] int waitMs(std::uint64_t nowMs) const;
    // The wait ended without input: a started sequence that is due is settled as plain keys
    // (a lone ESC is Esc) or, if it was clearly a broken terminal report, dropped.
    void expire(std::uint64_t nowMs, std::vector<InputEvent>& out);

    [[nodiscard]] std::uint8_t heldButtons() const { return held_; }

    // The terminal's answer to a DEC private mode query (ESC [ ? mode $ p), "ESC [ ? mode ;
    // state $ y", types nothing; the last state it gave for `mode` is kept until taken here
    // (-1: no answer). 0: the mode is unknown, 1/2: set/reset, 3/4: permanently so.
    [[nodiscard]] int takeModeReport(int mode);
    // The terminal's answer to a request for the cursor's place (ESC [ 6 n), "ESC [ row ; col
    // R", types nothing where the row is past the first (on the first it is F3 with
    // modifiers); the last one, 1-based, is kept until taken here ({-1, -1}: none).
    [[nodiscard]] std::pair<int, int> takeCursorReport();

private:
    enum class State : std::uint8_t { Ground, Esc, Csi, Ss3, LinuxFn, X10 };

    void feedByte(unsigned char byte, std::vector<InputEvent>& out);
    void feedChar(char32_t c, std::vector<InputEvent>& out);
    void reset();
    void restartWith(char32_t c, std::vector<InputEvent>& out);
    void takeAltEsc(std::vector<InputEvent>& out);
    void settle(std::vector<InputEvent>& out);
    void finishSequence(std::vector<InputEvent>& out);
    bool takeReport(std::string_view afterEsc);
    [[nodiscard]] std::uint16_t sequenceKey(std::string_view afterEsc) const;
    void finishSgrMouse(std::string_view fields, char final, std::vector<InputEvent>& out);
    void finishX10Mouse(std::vector<InputEvent>& out);
    void mouseEvent(int cb, bool release, int x, int y, std::vector<InputEvent>& out);
    [[nodiscard]] bool isDue(std::uint64_t nowMs) const;
    // Where afterEsc is, or would go, in keyStrings_.
    std::size_t findKeyString(std::string_view afterEsc) const;

    int sequenceWaitMs_;
    std::vector<std::pair<std::string, std::uint16_t>> keyStrings_;  // without the leading ESC
    bool eightBit_ = false;
    bool typeUnicode_ = false;
    std::array<char32_t, 128> upperHalf_{};
    // A UTF-8 character being put together: the bytes still to come, its value so far and the
    // least value its length may carry (anything less is an overlong form).
    int utf8Left_ = 0;
    char32_t utf8Value_ = 0;
    char32_t utf8Least_ = 0;

    State state_ = State::Ground;
    std::string seq_;        // what followed ESC, for sequences being collected
    bool overlong_ = false;  // the sequence outgrew seq_'s limit and will be dropped
    // An ESC came right before this sequence's own: Alt with the key. The BIOS has no Alt form
    // of the keys that send sequences, so a key counts as pressed alone; anything else makes
    // that ESC an Esc of its own.
    bool altEsc_ = false;
    std::uint64_t lastMs_ = 0;
    std::uint8_t held_ = 0;
    std::vector<std::pair<int, int>> modeReports_;  // (mode, state), the latest of each
    std::pair<int, int> cursorReport_{-1, -1};
};

}  // namespace platform
