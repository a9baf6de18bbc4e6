#include "platform/input_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/bios_keys.h"
#include "platform/cp437.h"

namespace platform {

namespace b = bios;

namespace {

// Key sequences known without terminfo, for what the entry in use does not name: what
// follows the ESC, and the key. Terminals differ more than their entries say.
struct RawSequence {
    std::string_view afterEsc;
    std::uint16_t key;
};
// clang-format off
constexpr RawSequence kRawSequences[] = {
    // Cursor keys in normal ("ESC [") and application ("ESC O") cursor mode: a terminal that
    // was left in the other mode sends the form its terminfo entry does not list.
    {"[A", b::Up}, {"[B", b::Down}, {"[C", b::Right}, {"[D", b::Left}, {"[H", b::Home},
    {"[F", b::End}, {"OA", b::Up}, {"OB", b::Down}, {"OC", b::Right}, {"OD", b::Left},
    {"OH", b::Home}, {"OF", b::End},
    // VT220 editing keys; 1 and 4 are Home and End on the Linux console and screen, 7 and 8 on rxvt.
    {"[1~", b::Home}, {"[2~", b::Ins}, {"[3~", b::Del}, {"[4~", b::End}, {"[5~", b::PgUp},
    {"[6~", b::PgDn}, {"[7~", b::Home}, {"[8~", b::End},
    // F1 .. F4 as the VT100's PF1 .. PF4 (xterm and most of its imitators).
    {"OP", b::F1}, {"OQ", b::F2}, {"OR", b::F3}, {"OS", b::F4},
    // The Linux console's own F1 .. F5.
    {"[[A", b::F1}, {"[[B", b::F2}, {"[[C", b::F3}, {"[[D", b::F4}, {"[[E", b::F5},
    // VT220 function keys (rxvt, screen, the Linux console from F6 on), numbered with the
    // gaps of the DEC keyboard at 16 and 22.
    {"[11~", b::F1}, {"[12~", b::F2}, {"[13~", b::F3}, {"[14~", b::F4}, {"[15~", b::F5},
    {"[17~", b::F6}, {"[18~", b::F7}, {"[19~", b::F8}, {"[20~", b::F9}, {"[21~", b::F10},
    {"[23~", b::F11}, {"[24~", b::F12},
    // xterm's Ctrl-modified keys (";5"), for entries that lack kLFT5 and its kin (screen, tmux).
    {"[1;5A", b::CtrlUp}, {"[1;5B", b::CtrlDown}, {"[1;5C", b::CtrlRight},
    {"[1;5D", b::CtrlLeft}, {"[1;5H", b::CtrlHome}, {"[1;5F", b::CtrlEnd},
    {"[5;5~", b::CtrlPgUp}, {"[6;5~", b::CtrlPgDn}, {"[2;5~", b::CtrlIns},
    {"[3;5~", b::CtrlDel},
    // rxvt's Ctrl keys: lower-case application arrows, and "^" in place of "~".
    {"Oa", b::CtrlUp}, {"Ob", b::CtrlDown}, {"Oc", b::CtrlRight}, {"Od", b::CtrlLeft},
    {"[5^", b::CtrlPgUp}, {"[6^", b::CtrlPgDn}, {"[7^", b::CtrlHome}, {"[8^", b::CtrlEnd},
    {"[2^", b::CtrlIns}, {"[3^", b::CtrlDel},
    // Back tab, and the keypad's Enter in application keypad mode.
    {"[Z", b::ShiftTab}, {"OM", b::Enter},
};
// clang-format on

// Control characters beyond Ctrl-A .. Ctrl-Z that a PC keyboard types: the BIOS gives them
// the scan code of the key that types them with Ctrl.
constexpr std::array<std::pair<char32_t, std::uint16_t>, 3> kControlPunctuation = {{
    {29, 0x1B1D},  // Ctrl-]
    {30, 0x071E},  // Ctrl-^ (Ctrl-6)
    {31, 0x0C1F},  // Ctrl-_ (Ctrl--)
}};

// A terminal report longer than this is garbage; it is swallowed to its end, then dropped.
constexpr std::size_t kMaxSequence = 24;
// SGR coordinates and button codes have at most this many digits (a 99999-column screen).
constexpr std::size_t kMaxNumberDigits = 5;

InputEvent keyEvent(std::uint16_t code, char32_t unicode = 0)
{
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.keyCode = code;
    e.unicode = unicode;
    return e;
}

// Exactly n.size() decimal numbers of 1 to kMaxNumberDigits digits, separated by ';'.
template <std::size_t N>
bool numberFields(std::string_view fields, std::array<int, N>& n)
{
    n = {};
    std::size_t field = 0;
    std::size_t digits = 0;
    for (char ch : fields) {
        if (ch == ';') {
            if (digits == 0 || ++field == N)
                return false;
            digits = 0;
        } else if (ch >= '0' && ch <= '9' && digits < kMaxNumberDigits) {
            n[field] = n[field] * 10 + (ch - '0');
            ++digits;
        } else {
            return false;
        }
    }
    return field == N - 1 && digits > 0;
}

// Neither a C0 or C1 control nor DEL.
bool isPrintable(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

bool isAsciiAlnum(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A key that a single character stands for; 0 when the character types nothing.
std::uint16_t characterKey(char32_t c)
{
    switch (c) {
    case '\r':
    case '\n':  // a terminal with ICRNL, or Ctrl-J
        return b::Enter;
    case '\t': return b::Tab;
    case 8:    // Ctrl-H: the Backspace key of VT100-minded terminals
    case 127:  // DEL: the Backspace key of most others
        return b::Back;
    default: break;
    }
    if (c >= 1 && c <= 26)
        return b::ctrlKey(static_cast<unsigned char>('a' + c - 1));
    for (const auto& [ch, key] : kControlPunctuation)
        if (c == ch)
            return key;
    if (c >= 32 && c < 127)
        return b::charKey(static_cast<unsigned char>(c));
    if (c >= 128) {
        // A typed glyph of the upper half becomes its byte, as the DOS keyboard driver gave
        // it (scan code 0). Glyphs of bytes below 128 are not taken: they would arrive as
        // control codes.
        if (auto byte = cp437FromUnicode(c); byte && *byte >= 128)
            return *byte;
    }
    return 0;
}

}  // namespace

InputDecoder::InputDecoder(int sequenceWaitMs)
    : sequenceWaitMs_(sequenceWaitMs < kMinWaitMs ? kMinWaitMs : sequenceWaitMs)
{}

void InputDecoder::mapKeyString(std::string_view bytes, std::uint16_t biosKey)
{
    if (bytes.size() < 2 || bytes.front() != 0x1B)
        return;
    const std::string_view afterEsc = bytes.substr(1);
    const std::size_t at = findKeyString(afterEsc);
    if (at < keyStrings_.size() && keyStrings_[at].first == afterEsc)
        keyStrings_[at].second = biosKey;
    else
        keyStrings_.emplace(keyStrings_.begin() + static_cast<std::ptrdiff_t>(at),
                            std::string(afterEsc), biosKey);
}

// The strings are kept in order: a key looks at a few of them, not at every one.
std::size_t InputDecoder::findKeyString(std::string_view afterEsc) const
{
    const auto at = std::lower_bound(keyStrings_.begin(), keyStrings_.end(), afterEsc,
                                     [](const std::pair<std::string, std::uint16_t>& e,
                                        std::string_view s) { return e.first < s; });
    return static_cast<std::size_t>(at - keyStrings_.begin());
}

void InputDecoder::useEightBitCharacters(const std::array<char32_t, 128>& upperHalf)
{
    eightBit_ = true;
    upperHalf_ = upperHalf;
    utf8Left_ = 0;
}

void InputDecoder::typeCharactersWithoutCp437(bool enable) { typeUnicode_ = enable; }

int InputDecoder::waitMs(std::uint64_t nowMs) const
{
    if (state_ == State::Ground)
        return -1;
    const std::uint64_t deadline = lastMs_ + static_cast<std::uint64_t>(sequenceWaitMs_);
    return nowMs >= deadline ? 0 : static_cast<int>(deadline - nowMs);
}

bool InputDecoder::isDue(std::uint64_t nowMs) const { return waitMs(nowMs) == 0; }

void InputDecoder::expire(std::uint64_t nowMs, std::vector<InputEvent>& out)
{
    if (state_ != State::Ground && isDue(nowMs))
        settle(out);
}

void InputDecoder::resize(std::vector<InputEvent>& out)
{
    settle(out);
    InputEvent e;
    e.type = InputEvent::Type::Resize;
    out.push_back(e);
}

void InputDecoder::feed(std::string_view bytes, std::uint64_t nowMs, std::vector<InputEvent>& out)
{
    if (bytes.empty())
        return;
    // Bytes later than the wait allowed do not belong to the sequence before them, even when
    // the caller was slow to say that the wait had ended.
    if (state_ != State::Ground && nowMs > lastMs_ && isDue(nowMs - 1))
        settle(out);
    lastMs_ = nowMs;
    for (char byte : bytes)
        feedByte(static_cast<unsigned char>(byte), out);
}

void InputDecoder::feedByte(unsigned char byte, std::vector<InputEvent>& out)
{
    // The old mouse report carries its values as raw bytes, whatever the character set.
    if (state_ == State::X10 || byte < 0x80) {
        utf8Left_ = 0;
        feedChar(byte, out);
        return;
    }
    if (eightBit_) {
        if (const char32_t c = upperHalf_[byte - 0x80])
            feedChar(c, out);
        return;
    }
    if (byte < 0xC0) {  // a continuation byte
        if (utf8Left_ == 0)
            return;  // with no character started: not UTF-8, dropped
        utf8Value_ = utf8Value_ << 6 | (byte & 0x3Fu);
        if (--utf8Left_ == 0 && utf8Value_ >= utf8Least_ && utf8Value_ <= 0x10FFFF &&
            !(utf8Value_ >= 0xD800 && utf8Value_ <= 0xDFFF))
            feedChar(utf8Value_, out);
        return;
    }
    // A new character begins; one left unfinished is dropped.
    if (byte < 0xE0) {
        utf8Left_ = 1, utf8Value_ = byte & 0x1Fu, utf8Least_ = 0x80;
    } else if (byte < 0xF0) {
        utf8Left_ = 2, utf8Value_ = byte & 0x0Fu, utf8Least_ = 0x800;
    } else if (byte < 0xF8) {
        utf8Left_ = 3, utf8Value_ = byte & 0x07u, utf8Least_ = 0x10000;
    } else {
        utf8Left_ = 0;
    }
}

void InputDecoder::reset()
{
    state_ = State::Ground;
    seq_.clear();
    overlong_ = false;
}

// c cannot stand where it came: what came before was broken off, and c starts afresh.
void InputDecoder::restartWith(char32_t c, std::vector<InputEvent>& out)
{
    takeAltEsc(out);
    reset();
    feedChar(c, out);
}

void InputDecoder::takeAltEsc(std::vector<InputEvent>& out)
{
    if (altEsc_)
        out.push_back(keyEvent(b::Esc));
    altEsc_ = false;
}

void InputDecoder::settle(std::vector<InputEvent>& out)
{
    if (state_ == State::Ground)
        return;
    takeAltEsc(out);
    switch (state_) {
    case State::Ground: break;
    case State::Esc: out.push_back(keyEvent(b::Esc)); break;
    case State::Csi:
        // "ESC [" and nothing more: Alt-[, which the BIOS does not have; the two keys.
        if (seq_.empty()) {
            out.push_back(keyEvent(b::Esc));
            out.push_back(keyEvent(b::charKey('[')));
        }
        break;
    case State::Ss3:
        if (seq_.empty())
            out.push_back(keyEvent(b::AltO));  // Alt-Shift-O
        break;
    case State::LinuxFn:
    case State::X10: break;  // the rest of a terminal report never came: nothing was typed
    }
    reset();
}

void InputDecoder::feedChar(char32_t c, std::vector<InputEvent>& out)
{
    switch (state_) {
    case State::Ground:
        if (c == 0x1B) {
            state_ = State::Esc;
        } else if (std::uint16_t key = characterKey(c)) {
            out.push_back(keyEvent(key, isPrintable(c) ? c : 0));
        } else if (typeUnicode_ && isPrintable(c)) {
            out.push_back(keyEvent(0, c));
        }
        return;

    case State::Esc:
        if (c == '[') {
            state_ = State::Csi;
        } else if (c == 'O') {
            state_ = State::Ss3;
        } else if (c == 0x1B) {
            // Esc pressed twice, or Alt with a key that sends a sequence: the next byte tells.
            takeAltEsc(out);
            altEsc_ = true;
        } else if (const char ch = static_cast<char>(c); c < 0x80 && sequenceKey({&ch, 1})) {
            // A terminal whose keys send ESC and one character (as the VT52's do).
            altEsc_ = false;
            reset();
            out.push_back(keyEvent(sequenceKey({&ch, 1})));
        } else {
            takeAltEsc(out);
            reset();
            if (isAsciiAlnum(c)) {
                out.push_back(keyEvent(b::altKey(static_cast<unsigned char>(c))));
            } else {
                // Alt with other keys has no BIOS code of its own: Esc and the key.
                out.push_back(keyEvent(b::Esc));
                feedChar(c, out);
            }
        }
        return;

    case State::Csi:
    case State::Ss3:
        if (state_ == State::Csi && seq_.empty() && !overlong_) {
            if (c == '[') {
                state_ = State::LinuxFn;
                return;
            }
            if (c == 'M') {
                state_ = State::X10;
                return;
            }
        }
        if (c >= 0x20 && c <= 0x3F) {  // parameter and intermediate bytes
            if (seq_.size() < kMaxSequence)
                seq_.push_back(static_cast<char>(c));
            else
                overlong_ = true;
            return;
        }
        if (c >= 0x40 && c <= 0x7E) {  // the final byte
            seq_.push_back(static_cast<char>(c));
            finishSequence(out);
            return;
        }
        restartWith(c, out);
        return;

    case State::LinuxFn:
        if (c >= 0x40 && c <= 0x7E) {
            seq_.push_back(static_cast<char>(c));
            finishSequence(out);
            return;
        }
        restartWith(c, out);
        return;

    case State::X10:
        // Three bytes follow "ESC [ M", each a value plus 32.
        if (c < 0x20 || c > 0xFF) {
            restartWith(c, out);
            return;
        }
        seq_.push_back(static_cast<char>(c));
        if (seq_.size() == 3)
            finishX10Mouse(out);
        return;
    }
}

// The key that ESC and `afterEsc` stand for: the terminal's own strings first; 0 for none.
std::uint16_t InputDecoder::sequenceKey(std::string_view afterEsc) const
{
    if (const std::size_t at = findKeyString(afterEsc);
        at < keyStrings_.size() && keyStrings_[at].first == afterEsc)
        return keyStrings_[at].second;
    for (const auto& s : kRawSequences)
        if (s.afterEsc == afterEsc)
            return s.key;
    return 0;
}

void InputDecoder::finishSequence(std::vector<InputEvent>& out)
{
    const State kind = state_;
    std::string afterEsc = kind == State::Ss3 ? "O" : kind == State::LinuxFn ? "[[" : "[";
    afterEsc += seq_;
    const bool overlong = overlong_;
    reset();
    if (!overlong && kind == State::Csi && afterEsc.size() > 2 && afterEsc[1] == '<') {
        takeAltEsc(out);
        finishSgrMouse(std::string_view(afterEsc).substr(2, afterEsc.size() - 3), afterEsc.back(),
                       out);
        return;
    }
    if (!overlong && kind == State::Csi && takeReport(afterEsc)) {
        takeAltEsc(out);
        return;
    }
    // Any other complete sequence that is no key we know types nothing.
    const std::uint16_t key = overlong ? 0 : sequenceKey(afterEsc);
    if (key) {
        altEsc_ = false;
        out.push_back(keyEvent(key));
    } else {
        takeAltEsc(out);
    }
}

// "[?mode;state$y": the answer to a mode query; "[row;colR" past the first row, the cursor's
// place.
bool InputDecoder::takeReport(std::string_view afterEsc)
{
    if (afterEsc.size() >= 5 && afterEsc.back() == 'R' && afterEsc[1] != '?') {
        std::array<int, 2> place;
        if (!numberFields(afterEsc.substr(1, afterEsc.size() - 2), place) || place[0] < 2)
            return false;
        cursorReport_ = {place[0], place[1]};
        return true;
    }
    if (afterEsc.size() < 7 || afterEsc.substr(0, 2) != "[?" ||
        afterEsc.substr(afterEsc.size() - 2) != "$y")
        return false;
    std::array<int, 2> n;
    if (!numberFields(afterEsc.substr(2, afterEsc.size() - 4), n))
        return false;
    const int mode = n[0], state = n[1];
    for (auto& r : modeReports_)
        if (r.first == mode) {
            r.second = state;
            return true;
        }
    if (modeReports_.size() < 8)
        modeReports_.emplace_back(mode, state);
    return true;
}

std::pair<int, int> InputDecoder::takeCursorReport()
{
    return std::exchange(cursorReport_, {-1, -1});
}

int InputDecoder::takeModeReport(int mode)
{
    for (auto it = modeReports_.begin(); it != modeReports_.end(); ++it)
        if (it->first == mode) {
            const int state = it->second;
            modeReports_.erase(it);
            return state;
        }
    return -1;
}

// `fields` is the "b;x;y" of an SGR mouse report "ESC [ < b ; x ; y M|m".
void InputDecoder::finishSgrMouse(std::string_view fields, char final, std::vector<InputEvent>& out)
{
    if (final != 'M' && final != 'm')
        return;
    std::array<int, 3> n;
    if (!numberFields(fields, n))
        return;
    mouseEvent(n[0], final == 'm', n[1], n[2], out);
}

void InputDecoder::finishX10Mouse(std::vector<InputEvent>& out)
{
    const int cb = static_cast<unsigned char>(seq_[0]) - 32;
    const int x = static_cast<unsigned char>(seq_[1]) - 32;
    const int y = static_cast<unsigned char>(seq_[2]) - 32;
    reset();
    takeAltEsc(out);
    // The old report says "released" (button 3) without saying which button.
    const bool release = (cb & 0x63) == 3;
    mouseEvent(cb, release, x, y, out);
}

// cb is the report's button code: low two bits the button (0 left, 1 middle, 2 right, 3 none),
// 4/8/16 Shift/Meta/Ctrl, 32 motion, 64 wheel. x, y are 1-based.
void InputDecoder::mouseEvent(int cb, bool release, int x, int y, std::vector<InputEvent>& out)
{
    if (x < 1 || y < 1)
        return;
    InputEvent e;
    e.type = InputEvent::Type::Mouse;
    e.x = x - 1;
    e.y = y - 1;
    cb &= ~(4 | 8 | 16);  // modifier keys do not change what the mouse did

    constexpr std::array<std::uint8_t, 4> kButtonBits = {kMouseLeft, kMouseMiddle, kMouseRight, 0};
    const std::uint8_t bit = kButtonBits[static_cast<std::size_t>(cb & 3)];

    if (cb & 64) {
        // Wheel steps come as presses only: buttons 64 and 65 are the wheel, 66 and 67 the
        // sideways wheel.
        if (release)
            return;
        using A = InputEvent::MouseAction;
        static constexpr A kWheel[4] = {A::WheelUp, A::WheelDown, A::WheelLeft, A::WheelRight};
        e.action = kWheel[static_cast<std::size_t>(cb & 3)];
    } else if (cb & 32) {
        if (held_ == 0)
            return;  // motion with no button held: the framework has no use for it
        e.action = InputEvent::MouseAction::Move;
    } else if (release) {
        const std::uint8_t released = bit ? bit : held_;
        if (released == 0)
            return;
        held_ = static_cast<std::uint8_t>(held_ & ~released);
        e.action = InputEvent::MouseAction::Release;
        e.button = released;
    } else {
        if (bit == 0)
            return;
        held_ |= bit;
        e.action = InputEvent::MouseAction::Press;
        e.button = bit;
    }
    e.buttons = held_;
    out.push_back(e);
}

}  // namespace platform
